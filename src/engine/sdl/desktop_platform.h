// The desktop side of the platform interfaces that need SDL or the renderer: the clipboard, the
// screen, the display's sleep, the device language, the data folder, and the share sheet that
// a desktop stands in with. In-memory versions serve the headless backend.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/device.h"
#include "engine/platform/language.h"
#include "engine/platform/share_sheet.h"
#include "engine/ui/render_backend.h"

namespace bw {

// The system clipboard; needs SDL's video system running.
class SdlClipboard final : public Clipboard {
  public:
    std::string text() const override;
    void setText(std::string_view text) override;
};

class MemoryClipboard final : public Clipboard {
  public:
    std::string text() const override { return text_; }
    void setText(std::string_view text) override { text_ = text; }

  private:
    std::string text_;
};

// The game's screen is its drawable area, in pixels, as the renderer reports it now.
class RenderScreen final : public Screen {
  public:
    RenderScreen(const RenderBackend& render, std::optional<float> dpi)
        : render_(render), dpi_(dpi) {}
    int width() const override { return static_cast<int>(render_.drawableSize().x); }
    int height() const override { return static_cast<int>(render_.drawableSize().y); }
    std::optional<float> dpi() const override { return dpi_; }

  private:
    const RenderBackend& render_;
    std::optional<float> dpi_;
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

// Remembers the setting only, for runs without a display.
class StoredScreenSleep final : public ScreenSleep {
  public:
    void setSleepTimeout(int seconds) override { timeout_ = seconds; }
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

// A fixed language: the override, English without one; runs stay reproducible.
class FixedDeviceLanguage final : public DeviceLanguage {
  public:
    explicit FixedDeviceLanguage(SystemLanguage language) : language_(language) {}
    SystemLanguage systemLanguage() const override { return language_; }

  private:
    SystemLanguage language_;
};

// The folder SDL_GetPrefPath gives for the game, or the platform's default when SDL has none.
std::filesystem::path sdlDataFolderPath();

// The desktop's stand-in for a share sheet: the game has already written the picture where it
// chose; the sentence goes to the clipboard, and a short notice tells the player where the
// picture is. The notice goes to the handler (the app shows it) and stays readable.
class DesktopShareSheet final : public ShareSheet {
  public:
    using NoticeHandler = std::function<void(const std::string& notice)>;

    DesktopShareSheet(Clipboard& clipboard, Log& log) : clipboard_(clipboard), log_(log) {}

    void share(const ShareRequest& request) override;
    // The same, returning the notice.
    std::string shareWithNotice(const ShareRequest& request);

    void setNoticeHandler(NoticeHandler handler) { handler_ = std::move(handler); }
    const std::string& lastNotice() const { return lastNotice_; }
    int shares() const { return shares_; }

  private:
    Clipboard& clipboard_;
    Log& log_;
    NoticeHandler handler_;
    std::string lastNotice_;
    int shares_ = 0;
};

}  // namespace bw
