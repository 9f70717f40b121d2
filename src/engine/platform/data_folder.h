// The persistent data folder: where the settings file and shared pictures go.
#pragma once

#include <filesystem>
#include <string>

#include "engine/platform/environment.h"

namespace bw {

// $XDG_DATA_HOME/brindlewick when that is an absolute path, else ~/.local/share/brindlewick
// (home from $HOME, else the password database). Nothing is created.
std::filesystem::path defaultDataFolder(const EnvLookup& env);
std::filesystem::path defaultDataFolder();

class DataFolder {
  public:
    virtual ~DataFolder() = default;
    // The folder, created on first use.
    virtual std::filesystem::path persistentDataPath() = 0;
};

// The desktop: the given folder (the --data-dir switch) or the default one. A folder that
// cannot be created is not reported here: its path is still returned, and whoever uses it (the
// settings store, a shared picture) says in its own one line what it could not do, so the
// player reads the failure once. error() tells why, for a caller that wants to say so.
class DesktopDataFolder : public DataFolder {
  public:
    explicit DesktopDataFolder(std::filesystem::path folder = defaultDataFolder())
        : folder_(std::move(folder)) {}
    std::filesystem::path persistentDataPath() override;
    bool usable() const { return created_; }
    // Why the folder could not be created at the last try, or empty.
    const std::string& error() const { return error_; }

  private:
    std::filesystem::path folder_;
    bool created_ = false;
    std::string error_;
};

// Test double: a given folder, or a fresh one under the temporary folder that is removed again
// when the double goes away.
class FakeDataFolder : public DataFolder {
  public:
    FakeDataFolder();
    explicit FakeDataFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}
    FakeDataFolder(const FakeDataFolder&) = delete;
    FakeDataFolder& operator=(const FakeDataFolder&) = delete;
    ~FakeDataFolder() override;
    std::filesystem::path persistentDataPath() override;

  private:
    std::filesystem::path folder_;
    bool owned_ = false;
};

}  // namespace bw
