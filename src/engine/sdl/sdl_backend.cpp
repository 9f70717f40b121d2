#include <SDL.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "engine/backend/host.h"
#include "engine/backend/window_placement.h"
#include "engine/backend/window_state.h"
#include "engine/sdl/audio_device.h"
#include "engine/sdl/desktop_platform.h"
#include "engine/sdl/library_noise.h"
#include "engine/sdl/picture_cache.h"
#include "engine/sdl/renderer.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/sdl/sdl_handles.h"
#include "engine/sdl/sdl_input.h"

namespace bw {

namespace {

constexpr float kMaxFrameDelta = 0.1f;
constexpr double kSoftwareFrameTime = kFixedStep;  // no vsync in software: pace the loop

class SdlBackend final : public Backend {
  public:
    // input_ is handed a reference to windowState_, so windowState_ has to stay declared before
    // it.
    SdlBackend(const BackendOptions& options, Log& log, Mixer& mixer)
        : options_(options), log_(log), windowState_(mixer), input_(windowState_) {}

    bool open(Mixer& mixer) {
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        // The display sleeps as the system says until the game asks otherwise.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        {
            // Probing for Wayland without a runtime folder prints to the terminal itself.
            LibraryNoiseHold hold;
            video_ = std::make_unique<sdl::Subsystem>(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        }
        if (!video_->ok()) {
            log_.error(std::string("Could not start SDL's video system (") + SDL_GetError() + ").");
            return false;
        }
        // Without a display SDL falls back to a driver that shows nothing; a game running
        // unseen would look like a hang, so say so unless that driver was asked for.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
            log_.error(
                "No display found to open the window on; run with --headless to play "
                "without one.");
            return false;
        }
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#ifdef __EMSCRIPTEN__
        // A page always draws with WebGL: its canvas is made for it at once, rather than again
        // when the renderer finds a window without it (each size change of a canvas costs).
        flags |= SDL_WINDOW_OPENGL;
#endif
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        int w = options_.width > 0 ? options_.width : 540;
        int h = options_.height > 0 ? options_.height : 960;
        SDL_Rect desktop{};
        if (options_.fullscreen) {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
            // Full screen is a request to the window manager; with none (a bare X server) the
            // window would keep its portrait size while SDL draws for the desktop's. A window
            // that already covers the desktop, without a frame, looks the same either way.
            if (SDL_GetDisplayBounds(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
                flags |= SDL_WINDOW_BORDERLESS;
                x = desktop.x;
                y = desktop.y;
                w = desktop.w;
                h = desktop.h;
            }
        } else if (options_.windowStateFile) {
            // A size asked for opens centred, as asked; else where the player left the window,
            // else from the display.
            keepsState_ = true;
            const std::vector<WindowRect> displays = usableDisplays();
            std::optional<WindowPlace> kept;
            if (!options_.sizeGiven) kept = readWindowState(*options_.windowStateFile, log_);
            std::optional<WindowRect> r;
            if (kept) {
                r = placeInside(kept->rect, displays);
                if (kept->maximised) flags |= SDL_WINDOW_MAXIMIZED;
            } else if (!options_.sizeGiven && !displays.empty()) {
                r = firstWindow(displays.front());
            }
            if (r) {
                x = r->x;
                y = r->y;
                w = r->w;
                h = r->h;
            }
        }
        normal_ = {x, y, w, h};
        window_.reset(SDL_CreateWindow(options_.title.c_str(), x, y, w, h, flags));
        if (!window_) {
            log_.error(std::string("Could not open the window (") + SDL_GetError() + ").");
            return false;
        }
        RendererOptions drawing = options_.renderer;
        host::configureRenderer(drawing);
        renderer_ = Renderer::createForWindow(*window_, log_, drawing);
        if (!renderer_) return false;
        if (keepsState_) noteWindowPlace();
        if (options_.sound && !host::soundWaitsForInput())
            audio_ = SdlAudioDevice::open(mixer, log_);
        else
            audio_ = std::make_unique<SilentDevice>(mixer.sampleRate());
        if (options_.sound && host::soundWaitsForInput()) soundOnInput_ = &mixer;
        screen_ = std::make_unique<RenderScreen>(
            *renderer_, displayDpi(SDL_GetWindowDisplayIndex(window_.get())));
        language_.setOverride(options_.language);
        dataFolder_ = std::make_unique<DesktopDataFolder>(options_.dataDir ? *options_.dataDir
                                                                           : host::dataFolder());
        clipboard_ = host::makeClipboard();
        shareSheet_ = std::make_unique<DesktopShareSheet>(
            *clipboard_, log_, host::pictureDelivery(log_), knownHomeFolder(log_));
        last_ = SDL_GetPerformanceCounter();
        return true;
    }

    ~SdlBackend() override {
        // The sound device stops before anything it might reach goes away.
        audio_.reset();
        // The renderer draws into the window, so it goes first. video_ is released after this
        // body, with the other members. When open() stopped early, the resets simply meet null
        // pointers.
        renderer_.reset();
        window_.reset();
    }

    void keepWindowState() override {
        if (!keepsState_ || !window_) return;
        noteWindowPlace();
        const bool maximised = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_MAXIMIZED) != 0;
        writeWindowState(*options_.windowStateFile, {normal_, maximised}, log_);
    }

    bool headless() const override { return false; }
    RenderBackend& render() override { return *renderer_; }
    AudioDevice& audio() override { return *audio_; }

    // Queues everything waiting and returns false once a quit was requested. Sizes are refreshed
    // first so that positions in this batch are scaled to the current window.
    bool pumpEvents(InputQueue& queue) override {
        updateSizes();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            handle(e, queue);
        // While paused, wait up to 100 ms for an event so the loop does not spin. The wait removes
        // the event it returns, so that one must be handled here before the rest are drained.
        if (windowState_.paused() && !input_.quitRequested() && SDL_WaitEventTimeout(&e, 100)) {
            handle(e, queue);
            while (SDL_PollEvent(&e))
                handle(e, queue);
        }
        return !input_.quitRequested();
    }

    float frameDelta() override {
        Uint64 now = SDL_GetPerformanceCounter();
        const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
        if (windowState_.paused()) {
            last_ = now;
            return 0.0f;
        }
        double elapsed = static_cast<double>(now - last_) / freq;
        // The first frame has none before it to keep its distance from: it is shown at once.
        const bool first = std::exchange(firstFrame_, false);
        if (!first && renderer_->software() && elapsed < kSoftwareFrameTime) {
            SDL_Delay(static_cast<Uint32>((kSoftwareFrameTime - elapsed) * 1000.0));
            now = SDL_GetPerformanceCounter();
            elapsed = static_cast<double>(now - last_) / freq;
        }
        last_ = now;
        return std::clamp(static_cast<float>(elapsed), 0.0f, kMaxFrameDelta);
    }

    bool paused() const override { return windowState_.paused(); }
    bool muted() const override { return windowState_.muted(); }

    Clipboard& clipboard() override { return *clipboard_; }
    Screen& screen() override { return *screen_; }
    ScreenSleep& screenSleep() override { return screenSleep_; }
    DeviceLanguage& language() override { return language_; }
    DataFolder& dataFolder() override { return *dataFolder_; }
    ShareSheet& shareSheet() override { return *shareSheet_; }

  private:
    // Stands in when sound is switched off: never active, but still reporting the mixer's sample
    // rate.
    class SilentDevice final : public AudioDevice {
      public:
        explicit SilentDevice(int rate) : rate_(rate) {}
        bool active() const override { return false; }
        int sampleRate() const override { return rate_; }

      private:
        int rate_;
    };

    // Mouse events use window points while drawing uses pixels, and the two differ on high-density
    // displays, so both are passed on.
    void updateSizes() {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_.get(), &w, &h);
        input_.setSizes({static_cast<float>(w), static_cast<float>(h)}, renderer_->drawableSize());
    }

    // The usable area (without panels) of every display, the primary one first.
    static std::vector<WindowRect> usableDisplays() {
        std::vector<WindowRect> out;
        for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
            SDL_Rect r{};
            if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0)
                out.push_back({r.x, r.y, r.w, r.h});
        }
        return out;
    }

    // The window's normal rectangle, taken while it is neither maximised, full screen nor
    // minimised, so a maximised window comes back to the size it had before.
    void noteWindowPlace() {
        constexpr Uint32 kNotNormal =
            SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (SDL_GetWindowFlags(window_.get()) & kNotNormal) return;
        WindowRect r;
        SDL_GetWindowPosition(window_.get(), &r.x, &r.y);
        SDL_GetWindowSize(window_.get(), &r.w, &r.h);
        if (r.w > 0 && r.h > 0) normal_ = r;
    }

    void handle(const SDL_Event& e, InputQueue& queue) {
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            updateSizes();
        if (soundOnInput_ &&
            (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN || e.type == SDL_KEYDOWN)) {
            audio_ = SdlAudioDevice::open(*soundOnInput_, log_);
            soundOnInput_ = nullptr;
        }
        if (keepsState_ && e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_MOVED ||
             e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
            noteWindowPlace();
        input_.handle(e, queue);
    }

    BackendOptions options_;
    Log& log_;
    WindowState windowState_;
    SdlInput input_;
    std::unique_ptr<sdl::Subsystem> video_;
    sdl::WindowPtr window_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<AudioDevice> audio_;
    std::unique_ptr<Clipboard> clipboard_;
    std::unique_ptr<RenderScreen> screen_;
    SdlScreenSleep screenSleep_;
    SdlDeviceLanguage language_;
    std::unique_ptr<DesktopDataFolder> dataFolder_;
    std::unique_ptr<DesktopShareSheet> shareSheet_;
    Uint64 last_ = 0;
    bool firstFrame_ = true;
    bool keepsState_ = false;        // a windowed run with a state file
    WindowRect normal_;              // the window's last normal rectangle
    Mixer* soundOnInput_ = nullptr;  // the mixer whose device opens at the first tap or key
};

}  // namespace

// Returns null when open() fails; the partly built backend is destroyed on the way out.
std::unique_ptr<Backend> makeSdlBackend(const BackendOptions& options, Log& log, Mixer& mixer) {
    auto backend = std::make_unique<SdlBackend>(options, log, mixer);
    if (!backend->open(mixer)) return nullptr;
    return backend;
}

}  // namespace bw
