/*
 * Loads an automation script and plays it against a host, which supplies the engine, the settings,
 * the screen and the frames. run() hands the commands to runBlock(), which passes them one by one
 * to runCommand(); repeat blocks come back to runBlock(). Input is posted to the host and followed
 * by a frame through frames(), the single place where the game advances. Each step returns a Flow:
 * Next goes on, Stop ends the script early and Fail ends it after a message has gone to err_. When
 * the game quits, quitting_ is set while the Flow may still be Next, so code that runs several
 * frames has to look at both.
 */
#include "app/runner.h"

#include <algorithm>
#include <cmath>

#include "app/inspect.h"
#include "app/options.h"
#include "engine/base/file.h"
#include "engine/base/log.h"

namespace bw::app {

using script::Command;

// Returns the parsed script, or none with one sentence in error. A parse error is reported as
// file:line: message, the form the runner's own messages take.
std::optional<script::Script> loadScript(const std::filesystem::path& file, std::string& error) {
    const std::string name = printable(file.string(), 200);
    // Only a regular file has an end: a device or a pipe could be read for ever.
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) {
        error = "cannot read the script file " + name + " (it does not exist)";
        return std::nullopt;
    }
    // Tested ahead of the regular-file check only to give a folder its own message; that check
    // would refuse it as well.
    if (std::filesystem::is_directory(status)) {
        error = "the script " + name + " is a folder, not a file";
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = "the script " + name + " is not a regular file";
        return std::nullopt;
    }
    const auto tooBig = [&] {
        error = "the script " + name + " is larger than " +
                std::to_string(kMaxScriptBytes / (1024 * 1024)) + " MB";
        return std::nullopt;
    };
    // ec is read after the call has set it. A failed size query returns the largest possible
    // number, which would otherwise be reported as a file that is too big; instead the read below
    // gets its turn.
    if (std::filesystem::file_size(file, ec) > kMaxScriptBytes && !ec) return tooBig();
    // The size is checked again while reading, in case the file grows meanwhile.
    const std::optional<std::string> text = readWholeFile(file, kMaxScriptBytes);
    if (!text) {
        error = "cannot read the script file " + name;
        return std::nullopt;
    }
    if (text->size() > kMaxScriptBytes) return tooBig();
    auto parsed = script::parse(*text);
    if (auto* e = std::get_if<script::ParseError>(&parsed)) {
        error = name + ":" + std::to_string(e->line) + ": " + e->message;
        return std::nullopt;
    }
    auto script = std::get<script::Script>(std::move(parsed));
    // Keeps the plain path; run() makes its own printable form for messages.
    script.file = file.string();
    return script;
}

std::string ScriptRunner::where(int line) const {
    if (file_.empty()) return "line " + std::to_string(line);
    return file_ + ":" + std::to_string(line);
}

int ScriptRunner::run(const script::Script& script) {
    file_ = printable(script.file, 200);
    // Next and Stop both go on to the check below, so a script that ends with quit still fails if
    // the host names a reason for the game's end.
    const Flow flow = runBlock(script.commands);
    if (flow == Flow::Fail) return kExitFailed;
    // The last command's frames may have ended the game: the script did not get to go on.
    if (const std::string why = host_.endedBy(); !why.empty()) {
        err_ << where(line_) << ": the game ended: " << why << "\n";
        return kExitFailed;
    }
    return kExitOk;
}

// Quitting is checked before a command, not after it: a game that quits during the last command
// leaves nothing undone and is no failure here, while any command still waiting is reported with
// its own line. Also runs the bodies of repeat blocks, so line_ is the innermost command's line.
ScriptRunner::Flow ScriptRunner::runBlock(const std::vector<Command>& commands) {
    for (const Command& command : commands) {
        if (quitting_) {
            err_ << where(command.line) << ": the game quit before this command\n";
            return Flow::Fail;
        }
        line_ = command.line;
        const Flow flow = runCommand(command);
        if (flow != Flow::Next) return flow;
    }
    return Flow::Next;
}

// Runs up to count frames. A quit without a reason from the host gives Next with quitting_ set, so
// callers must test quitting_ before they post more input or read the clock. The limit applies to
// the whole script, as frames_ is not reset between commands.
ScriptRunner::Flow ScriptRunner::frames(long count) {
    for (long i = 0; i < count; ++i) {
        if (quitting_) return Flow::Next;
        if (frames_ >= limits_.frames) {
            err_ << where(line_) << ": the script has run " << limits_.frames
                 << " frames, the most one script may run\n";
            return Flow::Fail;
        }
        if (!host_.frame()) {
            quitting_ = true;
            if (const std::string why = host_.endedBy(); !why.empty()) {
                err_ << where(line_) << ": the game ended: " << why << "\n";
                return Flow::Fail;
            }
            return Flow::Next;  // the next command (if any) reports it
        }
        ++frames_;
    }
    return Flow::Next;
}

// Posts one event and runs one frame, so a press and the release after it reach the game in
// different frames.
ScriptRunner::Flow ScriptRunner::pointer(PointerEvent::Type type, int finger, Vec2 at) {
    PointerEvent event;
    event.type = type;
    event.finger = finger;
    event.position = at;
    host_.post(event);
    return frames(1);
}

// The finger must already be in fingers_, or at() throws. Its entry follows each step, so a later
// up lifts it where it really is.
ScriptRunner::Flow ScriptRunner::moveHeld(int finger, Vec2 delta, long steps) {
    const Vec2 from = fingers_.at(finger).at;
    for (long k = 1; k <= steps; ++k) {
        // Measured from the starting point rather than added up, so rounding does not pile up and
        // the last step, with a factor of 1, covers the full delta. A delta of 100 in 10 steps
        // gives offsets of 10, 20 and so on up to 100.
        const Vec2 at = from + delta * (static_cast<float>(k) / static_cast<float>(steps));
        fingers_[finger].at = at;
        const Flow f = pointer(PointerEvent::Type::Move, finger, at);
        if (f != Flow::Next || quitting_) return f;
    }
    return Flow::Next;
}

ScriptRunner::Flow ScriptRunner::key(Key key, bool down) {
    host_.post(KeyEvent{key, down});
    return frames(1);
}

// Converts a duration to a number of frames, at least one so that a very short move still happens.
// At a step of 1/60 s, 0.5 s gives 30.
long ScriptRunner::stepsFor(double seconds) const {
    const float step = host_.frameStep();
    // Written as a negation so that NaN ends up here too, not just zero and negative steps.
    if (!(step > 0)) return 1;
    return std::max(1L, std::lround(seconds / static_cast<double>(step)));
}

// Checks that a finger is down (wanted) or up (not wanted) and reports the mismatch itself, so the
// caller only has to return Fail. The hint leaves the number out for finger 0.
bool ScriptRunner::fingerHeld(const Command& c, bool wanted) {
    const auto it = fingers_.find(c.finger);
    const std::string finger = "finger " + std::to_string(c.finger);
    if (wanted && it == fingers_.end()) {
        error(c, finger + " is not down (put it down with 'down TARGET" +
                     (c.finger ? " finger " + std::to_string(c.finger) : std::string()) + "')");
        return false;
    }
    if (!wanted && it != fingers_.end()) {
        error(c, finger + " is still down from line " + std::to_string(it->second.line) +
                     " (lift it with 'up' first)");
        return false;
    }
    return true;
}

// Reads a target for print, waituntil and expect. Screen targets are answered by the host instead
// of resolve(); a problem text it fills in marks the reading as failed.
Resolution ScriptRunner::look(const script::Target& target) {
    if (target.kind != script::Target::Kind::Screen)
        return resolve(host_.engine(), host_.prefs(), target);
    Resolution r;
    if (!target.fields.empty()) {
        r.error = "a screen reading has no field '" + target.fields.front() + "'";
        return r;
    }
    std::string problem;
    std::string value = host_.screenReading(target.name, problem);
    if (problem.empty())
        r.resolved = Resolved{Resolved::Kind::Value, nullptr, nullptr, std::move(value)};
    else
        r.error = std::move(problem);
    return r;
}

// Returns Fail so that a command can report and stop in one statement. fingerHeld() and pointOf()
// ignore the result and signal failure through their own return values.
ScriptRunner::Flow ScriptRunner::error(const Command& command, const std::string& message) {
    err_ << where(command.line) << ": " << message << "\n";
    return Flow::Fail;
}

// Finds where on the screen a target can be touched. When it returns none the message is already
// written, so callers add nothing.
std::optional<Vec2> ScriptRunner::pointOf(const Command& command) {
    const script::Target& target = *command.target;
    const Resolution r = resolve(host_.engine(), host_.prefs(), target);
    if (!r.ok()) {
        error(command, target.text + ": " + r.error);
        return std::nullopt;
    }
    // A component leads to the object it sits on; a plain value has none and cannot be touched.
    GameObject* object = r.resolved->targetObject();
    if (!object) {
        error(command, target.text + " is a value (" + r.resolved->value + "), not an object");
        return std::nullopt;
    }
    // A player cannot touch what is not shown; the tap would land on whatever lies there.
    if (!object->activeInHierarchy()) {
        error(command, target.text + " is not active");
        return std::nullopt;
    }
    auto point = host_.screenPoint(*object);
    if (!point) error(command, target.text + " has no place on the screen");
    return point;
}

ScriptRunner::Flow ScriptRunner::runCommand(const Command& c) {
    using K = Command::Kind;
    using P = PointerEvent::Type;
    Engine& engine = host_.engine();
    switch (c.kind) {
        case K::Wait: {
            // Game time; a game held by a time scale of 0 or a full-screen card still lets real
            // frames go by.
            double elapsed = 0;
            // Adding up rounded frame times can end a hair below the goal, which would cost one
            // more frame. For 0.5 s at 1/60 s, the loop stops after 30 frames even if the sum is
            // slightly under 0.5.
            const double tolerance = 1e-4;
            while (elapsed < c.number - tolerance) {
                const Flow f = frames(1);
                if (quitting_ || f != Flow::Next) return f;
                const Time& t = engine.time();
                elapsed += t.deltaTime > 0 ? t.deltaTime : t.realDeltaTime;
                // With a clock that does not move, elapsed would not grow and the loop would run
                // on to the frame limit.
                if (t.realDeltaTime <= 0) return error(c, "the game's clock stands still");
            }
            return Flow::Next;
        }
        case K::Frames:
            return frames(static_cast<long>(c.number));
        case K::Repeat:
            for (long i = 0; i < static_cast<long>(c.number); ++i) {
                // The count is shared by all repeat blocks, nested ones included: 10 rounds of a
                // block that repeats 10 times use up 10 + 100 = 110.
                if (++iterations_ > limits_.iterations)
                    return error(c, "the script's repeat blocks have run " +
                                        std::to_string(limits_.iterations) +
                                        " times, the most one script may run them");
                const Flow f = runBlock(c.body);
                // Passes Stop on as well, so a quit inside a block ends the whole script, not just
                // the block.
                if (f != Flow::Next) return f;
            }
            return Flow::Next;
        case K::Tap: {
            if (!fingerHeld(c, false)) return Flow::Fail;
            auto at = pointOf(c);
            if (!at) return Flow::Fail;
            // The point is looked up once, so the finger lifts where it went down even if the
            // object moves in between. The finger is not entered in fingers_, as it is up again
            // when the command ends.
            const Flow f = pointer(P::Down, c.finger, *at);
            if (f != Flow::Next || quitting_) return f;
            return pointer(P::Up, c.finger, *at);
        }
        case K::Press: {
            if (!fingerHeld(c, false)) return Flow::Fail;
            auto at = pointOf(c);
            if (!at) return Flow::Fail;
            // Keeps the line too, for the message when a later command finds the finger still
            // down.
            fingers_[c.finger] = Held{*at, c.line};
            return pointer(P::Down, c.finger, *at);
        }
        case K::Release: {
            if (!fingerHeld(c, true)) return Flow::Fail;
            // Lifts the finger at the named target, wherever it was before; up, in contrast, lifts
            // it at its last position.
            auto at = pointOf(c);
            if (!at) return Flow::Fail;
            fingers_.erase(c.finger);
            return pointer(P::Up, c.finger, *at);
        }
        case K::Up: {
            if (!fingerHeld(c, true)) return Flow::Fail;
            const Vec2 at = fingers_.at(c.finger).at;
            fingers_.erase(c.finger);
            return pointer(P::Up, c.finger, at);
        }
        case K::Move: {
            if (!fingerHeld(c, true)) return Flow::Fail;
            // Without a duration the finger jumps in a single step, whereas a drag takes 10.
            const long steps = c.seconds > 0 ? stepsFor(c.seconds) : 1;
            return moveHeld(c.finger, Vec2(static_cast<float>(c.dx), static_cast<float>(c.dy)),
                            steps);
        }
        case K::Drag: {
            if (!fingerHeld(c, false)) return Flow::Fail;
            auto at = pointOf(c);
            if (!at) return Flow::Fail;
            const long steps = c.seconds > 0 ? stepsFor(c.seconds) : 10;
            // Entered for the length of the drag because moveHeld() reads and updates the position
            // there.
            fingers_[c.finger] = Held{*at, c.line};
            Flow f = pointer(P::Down, c.finger, *at);
            if (f == Flow::Next && !quitting_)
                f = moveHeld(c.finger, Vec2(static_cast<float>(c.dx), static_cast<float>(c.dy)),
                             steps);
            // Reads the last position before the entry goes. The entry is removed on failure too,
            // ahead of the return below.
            const Vec2 end = fingers_.at(c.finger).at;
            fingers_.erase(c.finger);
            if (f != Flow::Next || quitting_) return f;
            return pointer(P::Up, c.finger, end);
        }
        // Goes down and up within the command, in two frames, so the key is not entered in keys_;
        // one held by keydown is refused first.
        case K::Key: {
            if (auto it = keys_.find(c.key); it != keys_.end())
                return error(c, std::string("key ") + script::keyName(c.key) +
                                    " is still down from line " + std::to_string(it->second) +
                                    " (let go of it with 'keyup' first)");
            const Flow f = key(c.key, true);
            if (f != Flow::Next || quitting_) return f;
            return key(c.key, false);
        }
        case K::KeyDown: {
            if (auto it = keys_.find(c.key); it != keys_.end())
                return error(c, std::string("key ") + script::keyName(c.key) +
                                    " is already down from line " + std::to_string(it->second));
            keys_[c.key] = c.line;
            return key(c.key, true);
        }
        case K::KeyUp: {
            if (!keys_.count(c.key))
                return error(c, std::string("key ") + script::keyName(c.key) +
                                    " is not down (press it with 'keydown' first)");
            keys_.erase(c.key);
            return key(c.key, false);
        }
        case K::Lang: {
            auto language = parseLanguageSwitch(c.text);
            if (!language || *language == SystemLanguage::Unknown)
                return error(c, "unknown language '" + c.text + "'");
            host_.setLanguage(*language);
            return Flow::Next;
        }
        case K::Scene: {
            const int index = static_cast<int>(c.number);
            // Checked before loading so that a wrong index fails with its number. One frame then
            // runs before the next command.
            if (!engine.scenes().has(index))
                return error(c, "there is no scene with build index " + std::to_string(index));
            engine.scenes().loadScene(index);
            return frames(1);
        }
        case K::Screenshot: {
            const std::string problem = host_.screenshot(c.text);
            if (!problem.empty()) return error(c, problem);
            return Flow::Next;
        }
        case K::Dump: {
            // Stays null without a target, which makes dumpJson write the whole scene. The
            // rectangles come from the host rather than from the default screenRect.
            const GameObject* object = nullptr;
            if (c.target) {
                const Resolution r = resolve(engine, host_.prefs(), *c.target);
                if (!r.ok()) return error(c, "dump " + c.target->text + ": " + r.error);
                object = r.resolved->targetObject();
                if (!object)
                    return error(c, "dump " + c.target->text + " is a value, not an object");
            }
            dumpJson(out_, engine, object,
                     [this](const GameObject& o) { return host_.screenRect(o); });
            out_.flush();
            return Flow::Next;
        }
        // A target that cannot be read gives a message on err_ but does not fail the script;
        // expect is the command that does.
        case K::Print: {
            const Resolution r = look(*c.target);
            if (r.ok())
                out_ << r.resolved->value << "\n";
            else
                err_ << where(c.line) << ": print " << c.target->text << ": " << r.error << "\n";
            out_.flush();
            return Flow::Next;
        }
        case K::Prefs: {
            std::optional<std::string> value;
            // Without a settings store the value stays unset, and the same message as for an
            // unknown key appears. The script goes on either way.
            if (const Prefs* prefs = host_.prefs()) value = storedSetting(*prefs, c.text);
            if (value)
                out_ << *value << "\n";
            else
                err_ << where(c.line) << ": prefs: no stored setting '" << printable(c.text)
                     << "'\n";
            out_.flush();
            return Flow::Next;
        }
        case K::Set: {
            const Resolution r = assign(engine, host_.prefs(), *c.target, c.expected);
            if (!r.ok())
                return error(c, "set " + c.target->text + " " + c.expected + ": " + r.error);
            return Flow::Next;
        }
        case K::WaitUntil: {
            std::string last;
            // A target that does not resolve counts as not holding yet, so a script can wait for
            // an object that is still to be created. last keeps the latest value or error for the
            // messages below.
            auto holds = [&] {
                const Resolution r = look(*c.target);
                last = r.ok() ? r.resolved->value : "unknown (" + r.error + ")";
                return r.ok() && script::compare(r.resolved->value, c.op, c.expected);
            };
            const std::string head =
                "waituntil " + c.target->text + " " + script::toString(c.op) + " " + c.expected;
            // Looks before the first frame, so a condition that already holds costs no time, and a
            // wait of 0 s still gets one look.
            if (holds()) return Flow::Next;
            double elapsed = 0;
            const double tolerance = 1e-4;
            while (elapsed < c.seconds - tolerance) {
                const Flow f = frames(1);
                // A failure has already been reported by frames(); a plain quit comes back as Next
                // and is turned into an error just below, since the condition did not come true in
                // time.
                if (f != Flow::Next) return f;
                if (quitting_)
                    return error(c, head + ": the game quit while waiting, last value " + last);
                const Time& t = engine.time();
                if (t.realDeltaTime <= 0) return error(c, "the game's clock stands still");
                elapsed += t.deltaTime > 0 ? t.deltaTime : t.realDeltaTime;
                if (holds()) return Flow::Next;
            }
            return error(
                c, head + ": timed out after " + formatFloat(c.seconds) + " s, last value " + last);
        }
        case K::Expect: {
            // Counted before the check, so a failed expect is included. Unlike waituntil, it looks
            // once and runs no frame.
            ++expects_;
            const Resolution r = look(*c.target);
            const std::string head = "expect " + c.target->text + " " + script::toString(c.op) +
                                     " " + c.expected + ": expected " + c.expected;
            if (!r.ok()) return error(c, head + ", but " + r.error);
            if (!script::compare(r.resolved->value, c.op, c.expected))
                return error(c, head + ", actual " + r.resolved->value);
            return Flow::Next;
        }
        case K::Quit:
            // Ends the script without running another frame; the commands after it are skipped
            // without a message.
            return Flow::Stop;
    }
    return Flow::Next;
}

}  // namespace bw::app
