// The automation script language: one command per line, `#` starts a comment, `repeat N` …
// `end` blocks. Parsing is separate from running so that a bad line is reported, with its
// number, before the game takes a single step.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/ui/input_events.h"

namespace bw::script {

// What a command acts on: an object path from the scene root ("Canvas/Panel/Button"), the i-th
// live component of a type ("@Manager", "@DugController[1]"), or a stored setting
// ("prefs:sound"), followed by ".field" steps through the components' field visitors; or a
// reading of the rendered screen ("screen:bars").
struct Target {
    enum class Kind { Path, Type, Prefs, Screen };
    Kind kind = Kind::Path;
    std::string name;  // the path, the type name, or the settings key
    int index = 0;     // Type only
    std::vector<std::string> fields;
    std::string text;  // as written, for messages
};

enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Contains };

struct Command {
    enum class Kind {
        Wait,
        Frames,
        Repeat,
        Tap,
        Press,    // `press` and `down`: the finger stays down until `up` or `release`
        Release,  // lifts a held finger over a target
        Drag,
        Move,  // moves a held finger
        Up,    // lifts a held finger where it is
        Key,
        KeyDown,
        KeyUp,
        Lang,
        Scene,
        Screenshot,
        Dump,
        Print,
        Prefs,
        Set,
        Expect,
        WaitUntil,
        Quit
    };
    Kind kind = Kind::Quit;
    int line = 0;
    double number = 0;      // Wait seconds, Frames and Repeat counts, Scene index
    double dx = 0, dy = 0;  // Drag and Move, screen pixels, y up
    // Drag and Move duration (0: Drag as fast as ten steps allow, Move in one step);
    // WaitUntil's time limit.
    double seconds = 0;
    int finger = 0;  // pointer commands: 0 is the mouse, touches count from 1
    std::optional<Target> target;
    std::string text;  // Key name, Lang code, Screenshot file, Prefs key
    bw::Key key = bw::Key::Escape;
    CompareOp op = CompareOp::Equal;
    std::string expected;       // Expect and WaitUntil value, Set value; unquoted
    std::vector<Command> body;  // Repeat
};

// A `finger N` suffix takes 0 to this.
constexpr int kMaxFinger = 31;
// How long `waituntil` waits without a time of its own, game seconds.
constexpr double kDefaultWaitUntil = 10;
// `repeat` blocks open at once; deeper scripts are refused (running and freeing them recurses).
constexpr int kMaxNesting = 64;
// The largest time a command takes (wait, drag, move, waituntil), game seconds.
constexpr double kMaxSeconds = 3600;
// The largest `frames` and `repeat` count.
constexpr long kMaxCount = 1'000'000;
// The farthest a drag or a move goes, screen pixels each way.
constexpr double kMaxDistance = 100'000;

struct Script {
    std::vector<Command> commands;
    std::string file;  // where it was read from, for messages; empty for text
};

struct ParseError {
    int line = 0;
    std::string message;
};

std::variant<Script, ParseError> parse(std::string_view source);
std::optional<Target> parseTarget(std::string_view text);
// A finite number written as C writes it ("3", "-0.25", "1e3"); none for anything else.
std::optional<double> toNumber(std::string_view text);
// Key names as scripts write them: escape, enter, space, left, right, up, down, f1, f2, f12.
std::optional<bw::Key> keyNamed(std::string_view name);
const char* keyName(bw::Key key);

// Numbers compare as numbers (equal within a small tolerance, so 0.1 matches 0.1000001);
// anything else compares as text. `contains` is always a substring test.
bool compare(std::string_view actual, CompareOp op, std::string_view expected);
const char* toString(CompareOp op);

}  // namespace bw::script
