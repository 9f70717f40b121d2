// Scripts run against the headless game with its real scenes, on a fresh data folder each: the
// runner may fail a script, but neither it nor the game may crash, and the runner's own limits
// (a few seconds of game time, a bounded number of loop passes) keep every input short.
// A first line "# switches: --scene N" starts at that scene, as the end-to-end scripts do.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "app/app.h"
#include "app/script.h"
#include "fuzz_support.h"
#include "scenes/game_scenes.h"
#include "support/temp_folder.h"

using namespace bw;

namespace {

struct NullBuffer : std::streambuf {
    int overflow(int c) override { return c; }
};

bool writesFiles(const std::vector<script::Command>& commands) {
    for (const script::Command& c : commands)
        if (c.kind == script::Command::Kind::Screenshot || writesFiles(c.body)) return true;
    return false;
}

int startScene(std::string_view text) {
    const std::string_view header = "# switches:";
    if (text.substr(0, header.size()) != header) return kConsentSceneIndex;
    const std::string_view line = text.substr(0, text.find('\n'));
    const std::size_t at = line.find("--scene ");
    if (at == std::string_view::npos || at + 8 >= line.size()) return kConsentSceneIndex;
    int scene = 0;
    for (std::size_t i = at + 8; i < line.size() && i < at + 10; ++i) {
        if (line[i] < '0' || line[i] > '9') break;
        scene = scene * 10 + (line[i] - '0');
    }
    // A scene the game lacks would end the run at once.
    return scene <= kGameSceneIndex || scene == kDemoSceneIndex ? scene : kConsentSceneIndex;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;  // longer scripts only take longer
    const std::string_view text = fuzz::asText(data, size);
    auto parsed = script::parse(text);
    auto* script = std::get_if<script::Script>(&parsed);
    // Screenshots write where the script says; the picture path is covered by the tests.
    if (!script || writesFiles(script->commands)) return 0;

    test::TempFolder folder{"run"};
    fuzz::QuietLog quiet;
    app::AppOptions options;
    options.headless = true;
    options.dataDir = folder.path();
    options.seed = 1;
    options.scene = startScene(text);
    auto app = app::App::create(options, quiet.log);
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
