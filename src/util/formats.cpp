#include "util/formats.h"

namespace bw {

std::string formatFloatGeneral(float) {
    return "0";
}
std::string formatCounter(std::int64_t) {
    return "0";
}
std::string formatClock(float) {
    return "00:00";
}
std::string shareFileName(float) {
    return "img_0";
}

}  // namespace bw
