#include "app/runner.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app_fixture.h"
#include "engine/platform/language.h"
#include "tiny_scene.h"

namespace bw::app::test {
namespace {

class RunnerTest : public ::testing::Test {
  protected:
    HeadlessApp tiny{tinyScenes};
    void SetUp() override { ASSERT_TRUE(tiny.ok()); }
    Engine& engine() { return tiny.app().engine(); }
    PointerLog& pointerLog() { return *engine().findObjectOfType<PointerLog>(); }
};

TEST_F(RunnerTest, FailedExpectEndsTheRunWithLineExpectedAndActual) {
    const auto r = tiny.run(
        "frames 1\n"
        "expect Canvas/Button.Clicks.clicks == 0\n"
        "expect Canvas/Button.Clicks.clicks >= 5\n"
        "print Probe.name\n");
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_EQ(r.err, "line 3: expect Canvas/Button.Clicks.clicks >= 5: expected 5, actual 0\n");
    EXPECT_EQ(r.out, "");  // nothing after the failure ran
}

TEST_F(RunnerTest, EveryExpectHeldIsSuccess) {
    const auto r = tiny.run(
        "expect Probe.Probe.count == 3\n"
        "expect Probe.Probe.count != 4\n"
        "expect Probe.Probe.ratio < 0.2\n"
        "expect Probe.Probe.word contains оло\n"
        "expect Canvas/Hidden.activeSelf == false\n");
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(r.err, "");
}

TEST_F(RunnerTest, UnresolvableTargetsNameTheStepThatFailed) {
    struct Case {
        const char* target;
        const char* message;
    };
    const Case cases[] = {
        {"Nope", "no object 'Nope' at the scene root"},
        {"Canvas/Nope/Deeper", "'Canvas' has no child 'Nope'"},
        {"Canvas/Button.Slider", "'Canvas/Button' has no component or property 'Slider'"},
        {"Canvas/Button.Clicks.taps", "'Canvas/Button.Clicks': Clicks has no field 'taps'"},
        {"@Slider[1]", "no component @Slider[1] (1 active of that type)"},
        {"@Image[0].color.q",
         "'@Image.color' is the value (0.9, 0.2, 0.1, 1), it has no field 'q'"},
        {"Probe.Probe.list.7", "'list' has 3 elements, no element 7"},
        {"Probe.Probe.nobody.name",
         "'Probe.Probe.nobody' is the value null, it has no field 'name'"},
        {"prefs:never.set", "no stored setting 'never.set'"},
    };
    for (const Case& c : cases) {
        const auto r = tiny.run(std::string("expect ") + c.target + " == 1\n");
        EXPECT_EQ(r.code, kExitFailed) << c.target;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.target << " gave: " << r.err;
        EXPECT_EQ(r.err.rfind("line 1: ", 0), 0u) << r.err;
    }
    // print reports the same and goes on.
    const auto p = tiny.run("print Nope\nprint Probe.name\n");
    EXPECT_EQ(p.code, kExitOk);
    EXPECT_EQ(p.out, "Probe\n");
    EXPECT_NE(p.err.find("line 1: print Nope: no object 'Nope'"), std::string::npos) << p.err;
}

TEST_F(RunnerTest, ValuesShowInTheirTextForm) {
    engine().services().get<Prefs>()->setFloat("volume", 0.75f);
    engine().services().get<Prefs>()->setString("name", "Бурёнка");
    struct Case {
        const char* target;
        const char* text;
    };
    const Case cases[] = {
        {"Probe.Probe.count", "3"},
        {"Probe.Probe.ratio", "0.1"},
        {"Probe.Probe.whole", "2"},
        {"Probe.Probe.negative", "0"},
        {"Probe.Probe.big", "1.234568e+07"},
        {"Probe.Probe.on", "true"},
        {"Probe.Probe.word", "молоко"},
        {"Probe.Probe.size", "(1, 2.5)"},
        {"Probe.Probe.size.y", "2.5"},
        {"Probe.Probe.place", "(0.25, -4, 0.001)"},
        {"Probe.Probe.tint.g", "0.5"},
        {"Probe.Probe.mood", "Happy"},
        {"Probe.Probe.list", "[4,5,6]"},
        {"Probe.Probe.list.count", "3"},
        {"Probe.Probe.list.1", "5"},
        {"Probe.Probe.records.1.depth", "2"},
        {"Probe.Probe.inner.depth", "7"},
        {"Probe.Probe.inner", "{\"depth\":7}"},
        {"Probe.Probe.clicks", "Clicks"},      // a component ref: its type
        {"Probe.Probe.clicks.clicks", "0"},    // followed through
        {"Probe.Probe.buddy", "Pad"},          // an object ref: its name
        {"Probe.Probe.buddy.Pad.drags", "0"},  // and on through a component
        {"Probe.Probe.nobody", "null"},
        {"Probe", "Probe"},
        {"Probe.Probe", "Probe"},
        {"@Clicks", "Clicks"},
        {"@Clicks.gameObject.name", "Button"},
        {"Canvas/Button.activeInHierarchy", "true"},
        {"Canvas/Button.rect", "(195, 592.5, 150, 75)"},  // 540x960: half the reference size
        {"World.position", "(1, 2, 0)"},
        {"prefs:volume", "0.75"},
        {"prefs:name", "Бурёнка"},
    };
    for (const Case& c : cases) {
        const auto r = tiny.run(std::string("frames 1\nprint ") + c.target + "\n");
        EXPECT_EQ(r.out, std::string(c.text) + "\n") << c.target << "; err: " << r.err;
    }
}

TEST_F(RunnerTest, TapReachesTheButtonWithDownAndUpOnConsecutiveFrames) {
    const auto r = tiny.run("tap Canvas/Button\nexpect Canvas/Button.Clicks.clicks == 1\n");
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(tiny.lastFrames(), 2);
    const auto& s = pointerLog().samples;
    ASSERT_EQ(s.size(), 2u);
    EXPECT_TRUE(s[0].down);
    EXPECT_TRUE(s[1].up);
    EXPECT_EQ(s[0].position, Vec2(270, 630));  // the button's centre on the screen

    const auto press = tiny.run("press Canvas/Button\nrelease Canvas/Button\n");
    EXPECT_EQ(press.code, kExitOk);
    EXPECT_EQ(engine().findObjectOfType<Clicks>()->clicks, 2);

    // An object off the canvas is pressed where the camera shows it: 96 pixels a world unit.
    ASSERT_EQ(tiny.run("press World\n").code, kExitOk);
    EXPECT_EQ(pointerLog().samples.back().position, Vec2(270 + 96, 480 + 2 * 96));

    const auto value = tiny.run("tap Probe.Probe.count\n");
    EXPECT_EQ(value.code, kExitFailed);
    EXPECT_NE(value.err.find("is a value (3), not an object"), std::string::npos) << value.err;

    const std::size_t posted = pointerLog().samples.size();
    const auto hidden = tiny.run("tap Canvas/Hidden\n");
    EXPECT_EQ(hidden.code, kExitFailed);
    EXPECT_EQ(hidden.err, "line 1: Canvas/Hidden is not active\n");
    EXPECT_EQ(pointerLog().samples.size(), posted) << "nothing was tapped";
}

TEST_F(RunnerTest, DragMovesInSteadyPerFrameStepsWithYUp) {
    const auto r = tiny.run("drag Canvas/Pad 120 -60 0.1\n");  // six frames of movement
    ASSERT_EQ(r.code, kExitOk) << r.err;
    const auto& s = pointerLog().samples;
    ASSERT_EQ(s.size(), 8u);  // down, six moves, up
    const Vec2 start(270, 280);
    EXPECT_TRUE(s[0].down);
    EXPECT_EQ(s[0].position, start);
    for (int k = 1; k <= 6; ++k) {
        EXPECT_TRUE(s[k].held);
        EXPECT_NEAR(s[k].position.x, start.x + 20.0f * k, 1e-3f) << k;
        EXPECT_NEAR(s[k].position.y, start.y - 10.0f * k, 1e-3f) << k;
    }
    EXPECT_TRUE(s[7].up);
    EXPECT_EQ(s[7].position, start + Vec2(120, -60));
    // A negative dy moves the pad down the screen.
    const Vec2 pad = engine().find("Canvas/Pad")->rectTransform()->anchoredPosition();
    EXPECT_GT(engine().findObjectOfType<Pad>()->drags, 0);
    EXPECT_LT(pad.y, -400);
    EXPECT_GT(pad.x, 0);

    const auto dflt = tiny.run("drag Canvas/Pad 0 50\n");
    EXPECT_EQ(tiny.lastFrames(), 12);  // down, ten moves, up
    EXPECT_EQ(dflt.code, kExitOk);
}

TEST_F(RunnerTest, WaitRunsFramesUntilThatMuchGameTimeHasPassed) {
    tiny.run("wait 0.3\n");
    EXPECT_EQ(tiny.lastFrames(), 18);
    tiny.run("wait 0\n");
    EXPECT_EQ(tiny.lastFrames(), 0);
    tiny.run("wait 0.0166667\n");
    EXPECT_EQ(tiny.lastFrames(), 1);
    tiny.run("repeat 3\nframes 2\nend\n");
    EXPECT_EQ(tiny.lastFrames(), 6);
    // A game paused by its time scale still lets the frames go by.
    engine().time().timeScale = 0;
    tiny.run("wait 0.1\n");
    EXPECT_EQ(tiny.lastFrames(), 6);
}

TEST_F(RunnerTest, TweenReachesItsEndStateAfterAWait) {
    const auto r = tiny.run(
        "frames 1\n"
        "expect Slider.localPosition.x < 10\n"
        "wait 0.3\n"
        "expect Slider.localPosition == \"(10, 20, 0)\"\n");
    EXPECT_EQ(r.code, kExitOk) << r.err;
}

TEST_F(RunnerTest, EscapeIsPressedForOneFrameThenReleased) {
    ASSERT_EQ(tiny.run("key escape\n").code, kExitOk);
    const auto& s = pointerLog().samples;
    ASSERT_EQ(s.size(), 2u);
    EXPECT_TRUE(s[0].escapeDown);
    EXPECT_FALSE(s[0].escapeUp);
    EXPECT_TRUE(s[1].escapeUp);
}

TEST_F(RunnerTest, SceneLoadsTheBuildIndexAndRunsAFrame) {
    const auto r = tiny.run("scene 1\nexpect Marker.name == Marker\nprint Probe\n");
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(engine().scenes().activeSceneIndex(), 1);
    EXPECT_NE(r.err.find("no object 'Probe'"), std::string::npos);
    const auto bad = tiny.run("scene 9\n");
    EXPECT_EQ(bad.code, kExitFailed);
    EXPECT_EQ(bad.err, "line 1: there is no scene with build index 9\n");
}

TEST_F(RunnerTest, LangSetsTheDeviceLanguage) {
    const DeviceLanguage& language = *engine().services().get<DeviceLanguage>();
    EXPECT_EQ(language.systemLanguage(), SystemLanguage::English);
    EXPECT_EQ(tiny.run("lang ru\n").code, kExitOk);
    EXPECT_EQ(language.systemLanguage(), SystemLanguage::Russian);
    const auto bad = tiny.run("lang klingon\n");
    EXPECT_EQ(bad.code, kExitFailed);
    EXPECT_NE(bad.err.find("unknown language 'klingon'"), std::string::npos);
}

TEST_F(RunnerTest, PrefsPrintsTheStoredValue) {
    engine().services().get<Prefs>()->setInt("best", 42);
    const auto r = tiny.run("prefs best\nprefs missing\n");
    EXPECT_EQ(r.code, kExitOk);
    EXPECT_EQ(r.out, "42\n");
    EXPECT_NE(r.err.find("line 2: prefs: no stored setting 'missing'"), std::string::npos);
}

TEST_F(RunnerTest, QuitEndsTheScriptAndAGameThatQuitStopsIt) {
    EXPECT_EQ(tiny.run("quit\nexpect Nope == 1\n").code, kExitOk);

    tiny.app().quitFlag().quit();
    const auto r = tiny.run("frames 1\nexpect Probe.name == Probe\n");
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_EQ(r.err, "line 2: the game quit before this command\n");
}

// --- through the program's entry point -------------------------------------------------------

std::filesystem::path writeScript(const TempDir& dir, const std::string& text) {
    const auto file = dir.path() / "test.script";
    std::ofstream(file) << text;
    return file;
}

ScriptResult runMainWith(std::vector<std::string> args) {
    std::vector<const char*> argv{"brindlewick"};
    for (const auto& a : args)
        argv.push_back(a.c_str());
    std::ostringstream out, err;
    ScriptResult r;
    r.code = runMain(static_cast<int>(argv.size()), argv.data(), out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

TEST(RunMain, ParseErrorGivesUsageExitWithTheLineBeforeAnythingRuns) {
    TempDir dir("parse");
    const auto file = writeScript(dir, "frames 1\n\njump 3\n");
    const auto data = dir.path() / "data";
    const auto r =
        runMainWith({"--headless", "--data-dir", data.string(), "--script", file.string()});
    EXPECT_EQ(r.code, kExitUsage);
    EXPECT_EQ(r.err, "brindlewick: " + file.string() + ":3: unknown command 'jump'\n");
    EXPECT_FALSE(std::filesystem::exists(data));  // no game was started

    const auto missing = runMainWith({"--headless", "--script", (dir.path() / "no").string()});
    EXPECT_EQ(missing.code, kExitUsage);
    EXPECT_NE(missing.err.find("cannot read the script file"), std::string::npos);
}

TEST(RunMain, RunsTheDemoScriptToItsEnd) {
    TempDir dir("main");
    const auto file = writeScript(dir,
                                  "tap Canvas/Counter/CountButton\n"
                                  "expect prefs:demo.taps == 1\n");
    const auto r = runMainWith({"--headless", "--seed", "1", "--data-dir",
                                (dir.path() / "data").string(), "--script", file.string()});
    EXPECT_EQ(r.code, kExitOk) << r.err;
}

}  // namespace
}  // namespace bw::app::test
