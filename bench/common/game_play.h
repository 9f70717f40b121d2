// Starting the app for a frame benchmark, the renderer of the benchmarks that draw nothing, and
// play that keeps a game scene busy: the machine
// milking and ten splashes falling, with the bucket never filling up, so no popup stops the play.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"
#include "engine/core/engine.h"
#include "engine/ui/null_renderer.h"
#include "game/machine.h"
#include "game/manager.h"

namespace bw::bench {

// The app at a scene, seeded, on a data folder of the benchmark's; null when it cannot start.
inline std::unique_ptr<app::App> startApp(Log& log, const std::filesystem::path& data, int scene,
                                          bool headless = true) {
    app::AppOptions options;
    options.headless = headless;
    options.dataDir = data;
    options.seed = 1;
    options.scene = scene;
    return app::App::create(options, log);
}

// A phone-sized screen that draws nothing, where every picture reads as 100x100: frame costs
// without the drawing, and without keeping a copy of each frame's list.
inline NullRenderer nullPhoneScreen() {
    NullRenderer render;
    render.size = {540, 960};
    render.otherPictures = Vec2{100, 100};
    render.keepLast = false;
    return render;
}

// Play for a script: 40 strokes on two teats with the flavour panel opened and closed between
// them, then the clock running on to `seconds` in all (the wait gives up at `limit`).
inline std::string strokesAndPanelScript(int seconds, int limit) {
    return "frames 1\n"
           "repeat 4\n"
           "  repeat 5\n"
           "    drag Canvas/gameMenu/layer_2/teat_1 0 -120 0.3\n"
           "    drag Canvas/gameMenu/layer_2/teat_3 0 -120 0.3\n"
           "  end\n"
           "  tap Canvas/gameMenu/upPanel_/ActivePOPUp\n"
           "  wait 0.5\n"
           "  tap Canvas/gameMenu/upPanel_/ActivePOPUp\n"
           "  wait 0.5\n"
           "end\n"
           "waituntil @Manager.timer >= " +
           std::to_string(seconds - 1) + " " + std::to_string(limit) +
           "\n"
           "expect @Manager.mainScreen == false\n";
}

inline void keepPlaying(Engine& engine) {
    Manager* manager = Manager::instance(engine);
    if (!manager) return;
    if (Image* milk = manager->bucketImage()) {
        // A stroke completes the running fill tween first: it goes too, or the bucket fills.
        engine.tweens().kill(milk->id());
        milk->setFillAmount(0);
    }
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
