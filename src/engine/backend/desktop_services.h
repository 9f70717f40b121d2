// Platform services the backends share that need no SDL: a clipboard in memory, the screen as
// the renderer reports it, a sleep setting that is only remembered, a fixed language, and the
// share sheet a desktop stands in with.
#pragma once

#include <optional>
#include <string>

#include "engine/base/log.h"
#include "engine/platform/device.h"
#include "engine/platform/language.h"
#include "engine/platform/share_sheet.h"
#include "engine/ui/render_backend.h"

namespace bw {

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

// Remembers the setting only, for runs without a display.
class StoredScreenSleep final : public ScreenSleep {
  public:
    void setSleepTimeout(int seconds) override { timeout_ = seconds; }
    int sleepTimeout() const override { return timeout_; }

  private:
    int timeout_ = kSystemSetting;
};

// A fixed language: the override, English without one; runs stay reproducible.
class FixedDeviceLanguage final : public DeviceLanguage {
  public:
    explicit FixedDeviceLanguage(SystemLanguage language) : language_(language) {}
    SystemLanguage systemLanguage() const override { return language_; }

  private:
    SystemLanguage language_;
};

// The desktop's stand-in for a share sheet: the game has already written the picture where it
// chose; the sentence goes to the clipboard, and a short notice tells the player where the
// picture is. The notice goes to the handler (the app shows it) and stays readable. A delivery
// (the browser's download) takes the written picture on and gives the notice's first sentence.
class DesktopShareSheet final : public ShareSheet {
  public:
    using Delivery = std::function<std::string(const std::filesystem::path& picture)>;

    DesktopShareSheet(Clipboard& clipboard, Log& log, Delivery delivery = {})
        : clipboard_(clipboard), log_(log), delivery_(std::move(delivery)) {}

    void share(const ShareRequest& request) override;
    // The same, returning the notice.
    std::string shareWithNotice(const ShareRequest& request);

    void setNoticeHandler(NoticeHandler handler) override { handler_ = std::move(handler); }
    const std::string& lastNotice() const { return lastNotice_; }
    int shares() const { return shares_; }

  private:
    Clipboard& clipboard_;
    Log& log_;
    Delivery delivery_;
    NoticeHandler handler_;
    std::string lastNotice_;
    int shares_ = 0;
};

}  // namespace bw
