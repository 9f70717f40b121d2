// The choices that cross scene loads (the game mode and the animal number) and the level table
// of the timed mode, together with the game's shared enumerations. The state is kept per engine
// (in its service registry), so it lasts as long as the engine and never leaks between engines.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/field_visitor.h"

namespace bw {

namespace GlobalStats {

enum class type_game { statical = 0, timer = 1 };
enum class levelName { l1 = 0, l2, l3, l4, l5, l6, l7 };

struct Levels {
    levelName thisName = levelName::l1;
    float time = 0;         // seconds of the countdown
    float BucketCount = 0;  // whole numbers; truncated when read
};

struct GlobalObserver {
    type_game actual_type = type_game::statical;
    std::int32_t numeric_value = 1;
    std::vector<Levels> levelList = defaultLevels();

    // The engine's state, made with the defaults on first use.
    static GlobalObserver& of(Engine& engine);
    static std::vector<Levels> defaultLevels();
    // "l" + n names the level; throws std::invalid_argument for a number that names none.
    static levelName getLN(int numericValue);
};

}  // namespace GlobalStats

using GlobalStats::GlobalObserver;
using GlobalStats::levelName;
using GlobalStats::Levels;
using GlobalStats::type_game;

enum class milkType { standart = 0, malin = 1, mandms = 2, juice = 3 };
inline void visitEnum(FieldVisitor& v, std::string_view name, milkType& value) {
    v.field(name, value, {"standart", "malin", "mandms", "juice"});
}

struct Enums {
    enum class ScreenState {
        StartScreen = 0,
        ChooseScreen = 1,
        GameScreen = 2,
        ShareMenu = 3,
        Achievements = 4,
        MissionComplete = 5,
        ShopMenu = 6,
        MissionNext = 7,
    };
};
using ScreenState = Enums::ScreenState;
inline void visitEnum(FieldVisitor& v, std::string_view name, ScreenState& value) {
    v.field(name, value,
            {"StartScreen", "ChooseScreen", "GameScreen", "ShareMenu", "Achievements",
             "MissionComplete", "ShopMenu", "MissionNext"});
}
inline void visitEnum(FieldVisitor& v, std::string_view name, type_game& value) {
    v.field(name, value, {"statical", "timer"});
}
inline void visitEnum(FieldVisitor& v, std::string_view name, levelName& value) {
    v.field(name, value, {"l1", "l2", "l3", "l4", "l5", "l6", "l7"});
}

}  // namespace bw
