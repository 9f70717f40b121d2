// The stored settings store: integers, floats and texts by key, kept in an SQLite file in the
// player's data folder. Every write is committed and synced before it returns, so a crash or a
// killed process never loses a setting that was written. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/log.h"

namespace bw {

class Prefs {
  public:
    // Opens (or creates) folder/settings.db. A damaged file is moved aside and the store starts
    // empty; a folder that cannot be created or written leaves the store in memory (seeded with
    // whatever the old file still holds, when it can be read). Each case logs one error line.
    // The log must outlive the store.
    static Prefs open(const std::filesystem::path& folder, Log& log);
    // A private store that lives as long as the object, for tests and for fallbacks.
    static Prefs inMemory(Log& log);

    static constexpr const char* kFileName = "settings.db";

    // A moved-from store may only be assigned to or destroyed.
    Prefs(Prefs&&) noexcept;
    Prefs& operator=(Prefs&&) noexcept;
    ~Prefs();

    // A key holds one value of one type; writing another type replaces it. A getter for a key
    // that is missing, or that holds a value of another type, returns the default.
    void setInt(std::string_view key, std::int32_t value);
    void setFloat(std::string_view key, float value);  // NaN is refused with an error line
    void setString(std::string_view key, std::string_view value);

    std::int32_t getInt(std::string_view key, std::int32_t defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string getString(std::string_view key, std::string_view defaultValue = "") const;

    // The typed query: what a key holds, and its value when it holds that type. None for a
    // missing key, another type, or a value the store never writes (a whole number beyond 32
    // bits, a blob put in the file by hand).
    enum class Kind { Int, Float, String };
    std::optional<Kind> kind(std::string_view key) const;
    std::optional<std::int32_t> intValue(std::string_view key) const;
    std::optional<float> floatValue(std::string_view key) const;
    std::optional<std::string> stringValue(std::string_view key) const;

    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    void deleteAll();

    // Called after every write that reached the settings file (a browser copies the file into
    // its storage then); never for in-memory stores.
    void setWrittenHandler(std::function<void()> handler);

    // True when writes reach a file on disk; false for in-memory stores and fallbacks.
    bool isPersistent() const;
    // The settings file, or an empty path for in-memory stores.
    const std::filesystem::path& filePath() const;

    struct Impl;

  private:
    explicit Prefs(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace bw
