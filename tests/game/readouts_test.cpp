/*
 * Checks three small displays: the result line of the share screen, a star that rises and dies,
 * and a counter that runs towards its number. The share line is written when its screen becomes
 * active, from the bucket count in a timed game and from the chosen product in a free one, so
 * tests prepare the manager first and call show() afterwards. The star and the counter move with
 * the frames, so their tests tie values to numbers of frames.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/readouts.h"
#include "milking_scene.h"

namespace bw::test {
namespace {

struct ShareScene : MilkingScene {
    GameObject& screen = box("shareScreen", root, {}, {1080, 1920});
    Text& line = box("result", screen, {}, {800, 100}).addComponent<Text>();

    explicit ShareScene(type_game mode) {
        makeManager(mode);
        // The screen is off while the component is added and given its text, so the line is first
        // written by show() and not by a half-wired component.
        screen.setActive(false);
        screen.addComponent<textScoreOnShare>().thisText = line;
        frame();
    }
    void show() {
        // Switched off first, because activating an object that is already active changes nothing
        // and the line would not be rewritten.
        screen.setActive(false);
        screen.setActive(true);
    }
};

TEST(ShareLine, TheTimedResultInTheDeviceLanguage) {
    struct Case {
        SystemLanguage language;
        int buckets;
        const char* text;
    };
    // In Russian 1, 2 and 5 each take their own form, and 21 goes with 1. German has no line of
    // its own and gets the English one.
    for (const Case c : {Case{SystemLanguage::English, 0, "My score: 0 buckets"},
                         Case{SystemLanguage::English, 19, "My score: 19 buckets"},
                         Case{SystemLanguage::Russian, 19, "Мой результат: 19 ведер"},
                         Case{SystemLanguage::English, 1, "My score: 1 bucket"},
                         Case{SystemLanguage::English, 2, "My score: 2 buckets"},
                         Case{SystemLanguage::Russian, 1, "Мой результат: 1 ведро"},
                         Case{SystemLanguage::Russian, 2, "Мой результат: 2 ведра"},
                         Case{SystemLanguage::Russian, 5, "Мой результат: 5 ведер"},
                         Case{SystemLanguage::Russian, 21, "Мой результат: 21 ведро"},
                         Case{SystemLanguage::German, 3, "My score: 3 buckets"}}) {
        ShareScene s(type_game::timer);
        s.language.value = c.language;
        s.manager->massCountBucket = c.buckets;
        s.show();
        EXPECT_EQ(s.line.text(), c.text);
    }
}

TEST(ShareLine, AFreeGameShowsTheProductAndEveryShowingRewritesIt) {
    ShareScene s(type_game::statical);
    // Sized before ActualCalls is pointed at an element; a later resize could move the elements
    // and leave that pointer dangling.
    s.animals->Products_List.resize(2);
    s.animals->Products_List[0].Name_L18N_Key = "cheese";
    s.animals->Products_List[1].Name_L18N_Key = "butter";
    s.manager->ActualCalls = &s.animals->Products_List[0];
    s.show();
    EXPECT_EQ(s.line.text(), s.animals->Products_List[0].Name(s.engine));
    // Without this mark, a line that was never touched again could not be told from one that was
    // rewritten.
    s.line.setText("stale");
    s.manager->ActualCalls = &s.animals->Products_List[1];
    s.show();
    EXPECT_EQ(s.line.text(), s.animals->Products_List[1].Name(s.engine));
}

TEST(ShareLine, ShowingTheShareScreenStopsTheMachine) {
    ShareScene s(type_game::timer);
    machineScript& machine = s.engine.createObject("machine").addComponent<machineScript>();
    machine.isStarted = true;
    s.show();
    EXPECT_FALSE(machine.isStarted);
}

TEST(Star, ItGoesBehindItsSiblingsRisesAndDies) {
    MilkingScene s;
    GameObject& panel = s.box("panel", s.root, {}, {1080, 200});
    s.box("label", panel, {}, {10, 10});
    // Created after the label, so its index would be 1; index 0 below shows that the star moved
    // itself behind it.
    GameObject& star = s.engine.createObject("star", &panel);
    star.setLocalPosition({5, 40, 0});
    star.setActive(false);
    star.addComponent<DoStars>();
    star.setActive(true);
    EXPECT_EQ(star.siblingIndex(), 0);
    // The Ref turns false when the object is destroyed. After that only ref may be asked, not
    // star.
    const Ref<GameObject> ref = star;
    s.wait(0.5f);
    ASSERT_TRUE(ref);
    EXPECT_GT(star.localPosition().y, 40.0f);
    EXPECT_LT(star.localPosition().y, 240.0f);
    // 1.05 s in all, just past the star's one second.
    s.wait(0.55f);
    EXPECT_FALSE(ref);
}

// Notes where its object is when it is destroyed, into a place that outlives the object.
class PlaceAtDestroy final : public Component {
    BW_COMPONENT(PlaceAtDestroy)
    std::optional<Vec3>* place = nullptr;

  protected:
    void OnDestroy() override {
        if (place) *place = gameObject().localPosition();
    }
};

TEST(Star, ItEndsTwoHundredHigherAfterOneSecondAndDiesThere) {
    MilkingScene s;
    GameObject& panel = s.box("panel", s.root, {}, {1080, 200});
    GameObject& star = s.engine.createObject("star", &panel);
    star.setLocalPosition({5, 40, 0});
    star.addComponent<DoStars>();
    std::optional<Vec3> place;
    star.addComponent<PlaceAtDestroy>().place = &place;
    const Ref<GameObject> ref = star;
    int frames = 0;
    // The cap of 120 frames is twice the expected life, so a star that never dies fails the check
    // after the loop instead of hanging the test.
    for (; ref && frames < 120; ++frames) {
        EXPECT_FALSE(place.has_value());
        s.frame();
    }
    ASSERT_TRUE(place.has_value());
    // 40 + 200, read at the moment of destruction, so the rise must be complete before the star
    // goes.
    EXPECT_FLOAT_EQ(place->y, 240.0f);
    EXPECT_FLOAT_EQ(place->x, 5.0f);
    // Gone at the end of the frame on which its second has passed (a frame of 1/60 s either
    // way, for the frame the tween starts on).
    EXPECT_NEAR(frames, 60, 1);
}

struct CounterScene : GameFixture {
    GameObject& object = engine.createObject("counter");
    // Made before the counter, so the child is already there when the component is added.
    Text& label = engine.createObject("label", &object).addComponent<Text>();
    SmoothCounter& counter = object.addComponent<SmoothCounter>();

    // The values the label shows, frame by frame, until they stop changing.
    std::vector<std::string> run(int maxFrames = 60) {
        // Begins with the text already on the label, so the step setNumber takes at once is
        // included. A value that stays for several frames is listed once.
        std::vector<std::string> shown{label.text()};
        for (int i = 0; i < maxFrames; ++i) {
            frame();
            if (label.text() != shown.back()) shown.push_back(label.text());
        }
        return shown;
    }
};

TEST(SmoothCounter, SmallStepsShowAtOnce) {
    CounterScene s;
    s.counter.setNumber(5);
    EXPECT_EQ(s.label.text(), "5");
    s.counter.setNumber(12);
    EXPECT_EQ(s.label.text(), "12");
    EXPECT_EQ(s.counter.current(), 12);
}

// Steps below 10 either way show at once; from 10 on the label counts.
TEST(SmoothCounter, TenIsTheFirstStepThatCounts) {
    struct Case {
        std::int64_t from, to;
        bool atOnce;
    };
    for (const Case c :
         {Case{0, 9, true}, Case{0, 10, false}, Case{30, 21, true}, Case{30, 20, false}}) {
        CounterScene s;
        // SetNumber puts the starting value in at once; setNumber, in the next line, is the one
        // that may count.
        s.counter.SetNumber(c.from);
        s.counter.setNumber(c.to);
        EXPECT_EQ(s.label.text() == std::to_string(c.to), c.atOnce) << c.from << " to " << c.to;
        s.frames(60);
        EXPECT_EQ(s.label.text(), std::to_string(c.to)) << c.from << " to " << c.to;
    }
}

TEST(SmoothCounter, ALargeStepCountsOverFiftyFrames) {
    CounterScene s;
    s.counter.setNumber(100);
    EXPECT_EQ(s.label.text(), "2");  // the first step at once
    const auto up = s.run();
    ASSERT_EQ(up.size(), 50u);
    // Entry i is step i + 1 of 50, so up[27] is step 28: 28 * 2 = 56. Fractions are cut off, not
    // rounded.
    EXPECT_EQ(up[27], "56");
    EXPECT_EQ(up[28], "57");  // 29/50 of 100 falls just below 58
    EXPECT_EQ(up.back(), "100");

    s.counter.setNumber(0);
    const auto down = s.run();
    ASSERT_GE(down.size(), 29u);
    EXPECT_EQ(down[0], "98");
    // Step 28 down would be 100 - 56 = 44 exactly, but the computed value falls just below and is
    // cut to 43.
    EXPECT_EQ(down[27], "43");
    EXPECT_EQ(down.back(), "0");
}

TEST(SmoothCounter, ANewValueStartsFromWhatIsShown) {
    CounterScene s;
    s.counter.setNumber(1000);
    s.frames(9);  // ten steps: 200
    ASSERT_EQ(s.counter.current(), 200);
    s.counter.setNumber(0);
    // The new count runs from the 200 shown, in steps of 200 / 50 = 4, and takes the first at
    // once. From the old target of 1000 it would show 980.
    EXPECT_EQ(s.label.text(), "196");
    s.frames(60);
    EXPECT_EQ(s.label.text(), "0");
}

TEST(SmoothCounter, AnInactiveCounterNeitherCountsNorShows) {
    CounterScene s;
    s.object.setActive(false);
    s.counter.setNumber(500);
    s.frames(60);
    // The number given while inactive is dropped, not kept for later.
    EXPECT_EQ(s.counter.current(), 0);
    s.object.setActive(true);
    s.counter.SetNumber(12345678);
    // Large values appear with seven significant digits: 1.2345678 is rounded to 1.234568.
    EXPECT_EQ(s.label.text(), "1.234568E+07");
}

}  // namespace
}  // namespace bw::test
