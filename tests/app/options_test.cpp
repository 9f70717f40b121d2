/*
 * Tests the command line at two levels. The Options tests call parseOptions in this process and
 * look at the action, the options and the error text it returns, along with the help and version
 * texts. The Program tests start the built binary through a shell and look at its exit code and at
 * everything it prints. An error has the same wording at both levels, except that the program puts
 * its name and a colon in front.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_folder.h"

namespace bw::app {
namespace {

// The arguments are the switches alone, without a program name in front. The views point at the
// caller's text, which here is string literals.
ParsedOptions parse(std::vector<std::string_view> args) {
    return parseOptions(args);
}

// A value may follow its switch as the next argument or after an equals sign; the list mixes both
// forms, as in "--seed N" and "--animal=4".
TEST(Options, EverySwitchAndItsValue) {
    const auto p =
        parse({"--headless", "--script", "a.script", "--lang", "ru", "--data-dir", "/tmp/x",
               "--seed", "18446744073709551615", "--window=1920x1080", "--fullscreen", "--scene",
               "3", "--ads", "offline", "--mode", "timer", "--animal=4"});
    ASSERT_EQ(p.action, ParsedOptions::Action::Run) << p.error;
    const AppOptions& o = p.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, std::filesystem::path("a.script"));
    EXPECT_EQ(o.language, SystemLanguage::Russian);
    EXPECT_EQ(o.dataDir, std::filesystem::path("/tmp/x"));
    // This is 2^64 - 1, the largest value of an unsigned 64-bit number, so the seed cannot be read
    // through a signed type. One digit more is refused in the next test.
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_EQ(o.width, 1920);
    // 8192 is the upper limit and still allowed; the next test has 12000 refused.
    EXPECT_EQ(parse({"--window", "8192x8192"}).options.height, 8192);
    EXPECT_EQ(o.height, 1080);
    EXPECT_TRUE(o.windowGiven) << "the size asked for wins over the kept window";
    EXPECT_FALSE(parse({}).options.windowGiven);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.scene, 3);
    EXPECT_EQ(o.ads, AdsMode::Offline);
    EXPECT_EQ(o.mode, StartMode::Timer);
    EXPECT_EQ(o.animal, 4);
    EXPECT_EQ(parse({"--mode", "free"}).options.mode, StartMode::Free);
    // With the equals sign a value may begin with dashes. As a separate argument it would be taken
    // for the next switch, and "--script" reported as lacking its value.
    EXPECT_EQ(parse({"--script=--odd.script"}).options.script,
              std::filesystem::path("--odd.script"));

    const auto d = parse({});
    EXPECT_EQ(d.action, ParsedOptions::Action::Run);
    EXPECT_FALSE(d.options.headless);
    // Seed, mode and animal stay unset when not given, so the app can tell a missing switch from
    // any value; the window size and the ads mode have defaults instead.
    EXPECT_FALSE(d.options.seed);
    EXPECT_EQ(d.options.width, 540);
    EXPECT_EQ(d.options.height, 960);
    EXPECT_EQ(d.options.ads, AdsMode::Filled);
    EXPECT_FALSE(d.options.mode);
    EXPECT_FALSE(d.options.animal);
}

TEST(Options, BadSwitchesAndValuesAreOneLineNamingThem) {
    struct Case {
        std::vector<std::string_view> args;
        // The beginning of the expected message. Several cases stop before the "expected ..."
        // part, so that wording is pinned by just a few of them.
        const char* error;
    };
    // The two --headless cases at the end contain no bad switch or value; what they lack is the
    // script that a headless run needs.
    const Case cases[] = {
        {{"--bogus"}, "unknown switch '--bogus' (see --help)"},
        {{"headless"}, "unknown switch 'headless' (see --help)"},
        {{"--seed"}, "--seed needs a value (N)"},
        {{"--script", "--headless"}, "--script needs a value (FILE)"},
        {{"--seed", "-3"}, "bad value '-3' for --seed: expected a whole number"},
        {{"--seed", "99999999999999999999"}, "bad value '99999999999999999999' for --seed"},
        {{"--window", "540"}, "bad value '540' for --window"},
        {{"--window", "0x960"}, "bad value '0x960' for --window"},
        // Larger pictures than the renderer draws (these crashed inside SDL's triangles).
        {{"--window", "8192x12000"},
         "bad value '8192x12000' for --window: expected WIDTHxHEIGHT, each 64 to 8192"},
        {{"--window", "12000x12000"}, "bad value '12000x12000' for --window"},
        {{"--window", "16384x16384"}, "bad value '16384x16384' for --window"},
        {{"--scene", "one"}, "bad value 'one' for --scene"},
        {{"--lang", "xx"}, "bad value 'xx' for --lang"},
        {{"--ads", "sometimes"},
         "bad value 'sometimes' for --ads: expected filled, offline or off"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--script", ""}, "bad value '' for --script"},
        {{"--mode", "endless"}, "bad value 'endless' for --mode: expected free or timer"},
        {{"--mode", "Free"}, "bad value 'Free' for --mode"},
        {{"--mode"}, "--mode needs a value (MODE)"},
        {{"--animal", "0"}, "bad value '0' for --animal: expected an animal number from 1"},
        {{"--animal", "-2"}, "bad value '-2' for --animal"},
        {{"--animal", "2.5"}, "bad value '2.5' for --animal"},
        {{"--animal", "cow"}, "bad value 'cow' for --animal"},
        {{"--lang", "r\nu"}, "bad value 'r\\nu' for --lang"},
        {{"--bad\x1b[2J"}, "unknown switch '--bad\\x1b[2J' (see --help)"},
        {{"--headless"}, "--headless needs --script FILE"},
        {{"--headless", "--seed", "2"}, "--headless needs --script FILE"},
    };
    for (const Case& c : cases) {
        const auto p = parse(c.args);
        EXPECT_EQ(p.action, ParsedOptions::Action::Error) << c.error;
        // Holds for the value with a line break too: control characters are written as escapes, a
        // break as a backslash and an n, so the message stays on one line.
        EXPECT_EQ(p.error.find('\n'), std::string::npos);
        // rfind from position 0 can match nowhere but at the start, which makes this a "starts
        // with" check.
        EXPECT_EQ(p.error.rfind(c.error, 0), 0u) << "got: " << p.error;
    }
}

TEST(Options, HelpListsEverySwitch) {
    // Help wins over the switches around it, and in the third case over the complaint that
    // --headless lacks a script.
    EXPECT_EQ(parse({"--seed", "1", "--help"}).action, ParsedOptions::Action::Help);
    EXPECT_EQ(parse({"-h"}).action, ParsedOptions::Action::Help);
    EXPECT_EQ(parse({"--headless", "-h"}).action, ParsedOptions::Action::Help);
    EXPECT_EQ(parse({"--version"}).action, ParsedOptions::Action::Version);
    const std::string help = helpText();
    // Switches that take a value are looked up together with its placeholder, so renaming one in
    // the help fails here.
    for (const char* s : {"--headless", "--script FILE", "--lang CODE", "--data-dir DIR",
                          "--seed N", "--window WxH", "--fullscreen", "--scene N", "--ads MODE",
                          "--mode MODE", "--animal N", "--help", "--version"})
        EXPECT_NE(help.find(s), std::string::npos) << s;
    EXPECT_NE(versionText().find(BW_VERSION), std::string::npos);
}

// help2man reads the synopsis from the "Usage:" line; a terminal of 80 columns shows every
// line whole.
TEST(Options, HelpFitsSeventyNineColumnsAndNamesTheExitCodes) {
    const std::string help = helpText();
    EXPECT_EQ(help.rfind("Usage: brindlewick [options]\n", 0), 0u) << help;
    std::size_t start = 0;
    // Each round measures one line without its break and moves start past it. For "ab\ncd\n" the
    // breaks are at 2 and 5, and start ends at 6, the size of the text. Were the last break
    // missing, start would stay at 3 and the check after the loop would fail.
    for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    EXPECT_EQ(start, help.size()) << "the last line has no end";
    const std::size_t codes = help.find("\nExit status:\n");
    ASSERT_NE(codes, std::string::npos) << help;
    // The search begins at the heading, so a similar line earlier in the help cannot stand in for
    // an exit code.
    for (const char* line : {"\n  0 ", "\n  1 ", "\n  2 "})
        EXPECT_NE(help.find(line, codes), std::string::npos) << line;
    // A long help is broken at a space, its next line under the help column.
    EXPECT_NE(help.find("1/60 s\n                      step; needs --script\n"), std::string::npos)
        << help;
}

// The real program: exit codes as a shell sees them.
struct ProgramRun {
    // -1 if the shell could not be started or did not exit normally, so it cannot be mistaken for
    // one of the program's own codes.
    int code;
    std::string output;
};
ProgramRun runProgram(const std::string& args) {
    // The binary's path is quoted here, but args reaches the shell as it is, so callers quote
    // their own paths. Standard error is merged in, which is how the error lines get into output.
    const std::string command = std::string("\"") + BW_APP_BINARY + "\" " + args + " 2>&1";
    ProgramRun r{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 512> buffer{};
    // A line longer than the buffer arrives in pieces and is joined again. Reading to the end
    // before pclose keeps the program from writing into a closed pipe.
    while (fgets(buffer.data(), buffer.size(), pipe))
        r.output += buffer.data();
    // pclose returns a wait status, which has to be unpacked before it can be compared with an
    // exit code.
    const int status = pclose(pipe);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The data folder and the settings store are one folder: its failure is told once.
TEST(Program, ADataFolderThatCannotBeCreatedIsReportedInOneLine) {
    const bw::test::TempFolder temp("blocked");
    const std::filesystem::path& dir = temp.path();
    temp.write("file", "x");
    temp.write("test.script", "tap Canvas/Counter/CountButton\nexpect prefs:demo.taps == 1\n");
    // "file" is a plain file, so no folder can be made beneath it, whatever rights the test runs
    // with.
    const auto data = dir / "file" / "data";
    const ProgramRun r = runProgram("--headless --seed 1 --scene 9 --data-dir \"" + data.string() +
                                    "\" --script \"" + (dir / "test.script").string() + "\"");
    // A data folder that fails is no reason to stop: the script still taps the button and finds
    // the count in the settings, held in memory for this run.
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_NE(r.output.find(data.string()), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("kept in memory"), std::string::npos) << r.output;
}

TEST(Program, BadSwitchExitsWithTwoAndNamesIt) {
    // The script is missing as well, but the unknown switch is the one reported.
    const ProgramRun bad = runProgram("--headless --frobnicate");
    EXPECT_EQ(bad.code, 2);
    EXPECT_EQ(bad.output, "brindlewick: unknown switch '--frobnicate' (see --help)\n");

    const ProgramRun help = runProgram("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find("--script FILE"), std::string::npos);

    // Checked before any window opens, and worded like every other bad switch.
    const ProgramRun scene = runProgram("--scene 77");
    // 77 is a well-formed number, refused because no scene has that index. Without --headless this
    // would otherwise go on to open a window.
    EXPECT_EQ(scene.code, 2);
    EXPECT_EQ(scene.output,
              "brindlewick: bad value '77' for --scene: there is no scene with that build index\n");

    // As with the unknown switch, the bad value is reported ahead of the missing script.
    const ProgramRun animal = runProgram("--headless --animal 0");
    EXPECT_EQ(animal.code, 2);
    EXPECT_EQ(animal.output,
              "brindlewick: bad value '0' for --animal: expected an animal number from 1\n");
}

}  // namespace
}  // namespace bw::app
