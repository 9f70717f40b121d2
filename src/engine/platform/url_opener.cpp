#include "engine/platform/url_opener.h"

#include <cctype>
#include <string>
#include <utility>

namespace bw {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

UrlVerdict checkUrl(std::string_view url) {
    for (char c : url) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return UrlVerdict::ControlCharacter;
    }
    for (std::string_view scheme : {"http://", "https://", "market://", "mailto:"}) {
        if (startsWithNoCase(url, scheme))
            return url.size() > scheme.size() ? UrlVerdict::Accepted : UrlVerdict::Empty;
    }
    return url.empty() ? UrlVerdict::Empty : UrlVerdict::UnsupportedScheme;
}

bool acceptUrl(std::string_view url, Log& log) {
    switch (checkUrl(url)) {
        case UrlVerdict::Accepted:
            return true;
        case UrlVerdict::Empty:
            log.warning("Not opening the address \"" + printable(url, 300) + "\": it is empty.");
            return false;
        case UrlVerdict::ControlCharacter:
            log.warning("Not opening the address \"" + printable(url, 300) +
                        "\": it contains control characters.");
            return false;
        case UrlVerdict::UnsupportedScheme:
            log.warning("Not opening the address \"" + printable(url, 300) +
                        "\": only http, https, mailto and market addresses are opened.");
            return false;
    }
    return false;
}

bool DesktopUrlOpener::open(std::string_view url) {
    if (!acceptUrl(url, log_)) return false;
    Spawned spawned = spawner_({"xdg-open", std::string(url)});
    if (!spawned.error.empty()) {
        log_.error("Could not open the address \"" + printable(url, 300) +
                   "\": xdg-open did not start (" + spawned.error + ").");
        cannotOpen();
        return false;
    }
    if (spawned.exitCode) started_.push_back({std::string(url), std::move(spawned.exitCode)});
    return true;
}

void DesktopUrlOpener::update() {
    if (started_.empty()) return;
    // Taken out first: a notice handler may open another address.
    std::vector<std::pair<std::string, int>> failed;
    std::erase_if(started_, [&](const Started& s) {
        const std::optional<int> code = s.exitCode();
        if (!code) return false;
        if (*code != 0) failed.emplace_back(s.url, *code);
        return true;
    });
    for (const auto& [url, code] : failed) {
        log_.warning("xdg-open could not open the address \"" + printable(url, 300) +
                     "\" (exit code " + std::to_string(code) +
                     "): this desktop has no browser or program for it.");
        cannotOpen();
    }
}

void DesktopUrlOpener::cannotOpen() {
    if (handler_ && !texts_.cannotOpen.empty()) handler_(texts_.cannotOpen);
}

}  // namespace bw
