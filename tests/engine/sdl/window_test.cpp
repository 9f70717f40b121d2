#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/backend/backend.h"
#include "engine/sdl/audio_device.h"
#include "engine/sdl/library_noise.h"
#include "engine/sdl/sdl_backend.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

// Last: X11's headers define macros (None, Bool) that clash with the ones above.
#include <SDL_syswm.h>

namespace bw {
namespace {

// An X server of the test's own with no window manager, on a free display; none when Xvfb is
// not installed. It does not reset when its last client leaves, so a test may open one backend
// after another without meeting the server halfway through a reset.
class Xvfb {
  public:
    Xvfb(int width, int height) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            const std::string fd = std::to_string(fds[1]);
            const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                     "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c = 0;
        while (pid_ > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~Xvfb() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// Points standard error at a file, to see what reaches the terminal.
class StderrToFile {
  public:
    // Works on the descriptor, not the FILE, so direct writes by libraries land in the file too.
    // The flush comes first, so that text buffered earlier still goes to the old target.
    explicit StderrToFile(std::filesystem::path file) : file_(std::move(file)) {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~StderrToFile() { finish(); }
    // Puts the old stderr back and returns what the file collected. The flush must precede dup2,
    // or buffered text would miss the file. A second call, such as the destructor's after an
    // explicit one, finds saved_ at -1 and just reads the file again.
    std::string finish() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
            saved_ = -1;
        }
        std::ifstream in(file_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    std::filesystem::path file_;
    int saved_ = -1;
};

TEST(LibraryNoise, WhatIsPrintedDuringTheHoldStaysOffTheTerminal) {
    test::TempFolder folder("noise");
    // Declared after the folder, so stderr is restored before the folder and this file are
    // deleted.
    StderrToFile terminal(folder.path() / "stderr");
    std::fprintf(stderr, "before ");
    {
        LibraryNoiseHold hold;
        EXPECT_TRUE(hold.holding());
        std::fprintf(stderr, "ALSA lib pcm.c: Unknown PCM default\n");
        // This bypasses stdio, so a hold that worked on the stderr stream alone would let it
        // through.
        ASSERT_EQ(::write(STDERR_FILENO, "raw\n", 4), 4);
        hold.release();
        EXPECT_FALSE(hold.holding());
        std::fprintf(stderr, "ours ");
    }
    // Written after the hold's destructor has followed an explicit release, showing that the pair
    // leaves stderr usable.
    std::fprintf(stderr, "after");
    EXPECT_EQ(terminal.finish(), "before ours after");
}

// Each probe below prints library lines of its own on a machine without that device; our one
// line, in the log, is all that is said.
struct ProbeCase {
    // The name becomes the test's suffix. A case sets one of the two drivers and leaves the other
    // null; a non-null videoDriver selects the video branch.
    const char* name;
    const char* videoDriver;
    const char* audioDriver;
};

class QuietProbe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(QuietProbe, OnlyOurLineSaysWhatHappened) {
    const ProbeCase& c = GetParam();
    test::TempFolder folder("probe");
    test::ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", nullptr);
    LogCapture capture;
    Log log(capture.sink());
    Mixer mixer(48000, log);
    StderrToFile terminal(folder.path() / "stderr");
    if (c.videoDriver) {
        env.set("SDL_VIDEODRIVER", c.videoDriver);
        // The backend, like the device below, lives only inside its branch, so anything printed
        // while it is torn down is also in the file when finish() reads it.
        const auto backend = makeSdlBackend({}, log, mixer);
        if (backend) GTEST_SKIP() << "this machine has a " << c.videoDriver << " display";
    } else {
        env.set("SDL_AUDIODRIVER", c.audioDriver);
        const auto device = SdlAudioDevice::open(mixer, log);
        if (device->active()) GTEST_SKIP() << "this machine has a sound card";
    }
    EXPECT_EQ(terminal.finish(), "");
    EXPECT_EQ(capture.lines.size(), 1u);
}

// The last argument names the cases, giving Probes/QuietProbe.OnlyOurLineSaysWhatHappened/wayland
// and the same with /alsa.
INSTANTIATE_TEST_SUITE_P(Probes, QuietProbe,
                         ::testing::Values(ProbeCase{"wayland", "wayland", nullptr},
                                           ProbeCase{"alsa", nullptr, "alsa"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The one window alive: the backend keeps its window to itself.
SDL_Window* onlyWindow() {
    // SDL numbers windows from 1, so trying the low ids finds the window without a handle from the
    // backend. The result is null if none exists, and the highest id wins if there are several.
    SDL_Window* found = nullptr;
    for (Uint32 id = 1; id < 1000; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) found = w;
    return found;
}

// Where the X server has put a window and how large its screen is, asked of the libX11 that
// SDL has loaded (the tests do not link it).
struct XGeometry {
    explicit XGeometry(SDL_Window* sdlWindow) {
        SDL_SysWMinfo info;
        // SDL_GetWindowWMInfo reads the version to learn which struct layout the caller was built
        // with, so it must be filled in first.
        SDL_VERSION(&info.version);
        if (!sdlWindow || !SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11)
            return;
        // RTLD_NOLOAD yields a handle only if the library is already in the process, so the
        // Display pointer goes to the same libX11 that made it. The dlclose below gives back just
        // this extra reference.
        void* lib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (!lib) return;
        using GetGeometry = int (*)(Display*, ::Window, ::Window*, int*, int*, unsigned*, unsigned*,
                                    unsigned*, unsigned*);
        using TranslateCoordinates =
            int (*)(Display*, ::Window, ::Window, int, int, int*, int*, ::Window*);
        using Sync = int (*)(Display*, int);
        auto getGeometry = reinterpret_cast<GetGeometry>(::dlsym(lib, "XGetGeometry"));
        auto translate =
            reinterpret_cast<TranslateCoordinates>(::dlsym(lib, "XTranslateCoordinates"));
        auto sync = reinterpret_cast<Sync>(::dlsym(lib, "XSync"));
        if (getGeometry && translate && sync) {
            Display* d = info.info.x11.display;
            const ::Window w = info.info.x11.window;
            // Waits until the server has handled the requests sent so far, so a pending resize is
            // counted; the 0 keeps queued events for SDL.
            sync(d, 0);
            ::Window root = 0, child = 0;
            int x = 0, y = 0;
            unsigned width = 0, height = 0, border = 0, depth = 0;
            // XGetGeometry gives a position relative to the parent window, so the window's corner
            // (0, 0) is then translated to root coordinates, overwriting x and y. The order
            // matters: the first call supplies the root that the second needs.
            if (getGeometry(d, w, &root, &x, &y, &width, &height, &border, &depth) &&
                translate(d, w, root, 0, 0, &x, &y, &child)) {
                window = {x, y, static_cast<int>(width), static_cast<int>(height)};
                int rx = 0, ry = 0;
                // Reuses width and height for the root window, so the window's own size has to be
                // stored before this.
                ok = getGeometry(d, root, &root, &rx, &ry, &width, &height, &border, &depth);
                screen = {rx, ry, static_cast<int>(width), static_cast<int>(height)};
            }
        }
        ::dlclose(lib);
    }
    // Turns true only after the last query succeeds; each early return leaves it false and the
    // rectangles zero.
    bool ok = false;
    SDL_Rect window{};
    SDL_Rect screen{};
};

// Text makes a failed comparison readable: x 0, y 0, w 1280, h 1024 becomes "1280x1024+0+0".
std::string describe(const SDL_Rect& r) {
    return std::to_string(r.w) + "x" + std::to_string(r.h) + "+" + std::to_string(r.x) + "+" +
           std::to_string(r.y);
}

TEST(SdlWindow, FullscreenWithoutAWindowManagerCoversTheDesktop) {
    // Declared first and so destroyed last, which keeps the server running until the backend has
    // closed its window.
    Xvfb x(1280, 1024);
    if (x.display().empty()) GTEST_SKIP() << "Xvfb is not installed";
    test::ScopedEnv env;
    env.set("DISPLAY", x.display().c_str());
    env.set("SDL_VIDEODRIVER", "x11");
    LogCapture capture;
    Log log(capture.sink());
    Mixer mixer(48000, log);
    BackendOptions options;
    options.fullscreen = true;
    options.sound = false;
    auto backend = makeSdlBackend(options, log, mixer);
    ASSERT_NE(backend, nullptr);
    InputQueue input;
    backend->pumpEvents(input);

    // SDL believes what it asked for, so the window's real size comes from the X server.
    const XGeometry geometry(onlyWindow());
    ASSERT_TRUE(geometry.ok) << "libX11 could not be asked";
    EXPECT_EQ(describe(geometry.window), describe(geometry.screen))
        << "the window covers the whole X screen";
    EXPECT_EQ(describe(geometry.screen), "1280x1024+0+0");
    const Vec2 drawn = backend->render().drawableSize();
    EXPECT_EQ(drawn.x, static_cast<float>(geometry.window.w)) << "the picture fits the window";
    EXPECT_EQ(drawn.y, static_cast<float>(geometry.window.h));
    EXPECT_TRUE(capture.lines.empty());
}

// The window's geometry once the X server shows `expected`, or what it shows after two seconds
// (a loaded machine takes its time to map and move a window).
std::string settledGeometry(Backend& backend, const std::string& expected) {
    InputQueue input;
    std::string seen;
    for (int i = 0; i < 200; ++i) {
        backend.pumpEvents(input);
        seen = describe(XGeometry(onlyWindow()).window);
        if (seen == expected) break;
        SDL_Delay(10);
    }
    return seen;
}

// A display of 1366x768 has no room for a 540x960 window: the first one is sized from the
// display, and the size and place the player gives it open the next start.
TEST(SdlWindow, TheFirstWindowFitsTheDisplayAndTheNextStartKeepsWhereItWasLeft) {
    Xvfb x(1366, 768);
    if (x.display().empty()) GTEST_SKIP() << "Xvfb is not installed";
    test::TempFolder folder("window-kept");
    test::ScopedEnv env;
    env.set("DISPLAY", x.display().c_str());
    env.set("SDL_VIDEODRIVER", "x11");
    LogCapture capture;
    Log log(capture.sink());
    Mixer mixer(48000, log);
    BackendOptions options;
    options.sound = false;
    options.windowStateFile = folder.path() / "state" / "window";
    {
        auto backend = makeSdlBackend(options, log, mixer);
        ASSERT_NE(backend, nullptr);
        ASSERT_TRUE(XGeometry(onlyWindow()).ok) << "libX11 could not be asked";
        EXPECT_EQ(settledGeometry(*backend, "388x691+489+38"), "388x691+489+38")
            << "9:16 at 90 % of 768, centred";
        // The player moves it and makes it larger.
        SDL_SetWindowPosition(onlyWindow(), 100, 30);
        SDL_SetWindowSize(onlyWindow(), 420, 720);
        EXPECT_EQ(settledGeometry(*backend, "420x720+100+30"), "420x720+100+30");
        backend->keepWindowState();
    }
    {
        auto backend = makeSdlBackend(options, log, mixer);
        ASSERT_NE(backend, nullptr) << (capture.lines.empty() ? "" : capture.lines.back().text);
        EXPECT_EQ(settledGeometry(*backend, "420x720+100+30"), "420x720+100+30");
        backend->keepWindowState();
    }
    // --window wins over the kept size.
    options.width = 300;
    options.height = 500;
    options.sizeGiven = true;
    {
        auto backend = makeSdlBackend(options, log, mixer);
        ASSERT_NE(backend, nullptr);
        EXPECT_EQ(settledGeometry(*backend, "300x500+533+134"), "300x500+533+134")
            << "the size asked for, centred";
    }
    EXPECT_TRUE(capture.lines.empty());
}

}  // namespace
}  // namespace bw
