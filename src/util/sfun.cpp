#include "util/sfun.h"

namespace bw {

GameObject* SFun::getChildObject(GameObject& object, std::string_view withName) {
    if (object.name() == withName) return &object;
    for (GameObject* child : object.children())
        if (GameObject* found = getChildObject(*child, withName)) return found;
    return nullptr;
}

}  // namespace bw
