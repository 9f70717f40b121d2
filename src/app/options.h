// The game's command line: every switch, its value checks, and the --help text. Parsing never
// exits the process; main() acts on the outcome.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/language.h"

namespace bw::app {

// How the local ad networks behave (the --ads switch).
enum class AdsMode { Filled, Offline, Off };

// Which game the player starts straight into (the --mode switch): free milking or against the
// clock.
enum class StartMode { Free, Timer };

struct AppOptions {
    bool headless = false;
    std::optional<std::filesystem::path> script;
    std::optional<SystemLanguage> language;  // --lang: the device language
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::uint64_t> seed;  // none: 1 headless, the clock otherwise
    int width = 540;                    // --window, in points (headless: pixels)
    int height = 960;
    bool windowGiven = false;  // --window was given: its size wins over the kept one
    bool fullscreen = false;
    int scene = -1;  // the build index to start at; -1: the lowest registered one
    AdsMode ads = AdsMode::Filled;
    // --mode and --animal: start a game at once, skipping the menus. The animal is a number
    // from 1; the game checks it against its animal catalogue.
    std::optional<StartMode> mode;
    std::optional<int> animal;
};

struct ParsedOptions {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    AppOptions options;
    std::string error;  // Error: one line naming the switch or the value
};

// argv without the program name.
ParsedOptions parseOptions(const std::vector<std::string_view>& args);
ParsedOptions parseOptions(int argc, const char* const* argv);

// The usage line, a description, every switch and the exit codes, in lines of at most 79
// columns.
std::string helpText();
std::string versionText();

// Exit codes of the game.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // a failed expect or a script command that could not run
constexpr int kExitUsage = 2;   // a bad switch, a bad value, a script that does not parse

}  // namespace bw::app
