// Scene utilities the game calls: a depth-first name search that includes inactive objects.
#pragma once

#include <string_view>

#include "engine/core/game_object.h"

namespace bw {

struct SFun {
    // The object itself, then its descendants depth-first in child order, inactive ones
    // included; the first whose name equals `withName` exactly, or null.
    static GameObject* getChildObject(GameObject& object, std::string_view withName);
};

}  // namespace bw
