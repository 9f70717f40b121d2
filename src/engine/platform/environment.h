// Reading environment variables through a function, so code that depends on them (language,
// data folder) can be tested with a made-up environment.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/log.h"

namespace bw {

// The value of a variable, or nothing when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// Looks variables up in this process's environment at each call.
EnvLookup processEnvironment();

// The user's home folder, the one place $HOME is read: $HOME when it is an absolute path, else
// the account's home from the password database; empty when neither knows it. A relative $HOME
// would put the settings under whatever folder the game was started from, so it is ignored as
// a relative XDG folder is, and `log`, when given, says so in one line.
std::filesystem::path homeFolder(const EnvLookup& env, const Log* log = nullptr);

}  // namespace bw
