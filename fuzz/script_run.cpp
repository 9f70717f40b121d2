// Scripts run against the headless game with its real scenes, on a fresh data folder each: the
// runner may fail a script, but neither it nor the game may crash, and the runner's own limits
// (a few seconds of game time, a bounded number of loop passes) keep every input short.
// A first line "# switches: ..." gives the game those switches, as the end-to-end scripts do.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "app/script.h"
#include "fuzz_support.h"
#include "support/temp_folder.h"

using namespace bw;

namespace {

constexpr int kMaxWindowSide = 2048;

struct NullBuffer : std::streambuf {
    int overflow(int c) override { return c; }
};

bool writesFiles(const std::vector<script::Command>& commands) {
    for (const script::Command& c : commands)
        if (c.kind == script::Command::Kind::Screenshot || writesFiles(c.body)) return true;
    return false;
}

// The words of a first line "# switches: ..." (spaces or tabs apart, no quoting), parsed as the
// game parses its command line; none when a switch is bad or asks for help or the version.
std::optional<app::AppOptions> startOptions(std::string_view text) {
    std::string_view line = text.substr(0, text.find('\n'));
    if (line.empty() || line[0] != '#') return app::AppOptions{};
    line.remove_prefix(std::min(line.find_first_not_of(" \t", 1), line.size()));
    const std::string_view header = "switches:";
    if (line.substr(0, header.size()) != header) return app::AppOptions{};
    line.remove_prefix(header.size());
    std::vector<std::string_view> words;
    for (std::size_t at = line.find_first_not_of(" \t\r"); at != std::string_view::npos;) {
        const std::size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
        words.push_back(line.substr(at, end - at));
        at = line.find_first_not_of(" \t\r", end);
    }
    app::ParsedOptions parsed = app::parseOptions(words);
    if (parsed.action != app::ParsedOptions::Action::Run) return std::nullopt;
    return parsed.options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 8192) return 0;  // longer scripts only take longer; the longest seeds fit
    const std::string_view text = fuzz::asText(data, size);
    auto parsed = script::parse(text);
    auto* script = std::get_if<script::Script>(&parsed);
    // Screenshots write where the script says; the picture path is covered by the tests.
    if (!script || writesFiles(script->commands)) return 0;

    std::optional<app::AppOptions> options = startOptions(text);
    if (!options) return 0;  // the game would refuse to start
    // Every frame is drawn at the window's size: a huge one only makes each run slow and big.
    if (options->width > kMaxWindowSide || options->height > kMaxWindowSide) return 0;
    test::TempFolder folder{"run"};
    options->headless = true;
    options->script.reset();
    options->dataDir = folder.path();
    options->seed = 1;

    fuzz::QuietLog quiet;
    app::App::StartError error = app::App::StartError::None;
    std::string badSwitch;
    auto app = app::App::create(*options, quiet.log, app::registerGameScenes, &error, &badSwitch);
    // A --scene or --animal the game lacks is a bad switch too.
    if (error == app::App::StartError::NoSuchScene && !badSwitch.empty()) return 0;
    BW_FUZZ_CHECK(app != nullptr);

    NullBuffer nothing;
    std::ostream out(&nothing);
    app::ScriptRunner runner(*app, out, out);
    // About ten seconds of game time each.
    runner.setLimits({.frames = 600, .iterations = 20'000});
    const int code = runner.run(*script);
    BW_FUZZ_CHECK(code == app::kExitOk || code == app::kExitFailed);
    BW_FUZZ_CHECK(runner.framesRun() <= 600);
    return 0;
}
