// Handing an address to the system (the browser, the mail program, the store app). Only web,
// mail and store addresses are passed on; anything else is logged and ignored.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/log.h"

namespace bw {

enum class UrlVerdict {
    Accepted,
    Empty,              // nothing after the scheme, or no text at all
    ControlCharacter,   // a byte below 0x20 or 0x7f anywhere
    UnsupportedScheme,  // not http, https, mailto or market
};

// Schemes are compared without regard to case: "HTTPS://x" is accepted.
UrlVerdict checkUrl(std::string_view url);

// True for an accepted address; else logs one warning saying why it is not opened.
bool acceptUrl(std::string_view url, Log& log);

class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    // True when the address was handed on; the system may still fail to open it.
    virtual bool open(std::string_view url) = 0;
};

// Starts a program with arguments, no shell. Returns an empty text on success, else the reason.
using Spawner = std::function<std::string(const std::vector<std::string>& argv)>;

// posix_spawnp with this process's environment; children are reaped without waiting. Desktop
// only (engine/platform/posix_spawner.cpp).
Spawner posixSpawner();

// The desktop: runs "xdg-open URL" for accepted addresses.
class DesktopUrlOpener : public UrlOpener {
  public:
    explicit DesktopUrlOpener(Log& log, Spawner spawner = posixSpawner())
        : log_(log), spawner_(std::move(spawner)) {}
    bool open(std::string_view url) override;

  private:
    Log& log_;
    Spawner spawner_;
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
