/*
 * Turns the text of a script into a tree of commands, refusing bad input at parse time, and holds
 * the text helpers for numbers, keys, targets and comparisons. `parse` cuts the source into lines,
 * `tokenize` cuts a line into words, and the first word picks the branch that checks the arguments
 * and stores them in a Command. Open `repeat` blocks live on a stack, and `end` folds the finished
 * block into its command, which then joins the block around it. The first error ends the parse
 * with its line number and no partial script. `compare` works on two plain texts and reads numbers
 * through the same `toNumber` as the parser.
 */
#include "app/script.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/options.h"
#include "engine/base/log.h"
#include "engine/platform/language.h"

namespace bw::script {

namespace {

// One word of a line. The `quoted` flag matters in two places: a quoted "finger" does not start a
// finger suffix, and a quoted comparison sign is refused.
struct Token {
    std::string text;
    bool quoted = false;
};

// Splits a line into words; double quotes group (with \" and \\ escapes) and `#` outside
// quotes starts a comment.
std::variant<std::vector<Token>, std::string> tokenize(std::string_view line) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') break;
        Token token;
        if (c == '"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                // A backslash makes the next character literal, except that \n gives a line break.
                // So in "a\" the second quote belongs to the text and the line fails as not
                // closed.
                if (d == '\\' && i < line.size()) {
                    const char e = line[i++];
                    token.text += e == 'n' ? '\n' : e;
                    continue;
                }
                token.text += d;
            }
            if (!closed) return std::string("a quoted text is not closed");
        } else {
            // A quote inside a bare word is an ordinary character, while `#` ends the word even
            // without a space before it: ab#c gives the word ab and a comment.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                   line[i] != '#')
                token.text += line[i++];
        }
        // An empty quoted text "" is pushed as well, so it counts as an argument and can serve as
        // the expected value of `expect`.
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// A whole number from 0 to 1e9, read through toNumber, so "1e3" gives 1000 and "2.0" gives 2,
// while "2.5" and "-1" give none. The upper bound is checked before the cast, which keeps the
// value within a 32-bit long or int.
std::optional<long> toCount(std::string_view text) {
    auto v = toNumber(text);
    if (!v || *v < 0 || *v != std::floor(*v) || *v > 1e9) return std::nullopt;
    return static_cast<long>(*v);
}

// A word from the script, quoted for a message.
std::string quote(std::string_view text) {
    return "'" + printable(text) + "'";
}

// %g drops the trailing zeros that std::to_string would print: 3600 comes out as "3600", not
// "3600.000000". From a million up it would switch to the 1e+06 form.
std::string formatLimit(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// Matches the exact spelling, so a single "=" gives none. Has to stay in step with toString below,
// which maps the other way.
std::optional<CompareOp> toOp(std::string_view text) {
    if (text == "==") return CompareOp::Equal;
    if (text == "!=") return CompareOp::NotEqual;
    if (text == "<") return CompareOp::Less;
    if (text == "<=") return CompareOp::LessEqual;
    if (text == ">") return CompareOp::Greater;
    if (text == ">=") return CompareOp::GreaterEqual;
    if (text == "contains") return CompareOp::Contains;
    return std::nullopt;
}

bool validName(std::string_view s) {
    return !s.empty();
}

// The one table behind both keyNamed and keyName. The names must stay string literals, because
// keyName hands out data() as a C string and needs the terminating zero. A new key also has to be
// added to the list in the "unknown key" message in `parse`, which is written out by hand.
constexpr std::pair<std::string_view, bw::Key> kKeys[] = {
    {"escape", bw::Key::Escape}, {"enter", bw::Key::Enter}, {"space", bw::Key::Space},
    {"left", bw::Key::Left},     {"right", bw::Key::Right}, {"up", bw::Key::Up},
    {"down", bw::Key::Down},     {"f1", bw::Key::F1},       {"f2", bw::Key::F2},
    {"f12", bw::Key::F12},
};

// The commands that accept a `finger N` suffix; for other words those two tokens count as ordinary
// arguments.
bool isPointerCommand(std::string_view word) {
    return word == "tap" || word == "press" || word == "release" || word == "drag" ||
           word == "down" || word == "move" || word == "up";
}

}  // namespace

std::optional<double> toNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // strtod needs a terminated string, which a string_view does not promise, hence the copy.
    std::string s(text);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    // Three ways to fail: the value is out of range (errno), something is left after the number,
    // as in "3px", or the text spells an infinity or NaN. Leading blanks pass because strtod skips
    // them; trailing ones do not.
    if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<bw::Key> keyNamed(std::string_view name) {
    for (const auto& [text, key] : kKeys)
        if (text == name) return key;
    return std::nullopt;
}

// Gives "?" for a key that is not in the table, so the result is never null.
const char* keyName(bw::Key key) {
    for (const auto& [text, k] : kKeys)
        if (k == key) return text.data();
    return "?";
}

// Splits a target into its kind, name, index and fields, checking only the form; whether the
// object exists is not known here. For example "@DugController[1].a.b" becomes kind Type, name
// DugController, index 1 and fields a and b.
std::optional<Target> parseTarget(std::string_view text) {
    Target t;
    t.text = std::string(text);
    if (text.empty()) return std::nullopt;
    std::string_view rest = text;
    // The two prefixes are tested before the split at dots, so a settings key keeps its dots:
    // "prefs:a.b" has the name "a.b" and no fields.
    if (rest.substr(0, 7) == "screen:") {
        t.kind = Target::Kind::Screen;
        t.name = std::string(rest.substr(7));
        return t.name.empty() ? std::nullopt : std::optional<Target>(t);
    }
    if (rest.substr(0, 6) == "prefs:") {
        t.kind = Target::Kind::Prefs;
        t.name = std::string(rest.substr(6));
        return t.name.empty() ? std::nullopt : std::optional<Target>(t);
    }
    // The base ends at the first '.'; object names with dots are not addressable.
    const std::size_t dot = rest.find('.');
    std::string_view base = rest.substr(0, dot);
    if (!base.empty() && base[0] == '@') {
        t.kind = Target::Kind::Type;
        base.remove_prefix(1);
        if (const std::size_t open = base.find('['); open != std::string_view::npos) {
            if (base.back() != ']') return std::nullopt;
            // The text between the brackets: for "A[1]" open is 1 and the size 4, so one character
            // is taken. The check for a closing ']' above guarantees at least two characters from
            // `open` on, so the length cannot wrap below zero. "A[]" gives an empty text, which
            // toCount refuses.
            auto index = toCount(base.substr(open + 1, base.size() - open - 2));
            if (!index) return std::nullopt;
            t.index = static_cast<int>(*index);
            base = base.substr(0, open);
        }
        if (!validName(base)) return std::nullopt;
    } else {
        t.kind = Target::Kind::Path;
        // Each step of a path needs a name, so "/A", "A/" and "A//B" are refused.
        if (base.empty() || base.front() == '/' || base.back() == '/' ||
            base.find("//") != std::string_view::npos)
            return std::nullopt;
    }
    t.name = std::string(base);
    if (dot != std::string_view::npos) {
        std::string_view fields = rest.substr(dot + 1);
        // Takes one field per pass up to the next dot. The empty check also catches a trailing or
        // doubled dot, as in "A." or "A..b".
        while (true) {
            const std::size_t next = fields.find('.');
            std::string_view field = fields.substr(0, next);
            if (!validName(field)) return std::nullopt;
            t.fields.emplace_back(field);
            if (next == std::string_view::npos) break;
            fields.remove_prefix(next + 1);
        }
    }
    return t;
}

std::variant<Script, ParseError> parse(std::string_view source) {
    // Blocks being filled: the script itself, then one per open `repeat`.
    std::vector<std::vector<Command>> stack(1);
    // The `repeat` commands still waiting for their `end`, outermost first. `stack` always holds
    // one block more than this list, and both must be pushed and popped together.
    std::vector<Command> openRepeats;
    int lineNo = 0;
    int quitLine = 0;  // the first `quit`: nothing after it would run
    std::size_t pos = 0;
    // Captures lineNo by reference, so the error carries the line being read when `fail` is
    // called.
    auto fail = [&](std::string message) { return ParseError{lineNo, std::move(message)}; };

    // Editors on other systems start the file with a byte order mark or end lines in CR.
    if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
    // `<=` lets an empty source, or the empty rest after a final line break, go through as one
    // blank line. The last line sets pos to size + 1, which ends the loop.
    while (pos <= source.size()) {
        const std::size_t eol = source.find_first_of("\r\n", pos);
        std::string_view line =
            source.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        pos = eol == std::string_view::npos ? source.size() + 1 : eol + 1;
        // Counts CR LF as one line end. In "a\r\nb" the CR is at 1, pos becomes 2 and then 3;
        // without this step each such break would count twice and the reported line numbers would
        // be wrong.
        if (eol != std::string_view::npos && source[eol] == '\r' && pos < source.size() &&
            source[pos] == '\n')
            ++pos;
        ++lineNo;

        auto tokenized = tokenize(line);
        if (auto* err = std::get_if<std::string>(&tokenized)) return fail(*err);
        auto& tokens = std::get<std::vector<Token>>(tokenized);
        if (tokens.empty()) continue;

        const std::string word = tokens[0].text;
        // `end` stays allowed so that a `quit` inside a `repeat` can still have its block closed.
        // quitLine is not reset by that, so commands after the block are refused too.
        if (quitLine && word != "end")
            return fail(quote(word) + " comes after 'quit' on line " + std::to_string(quitLine) +
                        " and would never run");
        Command cmd;
        cmd.line = lineNo;
        // Pointer commands end in an optional `finger N`.
        if (isPointerCommand(word) && tokens.size() >= 3 && !tokens[tokens.size() - 2].quoted &&
            tokens[tokens.size() - 2].text == "finger") {
            const std::string& n = tokens.back().text;
            const auto finger = toCount(n);
            if (!finger || *finger > kMaxFinger)
                return fail(quote(n) + " is not a finger number (0 to " +
                            std::to_string(kMaxFinger) + ")");
            cmd.finger = static_cast<int>(*finger);
            // Dropped before argc is taken, so the argument counts below ignore the suffix. With
            // `tap finger 2` nothing is left for the target and the command fails for want of an
            // argument.
            tokens.resize(tokens.size() - 2);
        }
        const std::size_t argc = tokens.size() - 1;
        // Has to run before the helpers below, which index `tokens` without a bounds check. Like
        // them, it returns an error or nothing, the form BW_TRY expects.
        auto needArgs = [&](std::size_t lo, std::size_t hi) -> std::optional<ParseError> {
            if (argc < lo || argc > hi)
                return fail(quote(word) + " takes " +
                            (lo == hi ? std::to_string(lo)
                                      : std::to_string(lo) + " to " + std::to_string(hi)) +
                            " argument" + (hi == 1 ? "" : "s") + ", got " + std::to_string(argc));
            return std::nullopt;
        };
        auto target = [&](std::size_t i) -> std::optional<ParseError> {
            cmd.target = parseTarget(tokens[i].text);
            if (!cmd.target) return fail(quote(tokens[i].text) + " is not a target");
            return std::nullopt;
        };
        auto number = [&](std::size_t i, double& out) -> std::optional<ParseError> {
            auto v = toNumber(tokens[i].text);
            if (!v) return fail(quote(tokens[i].text) + " is not a number");
            out = *v;
            return std::nullopt;
        };
        // A number of seconds from 0 (or just above it) to kMaxSeconds.
        auto seconds = [&](std::size_t i, double& out, bool zero) -> std::optional<ParseError> {
            if (auto e = number(i, out)) return e;
            if (zero ? out < 0 : out <= 0)
                return fail(quote(word) + " needs a time of " +
                            (zero ? "0 seconds or more" : "more than 0 seconds"));
            if (out > kMaxSeconds)
                return fail(quote(word) + " takes at most " + formatLimit(kMaxSeconds) +
                            " seconds, not " + printable(tokens[i].text));
            return std::nullopt;
        };
        auto distance = [&](std::size_t i, double& out) -> std::optional<ParseError> {
            if (auto e = number(i, out)) return e;
            if (std::fabs(out) > kMaxDistance)
                return fail(quote(word) + " moves at most " + formatLimit(kMaxDistance) +
                            " pixels each way, not " + printable(tokens[i].text));
            return std::nullopt;
        };
        auto count = [&](std::size_t i, double& out) -> std::optional<ParseError> {
            auto v = toCount(tokens[i].text);
            if (!v) return fail(quote(tokens[i].text) + " is not a whole number");
            if (*v > kMaxCount)
                return fail(quote(word) + " counts at most " + std::to_string(kMaxCount) +
                            ", not " + printable(tokens[i].text));
            // Whole numbers up to kMaxCount are exact in a double, so Command::number can hold
            // counts as well as seconds.
            out = static_cast<double>(*v);
            return std::nullopt;
        };
// Leaves `parse` with the error if the check gives one. It expands to a bare `if`, so an `else`
// written directly after it would bind to the macro's own `if`.
#define BW_TRY(expr) \
    if (auto e = (expr)) return *e

        if (word == "end") {
            BW_TRY(needArgs(0, 0));
            if (openRepeats.empty()) return fail("'end' without 'repeat'");
            Command repeat = std::move(openRepeats.back());
            openRepeats.pop_back();
            // The top block is the body of the innermost `repeat`. It must be popped before the
            // push, so that the finished command lands in the enclosing block and not in its own
            // body.
            repeat.body = std::move(stack.back());
            stack.pop_back();
            stack.back().push_back(std::move(repeat));
            continue;
        }
        if (word == "repeat") {
            BW_TRY(needArgs(1, 1));
            cmd.kind = Command::Kind::Repeat;
            BW_TRY(count(1, cmd.number));
            // Tested before the push, so 64 open blocks are accepted and the 65th `repeat` is
            // refused.
            if (openRepeats.size() >= static_cast<std::size_t>(kMaxNesting))
                return fail("'repeat' blocks nest more than " + std::to_string(kMaxNesting) +
                            " deep");
            openRepeats.push_back(std::move(cmd));
            stack.emplace_back();
            // Skips the common push at the bottom of the loop: a `repeat` joins its block only
            // once its `end` has been read.
            continue;
        }
        if (word == "wait") {
            BW_TRY(needArgs(1, 1));
            cmd.kind = Command::Kind::Wait;
            BW_TRY(seconds(1, cmd.number, true));
        } else if (word == "frames") {
            BW_TRY(needArgs(1, 1));
            cmd.kind = Command::Kind::Frames;
            BW_TRY(count(1, cmd.number));
        } else if (word == "tap" || word == "press" || word == "down" || word == "release") {
            BW_TRY(needArgs(1, 1));
            cmd.kind = word == "tap"       ? Command::Kind::Tap
                       : word == "release" ? Command::Kind::Release
                                           : Command::Kind::Press;
            BW_TRY(target(1));
        } else if (word == "move") {
            BW_TRY(needArgs(2, 3));
            cmd.kind = Command::Kind::Move;
            BW_TRY(distance(1, cmd.dx));
            BW_TRY(distance(2, cmd.dy));
            if (argc == 3) BW_TRY(seconds(3, cmd.seconds, true));
        } else if (word == "up") {
            BW_TRY(needArgs(0, 0));
            cmd.kind = Command::Kind::Up;
        } else if (word == "drag") {
            BW_TRY(needArgs(3, 4));
            cmd.kind = Command::Kind::Drag;
            BW_TRY(target(1));
            BW_TRY(distance(2, cmd.dx));
            BW_TRY(distance(3, cmd.dy));
            if (argc == 4) BW_TRY(seconds(4, cmd.seconds, true));
        } else if (word == "key" || word == "keydown" || word == "keyup") {
            BW_TRY(needArgs(1, 1));
            cmd.kind = word == "key"       ? Command::Kind::Key
                       : word == "keydown" ? Command::Kind::KeyDown
                                           : Command::Kind::KeyUp;
            cmd.text = tokens[1].text;
            const auto key = keyNamed(cmd.text);
            if (!key)
                return fail("unknown key " + quote(cmd.text) +
                            " (escape enter space left right up down f1 f2 f12)");
            cmd.key = *key;
        } else if (word == "lang") {
            BW_TRY(needArgs(1, 1));
            cmd.kind = Command::Kind::Lang;
            cmd.text = tokens[1].text;
            // The language is worked out here just to refuse a bad code early; the command keeps
            // the text as written.
            const auto language = parseLanguageSwitch(cmd.text);
            if (!language || *language == SystemLanguage::Unknown)
                return fail("unknown language " + quote(cmd.text) +
                            " (a code such as en, ru or pt_BR)");
        } else if (word == "scene") {
            BW_TRY(needArgs(1, 1));
            cmd.kind = Command::Kind::Scene;
            BW_TRY(count(1, cmd.number));
        } else if (word == "screenshot") {
            BW_TRY(needArgs(1, 1));
            cmd.kind = Command::Kind::Screenshot;
            cmd.text = tokens[1].text;
            // Five characters is the shortest name that has something before the ending, such as
            // "a.png". The match is case-sensitive, so "a.PNG" is refused.
            if (cmd.text.size() < 5 || cmd.text.substr(cmd.text.size() - 4) != ".png")
                return fail("'screenshot' needs a file name ending in .png");
        } else if (word == "dump") {
            BW_TRY(needArgs(0, 1));
            cmd.kind = Command::Kind::Dump;
            // Without an argument the target stays empty, which marks a `dump` that names no
            // object.
            if (argc == 1) BW_TRY(target(1));
        } else if (word == "print") {
            BW_TRY(needArgs(1, 1));
            cmd.kind = Command::Kind::Print;
            BW_TRY(target(1));
        } else if (word == "prefs") {
            BW_TRY(needArgs(1, 1));
            cmd.kind = Command::Kind::Prefs;
            cmd.text = tokens[1].text;
        } else if (word == "set") {
            BW_TRY(needArgs(2, 2));
            cmd.kind = Command::Kind::Set;
            BW_TRY(target(1));
            // A setting is written as a whole and needs no field; an object or component does.
            // Screen readings never have fields, so `set screen:bars 1` is refused here as well.
            if (cmd.target->kind != Target::Kind::Prefs && cmd.target->fields.empty())
                return fail("'set' needs a field to write, such as " + printable(tokens[1].text) +
                            ".activeSelf");
            cmd.expected = tokens[2].text;
        } else if (word == "expect" || word == "waituntil") {
            const bool wait = word == "waituntil";
            BW_TRY(needArgs(3, wait ? 4 : 3));
            cmd.kind = wait ? Command::Kind::WaitUntil : Command::Kind::Expect;
            BW_TRY(target(1));
            auto op = toOp(tokens[2].text);
            if (!op || tokens[2].quoted)
                return fail(quote(tokens[2].text) +
                            " is not a comparison (== != < <= > >= contains)");
            cmd.op = *op;
            cmd.expected = tokens[3].text;
            // The default goes in first and an optional fourth argument overwrites it. That time
            // must be above zero, unlike the times of `wait`, `move` and `drag`.
            cmd.seconds = kDefaultWaitUntil;
            if (argc == 4) BW_TRY(seconds(4, cmd.seconds, false));
        } else if (word == "quit") {
            BW_TRY(needArgs(0, 0));
            cmd.kind = Command::Kind::Quit;
            // Line numbers start at 1, so zero can stand for "no quit yet".
            quitLine = lineNo;
        } else {
            return fail("unknown command " + quote(word));
        }
#undef BW_TRY
        stack.back().push_back(std::move(cmd));
    }
    if (!openRepeats.empty()) {
        // Names the line of the innermost open `repeat` rather than the last line of the script,
        // where the missing `end` was noticed.
        return ParseError{openRepeats.back().line, "'repeat' without 'end'"};
    }
    // Every block is closed by now, so the stack holds just the script's own commands. The file
    // name stays empty because `parse` is given only the text.
    return Script{std::move(stack.front()), {}};
}

bool compare(std::string_view actual, CompareOp op, std::string_view expected) {
    // Comes before the number test, so "12" contains "2" as text. An empty expected text is found
    // in anything.
    if (op == CompareOp::Contains) return actual.find(expected) != std::string_view::npos;
    const auto a = toNumber(actual);
    const auto b = toNumber(expected);
    int order;  // <0, 0, >0
    if (a && b) {
        // The tolerance is 1e-6 for values up to 1 and grows with the larger one beyond that: for
        // 2000000 and 2000001 it is about 2, so the two count as equal. Values this close are also
        // neither less nor greater, which keeps the six operators consistent with each other.
        const double tolerance = 1e-6 * std::max(1.0, std::max(std::fabs(*a), std::fabs(*b)));
        order = std::fabs(*a - *b) <= tolerance ? 0 : (*a < *b ? -1 : 1);
    } else {
        // Reached when at least one side is not a number, and then digits compare as characters:
        // "10" sorts before "9a".
        const int c = actual.compare(expected);
        order = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    switch (op) {
        case CompareOp::Equal:
            return order == 0;
        case CompareOp::NotEqual:
            return order != 0;
        case CompareOp::Less:
            return order < 0;
        case CompareOp::LessEqual:
            return order <= 0;
        case CompareOp::Greater:
            return order > 0;
        case CompareOp::GreaterEqual:
            return order >= 0;
        // Already answered at the top; the case is here so that the switch names every operator.
        case CompareOp::Contains:
            break;
    }
    return false;
}

// Gives the spelling a script uses, so a message can show the comparison as it was written.
const char* toString(CompareOp op) {
    switch (op) {
        case CompareOp::Equal:
            return "==";
        case CompareOp::NotEqual:
            return "!=";
        case CompareOp::Less:
            return "<";
        case CompareOp::LessEqual:
            return "<=";
        case CompareOp::Greater:
            return ">";
        case CompareOp::GreaterEqual:
            return ">=";
        case CompareOp::Contains:
            return "contains";
    }
    return "?";
}

}  // namespace bw::script
