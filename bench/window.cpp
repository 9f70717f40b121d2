// Costs of the game in a real window: the CPU a windowed game frame takes (animated, and with
// nothing on screen changing) next to the same frame headless; the time from process start to
// the first frame in a window, with the picture cache warm and empty (the first start ever),
// and the whole process from start to exit, each next to what SDL alone needs to do the same
// with the renderer the game picks here, the two started in turn (SDL's default renderer is
// measured too); and the peak
// memory of half a minute of windowed play beside SDL alone's window. Without a
// display the benchmarks start a virtual one (Xvfb) when it is installed, and skip otherwise.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "common/game_play.h"
#include "common/summary.h"
#include "engine/ui/image.h"
#include "game/machine.h"
#include "game/manager.h"
#include "scenes/game_scenes.h"

namespace {

using bw::bench::keepPlaying;

namespace fs = std::filesystem;

// A virtual display for the run when there is no real one; stopped when the program ends.
class VirtualDisplay {
  public:
    static VirtualDisplay& get() {
        static VirtualDisplay display;
        return display;
    }
    bool ok() const { return ok_; }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

  private:
    VirtualDisplay() {
        if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) {
            ok_ = true;
            return;
        }
        int number = 90;
        while (number < 100 && fs::exists("/tmp/.X11-unix/X" + std::to_string(number)))
            ++number;
        const std::string name = ":" + std::to_string(number);
        pid_ = fork();
        if (pid_ == 0) {
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(number);
        for (int i = 0; i < 300 && pid_ > 0; ++i) {
            if (fs::exists(socket)) {
                setenv("DISPLAY", name.c_str(), 1);
                ok_ = true;
                return;
            }
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;  // no Xvfb to run
            usleep(10000);
        }
    }
    pid_t pid_ = -1;
    bool ok_ = false;
};

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Ms from starting a child process running `body` to the first line it writes to its standard
// output, which it writes once its first frame is presented; negative when it failed. Its exit
// is waited for but not counted there: `whole`, when given, gets the ms to the exit.
template <typename Body>
double timeToFirstLine(Body body, double* whole = nullptr) {
    int lines[2];
    if (pipe(lines) != 0) return -1;
    const auto begin = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        close(lines[0]);
        close(lines[1]);
        return -1;
    }
    if (child == 0) {
        dup2(lines[1], STDOUT_FILENO);
        close(lines[0]);
        close(lines[1]);
        std::freopen("/dev/null", "w", stderr);
        _exit(body());
    }
    close(lines[1]);
    double ms = -1;
    char buffer[256];
    for (ssize_t n; (n = read(lines[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (ms < 0 && std::find(buffer, buffer + n, '\n') != buffer + n) {
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                     .count();
        }
    }
    close(lines[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (whole)
        *whole = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                     .count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

// Whether the game draws in software here: the rule of its renderer (engine/sdl/renderer.cpp),
// where OpenGL without a GPU device would rasterise on the CPU.
bool gameDrawsInSoftware() {
    if (std::getenv("SDL_RENDER_DRIVER")) return false;
    std::error_code ec;
    return !fs::exists("/dev/dri", ec) && !fs::exists("/dev/nvidiactl", ec);
}

// The medians of the runs, by name, for the ratio lines.
std::map<std::string, double>& figures() {
    static std::map<std::string, double> table;
    return table;
}
void reportMs(const std::string& name, std::vector<double> runs) {
    if (runs.empty()) return;
    figures()[name] = median(std::move(runs));
    bw::bench::report(name, figures()[name], "ms");
}

// The game binary on the game scene, printing a field once its first frame is presented. A
// fresh data folder; a picture cache of the benchmark's, kept between the runs, or an empty
// one of its own when `coldCache` (the user's cache is left alone: another copy of the game
// writing there would change what the runs find).
double runGame(bool headless, const fs::path& dir, bool coldCache = false,
               double* whole = nullptr) {
    const std::string script = (dir / "one.script").string();
    static int run = 0;
    const std::string data = (dir / ("data-" + std::to_string(++run))).string();
    const std::string cache = (dir / ("cache-" + std::to_string(run))).string();
    return timeToFirstLine(
        [&] {
            const std::string warm = (dir / "cache-warm").string();
            setenv("XDG_CACHE_HOME", coldCache ? cache.c_str() : warm.c_str(), 1);
            std::vector<const char*> argv = {BW_APP_BINARY, "--scene",  "3",
                                             "--seed",      "1",        "--data-dir",
                                             data.c_str(),  "--script", script.c_str()};
            if (headless) argv.push_back("--headless");
            argv.push_back(nullptr);
            execv(BW_APP_BINARY, const_cast<char* const*>(argv.data()));
            return 127;
        },
        whole);
}

// The headless game's start, on its own: no SDL start to set beside it.
void BM_StartHeadless(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("bw-bench-start-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "one.script")
        << "frames 1\nprint @Manager.mainScreen\nexpect @Manager.mainScreen == false\n";
    runGame(true, dir);  // warms the file cache
    std::vector<double> runs;
    for (auto _ : state) {
        const double ms = runGame(true, dir);
        if (ms < 0) {
            state.SkipWithError("the game did not start");
            break;
        }
        runs.push_back(ms);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    reportMs("start.headless", runs);
}
BENCHMARK(BM_StartHeadless)->Iterations(9)->Unit(benchmark::kMillisecond);

// SDL alone (bench/sdl_window_alone): a program that loads SDL, shows a window with a renderer
// and presents one frame. `software` takes SDL's software renderer on the window's own
// framebuffer, as the game does where OpenGL draws on the CPU; otherwise SDL's default renderer.
// Ms to the first frame, negative when it failed; `whole` gets the ms to the exit.
double runSdlWindow(bool software, double* whole) {
    return timeToFirstLine(
        [software] {
            const char* argv[] = {BW_SDL_ALONE_BINARY, software ? "software" : "default", nullptr};
            execv(BW_SDL_ALONE_BINARY, const_cast<char* const*>(argv));
            return 127;
        },
        whole);
}

// The median of a[i] / b[i].
double medianRatio(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (b[i] > 0) ratios.push_back(a[i] / b[i]);
    return ratios.empty() ? 0 : median(std::move(ratios));
}

// The game's window starts, with the picture cache warm and empty (the first start ever, an
// empty cache of its own each time), each beside SDL alone with the renderer the game picks
// here, taken in turn (SDL, game, SDL, cold game, ...) so that the machine's drift over the run
// lands on both sides of each ratio alike: the ratio lines are medians of the pairs' ratios.
void BM_StartWindowBesideSdl(benchmark::State& state) {
    if (!VirtualDisplay::get().ok()) {
        state.SkipWithError("no display, and Xvfb could not be started");
        return;
    }
    const fs::path dir = fs::temp_directory_path() / ("bw-bench-start-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "one.script")
        << "frames 1\nprint @Manager.mainScreen\nexpect @Manager.mainScreen == false\n";
    const bool software = gameDrawsInSoftware();
    double ignored = 0;
    runGame(false, dir);  // warms the file cache and the picture cache
    runSdlWindow(software, &ignored);
    std::vector<double> warm, cold, process, sdlWarm, sdlCold, sdlProcess;
    for (auto _ : state) {
        double sdlWhole = 0, whole = 0, coldWhole = 0;
        const double sdl = runSdlWindow(software, &sdlWhole);
        const double game = runGame(false, dir, false, &whole);
        const double sdlAgain = runSdlWindow(software, &ignored);
        const double first = runGame(false, dir, true, &coldWhole);
        if (sdl < 0 || sdlAgain < 0) {
            state.SkipWithError("SDL could not show a window");
            break;
        }
        if (game < 0 || first < 0) {
            state.SkipWithError("the game did not start");
            break;
        }
        sdlWarm.push_back(sdl);
        sdlProcess.push_back(sdlWhole);
        warm.push_back(game);
        process.push_back(whole);
        sdlCold.push_back(sdlAgain);
        cold.push_back(first);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (warm.empty()) return;
    const std::string suffix = software ? "_software" : "";
    reportMs("start.window", warm);
    reportMs("start.window_cold", cold);
    reportMs("start.process", process);
    std::vector<double> sdlAll = sdlWarm;
    sdlAll.insert(sdlAll.end(), sdlCold.begin(), sdlCold.end());
    reportMs("start.sdl_window" + suffix, sdlAll);
    reportMs("start.sdl_process" + suffix, sdlProcess);
    bw::bench::report("start.window_over_sdl", medianRatio(warm, sdlWarm), "x");
    bw::bench::report("start.window_cold_over_sdl", medianRatio(cold, sdlCold), "x");
    bw::bench::report("start.process_over_sdl", medianRatio(process, sdlProcess), "x");
}
BENCHMARK(BM_StartWindowBesideSdl)->Iterations(9)->Unit(benchmark::kMillisecond);

// SDL's default renderer, for the record: the game draws in software where that would be
// OpenGL on the CPU.
void BM_StartSdlWindowDefault(benchmark::State& state) {
    if (!VirtualDisplay::get().ok()) {
        state.SkipWithError("no display, and Xvfb could not be started");
        return;
    }
    std::vector<double> runs, wholes;
    for (auto _ : state) {
        double whole = 0;
        const double ms = runSdlWindow(false, &whole);
        if (ms < 0) {
            state.SkipWithError("SDL could not show a window");
            return;
        }
        runs.push_back(ms);
        wholes.push_back(whole);
    }
    reportMs("start.sdl_window_default", runs);
    reportMs("start.sdl_process_default", wholes);
}
BENCHMARK(BM_StartSdlWindowDefault)->Iterations(9)->Unit(benchmark::kMillisecond);

// Peak resident memory in MB of a child process running `body`, negative when it failed.
template <typename Body>
double peakRssMb(Body body) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        _exit(body());
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Half a minute of play in a window (strokes, the flavour panel, the clock running on), and
// SDL alone presenting frames with the renderer the game picks for as long: the peak memory
// of each.
constexpr int kRssSeconds = 30;
const std::string kWindowPlayScript =
    bw::bench::strokesAndPanelScript(kRssSeconds, kRssSeconds + 10);

void BM_RssWindow(benchmark::State& state) {
    if (!VirtualDisplay::get().ok())
        return state.SkipWithError("no display, and Xvfb could not be started");
    const fs::path dir = fs::temp_directory_path() / ("bw-bench-rss-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "play.script") << kWindowPlayScript;
    std::ofstream(dir / "one.script") << "frames 1\nexpect @Manager.mainScreen == false\n";
    const std::string data = (dir / "data").string();
    const std::string cache = (dir / "cache").string();
    const bool software = gameDrawsInSoftware();
    // A picture cache of its own, warmed by a first run, as a player's is after the first start.
    auto play = [&](const char* name) {
        const std::string script = (dir / name).string();
        return peakRssMb([&] {
            setenv("XDG_CACHE_HOME", cache.c_str(), 1);
            const char* argv[] = {BW_APP_BINARY, "--scene",    "3",        "--seed",       "1",
                                  "--data-dir",  data.c_str(), "--script", script.c_str(), nullptr};
            execv(BW_APP_BINARY, const_cast<char* const*>(argv));
            return 127;
        });
    };
    play("one.script");
    for (auto _ : state) {
        const double game = play("play.script");
        const std::string seconds = std::to_string(kRssSeconds);
        const double sdl = peakRssMb([&] {
            const char* argv[] = {BW_SDL_ALONE_BINARY, software ? "software" : "default",
                                  seconds.c_str(), nullptr};
            execv(BW_SDL_ALONE_BINARY, const_cast<char* const*>(argv));
            return 127;
        });
        if (game < 0 || sdl < 0) {
            state.SkipWithError(game < 0 ? "the windowed play failed" : "SDL alone failed");
            break;
        }
        bw::bench::report("rss.window", game, "MB");
        bw::bench::report("rss.sdl_window", sdl, "MB");
        bw::bench::report("rss.window_over_sdl", game / sdl, "x");
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_RssWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

// CPU per game frame in ms, over the benchmark's iterations; negative when the app failed. The
// whole process's CPU (every thread: the sound device's, SDL's, the picture workers') from the
// first measured frame to the last, waits between frames included, over the frames.
double frameCpu(benchmark::State& state, bool headless, bool animated) {
    const fs::path data =
        fs::temp_directory_path() / ("bw-bench-window-" + std::to_string(getpid()));
    bw::Log log([](bw::LogLevel, std::string_view) {});
    auto app = bw::bench::startApp(log, data, bw::kGameSceneIndex, headless);
    if (!app) return -1;
    for (int i = 0; i < 10; ++i)
        app->frame();
    if (animated) {
        if (bw::machineScript* machine = bw::machineScript::Instance(app->engine())) {
            machine->isLock = false;
            machine->StartApparat();
        }
        for (int i = 0; i < 30; ++i) {
            keepPlaying(app->engine());
            app->frame();
        }
    }
    std::int64_t frames = 0;
    const double begin = cpuMs();
    for (auto _ : state) {
        if (animated) keepPlaying(app->engine());
        app->frame();
        ++frames;
    }
    const double total = cpuMs() - begin;
    app.reset();
    std::error_code ec;
    fs::remove_all(data, ec);
    return frames ? total / static_cast<double>(frames) : -1;
}

double g_headlessCpu = 0;

void BM_HeadlessFrameCpu(benchmark::State& state) {
    g_headlessCpu = frameCpu(state, true, true);
    if (g_headlessCpu < 0) return state.SkipWithError("the headless app could not start");
    bw::bench::report("window.headless_cpu", g_headlessCpu, "ms");
}
BENCHMARK(BM_HeadlessFrameCpu)->Iterations(300)->Unit(benchmark::kMillisecond);

// The same animated frame in a window; the loop is paced to 60 frames a second, so the wall
// time says little and the CPU time is the figure.
void BM_WindowFrameCpu(benchmark::State& state) {
    if (!VirtualDisplay::get().ok())
        return state.SkipWithError("no display, and Xvfb could not be started");
    const double cpu = frameCpu(state, false, true);
    if (cpu < 0) return state.SkipWithError("the windowed app could not start");
    bw::bench::report("window.cpu", cpu, "ms");
    if (g_headlessCpu > 0) bw::bench::report("window.cpu_ratio", cpu / g_headlessCpu, "x");
}
BENCHMARK(BM_WindowFrameCpu)->Iterations(300)->Unit(benchmark::kMillisecond);

// A window where nothing on screen changes: the game scene before play starts.
void BM_WindowIdleCpu(benchmark::State& state) {
    if (!VirtualDisplay::get().ok())
        return state.SkipWithError("no display, and Xvfb could not be started");
    const double cpu = frameCpu(state, false, false);
    if (cpu < 0) return state.SkipWithError("the windowed app could not start");
    bw::bench::report("window.idle_cpu", cpu, "ms");
}
BENCHMARK(BM_WindowIdleCpu)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
