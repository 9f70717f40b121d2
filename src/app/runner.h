// The automation runner: plays a parsed script against the running game, one frame at a time,
// feeding it pointer and key input and checking values. The game side is a RunnerHost, so the
// runner works the same on the app's headless backend and in tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "app/inspect.h"
#include "app/script.h"
#include "engine/core/engine.h"
#include "engine/platform/language.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/input_events.h"

namespace bw::app {

class RunnerHost {
  public:
    virtual ~RunnerHost() = default;

    virtual Engine& engine() = 0;
    virtual Prefs* prefs() = 0;
    // Runs one frame with the input posted since the last one; false once the game is quitting
    // (its window closed or the quit service was called), and then no frame ran.
    virtual bool frame() = 0;
    // The duration of one frame (a drag's duration becomes a number of frames with it).
    virtual float frameStep() const = 0;
    // Input for the next frame, window pixels, origin bottom-left.
    virtual void post(const PointerEvent& event) = 0;
    virtual void post(const KeyEvent& event) = 0;
    virtual void setLanguage(SystemLanguage language) = 0;
    // Where a tap on the object lands: the centre of its screen rectangle (UI) or its world
    // position seen by the camera. None when it has neither.
    virtual std::optional<Vec2> screenPoint(const GameObject& object) = 0;
    // Its rectangle in screen pixels, for the dump.
    virtual std::optional<Rect> screenRect(const GameObject& object) = 0;
    // Renders the current frame offscreen and writes it as a PNG; empty on success, else the
    // reason in one sentence.
    virtual std::string screenshot(const std::filesystem::path& file) = 0;
    // A reading of the rendered screen by name ("bars": rows and columns of the letterbox
    // colour at its edges); empty with `error` set to one sentence when there is none.
    virtual std::string screenReading(const std::string& name, std::string& error) {
        error = "this game cannot read its screen for '" + name + "'";
        return {};
    }
    // Why the game ended on its own when that was a fault rather than a quit (a scene it could
    // not load), in a few words; empty while it runs or after an ordinary quit.
    virtual std::string endedBy() const { return {}; }
};

class ScriptRunner {
  public:
    // The most work one script may ask for; a script that reaches either limit fails with one
    // line, so no script runs for ever.
    struct Limits {
        std::int64_t frames = 1'000'000;       // about 4.6 hours of game time at 60 Hz
        std::int64_t iterations = 10'000'000;  // passes through `repeat` bodies, all told
    };

    // Values, dumps and prints go to `out`; failures and errors to `err`, one line each.
    ScriptRunner(RunnerHost& host, std::ostream& out, std::ostream& err)
        : host_(host), out_(out), err_(err) {}

    // kExitOk when the script ran to its end (or a quit) and every expect held; kExitFailed at
    // the first failed expect or command that could not run, or when the game ended on a fault.
    int run(const script::Script& script);

    void setLimits(const Limits& limits) { limits_ = limits; }

    std::int64_t framesRun() const { return frames_; }
    int expectsChecked() const { return expects_; }

  private:
    enum class Flow { Next, Stop, Fail };
    Flow runBlock(const std::vector<script::Command>& commands);
    Flow runCommand(const script::Command& command);
    Flow frames(long count);
    // Posts one event of the command's finger and runs a frame.
    Flow pointer(PointerEvent::Type type, int finger, Vec2 at);
    // Moves a held finger by `delta` in `steps` frames, at even steps.
    Flow moveHeld(int finger, Vec2 delta, long steps);
    Flow key(Key key, bool down);
    Flow error(const script::Command& command, const std::string& message);
    // "FILE:LINE" for a script read from a file, "line LINE" for one given as text.
    std::string where(int line) const;
    // The object a pointer command goes to, and its screen point; none after an error line.
    std::optional<Vec2> pointOf(const script::Command& command);
    // Frames in `seconds` of game time at the host's step (at least one).
    long stepsFor(double seconds) const;
    // What a target names: the engine's reading of it, or the host's for a screen reading.
    Resolution look(const script::Target& target);
    // One error line when the command's finger is (or is not) held down.
    bool fingerHeld(const script::Command& command, bool wanted);

    // A finger kept down between commands: where it is, and the line that put it down.
    struct Held {
        Vec2 at;
        int line = 0;
    };

    RunnerHost& host_;
    std::ostream& out_;
    std::ostream& err_;
    Limits limits_;
    std::int64_t frames_ = 0;
    std::int64_t iterations_ = 0;
    int expects_ = 0;
    bool quitting_ = false;
    int line_ = 0;      // of the command running
    std::string file_;  // the script's file, for messages
    std::map<int, Held> fingers_;
    std::map<Key, int> keys_;  // keys held down, by the line that pressed them
};

// The largest script file read.
constexpr std::uintmax_t kMaxScriptBytes = 4 * 1024 * 1024;

// Reads and parses a script file (a regular file of at most kMaxScriptBytes); on failure `error`
// holds "FILE:LINE: message" (or why the file could not be read) and nothing is returned.
std::optional<script::Script> loadScript(const std::filesystem::path& file, std::string& error);

}  // namespace bw::app
