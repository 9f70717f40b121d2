/*
 * Turns the command line into an AppOptions record plus the action to take, and builds the help
 * and version texts. One table, kSwitches, drives both sides: the parser looks each argument up
 * there to learn whether it takes a value, and the help text prints the same entries. Parsing
 * stops at the first problem, whose message travels back in the result. Checks that depend on
 * several switches wait until the whole line has been read.
 */
#include "app/options.h"

#include <algorithm>

#include "engine/sdl/renderer.h"
#include "engine/base/log.h"

namespace bw::app {

namespace {

// Accepts decimal digits alone: no sign, no spaces, no empty text. The limit of 20 is the digit
// count of the largest 64-bit value, 18446744073709551615.
std::optional<std::uint64_t> toUnsigned(std::string_view text) {
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, since unsigned overflow would wrap silently. With value
        // 1844674407370955161, a next digit of 5 still fits, but 6 lowers the bound to
        // 1844674407370955160 and the text is refused.
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// Both bounds are inclusive and must not be negative: lo is compared as an unsigned number, so -1
// would become a huge lower limit.
std::optional<int> toInt(std::string_view text, int lo, int hi) {
    auto v = toUnsigned(text);
    if (!v || *v < static_cast<std::uint64_t>(lo) || *v > static_cast<std::uint64_t>(hi))
        return std::nullopt;
    return static_cast<int>(*v);
}

struct Switch {
    std::string_view name;
    std::string_view value;  // empty for flags
    std::string_view help;
};

// An entry with an empty value is a flag; any other one requires a value. A new switch needs an
// entry here and a branch of the same name in parseOptions, because the lookup accepts whatever is
// listed and the branches have no final else.
constexpr Switch kSwitches[] = {
    {"--headless", "",
     "run without a window or sound device, at a fixed 1/60 s step; needs --script"},
    {"--script", "FILE", "run an automation script; the game ends with it"},
    {"--lang", "CODE", "device language: a locale code (ru, pt_BR) or a name (Russian)"},
    {"--data-dir", "DIR", "folder for the settings and shared pictures"},
    {"--seed", "N", "seed of the random source (default: 1 headless, else the clock)"},
    {"--window", "WxH", "window size in points, headless picture size in pixels (540x960)"},
    {"--fullscreen", "", "fill the desktop"},
    {"--scene", "N", "start at this scene build index (default: the lowest one)"},
    {"--ads", "MODE", "ad networks: filled, offline (every load fails) or off"},
    {"--mode", "MODE", "start a game at once: free or timer"},
    {"--animal", "N", "the animal to milk in that game, numbered from 1"},
    {"--help", "", "show this list and exit (also -h)"},
    {"--version", "", "show the version and exit"},
};

// --help fits a terminal of 80 columns; the help column starts at kHelpColumn.
constexpr std::size_t kHelpWidth = 79;
constexpr std::size_t kHelpColumn = 22;

// Appends text broken at spaces into lines of at most kHelpWidth, the first starting after
// `left` and every other one at kHelpColumn.
void appendWrapped(std::string& out, std::string left, std::string_view text) {
    // Pads to the help column but leaves at least two spaces after a long left part. "  --data-dir
    // DIR" has 16 characters and is filled up to 22.
    left.resize(std::max(left.size() + 2, kHelpColumn), ' ');
    std::string line = left;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(start, end - start);
        // A line longer than left already holds a word. Without that first test, a word too wide
        // for the column would break the line before itself and leave an empty one; as it is, such
        // a word simply runs over.
        if (line.size() > left.size() && line.size() + 1 + word.size() > kHelpWidth) {
            out += line + "\n";
            line.assign(kHelpColumn, ' ');
            // left shrinks or grows along with the new line's indent, as its length is what tells
            // whether the line holds a word yet.
            left.assign(kHelpColumn, ' ');
        }
        if (line.size() > left.size()) line += ' ';
        line += word;
        // Steps over the space; after the last word this lands past the end of the text, which
        // ends the loop.
        start = end + 1;
    }
    out += line + "\n";
}

}  // namespace

std::string helpText() {
    std::string out =
        "Usage: brindlewick [options]\n"
        "Milk the farm animals: drag the teats down and fill the bucket. A free mode and\n"
        "seven timed levels; English and Russian texts.\n"
        "\n"
        "Options:\n";
    for (const Switch& s : kSwitches) {
        std::string left = "  " + std::string(s.name);
        if (!s.value.empty()) left += " " + std::string(s.value);
        appendWrapped(out, left, s.help);
    }
    out += "\nExit status:\n";
    appendWrapped(out, "  " + std::to_string(kExitOk),
                  "the game ended; under a script, every expect held");
    appendWrapped(out, "  " + std::to_string(kExitFailed),
                  "a script's expect failed or a command could not run");
    appendWrapped(out, "  " + std::to_string(kExitUsage),
                  "a bad switch or value, or a script line it cannot read");
    return out;
}

std::string versionText() {
    return std::string("brindlewick ") + BW_VERSION + "\n";
}

ParsedOptions parseOptions(int argc, const char* const* argv) {
    std::vector<std::string_view> args;
    // Starts at 1 to leave out the program name, which the other overload does not expect.
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return parseOptions(args);
}

ParsedOptions parseOptions(const std::vector<std::string_view>& args) {
    ParsedOptions out;
    AppOptions& o = out.options;
    // Returns a copy of the result, so a caller can write return fail(...). The options read
    // before the problem stay in it, but the action is Error.
    auto fail = [&](std::string message) {
        out.action = ParsedOptions::Action::Error;
        out.error = std::move(message);
        return out;
    };
    bool help = false, version = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "-h") arg = "--help";
        std::optional<std::string_view> inlineValue;
        if (arg.substr(0, 2) == "--") {
            // Splits at the first '=', so a value may itself contain one: --script=a=b names the
            // file a=b. An inline value that is empty still counts as given and is left to the
            // switch's own check.
            if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
                inlineValue = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            }
        }
        const Switch* known = nullptr;
        for (const Switch& s : kSwitches)
            if (s.name == arg) known = &s;
        // Shows the argument as it was typed, before -h was replaced or a value cut off.
        if (!known) return fail("unknown switch '" + printable(args[i]) + "' (see --help)");

        std::string_view value;
        if (!known->value.empty()) {
            // Only a following argument that starts with two dashes is refused as a value. In
            // --seed -5 the -5 is therefore taken, and then rejected as not being a whole number.
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size() && args[i + 1].substr(0, 2) != "--") {
                // `--script --headless` is a forgotten file, not a script named --headless;
                // such a value can still be given as --script=--headless.
                value = args[++i];
            } else {
                return fail(std::string(arg) + " needs a value (" + std::string(known->value) +
                            ")");
            }
        } else if (inlineValue) {
            return fail(std::string(arg) + " takes no value");
        }
        auto bad = [&](std::string_view expected) {
            return fail("bad value '" + printable(value) + "' for " + std::string(arg) + ": " +
                        std::string(expected));
        };

        // A switch given twice is no error: the later value replaces the earlier one.
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--fullscreen") {
            o.fullscreen = true;
        } else if (arg == "--help") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg == "--script") {
            if (value.empty()) return bad("expected a file");
            o.script = std::filesystem::path(value);
        } else if (arg == "--data-dir") {
            if (value.empty()) return bad("expected a folder");
            o.dataDir = std::filesystem::path(value);
        } else if (arg == "--lang") {
            auto language = parseLanguageSwitch(value);
            if (!language || *language == SystemLanguage::Unknown)
                return bad("expected a language code such as en, ru or pt_BR");
            o.language = language;
        } else if (arg == "--seed") {
            auto seed = toUnsigned(value);
            if (!seed) return bad("expected a whole number");
            o.seed = seed;
        } else if (arg == "--scene") {
            auto scene = toInt(value, 0, 1000);
            if (!scene) return bad("expected a scene build index");
            o.scene = *scene;
        } else if (arg == "--window") {
            // The first 'x' divides the sizes: 540x960 gives 540 and 960, while 540x960x2 leaves
            // "960x2" as the height, which toInt refuses. The npos tests below matter because x +
            // 1 would wrap to 0 and read the whole text as a height.
            const std::size_t x = value.find('x');
            // The headless renderer's limit holds for windows too: no desktop is that large.
            constexpr int kMax = Renderer::kMaxOffscreenSide;
            const auto w =
                x == std::string_view::npos ? std::nullopt : toInt(value.substr(0, x), 64, kMax);
            const auto h =
                x == std::string_view::npos ? std::nullopt : toInt(value.substr(x + 1), 64, kMax);
            if (!w || !h)
                return bad("expected WIDTHxHEIGHT, each 64 to " + std::to_string(kMax) +
                           ", such as 540x960");
            o.width = *w;
            o.height = *h;
            o.windowGiven = true;
        } else if (arg == "--ads") {
            if (value == "filled")
                o.ads = AdsMode::Filled;
            else if (value == "offline")
                o.ads = AdsMode::Offline;
            else if (value == "off")
                o.ads = AdsMode::Off;
            else
                return bad("expected filled, offline or off");
        } else if (arg == "--mode") {
            if (value == "free")
                o.mode = StartMode::Free;
            else if (value == "timer")
                o.mode = StartMode::Timer;
            else
                return bad("expected free or timer");
        } else if (arg == "--animal") {
            auto animal = toInt(value, 1, 1000000);
            if (!animal) return bad("expected an animal number from 1");
            o.animal = *animal;
        }
    }
    // Decided after the loop, so a bad switch is reported even next to --help. Help wins over
    // version, and both win over the demand for a script, so --headless --help works.
    if (help)
        out.action = ParsedOptions::Action::Help;
    else if (version)
        out.action = ParsedOptions::Action::Version;
    else if (o.headless && !o.script)
        // Nothing else would ever end a run with no window to close.
        return fail("--headless needs --script FILE (without a window nothing ends the run)");
    return out;
}

}  // namespace bw::app
