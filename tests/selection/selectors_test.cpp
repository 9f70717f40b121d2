/*
 * Plays through the selection scene with the game's own tables: locks, mode buttons, choosing an
 * animal, unlocking one by a rewarded video, starting the game, and swipes. Each test makes its
 * own Selection, sets stored flags or the language if it needs them, calls open(), then acts with
 * taps or strokes and reads the result. Locks live in the prefs under each animal's lock key,
 * while the chosen animal and mode live in GlobalObserver; both outlast a reload of the scene. The
 * marks and lock pictures on the buttons are checked against that state.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ads/ad_network_controller.h"
#include "engine/ui/text.h"
#include "game/popups.h"
#include "globals/global_observer.h"
#include "scenes/game_scenes.h"
#include "selection/selectors.h"
#include "support/game_fixture.h"
#include "support/game_tables.h"

namespace bw::test {
namespace {

// The animal objects are named by their lock key, so one string finds both the object and its
// stored flag.
constexpr const char* kAnimals = "Canvas/selectionMenu/animals/";

// The selection scene as the app loads it, with the game's own tables, and a finger to tap it.
struct Selection : GameFixture {
    // Only registers the scenes. Nothing loads until open(), which leaves a test room to set prefs
    // or the language first.
    Selection() { registerGameScenes(engine.scenes(), gameTables()); }
    void open() {
        engine.scenes().loadSceneNow(kSelectionSceneIndex);
        frames(2);
    }
    // Loads the selection scene again through a frame, as a later visit does.
    void reopen() {
        // Unlike open(), this only asks for the load, which the following frames carry out. The
        // fixture stays the same, so prefs and globals keep their values.
        engine.scenes().loadScene(kSelectionSceneIndex);
        frames(3);
    }

    GameObject& at(const std::string& path) {
        GameObject* o = engine.find(path);
        // A wrong path ends the test with the path in the message. A fatal gtest assertion cannot
        // stand here, as it needs a function that returns void.
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    GameObject& animal(const std::string& lockKey) { return at(kAnimals + lockKey); }
    Selector& selector(const std::string& lockKey) {
        return *animal(lockKey).getComponent<Selector>();
    }
    GameObject& mode(const char* name) {
        return at(std::string("Canvas/selectionMenu/modes/") + name);
    }

    static Vec2 centre(const GameObject& o) {
        const auto c = o.rectTransform()->worldCorners();
        return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    }
    void press(const GameObject& o) {
        down(0, centre(o));
        frame();
    }
    void release(const GameObject& o) {
        up(0, centre(o));
        frame();
    }
    // Takes two frames, one for the press and one for the release; the timing of the double-tap
    // tests rests on this.
    void tap(const GameObject& o) {
        press(o);
        release(o);
    }

    GlobalObserver& globals() { return GlobalObserver::of(engine); }
    // The count is a running total, so tests compare it with a value taken before the action.
    int sceneChanges() { return AdNetworkController::Instance(engine)->loadingsCount; }
    popup& question() { return *popup::inst(engine); }
};

TEST(Selectors, AFreshInstallStoresEachAnimalsLockFromTheTables) {
    Selection s;
    s.open();
    for (const AnimalEntry& a : gameTables()->animals) {
        ASSERT_TRUE(s.prefs.hasKey(a.lockKey)) << a.lockKey;
        // The stored flag is the reverse of the table's: 0 means locked and 1 means open.
        EXPECT_EQ(s.prefs.getInt(a.lockKey), a.isLock ? 0 : 1) << a.lockKey;
        EXPECT_EQ(s.selector(a.lockKey).isLock, a.isLock) << a.lockKey;
        EXPECT_EQ(s.selector(a.lockKey).lockobject->activeSelf(), a.isLock) << a.lockKey;
    }
    EXPECT_FALSE(s.selector("animal_cow").isLock);
    EXPECT_FALSE(s.selector("animal_goat").isLock);
    EXPECT_TRUE(s.selector("animal_horse").isLock);
}

TEST(Selectors, TheStoredFlagWinsOverTheScenesValue) {
    Selection s;
    // Both flags contradict the tables, where the sheep is locked and the goat open, so each
    // direction of the override is tested. They have to be stored before open(), which reads them.
    s.prefs.setInt("animal_sheep", 1);  // unlocked earlier
    s.prefs.setInt("animal_goat", 0);   // a store that says locked
    s.open();
    EXPECT_FALSE(s.selector("animal_sheep").isLock);
    EXPECT_FALSE(s.selector("animal_sheep").lockobject->activeSelf());
    EXPECT_TRUE(s.selector("animal_goat").isLock);
    EXPECT_TRUE(s.selector("animal_goat").lockobject->activeSelf());
    // Loading must not write the table's value back over a stored flag.
    EXPECT_EQ(s.prefs.getInt("animal_sheep"), 1);
}

TEST(Selectors, ModeButtonsWriteTheModeAndMoveTheMark) {
    Selection s;
    s.open();
    GameObject& free = s.mode("freeMode");
    GameObject& timed = s.mode("timedMode");
    // Reads the mark from the button's own component, so both buttons are checked after each tap:
    // exactly one of them may be marked.
    auto marked = [](GameObject& m) {
        return m.getComponent<type_call>()->selected_object->activeSelf();
    };
    EXPECT_TRUE(marked(free));  // the default mode
    EXPECT_FALSE(marked(timed));
    s.tap(timed);
    EXPECT_EQ(s.globals().actual_type, type_game::timer);
    EXPECT_TRUE(marked(timed));
    EXPECT_FALSE(marked(free));
    s.tap(free);
    EXPECT_EQ(s.globals().actual_type, type_game::statical);
    EXPECT_TRUE(marked(free));
    EXPECT_FALSE(marked(timed));
    EXPECT_EQ(s.engine.scenes().activeSceneIndex(), kSelectionSceneIndex);  // nothing loads
}

TEST(Selectors, AnUnlockedAnimalIsTintedOnPressAndChosenOnRelease) {
    Selection s;
    s.open();
    GameObject& goat = s.animal("animal_goat");
    Selector& g = s.selector("animal_goat");
    s.wait(1.2f);  // the entrance has faded the button in
    s.press(goat);
    EXPECT_EQ(g.img->color(), Selector::kPressedTint);
    // 1 is the cow, the choice at the start; 2 is the goat. The press alone changes just the tint,
    // so the number moves only with the release.
    EXPECT_EQ(s.globals().numeric_value, 1);  // not before the release
    s.release(goat);
    EXPECT_EQ(g.img->color(), Selector::kReleasedTint);
    EXPECT_EQ(s.globals().numeric_value, 2);
    EXPECT_TRUE(g.selectedObject->activeSelf());
    EXPECT_FALSE(s.selector("animal_cow").selectedObject->activeSelf());
    EXPECT_FALSE(s.question().StatObj->activeSelf());
}

TEST(Selectors, ALockedAnimalOpensTheUnlockQuestionAndStaysUnchosen) {
    Selection s;
    s.open();
    s.tap(s.animal("animal_camel"));
    popup& q = s.question();
    EXPECT_TRUE(q.StatObj->activeSelf());
    // The question keeps the lock key of the animal it was opened for, which tells the later
    // unlock which flag to set.
    EXPECT_EQ(q.tempName, "animal_camel");
    EXPECT_EQ(q.DescriptionText->text(), "Open this animal for viewing ads?");
    EXPECT_EQ(s.globals().numeric_value, 1);
    EXPECT_TRUE(s.selector("animal_cow").selectedObject->activeSelf());
    EXPECT_FALSE(s.selector("animal_camel").selectedObject->activeSelf());
}

TEST(Selectors, TheUnlockQuestionIsInRussianOnARussianDevice) {
    Selection s;
    // Set before the scene loads, so the scene is built on a Russian device from its first frame.
    s.language.value = SystemLanguage::Russian;
    s.open();
    s.tap(s.animal("animal_camel"));
    EXPECT_EQ(s.question().DescriptionText->text(), "Открыть это животное за просмотр рекламы?");
}

TEST(Selectors, AFinishedVideoUnlocksTheAnimalAtOnceAndForGood) {
    Selection s;
    s.open();
    // The video has to be loaded before the question is accepted, or there would be none to show.
    ASSERT_TRUE(s.rewarded.loadSucceeds());
    s.tap(s.animal("animal_sheep"));
    s.tap(s.question().do_->gameObject());
    ASSERT_EQ(s.rewarded.openShows(), 1);
    ASSERT_TRUE(s.rewarded.finishShow(ShowCompletionState::Completed));
    // The test runs no frame between the end of the video and these checks: flag, picture and
    // selector have to change together at once.
    EXPECT_EQ(s.prefs.getInt("animal_sheep"), 1);
    EXPECT_FALSE(s.selector("animal_sheep").lockobject->activeSelf());
    EXPECT_FALSE(s.selector("animal_sheep").isLock);
    EXPECT_EQ(s.globals().numeric_value, 1);  // chosen only by a tap of its own
    s.tap(s.animal("animal_sheep"));
    EXPECT_EQ(s.globals().numeric_value, 3);

    // A fresh load builds the selectors anew, so the sheep can be open only through its stored
    // flag. The elk shows that no other lock was lifted.
    s.reopen();
    EXPECT_FALSE(s.selector("animal_sheep").isLock);
    EXPECT_FALSE(s.selector("animal_sheep").lockobject->activeSelf());
    EXPECT_TRUE(s.selector("animal_elk").lockobject->activeSelf());
}

TEST(Selectors, ASkippedOrFailedVideoLeavesTheAnimalLocked) {
    // A new Selection for each outcome, so that neither the stored flag nor an open question
    // carries over.
    for (ShowCompletionState state : {ShowCompletionState::Skipped, ShowCompletionState::Unknown}) {
        Selection s;
        s.open();
        ASSERT_TRUE(s.rewarded.loadSucceeds());
        s.tap(s.animal("animal_elk"));
        s.tap(s.question().do_->gameObject());
        ASSERT_TRUE(s.rewarded.finishShow(state));
        EXPECT_EQ(s.prefs.getInt("animal_elk"), 0);
        EXPECT_TRUE(s.selector("animal_elk").lockobject->activeSelf());
    }
}

TEST(Selectors, ReturningMarksTheModeAndAnimalChosenBefore) {
    Selection s;
    s.open();
    s.tap(s.mode("timedMode"));
    s.tap(s.animal("animal_goat"));
    // The reload builds new buttons, whose marks have to come from GlobalObserver and not from the
    // defaults, the free mode and the cow.
    s.reopen();
    EXPECT_TRUE(s.mode("timedMode").getComponent<type_call>()->selected_object->activeSelf());
    EXPECT_FALSE(s.mode("freeMode").getComponent<type_call>()->selected_object->activeSelf());
    EXPECT_TRUE(s.selector("animal_goat").selectedObject->activeSelf());
    EXPECT_FALSE(s.selector("animal_cow").selectedObject->activeSelf());
}

TEST(Selectors, PlayLoadsTheGameAndCountsTheSceneChange) {
    Selection s;
    s.open();
    const int before = s.sceneChanges();
    s.tap(s.animal("animal_goat"));
    s.tap(s.at("Canvas/selectionMenu/startButton"));
    EXPECT_EQ(s.engine.scenes().activeSceneIndex(), kGameSceneIndex);
    EXPECT_EQ(s.sceneChanges(), before + 1);
    EXPECT_EQ(s.globals().numeric_value, 2);
}

TEST(Selectors, LoadgameStartsWithTheGivenAnimalWhateverItsLock) {
    Selection s;
    s.open();
    const int before = s.sceneChanges();
    // Called on the cow's selector with another animal's number: the argument decides, not the
    // selector it is called on, and no lock is asked.
    s.selector("animal_cow").Loadgame(4);  // the camel, locked
    s.frame();
    EXPECT_EQ(s.engine.scenes().activeSceneIndex(), kGameSceneIndex);
    EXPECT_EQ(s.globals().numeric_value, 4);
    EXPECT_EQ(s.sceneChanges(), before + 1);
}

TEST(Selectors, ADoubleTapOnAnUnlockedAnimalStartsAtOnceButNotOnALockedOne) {
    Selection s;
    s.open();
    s.tap(s.animal("animal_horse"));
    s.tap(s.question().close_->gameObject());
    // With two frames for each tap and about 18 for this wait, the next press comes some 22
    // frames, or 0.37 s, after the first one on the horse. That is within the double-tap time, yet
    // a locked animal must not start the game.
    s.wait(0.3f);
    s.tap(s.animal("animal_horse"));
    s.tap(s.animal("animal_horse"));
    EXPECT_EQ(s.engine.scenes().activeSceneIndex(), kSelectionSceneIndex);

    Selection t;
    t.open();
    t.tap(t.animal("animal_goat"));
    // The two presses are two frames apart, about 0.03 s, well inside the double-tap time.
    t.tap(t.animal("animal_goat"));
    EXPECT_EQ(t.engine.scenes().activeSceneIndex(), kGameSceneIndex);
    EXPECT_EQ(t.globals().numeric_value, 2);
}

// Two taps on an open animal start the game only when the second press comes within 0.4 s of
// the first (a frame either side of it; exactly 24 frames is a matter of rounding).
TEST(Selectors, TwoTapsStartTheGameOnlyWithinFourTenthsOfASecond) {
    struct Case {
        int framesBetweenPresses;  // of 1/60 s
        bool starts;
    };
    // At 1/60 s a frame, 23 frames are 0.383 s and 25 are 0.417 s, one on each side of the 0.4 s
    // limit.
    for (const Case c : {Case{23, true}, Case{25, false}, Case{60, false}}) {
        SCOPED_TRACE(c.framesBetweenPresses);
        Selection s;
        s.open();
        s.tap(s.animal("animal_goat"));  // a press, then its release a frame later
        // The first tap has already used two frames, so for 23 another 21 run here and the second
        // press falls 23 frames after the first.
        s.frames(c.framesBetweenPresses - 2);
        s.tap(s.animal("animal_goat"));
        EXPECT_EQ(s.engine.scenes().activeSceneIndex(),
                  c.starts ? kGameSceneIndex : kSelectionSceneIndex);
        // The goat is chosen either way; the time between the taps decides only whether the game
        // starts.
        EXPECT_EQ(s.globals().numeric_value, 2);
    }
}

TEST(Selectors, TheBackButtonGoesToTheMenuAndCounts) {
    Selection s;
    s.open();
    const int before = s.sceneChanges();
    s.tap(s.at("Canvas/selectionMenu/backButton"));
    EXPECT_EQ(s.engine.scenes().activeSceneIndex(), 1);
    EXPECT_EQ(s.sceneChanges(), before + 1);
}

// --- swipes ------------------------------------------------------------------------------------

// A stroke of `finger` (0 the mouse) from `from` by `by` screen pixels over six frames.
void swipe(Selection& s, int finger, Vec2 from, Vec2 by) {
    s.down(finger, from);
    s.frame();
    // The moves cover five sixths of the stroke and the release brings the rest: for 300 pixels
    // the finger goes 50, 100 and so on to 250, then lifts at 300.
    for (int i = 1; i <= 5; ++i) {
        s.move(finger, from + by * (static_cast<float>(i) / 6));
        s.frame();
    }
    s.up(finger, from + by);
    s.frame();
}

// Between the two columns of animals, on the background.
constexpr Vec2 kGap{540, 1400};

bool marked(Selection& s, const std::string& lockKey) {
    return s.selector(lockKey).selectedObject->activeSelf();
}

TEST(Selectors, SidewaysSwipesStepThroughTheUnlockedAnimals) {
    Selection s;
    s.open();
    s.wait(2);
    ASSERT_EQ(s.globals().numeric_value, 1);
    // A stroke to the right goes to the next higher number, one to the left to the next lower.
    swipe(s, 1, kGap, {300, 0});
    EXPECT_EQ(s.globals().numeric_value, 2);
    EXPECT_TRUE(marked(s, "animal_goat"));
    EXPECT_FALSE(marked(s, "animal_cow"));
    swipe(s, 1, kGap, {300, 0});  // the rest are locked: it stays
    EXPECT_EQ(s.globals().numeric_value, 2);
    EXPECT_TRUE(marked(s, "animal_goat"));
    // A drift of 20 pixels over 300 still counts as sideways.
    swipe(s, 0, kGap, {-300, 20});  // the mouse, where no finger is down
    EXPECT_EQ(s.globals().numeric_value, 1);
    EXPECT_TRUE(marked(s, "animal_cow"));
    // The choice does not wrap round: at the first animal a stroke to the left changes nothing.
    swipe(s, 0, kGap, {-300, 0});  // the first: it stays
    EXPECT_EQ(s.globals().numeric_value, 1);
    EXPECT_FALSE(marked(s, "animal_goat"));
}

TEST(Selectors, ASwipeSkipsLockedAnimals) {
    Selection s;
    s.prefs.setInt("animal_camel", 1);
    s.open();
    // Sets the choice directly instead of tapping the goat. From 2, the stroke has to pass the
    // locked sheep, 3, and stop at the camel, 4.
    s.globals().numeric_value = 2;
    s.frame();
    swipe(s, 1, kGap, {300, 0});
    EXPECT_EQ(s.globals().numeric_value, 4);
    EXPECT_TRUE(marked(s, "animal_camel"));
    EXPECT_FALSE(marked(s, "animal_sheep"));
}

TEST(Selectors, ShortUprightOrDiagonalStrokesLeaveTheChoice) {
    Selection s;
    s.open();
    s.wait(2);
    // In order: too short, straight along y both ways, and as far along y as across. None of them
    // may count as a sideways swipe.
    for (const Vec2 by : {Vec2{60, 0}, Vec2{0, 300}, Vec2{0, -300}, Vec2{250, -250}}) {
        swipe(s, 1, kGap, by);
        EXPECT_EQ(s.globals().numeric_value, 1) << by.x << ", " << by.y;
    }
}

TEST(Selectors, ASwipeThatStartsOnAnAnimalMovesFromTheChoiceBeforeIt) {
    Selection s;
    s.prefs.setInt("animal_sheep", 1);
    s.open();
    s.wait(2);
    // Its release reaches the sheep under the finger, but the stroke leads on from the cow.
    swipe(s, 1, Selection::centre(s.animal("animal_sheep")), {300, 0});
    // Starting from the cow, 1, the next open animal is the goat, 2. Had the release on the sheep
    // counted first, the choice would be 3 and would stay there, since the animals after it are
    // locked.
    EXPECT_EQ(s.globals().numeric_value, 2);
    EXPECT_TRUE(marked(s, "animal_goat"));
    EXPECT_FALSE(marked(s, "animal_sheep"));
    EXPECT_FALSE(marked(s, "animal_cow"));
}

TEST(Selectors, ASidewaysSwipeWhileTheUnlockQuestionIsUpLeavesTheChoice) {
    Selection s;
    s.open();
    s.wait(2);
    s.tap(s.animal("animal_horse"));
    ASSERT_TRUE(s.question().StatObj->activeSelf());
    // To the right the open goat would be next, so that stroke shows that the question holds the
    // choice still.
    for (const Vec2 by : {Vec2{300, 0}, Vec2{-300, 0}}) {
        swipe(s, 1, kGap, by);
        EXPECT_EQ(s.globals().numeric_value, 1) << by.x;
        EXPECT_TRUE(marked(s, "animal_cow"));
        EXPECT_FALSE(marked(s, "animal_goat"));
    }
    // Once it is closed, the same swipe moves on.
    s.tap(s.question().close_->gameObject());
    s.wait(0.5f);
    ASSERT_FALSE(s.question().StatObj->activeInHierarchy());
    swipe(s, 1, kGap, {300, 0});
    EXPECT_EQ(s.globals().numeric_value, 2);
}

TEST(Selectors, ASwipeFromALockedAnimalOnlyAsksItsQuestion) {
    Selection s;
    s.open();
    s.wait(2);
    // The stroke starts on a locked animal, so it acts as a tap on it would: the question opens
    // and the cow stays chosen.
    swipe(s, 1, Selection::centre(s.animal("animal_sheep")), {-300, 0});
    EXPECT_TRUE(s.question().StatObj->activeSelf());
    EXPECT_EQ(s.globals().numeric_value, 1);
    EXPECT_TRUE(marked(s, "animal_cow"));
}

}  // namespace
}  // namespace bw::test
