/*
 * Finds the engine's shared GlobalObserver service, creating it on the first request so that later
 * callers get the same one.
 */
#include "game/global_observer.h"

#include <stdexcept>

namespace bw::GlobalStats {

GlobalObserver& GlobalObserver::of(Engine& engine) {
    if (auto* g = engine.services().get<GlobalObserver>()) return *g;
    return engine.services().emplace<GlobalObserver>();
}
std::vector<Levels> GlobalObserver::defaultLevels() {
    return {};
}
levelName GlobalObserver::getLN(int) {
    throw std::invalid_argument("level");
}

}  // namespace bw::GlobalStats
