// Reading environment variables through a function, so code that depends on them (language,
// data folder) can be tested with a made-up environment.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

// The value of a variable, or nothing when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// Looks variables up in this process's environment at each call.
EnvLookup processEnvironment();

// The user's home folder: $HOME, else the password database; empty when neither knows it.
std::filesystem::path homeFolder(const EnvLookup& env);

}  // namespace bw
