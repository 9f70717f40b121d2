// Costs of the game in a real window: the CPU a windowed game frame takes (animated, and with
// nothing on screen changing) next to the same frame headless; the time from process start to
// the first frame in a window, with the picture cache warm and empty (the first start ever),
// and the whole process from start to exit, each next to what SDL alone needs to do the same
// with the renderer the game picks here (SDL's default renderer is measured too); and the peak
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
// fresh data folder; the user's picture cache, or an empty one of its own when `coldCache`.
double runGame(bool headless, const fs::path& dir, bool coldCache = false,
               double* whole = nullptr) {
    const std::string script = (dir / "one.script").string();
    static int run = 0;
    const std::string data = (dir / ("data-" + std::to_string(++run))).string();
    const std::string cache = (dir / ("cache-" + std::to_string(run))).string();
    return timeToFirstLine(
        [&] {
            if (coldCache) setenv("XDG_CACHE_HOME", cache.c_str(), 1);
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

enum class Start { Headless, Window, WindowCold };

void startUp(benchmark::State& state, Start how) {
    const bool headless = how == Start::Headless;
    if (!headless && !VirtualDisplay::get().ok()) {
        state.SkipWithError("no display, and Xvfb could not be started");
        return;
    }
    const fs::path dir = fs::temp_directory_path() / ("bw-bench-start-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "one.script")
        << "frames 1\nprint @Manager.mainScreen\nexpect @Manager.mainScreen == false\n";
    runGame(headless, dir);  // warms the file cache and the picture cache
    const bool cold = how == Start::WindowCold;
    std::vector<double> runs, wholes;
    for (auto _ : state) {
        double whole = 0;
        const double ms = runGame(headless, dir, cold, &whole);
        if (ms < 0) {
            state.SkipWithError("the game did not start");
            break;
        }
        runs.push_back(ms);
        wholes.push_back(whole);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    switch (how) {
        case Start::Headless:
            reportMs("start.headless", runs);
            break;
        case Start::Window:
            reportMs("start.window", runs);
            reportMs("start.process", wholes);
            break;
        case Start::WindowCold:
            reportMs("start.window_cold", runs);
            break;
    }
}

void BM_StartHeadless(benchmark::State& state) {
    startUp(state, Start::Headless);
}
BENCHMARK(BM_StartHeadless)->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_StartWindow(benchmark::State& state) {
    startUp(state, Start::Window);
}
BENCHMARK(BM_StartWindow)->Iterations(9)->Unit(benchmark::kMillisecond);

// The first start ever: every run with an empty picture cache of its own.
void BM_StartWindowCold(benchmark::State& state) {
    startUp(state, Start::WindowCold);
}
BENCHMARK(BM_StartWindowCold)->Iterations(9)->Unit(benchmark::kMillisecond);

// SDL alone (bench/sdl_window_alone): a program that loads SDL, shows a window with a renderer
// and presents one frame. `software` takes SDL's software renderer on the window's own
// framebuffer, as the game does where OpenGL draws on the CPU; otherwise SDL's default renderer.
void startSdlWindow(benchmark::State& state, bool software) {
    if (!VirtualDisplay::get().ok()) {
        state.SkipWithError("no display, and Xvfb could not be started");
        return;
    }
    std::vector<double> runs, wholes;
    for (auto _ : state) {
        double whole = 0;
        const double ms = timeToFirstLine(
            [software] {
                const char* argv[] = {BW_SDL_ALONE_BINARY, software ? "software" : "default",
                                      nullptr};
                execv(BW_SDL_ALONE_BINARY, const_cast<char* const*>(argv));
                return 127;
            },
            &whole);
        if (ms < 0) {
            state.SkipWithError("SDL could not show a window");
            return;
        }
        runs.push_back(ms);
        wholes.push_back(whole);
    }
    const std::string suffix = software ? "_software" : "";
    reportMs("start.sdl_window" + suffix, runs);
    reportMs("start.sdl_process" + suffix, wholes);
}

// The game's starts over SDL alone with the renderer the game picks here.
void reportStartRatios() {
    const std::string suffix = gameDrawsInSoftware() ? "_software" : "";
    const std::map<std::string, double>& f = figures();
    auto ratio = [&](const std::string& name, const std::string& game, const std::string& sdl) {
        const auto g = f.find(game), a = f.find(sdl);
        if (g != f.end() && a != f.end() && a->second > 0)
            bw::bench::report(name, g->second / a->second, "x");
    };
    ratio("start.window_over_sdl", "start.window", "start.sdl_window" + suffix);
    ratio("start.window_cold_over_sdl", "start.window_cold", "start.sdl_window" + suffix);
    ratio("start.process_over_sdl", "start.process", "start.sdl_process" + suffix);
}

void BM_StartSdlWindow(benchmark::State& state) {
    startSdlWindow(state, false);
}
BENCHMARK(BM_StartSdlWindow)->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_StartSdlWindowSoftware(benchmark::State& state) {
    startSdlWindow(state, true);
    reportStartRatios();
}
BENCHMARK(BM_StartSdlWindowSoftware)->Iterations(9)->Unit(benchmark::kMillisecond);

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
    const std::string script = (dir / "play.script").string();
    const std::string data = (dir / "data").string();
    const bool software = gameDrawsInSoftware();
    for (auto _ : state) {
        const double game = peakRssMb([&] {
            const char* argv[] = {BW_APP_BINARY, "--scene",    "3",        "--seed",       "1",
                                  "--data-dir",  data.c_str(), "--script", script.c_str(), nullptr};
            execv(BW_APP_BINARY, const_cast<char* const*>(argv));
            return 127;
        });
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

// CPU per game frame in ms, over the benchmark's iterations; negative when the app failed.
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
    double total = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        if (animated) keepPlaying(app->engine());
        const double begin = cpuMs();
        app->frame();
        total += cpuMs() - begin;
        ++frames;
    }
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
