#include "engine/platform/url_opener.h"

#include <cctype>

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
    std::string error = spawner_({"xdg-open", std::string(url)});
    if (!error.empty()) {
        log_.error("Could not open the address \"" + std::string(url) +
                   "\": xdg-open did not start (" + error + ").");
        return false;
    }
    return true;
}

}  // namespace bw
