/*
 * Finds the user's home folder from HOME, read through the lookup passed in, or else from the real
 * user id's password entry, which a made-up environment does not change.
 */
#include "engine/platform/environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace bw {

EnvLookup processEnvironment() {
    return [](std::string_view name) -> std::optional<std::string> {
        const char* value = std::getenv(std::string(name).c_str());
        if (!value) return std::nullopt;
        return std::string(value);
    };
}

namespace {

std::filesystem::path accountHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no limit to report, hence the fallback size. pw_dir points into
    // this buffer, so it must outlive the return's copy.
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    // A user id without an entry also returns 0, but leaves found null.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir)
        return found->pw_dir;
    return {};
}

}  // namespace

std::filesystem::path homeFolder(const EnvLookup& env, const Log* log) {
    const std::optional<std::string> home = env("HOME");
    if (home && std::filesystem::path(*home).is_absolute()) return *home;
    std::filesystem::path account = accountHome();
    // An unset or empty HOME falls back silently; a relative one such as "games" is reported.
    if (home && !home->empty() && log)
        log->warning("HOME is not an absolute folder (\"" + printable(*home, 200) + "\"); " +
                     (account.empty() ? std::string("the account has no home folder either.")
                                      : "the account's home " + printable(account.string(), 200) +
                                            " is used instead."));
    return account;
}

}  // namespace bw
