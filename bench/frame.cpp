// Frame costs of the demo scene: a headless frame without drawing (game logic, tweens, routines,
// UI input, layout and the draw list, over a renderer that draws nothing), and one frame drawn
// offscreen at 540x960 by the software renderer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/app.h"
#include "app/demo_scene.h"
#include "common/game_play.h"
#include "common/summary.h"
#include "engine/audio/audio_source.h"
#include "engine/base/time.h"
#include "engine/ui/ui_system.h"
#include "scenes/game_scenes.h"

namespace {

// Averages the cost of a frame of the demo scene: one clock reading before the loop and one after
// it, divided by the frames counted, so a slow frame is spread over the whole run.
void BM_FrameUpdate(benchmark::State& state) {
    bw::Log log([](bw::LogLevel, std::string_view) {});
    // The mixer, prefs, clip cache, renderer and input queue are declared before the engine and
    // the UI system that use them, so they are destroyed after both.
    bw::Mixer mixer(48000, log);
    bw::Prefs prefs = bw::Prefs::inMemory(log);
    bw::ClipCache clips(log);
    bw::NullRenderer render = bw::bench::nullPhoneScreen();
    bw::InputQueue input;
    bw::Engine engine(log, 1);
    engine.services().provide<bw::Mixer>(mixer);
    engine.services().provide<bw::Prefs>(prefs);
    engine.services().provide<bw::ClipCache>(clips);
    bw::UiSystem ui(engine, render, input);
    engine.scenes().add(0, "Demo", bw::app::buildDemoScene);
    engine.scenes().loadSceneNow(0);
    for (int i = 0; i < 10; ++i)
        engine.frame(bw::kFixedStep);

    std::int64_t frames = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        engine.frame(bw::kFixedStep);
        ++frames;
    }
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - begin;
    bw::bench::report("frame.update", elapsed.count() / static_cast<double>(frames), "ms");
    // The UI system is declared after the engine and so is destroyed first; emptying both root
    // lists here ends the objects while it still exists. The loop relies on destroyImmediate
    // taking the object off its list.
    for (auto* roots : {&engine.sceneRoots(), &engine.survivorRoots()})
        while (!roots->empty())
            engine.destroyImmediate(*roots->back());
}
// The unit sets the table only: 250 us there is 0.25 ms in the summary line.
BENCHMARK(BM_FrameUpdate)->Unit(benchmark::kMicrosecond);

void BM_FrameRender(benchmark::State& state) {
    const auto data = std::filesystem::temp_directory_path() / "bw-bench-frame";
    bw::Log log([](bw::LogLevel, std::string_view) {});
    auto app = bw::bench::startApp(log, data, bw::kDemoSceneIndex);
    if (!app) {
        // Returns before the timing loop, so no figure is reported.
        state.SkipWithError("the headless app could not start");
        return;
    }
    for (int i = 0; i < 10; ++i)
        app->frame();  // pictures and text rasterised into the cache

    std::int64_t frames = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        app->ui().render();
        ++frames;
    }
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - begin;
    bw::bench::report("frame.render", elapsed.count() / static_cast<double>(frames), "ms");
    // The app goes before its data folder is deleted; with the error code, a failed removal does
    // not throw.
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}
BENCHMARK(BM_FrameRender)->Unit(benchmark::kMillisecond);

}  // namespace
