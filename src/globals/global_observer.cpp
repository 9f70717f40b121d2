/*
 * Looks up the game's shared choices in the engine's services, adding them there when absent, and
 * supplies the timed levels.
 */
#include "globals/global_observer.h"

#include <stdexcept>
#include <string>

namespace bw::GlobalStats {

GlobalObserver& GlobalObserver::of(Engine& engine) {
    if (auto* g = engine.services().get<GlobalObserver>()) return *g;
    return engine.services().emplace<GlobalObserver>();
}

std::vector<Levels> GlobalObserver::defaultLevels() {
    return {
        {levelName::l1, 30, 1}, {levelName::l2, 45, 2}, {levelName::l3, 40, 2},
        {levelName::l4, 40, 3}, {levelName::l5, 30, 3}, {levelName::l6, 30, 4},
        {levelName::l7, 20, 4},
    };
}

levelName GlobalObserver::getLN(int numericValue) {
    // The enumeration starts at 0, so 1 gives l1 and 7 gives l7; the cast itself checks no range.
    if (numericValue < 1 || numericValue > 7)
        throw std::invalid_argument("There is no level l" + std::to_string(numericValue) + ".");
    return static_cast<levelName>(numericValue - 1);
}

}  // namespace bw::GlobalStats
