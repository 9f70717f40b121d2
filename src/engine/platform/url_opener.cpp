/*
 * Sorts an address into a verdict and, depending on that verdict, hands it to xdg-open or a
 * browser tab, or logs why not. Both openers start from checkUrl; acceptUrl turns its refusals
 * into warnings. The desktop opener first rewrites the game's own pages into file: addresses and
 * asks whether a program is registered for schemes other than http and https. It keeps the exit
 * query of what it started, and update() has to be called repeatedly to notice a late failure. The
 * player's notice needs both a handler and a text to be set.
 */
#include "engine/platform/url_opener.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>

namespace bw {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPageSuffix = ".html";

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// A page of the game by its name: one file name of safe characters that ends in ".html".
bool isPageName(std::string_view url) {
    // The suffix alone is no name, so ".html" fails on its length. The suffix is compared with its
    // case: "a.HTML" is no page.
    if (url.size() <= kPageSuffix.size() || !url.ends_with(kPageSuffix) || url.front() == '.')
        return false;
    for (const char c : url) {
        // With no slash, colon or percent sign allowed, a page name cannot carry a folder, a
        // scheme or an escape, which lets ownPage append it to the pages folder as it stands.
        const bool safe =
            std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
        if (!safe) return false;
    }
    return true;
}

// The scheme, in lower case: what comes before the first ":".
std::string lowerScheme(std::string_view url) {
    std::string scheme(url.substr(0, url.find(':')));
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

// The value 0 to 15 of a hex digit in either case, or -1, which filePath relies on to spot a bad
// escape.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of a "file:///..." (or "file://localhost/...") address, its %XX escapes decoded;
// none for another host, a bad escape or a NUL.
std::optional<fs::path> filePath(std::string_view url) {
    // The caller must have seen the "file:" prefix, as checkUrl does for the File verdict; a text
    // shorter than five characters would make substr throw.
    std::string_view rest = url.substr(5);  // after "file:"
    if (!rest.starts_with("//")) return std::nullopt;
    rest.remove_prefix(2);
    // Takes 9 of the 10 matched characters, so the slash stays as the start of the path.
    if (startsWithNoCase(rest, "localhost/")) rest.remove_prefix(9);
    if (!rest.starts_with('/')) return std::nullopt;
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // A query or fragment is not part of the file name. An escaped "%3F" or "%23" is decoded
        // below instead and stays in the path.
        if (rest[i] == '?' || rest[i] == '#') break;
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        // Both digits must lie inside the text: for a trailing "%4" the bound fails, hi is -1, lo
        // follows it, and the address is refused.
        const int hi = i + 2 < rest.size() ? hexDigit(rest[i + 1]) : -1;
        const int lo = hi >= 0 ? hexDigit(rest[i + 2]) : -1;
        if (lo < 0 || (hi == 0 && lo == 0)) return std::nullopt;
        // For "%41" hi is 4 and lo is 1, giving 65, the letter A; the loop's own step then passes
        // the last digit.
        path += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return fs::path(path);
}

// "file://" and the path with every byte but letters, digits and "/-._~" escaped.
std::string fileUrl(const fs::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (const char c : path.string()) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            // The high half comes first: a space, 0x20, becomes "%20".
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

}  // namespace

// The order matters: control characters are looked for first, so a line break refuses even an http
// address, and schemes come before page names.
UrlVerdict checkUrl(std::string_view url) {
    for (char c : url) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return UrlVerdict::ControlCharacter;
    }
    for (std::string_view scheme : {"http://", "https://", "market://", "mailto:"}) {
        if (startsWithNoCase(url, scheme))
            return url.size() > scheme.size() ? UrlVerdict::Accepted : UrlVerdict::Empty;
    }
    if (startsWithNoCase(url, "file:"))
        return url.size() > 5 ? UrlVerdict::File : UrlVerdict::Empty;
    if (isPageName(url)) return UrlVerdict::Page;
    return url.empty() ? UrlVerdict::Empty : UrlVerdict::UnsupportedScheme;
}

bool isStoreAddress(std::string_view url) {
    return startsWithNoCase(url, "market:");
}

// Pages and file: addresses are refused here as well, so an opener that takes them has to deal
// with those verdicts before calling this.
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
        case UrlVerdict::Page:
        case UrlVerdict::File:
        case UrlVerdict::UnsupportedScheme:
            log.warning("Not opening the address \"" + printable(url, 300) +
                        "\": only http, https, mailto and market addresses and the game's own "
                        "pages are opened.");
            return false;
    }
    return false;
}

std::optional<std::string> DesktopUrlOpener::ownPage(std::string_view url,
                                                     UrlVerdict verdict) const {
    std::error_code ec;
    // Links and ".." are resolved here as they are for the file below; otherwise a pages folder
    // reached through a link would never equal the file's parent.
    const fs::path folder = fs::weakly_canonical(pages_, ec);
    if (verdict == UrlVerdict::Page) {
        const fs::path file = folder / std::string(url);
        if (fs::is_regular_file(file, ec)) return fileUrl(file);
        log_.error("The game's page \"" + printable(url, 100) + "\" is missing from " +
                   printable(pages_.string(), 300) + "; it is not opened.");
        return std::nullopt;
    }
    if (const std::optional<fs::path> path = filePath(url)) {
        // Resolving comes before the comparison, so "pages/../other.html" is judged by where it
        // really leads. The parent must be the pages folder itself, which leaves out pages in
        // subfolders. The address is then built anew from the file, without any query or fragment.
        const fs::path file = fs::weakly_canonical(*path, ec);
        if (!ec && file.parent_path() == folder && isPageName(file.filename().string()) &&
            fs::is_regular_file(file, ec))
            return fileUrl(file);
    }
    log_.warning("Not opening the address \"" + printable(url, 300) +
                 "\": of files, only the game's own pages are opened.");
    return std::nullopt;
}

std::vector<fs::path> mimeAppsFiles(const EnvLookup& env) {
    const fs::path home = homeFolder(env);
    // An absolute $NAME, else the default (under the home folder when `inHome`).
    auto folder = [&](const char* name, const char* fallback,
                      bool inHome) -> std::optional<fs::path> {
        // A relative value is treated like an unset one.
        if (auto value = env(name); value && fs::path(*value).is_absolute()) return *value;
        if (!inHome) return fs::path(fallback);
        if (home.empty()) return std::nullopt;
        return home / fallback;
    };
    auto folders = [&](const char* name, const char* fallback) {
        std::vector<fs::path> out;
        std::string list = env(name).value_or("");
        // Unset and empty both give the default list. A list holding nothing but relative folders
        // does not: it yields no folder at all.
        if (list.empty()) list = fallback;
        std::size_t from = 0;
        // The last entry has no colon after it, so end becomes npos: substr takes the rest of the
        // list and the loop stops. Empty entries are not absolute and drop out.
        for (std::size_t end = 0; end != std::string::npos; from = end + 1) {
            end = list.find(':', from);
            const fs::path one(list.substr(from, end - from));
            if (one.is_absolute()) out.push_back(one);
        }
        return out;
    };
    std::vector<fs::path> files;
    if (auto config = folder("XDG_CONFIG_HOME", ".config", true))
        files.push_back(*config / "mimeapps.list");
    for (const fs::path& dir : folders("XDG_CONFIG_DIRS", "/etc/xdg"))
        files.push_back(dir / "mimeapps.list");
    std::vector<fs::path> data;
    if (auto own = folder("XDG_DATA_HOME", ".local/share", true)) data.push_back(*own);
    for (const fs::path& dir : folders("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        data.push_back(dir);
    for (const fs::path& dir : data) {
        files.push_back(dir / "applications" / "mimeapps.list");
        files.push_back(dir / "applications" / "mimeinfo.cache");
    }
    return files;
}

// The scheme should come in lower case, since the key built from it is the prefix that
// startsWithNoCase does not lower.
bool listsSchemeHandler(std::string_view text, std::string_view scheme) {
    const std::string key = "x-scheme-handler/" + std::string(scheme) + "=";
    bool removed = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        if (line.starts_with('[')) {
            // Any other section heading switches this off again, so entries after the removed ones
            // count once more.
            removed = line == "[Removed Associations]";
        } else if (!removed && startsWithNoCase(line, key)) {
            // A key with nothing but separators after it, such as "x-scheme-handler/market=;",
            // names no program.
            const std::string_view programs = line.substr(key.size());
            if (programs.find_first_not_of("; ") != std::string_view::npos) return true;
        }
    }
    return false;
}

SchemeHandlers desktopSchemeHandlers(EnvLookup env) {
    // The lookup owns its copy of env, as it outlives this call. Reading stops at the first file
    // that names a program.
    return [env = std::move(env)](std::string_view scheme) {
        for (const fs::path& file : mimeAppsFiles(env)) {
            std::error_code ec;
            if (!fs::is_regular_file(file, ec)) continue;
            std::ifstream in(file, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            if (listsSchemeHandler(text, scheme)) return true;
        }
        return false;
    };
}

bool DesktopUrlOpener::open(std::string_view url) {
    const UrlVerdict verdict = checkUrl(url);
    std::string target(url);
    if (verdict == UrlVerdict::Page || verdict == UrlVerdict::File) {
        const std::optional<std::string> page = ownPage(url, verdict);
        if (!page) return false;
        // The rewritten address is what gets started and remembered; log lines in this method
        // still quote the address as it was given.
        target = *page;
    } else if (!acceptUrl(url, log_)) {
        return false;
    } else if (std::string scheme = lowerScheme(url);
               scheme != "http" && scheme != "https" && handlers_ && !handlers_(scheme)) {
        // Reached only for mailto and market addresses, and only when a handlers lookup was given.
        // Returning here keeps xdg-open from being started at all.
        log_.warning("Not opening the address \"" + printable(url, 300) +
                     "\": this desktop has no program for " + scheme + ": addresses.");
        cannotOpen();
        return false;
    }
    Spawned spawned = spawner_({"xdg-open", target});
    if (!spawned.error.empty()) {
        log_.error("Could not open the address \"" + printable(url, 300) +
                   "\": xdg-open did not start (" + spawned.error + ").");
        cannotOpen();
        return false;
    }
    // Without an exit query the outcome can never be learnt, so nothing is kept for update() to
    // ask about.
    if (spawned.exitCode) started_.push_back({target, std::move(spawned.exitCode)});
    return true;
}

void DesktopUrlOpener::update() {
    if (started_.empty()) return;
    // Taken out first: a notice handler may open another address.
    std::vector<std::pair<std::string, int>> failed;
    std::erase_if(started_, [&](const Started& s) {
        // No code yet means it is still running or cannot be told; the entry stays and is asked
        // again at the next update().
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

// Unlike the desktop opener, this passes a page on by its bare name, and it refuses file:
// addresses through acceptUrl.
bool BrowserUrlOpener::open(std::string_view url) {
    if (checkUrl(url) != UrlVerdict::Page && !acceptUrl(url, log_)) return false;
    if (isStoreAddress(url)) {
        // A phone hands these to its store app; a browser has none.
        log_.info("A browser cannot open the store address \"" + printable(url, 300) + "\".");
        // The browser's own sentence is preferred, with the general one standing in when it is
        // empty; if both are empty, only the log tells.
        const std::string& notice =
            texts_.cannotOpenInBrowser.empty() ? texts_.cannotOpen : texts_.cannotOpenInBrowser;
        if (handler_ && !notice.empty()) handler_(notice);
        return false;
    }
    // An opener built without a tab function is handled like one whose function reports failure: a
    // log line and no notice.
    if (!openTab_ || !openTab_(std::string(url))) {
        log_.info("No page to open \"" + printable(url, 300) + "\" from.");
        return false;
    }
    return true;
}

}  // namespace bw
