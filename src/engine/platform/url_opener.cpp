/*
 * Vets an address, then starts xdg-open on it without waiting for the outcome.
 * DesktopUrlOpener::open asks checkUrl for a verdict, logs and returns false unless it is
 * Accepted, and otherwise gives the program name and the address to its spawner as separate
 * arguments. The default spawner holds one Reaper in its closure, so children of earlier calls are
 * collected during later ones.
 */
#include "engine/platform/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>

extern char** environ;

namespace bw {

namespace {

// The prefix must already be lower case, because only the text is folded. The cast keeps tolower
// defined for bytes above 0x7f.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// Control characters written as \xNN, so the log line stays one line.
std::string printable(std::string_view url) {
    std::string out;
    for (char c : url) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

// Keeps the ids of started programs and reaps the ones that have ended.
class Reaper {
  public:
    void add(pid_t pid) {
        std::lock_guard lock(mutex_);
        reap();
        pids_.push_back(pid);
    }

  private:
    void reap() {
        // With WNOHANG, waitpid gives 0 while the child still runs, so only running children stay
        // listed; a collected id or an error drops out.
        std::erase_if(pids_, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
    }
    std::mutex mutex_;
    std::vector<pid_t> pids_;
};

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

Spawner posixSpawner() {
    // A std::function must be copyable and a Reaper, with its mutex, is not; through the shared
    // pointer all copies use one list.
    auto reaper = std::make_shared<Reaper>();
    return [reaper](const std::vector<std::string>& argv) -> std::string {
        if (argv.empty()) return "no program given";
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        pid_t pid = 0;
        int rc = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
        // posix_spawnp returns its error number instead of setting errno.
        if (rc != 0) return std::strerror(rc);
        reaper->add(pid);
        return {};
    };
}

bool DesktopUrlOpener::open(std::string_view url) {
    switch (checkUrl(url)) {
        case UrlVerdict::Accepted:
            break;
        case UrlVerdict::Empty:
            log_.warning("Not opening the address \"" + printable(url) + "\": it is empty.");
            return false;
        case UrlVerdict::ControlCharacter:
            log_.warning("Not opening the address \"" + printable(url) +
                         "\": it contains control characters.");
            return false;
        case UrlVerdict::UnsupportedScheme:
            log_.warning("Not opening the address \"" + printable(url) +
                         "\": only http, https, mailto and market addresses are opened.");
            return false;
    }
    std::string error = spawner_({"xdg-open", std::string(url)});
    if (!error.empty()) {
        log_.error("Could not open the address \"" + std::string(url) +
                   "\": xdg-open did not start (" + error + ").");
        return false;
    }
    return true;
}

}  // namespace bw
