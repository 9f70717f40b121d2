// The application: builds the engine and everything it runs on (the settings store, the platform
// services, the mixer, an SDL window or the headless backend, the UI system), registers them as
// engine services and the scenes by build index, and runs the frame loop until the window
// closes, the game asks to quit, or the automation script ends.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>

#include "app/options.h"
#include "app/runner.h"
#include "engine/audio/mixer.h"
#include "engine/backend/backend.h"
#include "engine/core/engine.h"
#include "engine/platform/device.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/input_events.h"

namespace bw {
class HeadlessBackend;
class UiSystem;
}  // namespace bw

namespace bw::app {

class OverridableLanguage;
struct DesktopServices;

// Registers the game's scenes; the default one puts the demo at build index 0.
using SceneSetup = std::function<void(SceneManager&)>;
void registerGameScenes(SceneManager& scenes);

class App final : public RunnerHost {
  public:
    enum class StartError { None, Backend, NoSuchScene };
    // Null, after one error line in the log, when the backend cannot be made or the start scene
    // does not exist (`error` tells which). A bad --scene or --animal goes to `badSwitch`
    // instead of the log when it is given, so it can read like every other bad switch. The log
    // must outlive the app.
    static std::unique_ptr<App> create(const AppOptions& options, Log& log,
                                       const SceneSetup& scenes = registerGameScenes,
                                       StartError* error = nullptr,
                                       std::string* badSwitch = nullptr);
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Frames until the window closes or the game quits. In a browser the page runs the frames
    // after the caller's stack is gone (engine/backend/host.h): there the app must be held by
    // the loop itself, as runMain holds it.
    void runLoop();
    // Runs the script to its end; kExitOk, or kExitFailed after a failed expect.
    int runScript(const script::Script& script, std::ostream& out, std::ostream& err);
    // Ends the game ahead of a process exit: the scene objects (their OnDisable and OnDestroy
    // run), the UI and the engine go and the settings are closed; the backend stays.
    void endGame();

    const AppOptions& options() const { return options_; }
    Backend& backend() { return *backend_; }
    HeadlessBackend* headless() { return headless_; }  // null with a window
    UiSystem& ui() { return *ui_; }
    Mixer& mixer() { return mixer_; }
    QuitFlag& quitFlag() { return quit_; }

    // --- RunnerHost ---
    Engine& engine() override { return *engine_; }
    Prefs* prefs() override { return prefs_.get(); }
    bool frame() override;
    // The headless step; a window's frames last about as long at 60 Hz.
    float frameStep() const override { return kFixedStep; }
    void post(const PointerEvent& event) override { pending_.pointers.push_back(event); }
    void post(const KeyEvent& event) override { pending_.keys.push_back(event); }
    void setLanguage(SystemLanguage language) override;
    std::optional<Vec2> screenPoint(const GameObject& object) override;
    std::optional<Rect> screenRect(const GameObject& object) override;
    std::string screenReading(const std::string& name, std::string& error) override;
    std::string screenshot(const std::filesystem::path& file) override;
    std::string endedBy() const override;

  private:
    App(const AppOptions& options, Log& log);
    StartError start(const SceneSetup& scenes);
    bool applyGameChoices();
    void badSwitch(const std::string& message);

    AppOptions options_;
    Log& log_;
    Mixer mixer_;
    std::unique_ptr<Backend> backend_;
    HeadlessBackend* headless_ = nullptr;
    std::unique_ptr<OverridableLanguage> language_;
    std::unique_ptr<Prefs> prefs_;
    QuitFlag quit_;
    std::unique_ptr<DesktopServices> desktop_;
    InputQueue input_;
    InputQueue pending_;               // posted by the runner, delivered with the next frame
    std::optional<int> missingScene_;  // a load asked for it and the game ended
    std::string* badSwitch_ = nullptr;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<UiSystem> ui_;
};

// What runMain does once the game has ended: returns its exit code, or (the game's own main())
// ends the process with it as soon as the game and its settings are closed.
enum class MainEnd { Return, EndProcess };

// main(): parses the switches, runs the game; returns the process's exit code.
int runMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
            MainEnd end = MainEnd::Return);

}  // namespace bw::app
