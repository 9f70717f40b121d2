// Platform services the backends share that need no SDL: a clipboard in memory, the screen as
// the renderer reports it, a sleep setting that is only remembered, a fixed language, and the
// share sheet a desktop stands in with.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/base/log.h"
#include "engine/platform/device.h"
#include "engine/platform/environment.h"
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
// picture is, in the sentences the game handed over (without them, only the picture's place,
// which needs no words). The notice goes to the handler (the app shows it) and stays readable.
// A delivery (the browser's download) takes the written picture on: true when it did, false
// when it failed, none where there is nothing to deliver to.
class DesktopShareSheet final : public ShareSheet {
  public:
    using Delivery = std::function<std::optional<bool>(const std::filesystem::path& picture)>;

    DesktopShareSheet(Clipboard& clipboard, Log& log, Delivery delivery = {},
                      std::optional<std::filesystem::path> home = std::nullopt)
        : clipboard_(clipboard),
          log_(log),
          delivery_(std::move(delivery)),
          home_(std::move(home)) {}

    void share(const ShareRequest& request) override;
    // The same, returning the notice.
    std::string shareWithNotice(const ShareRequest& request);

    void setNoticeHandler(NoticeHandler handler) override { handler_ = std::move(handler); }
    void setNoticeTexts(ShareNoticeTexts texts) override { texts_ = std::move(texts); }
    const std::string& lastNotice() const { return lastNotice_; }
    int shares() const { return shares_; }

  private:
    Clipboard& clipboard_;
    Log& log_;
    Delivery delivery_;
    std::optional<std::filesystem::path> home_;
    ShareNoticeTexts texts_;
    NoticeHandler handler_;
    std::string lastNotice_;
    int shares_ = 0;
};

// The user's home folder (homeFolder(), which says on `log` when it ignores a relative $HOME),
// for a share sheet's "~"; none when it is not known. Asked once, when a backend opens.
std::optional<std::filesystem::path> knownHomeFolder(const Log& log);

// A folder as the player knows it: without "." and ".." steps or doubled and trailing
// slashes, and "~" for the home folder and what lies under it.
std::string userFolderName(const std::filesystem::path& folder,
                           const std::optional<std::filesystem::path>& home);

// `text` with every "{name}" replaced by its value; other braces stay as they are.
std::string fillTemplate(
    std::string_view text,
    std::initializer_list<std::pair<std::string_view, std::string_view>> values);

}  // namespace bw
