/*
 * Runs short command scripts against a headless app and checks the exit code, the text written to
 * out and err, the number of frames run and the state the game is left in. Tests on the RunnerTest
 * fixture pass script text to tiny.run, then look at engine objects or at the samples PointerLog
 * took of the input. One app serves a whole such test, so what an early script changes is still
 * there for the next, and the order of runs and table rows matters. The RunMain tests go through
 * runMain with an argument list and script files in a temporary folder, which adds argument
 * handling, file checks and stored settings. Throughout, kExitUsage stands for a script refused
 * before it runs and kExitFailed for one that fails while running.
 */
#include "app/runner.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app_fixture.h"
#include "engine/platform/language.h"
#include "engine/ui/ui_system.h"
#include "tiny_scene.h"

namespace bw::app::test {
namespace {

// GoogleTest builds a new fixture for each TEST_F, so game state never leaks from one test to
// another, though it does carry over between tiny.run calls inside one test.
class RunnerTest : public ::testing::Test {
  protected:
    HeadlessApp tiny{tinyScenes};
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test touches an app that
    // did not start.
    void SetUp() override { ASSERT_TRUE(tiny.ok()); }
    Engine& engine() { return tiny.app().engine(); }
    // The lookup result is dereferenced straight away, so call this only while the loaded scene
    // holds a PointerLog.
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

// Covers numeric, text and boolean comparisons. The last line also shows that a path resolves to
// an inactive object, since Canvas/Hidden can be asked for its activeSelf.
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

// Resolution walks the target from left to right, and the message names the point where it
// stopped. For Canvas/Nope/Deeper that is the missing child under Canvas, not the last part of the
// path.
TEST_F(RunnerTest, UnresolvableTargetsNameTheStepThatFailed) {
    struct Case {
        const char* target;
        const char* message;
    };
    const Case cases[] = {
        {"Nope", "no object 'Nope'"},
        {"Nope/Deeper", "no object 'Nope' at the root"},
        {"Canvas/Nope/Deeper", "no child 'Nope' under 'Canvas'"},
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
        // rfind with position 0 can match only at the start of the string, so this is a
        // starts-with check. The same idiom is used further down.
        EXPECT_EQ(r.err.rfind("line 1: ", 0), 0u) << r.err;
    }
    // print reports the same and goes on.
    const auto p = tiny.run("print Nope\nprint Probe.name\n");
    // A target that print cannot resolve is reported on err but neither stops the script nor
    // changes its exit code, unlike the failed expects above.
    EXPECT_EQ(p.code, kExitOk);
    EXPECT_EQ(p.out, "Probe\n");
    EXPECT_NE(p.err.find("line 1: print Nope: no object 'Nope'"), std::string::npos) << p.err;
}

TEST_F(RunnerTest, ValuesShowInTheirTextForm) {
    // The two settings are stored up front because the prefs rows at the end of the table read
    // them back.
    engine().services().get<Prefs>()->setFloat("volume", 0.75f);
    engine().services().get<Prefs>()->setString("name", "Бурёнка");
    struct Case {
        const char* target;
        const char* text;
    };
    // Vectors, colours and rects print in round brackets with a space after each comma, while
    // lists and records print as compact JSON. A large float switches to exponent form with seven
    // significant digits.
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
        // Each row runs one more frame on the same app, so a new row needs a value that does not
        // change as frames go by.
        const auto r = tiny.run(std::string("frames 1\nprint ") + c.target + "\n");
        EXPECT_EQ(r.out, std::string(c.text) + "\n") << c.target << "; err: " << r.err;
    }
}

// A tap takes two frames, pointer down in the first and up in the second. The click count must be
// 1 by the time the next script line reads it.
TEST_F(RunnerTest, TapReachesTheButtonWithDownAndUpOnConsecutiveFrames) {
    const auto r = tiny.run("tap Canvas/Button\nexpect Canvas/Button.Clicks.clicks == 1\n");
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(tiny.lastFrames(), 2);
    const auto& s = pointerLog().samples;
    ASSERT_EQ(s.size(), 2u);
    EXPECT_TRUE(s[0].down);
    EXPECT_TRUE(s[1].up);
    // This follows from the button's rect, (195, 592.5, 150, 75): 195 + 75 = 270 and 592.5 + 37.5
    // = 630.
    EXPECT_EQ(s[0].position, Vec2(270, 630));  // the button's centre on the screen

    const auto press = tiny.run("press Canvas/Button\nrelease Canvas/Button\n");
    EXPECT_EQ(press.code, kExitOk);
    // The count is 2 because the click from the tap above is still there; press followed by
    // release adds one more.
    EXPECT_EQ(engine().findObjectOfType<Clicks>()->clicks, 2);

    // An object off the canvas is pressed where the camera shows it: 96 pixels a world unit.
    ASSERT_EQ(tiny.run("press World\n").code, kExitOk);
    // The middle of the 540x960 screen is (270, 480) and World stands at (1, 2), so the press
    // lands at (366, 672).
    EXPECT_EQ(pointerLog().samples.back().position, Vec2(270 + 96, 480 + 2 * 96));

    // The path resolves, but to the number 3, and a number has no place on the screen to tap.
    const auto value = tiny.run("tap Probe.Probe.count\n");
    EXPECT_EQ(value.code, kExitFailed);
    EXPECT_NE(value.err.find("is a value (3), not an object"), std::string::npos) << value.err;

    // Taken before the refused tap, so an equal size afterwards proves that no pointer input
    // reached the game.
    const std::size_t posted = pointerLog().samples.size();
    const auto hidden = tiny.run("tap Canvas/Hidden\n");
    EXPECT_EQ(hidden.code, kExitFailed);
    EXPECT_EQ(hidden.err, "line 1: Canvas/Hidden is not active\n");
    EXPECT_EQ(pointerLog().samples.size(), posted) << "nothing was tapped";
}

// At 60 frames a second, 0.1 s makes six moves of (20, -10) each. The sixth already reaches the
// full offset, (390, 220), and the up that follows happens at that same spot.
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

    // Without a duration the drag uses ten moving frames, plus one frame for the down and one for
    // the up.
    const auto dflt = tiny.run("drag Canvas/Pad 0 50\n");
    EXPECT_EQ(tiny.lastFrames(), 12);  // down, ten moves, up
    EXPECT_EQ(dflt.code, kExitOk);
}

// A frame is 1/60 s, so 0.3 s makes 18 frames. lastFrames covers the latest run alone, which is
// why the numbers do not add up from one script to the next.
TEST_F(RunnerTest, WaitRunsFramesUntilThatMuchGameTimeHasPassed) {
    tiny.run("wait 0.3\n");
    EXPECT_EQ(tiny.lastFrames(), 18);
    tiny.run("wait 0\n");
    EXPECT_EQ(tiny.lastFrames(), 0);
    // 0.0166667 is slightly more than 1/60, yet it must cost one frame and not two, so the wait
    // has to tolerate rounding.
    tiny.run("wait 0.0166667\n");
    EXPECT_EQ(tiny.lastFrames(), 1);
    tiny.run("repeat 3\nframes 2\nend\n");
    EXPECT_EQ(tiny.lastFrames(), 6);
    // A game paused by its time scale still lets the frames go by.
    engine().time().timeScale = 0;
    // With a time scale of 0 the scaled game clock stands still. A wait measured on it would not
    // end, so the six frames here show that it counts unscaled time.
    tiny.run("wait 0.1\n");
    EXPECT_EQ(tiny.lastFrames(), 6);
}

// The slide lasts 0.25 s, about 15 frames, and the script gives it 19. The last line compares
// against the full text form, so the tween must land exactly on its end point. The quotes keep a
// value with spaces together as one argument.
TEST_F(RunnerTest, TweenReachesItsEndStateAfterAWait) {
    const auto r = tiny.run(
        "frames 1\n"
        "expect Slider.localPosition.x < 10\n"
        "wait 0.3\n"
        "expect Slider.localPosition == \"(10, 20, 0)\"\n");
    EXPECT_EQ(r.code, kExitOk) << r.err;
}

// The key command takes two frames, and the down and up flags are each set in just one of them.
TEST_F(RunnerTest, EscapeIsPressedForOneFrameThenReleased) {
    ASSERT_EQ(tiny.run("key escape\n").code, kExitOk);
    const auto& s = pointerLog().samples;
    ASSERT_EQ(s.size(), 2u);
    EXPECT_TRUE(s[0].escapeDown);
    EXPECT_FALSE(s[0].escapeUp);
    EXPECT_TRUE(s[1].escapeUp);
}

// The scene command runs a frame itself, so Marker can be found on the very next line. Probe
// belonged to the scene that was replaced; print reports it missing without failing the script.
TEST_F(RunnerTest, SceneLoadsTheBuildIndexAndRunsAFrame) {
    const auto r = tiny.run("scene 1\nexpect Marker.name == Marker\nprint Probe\n");
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(engine().scenes().activeSceneIndex(), 1);
    EXPECT_NE(r.err.find("no object 'Probe'"), std::string::npos);
    const auto bad = tiny.run("scene 9\n");
    EXPECT_EQ(bad.code, kExitFailed);
    // A bad index in the scene command is refused by the runner with its own message. When game
    // code asks for a missing scene, the message starts with 'the game ended' instead.
    EXPECT_EQ(bad.err, "line 1: there is no scene with build index 9\n");
}

TEST_F(RunnerTest, LangSetsTheDeviceLanguage) {
    // The reference is taken once and read again after each script, so lang has to change this
    // same service object and not replace it.
    const DeviceLanguage& language = *engine().services().get<DeviceLanguage>();
    EXPECT_EQ(language.systemLanguage(), SystemLanguage::English);
    EXPECT_EQ(tiny.run("lang ru\n").code, kExitOk);
    EXPECT_EQ(language.systemLanguage(), SystemLanguage::Russian);
    const auto bad = tiny.run("lang klingon\n");  // refused before it runs
    // The language name is checked while the script is parsed, hence the usage code and not the
    // failed one.
    EXPECT_EQ(bad.code, kExitUsage);
    EXPECT_NE(bad.err.find("unknown language 'klingon'"), std::string::npos);
}

// Like print, prefs reports a missing key on err with its line number and carries on, so the exit
// code stays kExitOk.
TEST_F(RunnerTest, PrefsPrintsTheStoredValue) {
    engine().services().get<Prefs>()->setInt("best", 42);
    const auto r = tiny.run("prefs best\nprefs missing\n");
    EXPECT_EQ(r.code, kExitOk);
    EXPECT_EQ(r.out, "42\n");
    EXPECT_NE(r.err.find("line 2: prefs: no stored setting 'missing'"), std::string::npos);
}

TEST_F(RunnerTest, QuitEndsTheScriptAndAGameThatQuitStopsIt) {
    EXPECT_EQ(tiny.run("frames 1\nquit\n").code, kExitOk);
    EXPECT_EQ(tiny.lastFrames(), 1);
    const auto after = tiny.run("quit\nexpect Nope == 1\n");
    EXPECT_EQ(after.code, kExitUsage);
    // Commands after quit are a parse error, so a check placed there by mistake cannot pass
    // unnoticed.
    EXPECT_EQ(after.err, "line 2: 'expect' comes after 'quit' on line 1 and would never run");

    tiny.app().quitFlag().quit();
    const auto r = tiny.run("frames 1\nexpect Probe.name == Probe\n");
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_EQ(r.err, "line 2: the game quit before this command\n");
}

// --- held fingers and keys ------------------------------------------------------------------

Stroke& stroke(Engine& engine, const char* path) {
    // Both lookups are dereferenced, so the path must name an existing object that has a Stroke.
    return *engine.find(path)->getComponent<Stroke>();
}

// The first move leaves the finger 4 pixels from where it went down, under the threshold of 5. The
// second makes it 8, and the drag begins. pulled then reads (0, -8), so it is measured from the
// press point and not from where the threshold was crossed.
TEST_F(RunnerTest, HeldFingerDragsOnlyPastTheThresholdAndLiftsWhereItIs) {
    // The threshold is 10 reference pixels: 5 screen pixels at half the reference size.
    const auto r = tiny.run(
        "down Canvas/Left\n"
        "move 0 -4\n"
        "expect Canvas/Left.Stroke.drags == 0\n"
        "move 0 -4\n"
        "expect Canvas/Left.Stroke.dragging == true\n"
        "expect Canvas/Left.Stroke.pulled == \"(0, -8)\"\n"
        "move 30 -40 0.1\n"
        "expect Canvas/Left.Stroke.pulled == \"(30, -48)\"\n"
        "up\n");
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(tiny.lastFrames(), 10);  // down, two single steps, six steps, up
    const Stroke& left = stroke(engine(), "Canvas/Left");
    // The number after each word is the finger. events holds a single 'drag' entry although
    // several drags arrived, so use drags for counting.
    EXPECT_EQ(left.events, (std::vector<std::string>{"begin 0", "drag 0", "end 0"}));
    // One drag comes from the second single step, which crossed the threshold, and six come from
    // the 0.1 s move. The first single step adds none.
    EXPECT_EQ(left.drags, 7);
    const auto& s = pointerLog().samples;
    ASSERT_EQ(s.size(), 10u);
    const Vec2 start(70, 280);
    EXPECT_TRUE(s[0].down);
    EXPECT_EQ(s[0].position, start);
    for (int k = 1; k < 9; ++k)
        EXPECT_TRUE(s[k].held) << k;
    // Samples 1 and 2 are the two single steps, so sample 3 is the first of the six, and 30 / 6 =
    // 5.
    EXPECT_NEAR(s[3].position.x, start.x + 5, 1e-3f);  // even steps of the 30 pixels
    EXPECT_TRUE(s[9].up);
    EXPECT_EQ(s[9].position, start + Vec2(30, -48));
    EXPECT_EQ(engine().findObjectOfType<Pad>()->drags, 0) << "only the pressed object drags";
}

// Moves are relative to where the finger is now: finger 1 goes -60 and then -20, which gives the
// pulled value of (0, -80). pulled is still readable after the finger has been lifted. Lifting
// finger 2 must end the right drag alone and leave the left one going.
TEST_F(RunnerTest, TwoFingersDragTwoTeatsAtOnce) {
    const auto r = tiny.run(
        "down Canvas/Left finger 1\n"
        "down Canvas/Right finger 2\n"
        "move 0 -60 0.05 finger 1\n"
        "move 10 -30 0.05 finger 2\n"
        "expect Canvas/Left.Stroke.dragging == true\n"
        "expect Canvas/Right.Stroke.dragging == true\n"
        "move 0 -20 finger 1\n"
        "up finger 2\n"
        "expect Canvas/Right.Stroke.dragging == false\n"
        "expect Canvas/Left.Stroke.dragging == true\n"
        "up finger 1\n"
        "expect Canvas/Left.Stroke.pulled == \"(0, -80)\"\n"
        "expect Canvas/Right.Stroke.pulled == \"(10, -30)\"\n");
    ASSERT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(stroke(engine(), "Canvas/Left").events,
              (std::vector<std::string>{"begin 1", "drag 1", "end 1"}));
    EXPECT_EQ(stroke(engine(), "Canvas/Right").events,
              (std::vector<std::string>{"begin 2", "drag 2", "end 2"}));
    const auto& s = pointerLog().samples;
    ASSERT_GE(s.size(), 9u);
    // Both fingers are down by the second frame. held stays false because it follows the pointer
    // that finger 0 drives, and neither of these is finger 0.
    EXPECT_EQ(s[1].touches, 2u);  // touches, not the mouse
    EXPECT_FALSE(s[1].held);
    // A pointer left over here would mean that lifting a finger did not release it in the UI
    // system.
    EXPECT_EQ(tiny.app().ui().activePointers(), 0u);
}

TEST_F(RunnerTest, FingersMustBeDownToMoveAndUpToPressAgain) {
    struct Case {
        const char* script;
        const char* err;
    };
    const Case cases[] = {
        {"up\n", "line 1: finger 0 is not down (put it down with 'down TARGET')\n"},
        {"move 1 1 finger 3\n",
         "line 1: finger 3 is not down (put it down with 'down TARGET finger 3')\n"},
        {"release Canvas/Button\n", "line 1: finger 0 is not down"},
        {"down Canvas/Left\nframes 1\ntap Canvas/Button\n",
         "line 3: finger 0 is still down from line 1 (lift it with 'up' first)\n"},
        {"press Canvas/Left finger 2\ndown Canvas/Right finger 2\n",
         "line 2: finger 2 is still down from line 1"},
        {"down Canvas/Left\ndrag Canvas/Pad 5 5\n", "line 2: finger 0 is still down"},
    };
    for (const Case& c : cases) {
        const auto r = tiny.run(c.script);
        EXPECT_EQ(r.code, kExitFailed) << c.script;
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << c.script << " gave: " << r.err;
    }
    // Another finger is free meanwhile.
    const auto other = tiny.run(
        "down Canvas/Left\ntap Canvas/Button finger 1\nup\n"
        "expect Canvas/Button.Clicks.clicks == 1\n");
    EXPECT_EQ(other.code, kExitOk) << other.err;
}

// Four samples come from one frame for keydown, two for frames 2 and one for keyup. escapeHeld is
// already true in the frame of the down and already false in the frame of the up.
TEST_F(RunnerTest, KeyDownAndUpAreHeldApart) {
    const auto r = tiny.run("keydown escape\nframes 2\nkeyup escape\n");
    ASSERT_EQ(r.code, kExitOk) << r.err;
    const auto& s = pointerLog().samples;
    ASSERT_EQ(s.size(), 4u);
    EXPECT_TRUE(s[0].escapeDown);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(s[k].escapeHeld) << k;
    EXPECT_FALSE(s[1].escapeDown);
    EXPECT_FALSE(s[2].escapeUp);
    EXPECT_TRUE(s[3].escapeUp);
    EXPECT_FALSE(s[3].escapeHeld);

    struct Case {
        const char* script;
        const char* err;
    };
    // As with fingers, a key must be up before keydown or key and down before keyup, and the
    // message points to the line that pressed it. The key command is refused too, because it would
    // press a key that is already held.
    const Case cases[] = {
        {"keyup escape\n", "line 1: key escape is not down (press it with 'keydown' first)\n"},
        {"keydown space\nkeydown space\n", "line 2: key space is already down from line 1\n"},
        {"keydown enter\nkey enter\n", "line 2: key enter is still down from line 1"},
    };
    for (const Case& c : cases) {
        const auto bad = tiny.run(c.script);
        EXPECT_EQ(bad.code, kExitFailed) << c.script;
        EXPECT_EQ(bad.err.rfind(c.err, 0), 0u) << c.script << " gave: " << bad.err;
    }
}

// --- set and waituntil -----------------------------------------------------------------------

TEST_F(RunnerTest, SetWritesFieldsPropertiesAndSettings) {
    // volume already exists as a float when the script sets it. The fresh keys do not exist yet
    // and are created by set; the text 3 reads back through getInt.
    engine().services().get<Prefs>()->setFloat("volume", 0.5f);
    struct Case {
        const char* target;
        const char* value;  // as written in the script
        const char* print;  // what print shows after it
    };
    // The order of rows matters. The list is edited before it is shortened, size is set whole
    // before its y, and @Clicks comes before the row that deactivates the button, because @Type
    // looks among active components. A colour given as three numbers gets an alpha of 1.
    const Case cases[] = {
        {"Probe.Probe.count", "7", "7"},
        {"Probe.Probe.ratio", "0.25", "0.25"},
        {"Probe.Probe.big", "-2.5", "-2.5"},
        {"Probe.Probe.on", "false", "false"},
        {"Probe.Probe.word", "\"два слова\"", "два слова"},
        {"Probe.Probe.size", "\"(3, 4)\"", "(3, 4)"},
        {"Probe.Probe.size.y", "9", "9"},
        {"Probe.Probe.place", "1,2,3", "(1, 2, 3)"},
        {"Probe.Probe.tint", "\"(0, 0, 1)\"", "(0, 0, 1, 1)"},
        {"Probe.Probe.tint.a", "0.5", "0.5"},
        {"Probe.Probe.mood", "Calm", "Calm"},
        {"Probe.Probe.list.1", "50", "50"},
        {"Probe.Probe.list.count", "2", "2"},
        {"Probe.Probe.records.0.depth", "9", "9"},
        {"Probe.Probe.inner.depth", "8", "8"},
        {"Probe.Probe.clicks.clicks", "5", "5"},  // through a reference
        {"@Clicks.clicks", "6", "6"},
        {"Probe.SceneJump.enabled", "false", "false"},
        {"Canvas/Pad.anchoredPosition.x", "10", "10"},
        {"Canvas/Pad.sizeDelta", "\"(100, 50)\"", "(100, 50)"},
        {"World.localScale", "\"(2, 2, 1)\"", "(2, 2, 1)"},
        {"World.localPosition.z", "3", "3"},
        {"Canvas/Button.activeSelf", "false", "false"},
        {"prefs:volume", "0.75", "0.75"},
        {"prefs:fresh.count", "3", "3"},
        {"prefs:fresh.name", "Бурёнка", "Бурёнка"},
    };
    for (const Case& c : cases) {
        const auto r =
            tiny.run(std::string("set ") + c.target + " " + c.value + "\nprint " + c.target + "\n");
        EXPECT_EQ(r.code, kExitOk) << c.target << ": " << r.err;
        EXPECT_EQ(r.out, std::string(c.print) + "\n") << c.target << "; err: " << r.err;
    }
    const Probe& probe = *engine().findObjectOfType<Probe>();
    // The list starts as {4, 5, 6}. Setting element 1 makes it {4, 50, 6}, and setting count to 2
    // drops the last element.
    EXPECT_EQ(probe.list, (std::vector<int>{4, 50}));
    EXPECT_EQ(probe.mood, Mood::Calm);
    // The button is inactive by now, which is why find is called with true here, unlike the other
    // lookups.
    EXPECT_FALSE(engine().find("Canvas/Button", true)->activeSelf());
    // Setting localPosition.z must write back the whole vector with the x and y of 1 and 2 it had
    // before.
    EXPECT_EQ(engine().find("World")->localPosition(), Vec3(1, 2, 3));
    const Prefs& prefs = *engine().services().get<Prefs>();
    EXPECT_EQ(prefs.getInt("fresh.count", 0), 3);
    EXPECT_FLOAT_EQ(prefs.getFloat("volume", 0), 0.75f);
    // Paths are resolved when a line runs, so the object answers to its new name from the next
    // line on.
    const auto renamed = tiny.run("set Slider.name Glider\nprint Glider.name\n");
    EXPECT_EQ(renamed.out, "Glider\n") << renamed.err;
    // The button, now hidden, cannot be tapped.
    EXPECT_EQ(tiny.run("tap Canvas/Button\n").err, "line 1: Canvas/Button is not active\n");
}

// A value is checked in full against the kind the target holds before anything is written. 2.5 is
// refused for a whole number, not cut to 2, and a stored setting keeps its kind in the same way.
TEST_F(RunnerTest, SetOfAMissingFieldOrAWrongValueIsOneLineAndChangesNothing) {
    engine().services().get<Prefs>()->setInt("best", 4);
    struct Case {
        const char* target;
        const char* value;
        const char* reason;
    };
    const Case cases[] = {
        {"Probe.Probe.count", "abc", "count holds a whole number, not 'abc'"},
        {"Probe.Probe.count", "2.5", "count holds a whole number, not '2.5'"},
        {"Probe.Probe.ratio", "lots", "ratio holds a number, not 'lots'"},
        {"Probe.Probe.on", "yes", "on holds true or false, not 'yes'"},
        {"Probe.Probe.size", "(1)", "size holds 2 numbers such as \"(1, 2)\", not '(1)'"},
        {"Probe.Probe.size.q", "1", "'size' has no axis 'q' (xy)"},
        {"Probe.Probe.mood", "Angry", "'Angry' is not a value mood takes (it holds Happy)"},
        {"Probe.Probe.nothing", "1", "Probe has no field 'nothing'"},
        {"Probe.Probe.buddy", "Canvas", "buddy is a reference"},
        {"Probe.Probe.list", "1", "list is a list; set one element (list.0)"},
        {"Probe.Probe.list.9", "1", "'list' has 3 elements, no element 9"},
        {"Probe.Probe.inner", "1", "inner is a record"},
        {"Probe.Probe.list.count", "-1", "list.count is a list length"},
        {"Canvas/Button.activeInHierarchy", "true", "cannot be set"},
        {"Canvas/Button.Clicks", "1", "is a component; set one of its fields"},
        {"Canvas/Button.activeSelf", "off", "activeSelf holds true or false, not 'off'"},
        {"World.localScale.w", "1", "'localScale' has no axis 'w' (xyz)"},
        {"Nope.activeSelf", "true", "no object 'Nope'"},
        {"prefs:best", "many", "the stored setting 'best' holds a whole number, not 'many'"},
    };
    for (const Case& c : cases) {
        const auto r = tiny.run(std::string("set ") + c.target + " " + c.value + "\nframes 1\n");
        EXPECT_EQ(r.code, kExitFailed) << c.target;
        // The message repeats the command as written. No value in the table contains a space, so
        // the head can be built without quotes.
        const std::string head = std::string("line 1: set ") + c.target + " " + c.value + ": ";
        EXPECT_EQ(r.err.rfind(head, 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.target << " gave: " << r.err;
        // Exactly one newline means one failure gives one line, with no second message behind it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(tiny.lastFrames(), 0) << "the script stopped at the set";
    }
    // Read after the whole table has run, so a write by any refused row to one of these fields
    // would show here.
    const Probe& probe = *engine().findObjectOfType<Probe>();
    EXPECT_EQ(probe.count, 3);
    EXPECT_EQ(probe.size, Vec2(1, 2.5f));
    EXPECT_EQ(probe.mood, Mood::Happy);
    EXPECT_EQ(probe.list.size(), 3u);
    EXPECT_EQ(engine().services().get<Prefs>()->getInt("best", 0), 4);
}

TEST_F(RunnerTest, WaitUntilRunsFramesUntilTheComparisonHolds) {
    const auto r = tiny.run("waituntil Slider.localPosition.x >= 10\n");
    ASSERT_EQ(r.code, kExitOk) << r.err;
    // 0.25 s is 15 frames at 60 a second. The upper bound leaves two more for the frame in which
    // the slide starts and for rounding.
    EXPECT_GE(tiny.lastFrames(), 15);  // the slide takes 0.25 s
    EXPECT_LE(tiny.lastFrames(), 17);

    tiny.run("waituntil Probe.Probe.count == 3\n");
    // The comparison is tried before the first frame is run, so a condition that already holds
    // costs nothing.
    EXPECT_EQ(tiny.lastFrames(), 0) << "it already held";

    // A target that does not exist yet is waited for too.
    const auto later = tiny.run("set Probe.SceneJump.scene 1\nwaituntil Marker.name == Marker 1\n");
    EXPECT_EQ(later.code, kExitOk) << later.err;
    EXPECT_EQ(engine().scenes().activeSceneIndex(), 1);
}

TEST_F(RunnerTest, WaitUntilTimesOutWithTheLastValue) {
    // The slide stops at x = 10, so the comparison can never hold and the limit of 0.5 s runs out
    // after 30 frames. The timeout fails the script, and the print after it does not run.
    const auto r = tiny.run("waituntil Slider.localPosition.x > 50 0.5\nprint Slider.name\n");
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_EQ(r.err,
              "line 1: waituntil Slider.localPosition.x > 50: timed out after 0.5 s, last value "
              "10\n");
    EXPECT_EQ(tiny.lastFrames(), 30);
    EXPECT_EQ(r.out, "");

    // With a target that never resolves there is no last value to show, so the message gives the
    // reason for that instead.
    const auto missing = tiny.run("frames 1\nwaituntil Nope.name == x 0.1\n");
    EXPECT_EQ(missing.code, kExitFailed);
    EXPECT_EQ(missing.err,
              "line 2: waituntil Nope.name == x: timed out after 0.1 s, last value unknown (no "
              "object 'Nope')\n");
}

// --- scenes that do not exist ----------------------------------------------------------------

TEST_F(RunnerTest, GameCodeLoadingAMissingSceneEndsTheGameAndFailsTheScript) {
    const auto r = tiny.run(
        "set Probe.SceneJump.scene 9\n"
        "frames 3\n"
        "expect Probe.name == Probe\n");
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_EQ(r.err, "line 2: the game ended: there is no scene with build index 9\n");
    EXPECT_EQ(tiny.lastFrames(), 1) << "the frame that asked was the last";
    EXPECT_EQ(tiny.log().count(LogLevel::Error), 1);
    EXPECT_TRUE(tiny.log().contains("There is no scene with build index 9; the game ends."));
    // The failed load leaves the scene that was active in place.
    EXPECT_EQ(engine().scenes().activeSceneIndex(), 0);
}

// No command follows the frame that ends the game, so a check made only before each command would
// miss it. The runner has to look once more after the last one.
TEST(RunnerScenes, AMissingSceneInTheScriptsLastFrameStillFailsIt) {
    HeadlessApp tiny(tinyScenes);
    ASSERT_TRUE(tiny.ok());
    const auto r = tiny.run("set Probe.SceneJump.scene 4\nframes 1\n");
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_EQ(r.err, "line 2: the game ended: there is no scene with build index 4\n");
}

// Here no script is involved: the app's own loop has to notice the end. If it did not, runLoop
// would never return and the test would hang.
TEST(RunnerScenes, AMissingSceneStopsTheFrameLoop) {
    HeadlessApp tiny(tinyScenes);
    ASSERT_TRUE(tiny.ok());
    tiny.app().engine().findObjectOfType<SceneJump>()->scene = 5;
    tiny.app().runLoop();  // returns
    EXPECT_TRUE(tiny.app().quitFlag().requested());
    // endedBy keeps the reason as bare text; the runner puts 'the game ended: ' and the line
    // number in front of it.
    EXPECT_EQ(tiny.app().endedBy(), "there is no scene with build index 5");
    EXPECT_EQ(tiny.app().engine().time().frameCount, 1);
}

// --- through the program's entry point -------------------------------------------------------

std::filesystem::path writeScript(const TempFolder& dir, const std::string& text) {
    // The name is fixed, so a second call with the same folder replaces the earlier script.
    return dir.write("test.script", text);
}

// Puts the program's name in front as argv[0] and collects both streams. The pointers in argv
// refer to the strings in args, which must stay unchanged until runMain has returned.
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

// The runner is built by hand instead of through tiny.run so that its limits can be lowered. The
// counts belong to a runner, so each row starts from zero although the app is shared.
TEST_F(RunnerTest, AScriptsWorkIsBoundedInFramesAndLoopPasses) {
    struct Case {
        const char* source;
        const char* message;
    };
    // Nested repeats with nothing that runs a frame, and waits that would run for hours.
    const Case cases[] = {
        {"repeat 1000000\nrepeat 1000000\nend\nend\n",
         "line 2: the script's repeat blocks have run 1000 times, the most one script may run "
         "them\n"},
        {"repeat 3\nwait 3600\nend\n",
         "line 2: the script has run 200 frames, the most one script may run\n"},
        {"frames 150\ndrag Canvas/Button 0 10 1\n",
         "line 2: the script has run 200 frames, the most one script may run\n"},
    };
    for (const Case& c : cases) {
        auto parsed = script::parse(c.source);
        // Asserted first, because std::get throws if parse returned an error instead of a script.
        ASSERT_TRUE(std::holds_alternative<script::Script>(parsed)) << c.source;
        std::ostringstream out, err;
        ScriptRunner runner(tiny.app(), out, err);
        // 200 frames, then 1000 loop passes. The third row shows that a limit also cuts a command
        // short: 150 frames plus a drag of one second, with 60 moves, a down and an up, would come
        // to 212.
        runner.setLimits({200, 1000});
        EXPECT_EQ(runner.run(std::get<script::Script>(parsed)), kExitFailed) << c.source;
        EXPECT_EQ(err.str(), c.message);
        EXPECT_LE(runner.framesRun(), 200);
    }
}

// The game's own main() ends the process as soon as the game has ended: what the script wrote
// out, its exit code and the settings it stored are all there, in a fresh run too.
TEST(RunMain, EndingTheProcessKeepsTheOutputTheExitCodeAndTheSettings) {
    TempFolder dir("end");
    const auto data = dir.path() / "data";
    // The last line fails on purpose, so the exit code differs from plain success, while the
    // setting has been stored and printed before that.
    const auto file =
        writeScript(dir, "set prefs:sound 1\nprint prefs:sound\nexpect prefs:sound == 2\n");
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child only writes. Its standard output is sent into the pipe, so the parent sees
        // just what really left the process before it ended.
        close(pipeEnds[0]);
        dup2(pipeEnds[1], STDOUT_FILENO);
        // Named strings, because argv keeps pointers into them for as long as runMain runs.
        const std::string dataArg = data.string(), fileArg = file.string();
        const char* argv[] = {"brindlewick",   "--headless", "--data-dir",
                              dataArg.c_str(), "--script",   fileArg.c_str()};
        std::ostringstream err;
        runMain(6, argv, std::cout, err, MainEnd::EndProcess);
        // _exit skips the destructors and exit handlers of the copied test process, so the child
        // cannot carry on as a second test run.
        _exit(99);  // a sanitizer build returns here
    }
    // The parent must close its own write end first; while any copy is open, read would wait for
    // more data and never report the end.
    close(pipeEnds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    // Waiting comes after reading to the end, so the child can never be stuck on a full pipe while
    // the parent waits for it to exit.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
#ifndef __SANITIZE_ADDRESS__
    // Left out under the address sanitizer, where the child comes back from runMain and exits with
    // 99 instead.
    EXPECT_EQ(WEXITSTATUS(status), kExitFailed);
#endif
    EXPECT_EQ(out, "1\n");

    // A separate run on the same data folder, so the 1 can only come from what the ended process
    // had written to disk.
    const auto again = writeScript(dir, "expect prefs:sound == 1\n");
    EXPECT_EQ(
        runMainWith({"--headless", "--data-dir", data.string(), "--script", again.string()}).code,
        kExitOk);
}

TEST(RunMain, ParseErrorGivesUsageExitWithTheLineBeforeAnythingRuns) {
    TempFolder dir("parse");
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

TEST(RunMain, OnlyARegularFileOfModestSizeIsAScript) {
    TempFolder dir("files");
    const auto big = dir.path() / "big.script";
    {
        // The inner scope closes the stream, so the file is complete on disk before its size is
        // looked at.
        std::ofstream out(big);
        const std::string line(1023, '#');
        // Each line is 1023 characters and a newline, 1024 bytes. The <= writes one line more than
        // kMaxScriptBytes / 1024, which puts the file just over the limit.
        for (std::uintmax_t i = 0; i <= kMaxScriptBytes / 1024; ++i)
            out << line << "\n";
    }
    struct Case {
        std::string file;
        std::string message;
    };
    // /dev/zero never reaches an end, so the kind of file has to be checked before reading. A
    // folder gets a message of its own.
    const Case cases[] = {
        {"/dev/zero", "brindlewick: the script /dev/zero is not a regular file\n"},
        {dir.path().string(),
         "brindlewick: the script " + dir.path().string() + " is a folder, not a file\n"},
        {big.string(), "brindlewick: the script " + big.string() + " is larger than 4 MB\n"},
    };
    for (const Case& c : cases) {
        const auto r = runMainWith(
            {"--headless", "--data-dir", (dir.path() / "data").string(), "--script", c.file});
        EXPECT_EQ(r.code, kExitUsage) << c.file;
        EXPECT_EQ(r.err, c.message);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "data"));
}

TEST(RunMain, AFailedExpectNamesTheScriptsFile) {
    TempFolder dir("where");
    const auto file = writeScript(dir, "frames 1\nexpect prefs:demo.taps == 5\n");
    const auto r = runMainWith({"--headless", "--scene", "9", "--data-dir",
                                (dir.path() / "data").string(), "--script", file.string()});
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_EQ(r.err.rfind(file.string() + ":2: expect prefs:demo.taps == 5", 0), 0u) << r.err;
}

// The same refusal as in the fixture test on quit, here with the program's name and the file in
// front and a newline at the end.
TEST(RunMain, ACommandAfterQuitIsAParseError) {
    TempFolder dir("quit");
    const auto file = writeScript(dir, "frames 1\nquit\nexpect Nothing.after == quit\n");
    const auto r = runMainWith(
        {"--headless", "--data-dir", (dir.path() / "data").string(), "--script", file.string()});
    EXPECT_EQ(r.code, kExitUsage);
    EXPECT_EQ(r.err, "brindlewick: " + file.string() +
                         ":3: 'expect' comes after 'quit' on line 2 and would never run\n");
}

// Scene 9 exists in the scenes runMain uses, while tinyScenes has none with that index. The data
// folder is new, so a single tap must bring the stored count to exactly 1.
TEST(RunMain, RunsTheDemoScriptToItsEnd) {
    TempFolder dir("main");
    const auto file = writeScript(dir,
                                  "tap Canvas/Counter/CountButton\n"
                                  "expect prefs:demo.taps == 1\n");
    const auto r = runMainWith({"--headless", "--seed", "1", "--scene", "9", "--data-dir",
                                (dir.path() / "data").string(), "--script", file.string()});
    EXPECT_EQ(r.code, kExitOk) << r.err;
}

}  // namespace
}  // namespace bw::app::test
