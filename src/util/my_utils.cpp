#include "util/my_utils.h"

namespace bw {

AudioSource* MyUtils::GetElementAtName(const std::vector<Ref<AudioSource>>&, std::string_view) {
    return nullptr;
}
AudioSource* MyUtils::GetEmptySrc(const std::vector<Ref<AudioSource>>&) {
    return nullptr;
}
AudioSource* MyUtils::GetNotPlaying(const std::vector<Ref<AudioSource>>&) {
    return nullptr;
}

}  // namespace bw
