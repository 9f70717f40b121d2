// Costs of the game scene: a frame's update with the machine running and ten splashes in the
// air (over a renderer that draws nothing), a software-rendered animated frame at 540x960, the
// time from process start to the first rendered game frame, and the peak memory of a minute of
// play.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "common/game_play.h"
#include "common/summary.h"
#include "engine/audio/audio_source.h"
#include "engine/base/time.h"
#include "engine/platform/rewarded_video.h"
#include "engine/platform/share_sheet.h"
#include "engine/ui/ui_system.h"
#include "game/machine.h"
#include "game/manager.h"
#include "scenes/game_scenes.h"

namespace {

using bw::bench::keepPlaying;
using bw::bench::startMachine;

namespace fs = std::filesystem;

void BM_GameUpdate(benchmark::State& state) {
    bw::Log log([](bw::LogLevel, std::string_view) {});
    bw::Mixer mixer(48000, log);
    bw::Prefs prefs = bw::Prefs::inMemory(log);
    bw::ClipCache clips(log);
    bw::FakeRewardedVideoSdk rewarded;
    bw::FakeShareSheet share;
    bw::NullRenderer render = bw::bench::nullPhoneScreen();
    bw::InputQueue input;
    bw::Engine engine(log, 1);
    engine.services().provide<bw::Mixer>(mixer);
    engine.services().provide<bw::Prefs>(prefs);
    engine.services().provide<bw::ClipCache>(clips);
    engine.services().provide<bw::RewardedVideoSdk>(rewarded);
    engine.services().provide<bw::ShareSheet>(share);
    {
        bw::UiSystem ui(engine, render, input);
        if (!bw::registerGameScenes(engine.scenes())) {
            state.SkipWithError("the content tables do not load");
            return;
        }
        engine.scenes().loadSceneNow(bw::kGameSceneIndex);
        for (int i = 0; i < 10; ++i)
            engine.frame(bw::kFixedStep);
        startMachine(engine);
        for (int i = 0; i < 30; ++i) {
            keepPlaying(engine);
            engine.frame(bw::kFixedStep);
        }

        std::int64_t frames = 0;
        double total = 0;
        for (auto _ : state) {
            keepPlaying(engine);
            const auto begin = std::chrono::steady_clock::now();
            engine.frame(bw::kFixedStep);
            total +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                    .count();
            ++frames;
        }
        bw::bench::report("game.update", total / static_cast<double>(frames), "ms");
        for (auto* roots : {&engine.sceneRoots(), &engine.survivorRoots()})
            while (!roots->empty())
                engine.destroyImmediate(*roots->back());
    }
}
BENCHMARK(BM_GameUpdate)->Unit(benchmark::kMicrosecond);

void BM_GameRender(benchmark::State& state) {
    const fs::path data = fs::temp_directory_path() / "bw-bench-game";
    bw::Log log([](bw::LogLevel, std::string_view) {});
    auto app = bw::bench::startApp(log, data, bw::kGameSceneIndex);
    if (!app) {
        state.SkipWithError("the headless app could not start");
        return;
    }
    for (int i = 0; i < 10; ++i)
        app->frame();  // pictures and text rasterised into the cache
    startMachine(app->engine());

    std::int64_t frames = 0;
    double total = 0;
    for (auto _ : state) {
        keepPlaying(app->engine());
        const auto begin = std::chrono::steady_clock::now();
        app->frame();  // every frame moves: the machine shakes, splashes fall, the clock runs
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                     .count();
        ++frames;
    }
    bw::bench::report("game.render", total / static_cast<double>(frames), "ms");
    app.reset();
    std::error_code ec;
    fs::remove_all(data, ec);
}
BENCHMARK(BM_GameRender)->Unit(benchmark::kMillisecond);

// Runs the game binary headless on a script in a fresh data folder; the wall time in ms, and
// the child's peak resident set in MB through `rssMb`.
double runGame(const std::string& script, double* rssMb = nullptr) {
    const fs::path dir = fs::temp_directory_path() / ("bw-bench-run-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "play.script";
    std::ofstream(file) << script;
    const std::string dataDir = (dir / "data").string();
    const std::string scriptPath = file.string();
    const auto begin = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::error_code ec;
        fs::remove_all(dir, ec);
        return -1;
    }
    if (child == 0) {
        const char* argv[] = {
            BW_APP_BINARY,   "--headless", "--seed",           "1",    "--scene", "3", "--data-dir",
            dataDir.c_str(), "--script",   scriptPath.c_str(), nullptr};
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execv(BW_APP_BINARY, const_cast<char* const*>(argv));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    if (rssMb) *rssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::error_code ec;
    fs::remove_all(dir, ec);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

// Process start to the first rendered frame of the game scene: the whole run of a script that
// renders one frame and checks it, so the figure is an upper bound (it includes the exit).
void BM_StartGame(benchmark::State& state) {
    std::vector<double> runs;
    for (auto _ : state) {
        const double ms = runGame("frames 1\nexpect @Manager.mainScreen == false\n");
        if (ms < 0) {
            state.SkipWithError("the game did not start");
            return;
        }
        runs.push_back(ms);
    }
    std::sort(runs.begin(), runs.end());
    bw::bench::report("start.game", runs[runs.size() / 2], "ms");
}
BENCHMARK(BM_StartGame)->Iterations(7)->Unit(benchmark::kMillisecond);

// A minute of play: 40 strokes on two teats with the flavour panel opened and closed between
// them, then the clock running to a minute in all.
constexpr const char* kGameMinuteScript =
    "frames 1\n"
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
    "waituntil @Manager.timer >= 59 70\n"
    "expect @Manager.mainScreen == false\n";

void BM_RssGame(benchmark::State& state) {
    for (auto _ : state) {
        double rss = 0;
        const double ms = runGame(kGameMinuteScript, &rss);
        if (ms < 0) {
            state.SkipWithError("the minute of play failed");
            return;
        }
        bw::bench::report("rss.game", rss, "MB");
    }
}
BENCHMARK(BM_RssGame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
