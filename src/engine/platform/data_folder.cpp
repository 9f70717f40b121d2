/*
 * Chooses the persistent data path from the environment and creates the folder when a caller first
 * asks for it. Creation failures do not throw from persistentDataPath(); the path comes back
 * either way.
 */
#include "engine/platform/data_folder.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <system_error>

namespace bw {

namespace fs = std::filesystem;

fs::path defaultDataFolder(const EnvLookup& env) {
    // A relative value is ignored, since it would make the folder depend on the working directory.
    if (auto xdg = env("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute())
        return fs::path(*xdg) / "brindlewick";
    fs::path home = homeFolder(env);
    if (home.empty()) {
        std::error_code ec;
        home = fs::current_path(ec);
    }
    return home / ".local" / "share" / "brindlewick";
}

fs::path defaultDataFolder() {
    return defaultDataFolder(processEnvironment());
}

fs::path DesktopDataFolder::persistentDataPath() {
    // Only success is remembered: a failed attempt is retried on the next call, but a folder
    // deleted after success is not recreated.
    if (!created_) {
        std::error_code ec;
        fs::create_directories(folder_, ec);
        if (!ec && fs::is_directory(folder_, ec)) {
            created_ = true;
            error_.clear();
        } else {
            // Gives error() a reason even when no call reported one.
            if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
            error_ = ec.message();
        }
    }
    return folder_;
}

FakeDataFolder::FakeDataFolder() : owned_(true) {
    static std::atomic<int> counter{0};
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // The process id separates concurrent runs, and the counter separates instances that read the
    // same clock value.
    folder_ = fs::temp_directory_path() / ("bw-data-" + std::to_string(::getpid()) + "-" +
                                           std::to_string(stamp) + "-" + std::to_string(counter++));
}

FakeDataFolder::~FakeDataFolder() {
    if (!owned_) return;
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

fs::path FakeDataFolder::persistentDataPath() {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    return folder_;
}

}  // namespace bw
