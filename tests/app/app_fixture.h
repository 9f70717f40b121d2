// Shared by the app's tests: a fresh folder per test, and a headless app that runs a script
// given as text, collecting what it prints and logs.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/app.h"
#include "engine/base/log.h"
#include "scenes/game_scenes.h"
#include "support/temp_folder.h"

namespace bw::app::test {

using bw::test::TempFolder;

// Options that start at the engine demo, which sits off the game's start path.
inline AppOptions demoOptions(AppOptions options = {}) {
    options.scene = kDemoSceneIndex;
    return options;
}

struct ScriptResult {
    int code = -1;
    std::string out, err;
};

// A headless app with the given scenes, on a private data folder unless the options name one
// (so that a second app can start where a first one left off).
class HeadlessApp {
  public:
    explicit HeadlessApp(const SceneSetup& scenes = registerGameScenes, AppOptions options = {})
        : dir_("data"), log_(capture_.sink()) {
        options.headless = true;
        if (!options.dataDir) options.dataDir = dir_.path();
        if (!options.seed) options.seed = 1;
        app_ = App::create(options, log_, scenes);
    }

    App& app() { return *app_; }
    bool ok() const { return app_ != nullptr; }
    LogCapture& log() { return capture_; }
    const std::filesystem::path& dataDir() const { return *app_->options().dataDir; }

    // Parses and runs the text; a parse error gives kExitUsage with the message in err.
    ScriptResult run(const std::string& text) {
        ScriptResult r;
        auto parsed = script::parse(text);
        if (auto* e = std::get_if<script::ParseError>(&parsed)) {
            r.code = kExitUsage;
            r.err = "line " + std::to_string(e->line) + ": " + e->message;
            return r;
        }
        std::ostringstream out, err;
        ScriptRunner runner(*app_, out, err);
        r.code = runner.run(std::get<script::Script>(parsed));
        frames_ = runner.framesRun();
        r.out = out.str();
        r.err = err.str();
        return r;
    }
    std::int64_t lastFrames() const { return frames_; }

  private:
    TempFolder dir_;
    LogCapture capture_;
    Log log_;
    std::unique_ptr<App> app_;
    std::int64_t frames_ = 0;
};

}  // namespace bw::app::test
