// The backend the app's main loop runs on: a renderer, a sound device, input, the window's
// state and the desktop platform services. makeSdlBackend() (engine/sdl/sdl_backend.h) opens a
// real window; makeHeadlessBackend() (engine/headless/headless_backend.h) draws offscreen at a
// fixed step.
//
// A frame of the main loop:
//     InputQueue input;
//     while (backend->pumpEvents(input)) {          // false once a quit was asked for
//         const float dt = backend->frameDelta();   // call once per frame
//         // minimised: the engine's window pause, so no frame runs and the sound stands still
//         engine.setPaused(PauseReason::Window, backend->paused());
//         ... hand `input` to the UI, engine.frame(dt) (which renders through render()) ...
//         input.clear();
//     }
// The mixer and the log passed to a factory must outlive the backend.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/mixer.h"
#include "engine/backend/audio_device.h"
#include "engine/backend/desktop_services.h"
#include "engine/backend/renderer_options.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/device.h"
#include "engine/platform/language.h"
#include "engine/ui/input_events.h"
#include "engine/ui/render_backend.h"

namespace bw {

struct BackendOptions {
    int width = 540;  // window size in points (headless: pixels)
    int height = 960;
    bool sizeGiven = false;   // the size above was asked for (--window): it wins
    bool fullscreen = false;  // SDL: the desktop's full screen
    // SDL: where the window's size and place are kept between runs (window_placement.h). With
    // a file, a window of no given size opens where the player left it, or else sized from the
    // display; without one (a browser, tests), at the size above.
    std::optional<std::filesystem::path> windowStateFile;
    std::string title = "Brindlewick";
    float fixedStep = kFixedStep;                  // headless: the duration of every frame
    bool sound = true;                             // false: no sound device is opened
    std::optional<SystemLanguage> language;        // the --lang switch
    std::optional<std::filesystem::path> dataDir;  // the --data-dir switch
    RendererOptions renderer;
};

class Backend {
  public:
    virtual ~Backend() = default;

    virtual bool headless() const = 0;
    virtual RenderBackend& render() = 0;
    virtual AudioDevice& audio() = 0;

    // Appends the input that arrived since the last call to `queue` and applies window events
    // (mute and pause). While paused, the SDL backend waits a little for events instead of
    // spinning. Returns false once the player closed the window or the system asked to quit.
    virtual bool pumpEvents(InputQueue& queue) = 0;
    // Seconds the coming frame covers: SDL, the measured time since the last call (at most
    // 0.1 s); headless, the fixed step, with that much sound pulled from the mixer. 0 while
    // paused, and the first frame after a pause does not count the time spent minimised.
    virtual float frameDelta() = 0;
    // True while the window is minimised: the game is paused (Engine's PauseReason::Window).
    virtual bool paused() const = 0;
    // True while minimised or unfocused (the mixer's master gain is 0 then).
    virtual bool muted() const = 0;

    // Keeps the window's size and place for the next start (the SDL window with a state file;
    // nothing elsewhere). The app calls it as the game ends.
    virtual void keepWindowState() {}

    virtual Clipboard& clipboard() = 0;
    virtual Screen& screen() = 0;
    virtual ScreenSleep& screenSleep() = 0;
    virtual DeviceLanguage& language() = 0;
    virtual DataFolder& dataFolder() = 0;
    virtual ShareSheet& shareSheet() = 0;
};

}  // namespace bw
