// Handing an address to the system (the browser, the mail program, the store app). Web, mail and
// store addresses are passed on, and the game's own pages (pagesFolder()): by their name
// ("privacy.html"), or on a desktop by a file: address inside that folder. Anything else is
// logged and ignored.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/data_folders.h"
#include "engine/base/log.h"
#include "engine/platform/environment.h"

namespace bw {

enum class UrlVerdict {
    Accepted,           // a web, mail or store address
    Page,               // a page of the game by its name: letters, digits, ".", "_", "-", ".html"
    File,               // a file: address, opened only when it is one of the game's pages
    Empty,              // nothing after the scheme, or no text at all
    ControlCharacter,   // a byte below 0x20 or 0x7f anywhere
    UnsupportedScheme,  // none of the above
};

// Schemes are compared without regard to case: "HTTPS://x" is accepted.
UrlVerdict checkUrl(std::string_view url);

// True for an accepted address; else logs one warning saying why it is not opened.
bool acceptUrl(std::string_view url, Log& log);

// True for "market:" addresses, which only the store app opens.
bool isStoreAddress(std::string_view url);

// The sentence an opener shows when the system has no way to open an address (no browser, no
// app for its scheme), as a phone offers no app, in the device language; the game hands it over,
// since the engine holds no game texts. Empty: nothing is shown (the log still says why).
struct UrlNoticeTexts {
    std::string cannotOpen;
    std::string cannotOpenInBrowser;  // a browser, for an address only an app opens
};

class UrlOpener {
  public:
    using NoticeHandler = std::function<void(const std::string& notice)>;

    virtual ~UrlOpener() = default;
    // True when the address was handed on; the system may still fail to open it.
    virtual bool open(std::string_view url) = 0;
    // An opener that tells the player itself (the desktop's) hands its notice to the handler.
    virtual void setNoticeHandler(NoticeHandler handler) { (void)handler; }
    virtual void setNoticeTexts(UrlNoticeTexts texts) { (void)texts; }
    // Takes in what the system answered since the last call (the desktop: a program it started
    // that could not open its address). The app calls it every frame.
    virtual void update() {}
};

// A program a Spawner started, or the reason it did not start (`error`, empty when it did).
// exitCode asks, without waiting, how it ended: none while it runs (or when nobody can tell).
struct Spawned {
    std::string error;
    std::function<std::optional<int>()> exitCode;
};

// Starts a program with arguments, no shell.
using Spawner = std::function<Spawned(const std::vector<std::string>& argv)>;

// posix_spawnp with this process's environment; ended children are reaped on later calls and
// by exitCode, never waited for. Desktop only (engine/platform/posix_spawner.cpp).
Spawner posixSpawner();

// Whether the desktop has a program for addresses of a scheme ("market"), asked before xdg-open
// is: without a desktop environment xdg-open hands any address it has no program for to a
// browser, which cannot open a store address either.
using SchemeHandlers = std::function<bool(std::string_view scheme)>;

// The mimeapps.list and mimeinfo.cache files a desktop's programs are registered in, most
// important first: $XDG_CONFIG_HOME (~/.config) and $XDG_CONFIG_DIRS (/etc/xdg), then the
// applications folders of $XDG_DATA_HOME (~/.local/share) and $XDG_DATA_DIRS (/usr/local/share,
// /usr/share). Relative folders are ignored.
std::vector<std::filesystem::path> mimeAppsFiles(const EnvLookup& env);
// True when one of those files' texts names a program for "x-scheme-handler/SCHEME" (outside a
// [Removed Associations] section).
bool listsSchemeHandler(std::string_view text, std::string_view scheme);
// Reads the files of mimeAppsFiles(env) at each call.
SchemeHandlers desktopSchemeHandlers(EnvLookup env);

// The desktop: runs "xdg-open URL" for accepted addresses; a page of the game goes as the file:
// address of its file in `pages`. When the desktop has no program for an address's scheme (web
// addresses aside), xdg-open cannot be started, or it ends with a failure (it found no browser or
// no program for the scheme), the player gets the notice. Without `handlers` every scheme is
// taken to have a program, and xdg-open finds out.
class DesktopUrlOpener : public UrlOpener {
  public:
    explicit DesktopUrlOpener(Log& log, Spawner spawner = posixSpawner(),
                              std::filesystem::path pages = pagesFolder(),
                              SchemeHandlers handlers = {})
        : log_(log),
          spawner_(std::move(spawner)),
          pages_(std::move(pages)),
          handlers_(std::move(handlers)) {}
    bool open(std::string_view url) override;
    void setNoticeHandler(NoticeHandler handler) override { handler_ = std::move(handler); }
    void setNoticeTexts(UrlNoticeTexts texts) override { texts_ = std::move(texts); }
    void update() override;

  private:
    struct Started {
        std::string url;
        std::function<std::optional<int>()> exitCode;
    };
    void cannotOpen();
    // The file: address to hand on for a page or a file: address, or none (logged) when it
    // names no page of the game.
    std::optional<std::string> ownPage(std::string_view url, UrlVerdict verdict) const;

    Log& log_;
    Spawner spawner_;
    std::filesystem::path pages_;
    SchemeHandlers handlers_;
    NoticeHandler handler_;
    UrlNoticeTexts texts_;
    std::vector<Started> started_;
};

// The browser: web and mail addresses, and the game's pages by their name (relative to the game's
// own page, so they come from the same place, the offline cache too), open in a new tab. A store
// address, which only an app opens, gets the notice; file: addresses are refused.
class BrowserUrlOpener : public UrlOpener {
  public:
    // Opens a tab; false when there is no page to open one from (the node runner).
    using TabOpener = std::function<bool(const std::string& url)>;

    BrowserUrlOpener(Log& log, TabOpener openTab) : log_(log), openTab_(std::move(openTab)) {}
    bool open(std::string_view url) override;
    void setNoticeHandler(NoticeHandler handler) override { handler_ = std::move(handler); }
    void setNoticeTexts(UrlNoticeTexts texts) override { texts_ = std::move(texts); }

  private:
    Log& log_;
    TabOpener openTab_;
    NoticeHandler handler_;
    UrlNoticeTexts texts_;
};

// Test double: records every address, answers `result`.
class FakeUrlOpener : public UrlOpener {
  public:
    bool open(std::string_view url) override {
        opened.emplace_back(url);
        return result;
    }
    std::vector<std::string> opened;
    bool result = true;
};

}  // namespace bw
