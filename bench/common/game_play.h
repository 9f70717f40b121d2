// Play that keeps a game scene busy for frame benchmarks: the machine milking and ten splashes
// falling, with the bucket never filling up, so no popup stops the play.
#pragma once

#include "engine/core/engine.h"
#include "game/machine.h"
#include "game/manager.h"

namespace bw::bench {

inline void keepPlaying(Engine& engine) {
    Manager* manager = Manager::instance(engine);
    if (!manager) return;
    if (Image* milk = manager->bucketImage()) milk->setFillAmount(0);
    int falling = 0;
    for (const auto& splash : manager->splashStack.objects)
        if (splash && splash->activeSelf()) ++falling;
    if (falling < 10) manager->AddScore({540, 1200, 0}, true);
}

inline void startMachine(Engine& engine) {
    if (machineScript* machine = machineScript::Instance(engine)) {
        machine->isLock = false;
        machine->StartApparat();
    }
}

}  // namespace bw::bench
