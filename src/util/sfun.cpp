#include "util/sfun.h"

namespace bw {

GameObject* SFun::getChildObject(GameObject&, std::string_view) {
    return nullptr;
}

}  // namespace bw
