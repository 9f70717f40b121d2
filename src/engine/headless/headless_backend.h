// The headless backend: no window and no sound hardware, a fixed time step, so every run is
// reproducible. It draws offscreen at options.width x options.height pixels (540x960 unless
// told) for screenshots and captures, pulls the mixer's output into a buffer each frame, and
// takes input through post() from code that drives it directly (the app's automation runner
// posts through the app instead, the same way on either backend). Window events are simulated
// with setMinimised() and setFocused(), with the same mute and pause rules as the SDL window.
// The language is options.language or English; the clipboard lives in memory.
#pragma once

#include <memory>
#include <vector>

#include "engine/backend/backend.h"
#include "engine/backend/window_state.h"
#include "engine/headless/headless_audio.h"
#include "engine/sdl/renderer.h"

namespace bw {

class HeadlessBackend final : public Backend {
  public:
    // Null, after one error line, when the offscreen renderer cannot be made.
    static std::unique_ptr<HeadlessBackend> create(const BackendOptions& options, Log& log,
                                                   Mixer& mixer);

    bool headless() const override { return true; }
    RenderBackend& render() override { return *renderer_; }
    AudioDevice& audio() override { return audio_; }
    bool pumpEvents(InputQueue& queue) override;
    float frameDelta() override;
    bool paused() const override { return window_.paused(); }
    bool muted() const override { return window_.muted(); }

    Clipboard& clipboard() override { return clipboard_; }
    Screen& screen() override { return *screen_; }
    ScreenSleep& screenSleep() override { return screenSleep_; }
    DeviceLanguage& language() override { return language_; }
    DataFolder& dataFolder() override { return dataFolder_; }
    ShareSheet& shareSheet() override { return shareSheet_; }

    // --- for the automation runner and tests ---
    // Input delivered by the next pumpEvents(), in the order posted. Positions are pixels,
    // origin bottom-left.
    void post(const PointerEvent& event) { pending_.pointers.push_back(event); }
    void post(const KeyEvent& event) { pending_.keys.push_back(event); }
    // The next pumpEvents() returns false.
    void requestQuit() { quit_ = true; }
    void setMinimised(bool minimised) { window_.setMinimised(minimised); }
    void setFocused(bool focused) { window_.setFocused(focused); }

    HeadlessAudioDevice& headlessAudio() { return audio_; }
    Renderer& renderer() { return *renderer_; }
    float fixedStep() const { return step_; }
    std::int64_t frames() const { return frames_; }  // frameDelta() calls that ran a frame

  private:
    HeadlessBackend(const BackendOptions& options, Log& log, Mixer& mixer);

    float step_;
    WindowState window_;
    HeadlessAudioDevice audio_;
    std::unique_ptr<Renderer> renderer_;
    MemoryClipboard clipboard_;
    std::unique_ptr<RenderScreen> screen_;
    StoredScreenSleep screenSleep_;
    FixedDeviceLanguage language_;
    DesktopDataFolder dataFolder_;
    DesktopShareSheet shareSheet_;
    InputQueue pending_;
    bool quit_ = false;
    std::int64_t frames_ = 0;
};

inline std::unique_ptr<HeadlessBackend> makeHeadlessBackend(const BackendOptions& options, Log& log,
                                                            Mixer& mixer) {
    return HeadlessBackend::create(options, log, mixer);
}

}  // namespace bw
