// The desktop side of the platform interfaces that need SDL: the system clipboard, the display's
// DPI and sleep, and the user's preferred locales. The versions that need no SDL
// (engine/backend/desktop_services.h) serve the headless backend too.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/platform/data_folder.h"
#include "engine/platform/device.h"
#include "engine/platform/language.h"

namespace bw {

// The system clipboard; needs SDL's video system running.
class SdlClipboard final : public Clipboard {
  public:
    std::string text() const override;
    void setText(std::string_view text) override;
};

// The diagonal DPI of the display the window is on, when the system says.
std::optional<float> displayDpi(int displayIndex);

// Never-sleep turns the screensaver off; any other setting leaves it to the system.
class SdlScreenSleep final : public ScreenSleep {
  public:
    void setSleepTimeout(int seconds) override;
    int sleepTimeout() const override { return timeout_; }

  private:
    int timeout_ = kSystemSetting;
};

// An override (from --lang) wins; else the first of the user's preferred locales that maps to a
// known language; else the environment's locale as DesktopDeviceLanguage reads it.
class SdlDeviceLanguage final : public DeviceLanguage {
  public:
    explicit SdlDeviceLanguage(std::optional<SystemLanguage> override = {}) : override_(override) {}
    void setOverride(std::optional<SystemLanguage> language) { override_ = language; }
    SystemLanguage systemLanguage() const override;

  private:
    std::optional<SystemLanguage> override_;
    DesktopDeviceLanguage fallback_;
};

}  // namespace bw
