/*
 * Runs Manager through whole games: the order of the scene's layers, both clocks, the fill and
 * score of strokes, the levels, the sound switch and the splashes with their sounds. A test
 * creates a MilkingScene, calls makeManager with a mode and sets further fields before the first
 * frame, because that frame runs Start. Strokes enter through AddScore, directly or by way of the
 * strokes helper. Their effects spread over later frames through tweens and delayed calls, so
 * tests step a counted number of frames, 60 to the second, before reading the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "engine/base/random.h"
#include "game/flavours.h"
#include "milking_scene.h"

namespace bw::test {
namespace {

using Names = std::vector<std::string>;

TEST(ManagerLayers, AnimalLayersAroundTheBucketInDrawingOrder) {
    MilkingScene s;
    // The flag true puts a layer behind the bucket, false in front of it. The two kinds are mixed
    // here to show that each group keeps its own order: legs before tail, body before head.
    s.layer("legs", true);
    s.layer("body", false);
    s.layer("tail", true);
    s.layer("head", false);
    s.makeManager(type_game::statical);
    s.frame();
    EXPECT_EQ(s.childNames(s.menu),
              (Names{"bg_", "legs", "tail", "bucket_", "splash_", "body", "head", "upPanel_",
                     "popProd_", "popADS_", "popup_", "share_"}));
    for (GameObject* c : s.menu.children())
        EXPECT_TRUE(c->activeSelf()) << c->name();
}

// With nothing to go behind it, the bucket follows the background directly, and the splash layer
// still comes right after the bucket.
TEST(ManagerLayers, WithoutLayersBehindTheBucketItComesSecond) {
    MilkingScene s;
    s.layer("body", false);
    s.makeManager(type_game::statical);
    s.frame();
    EXPECT_EQ(s.childNames(s.menu), (Names{"bg_", "bucket_", "splash_", "body", "upPanel_",
                                           "popProd_", "popADS_", "popup_", "share_"}));
}

TEST(ManagerStart, ShowsTheAnimalAndStartsTheFreeClock) {
    MilkingScene s;
    Image& background = s.image("background", s.bg, {}, {10, 10});
    // Has to be assigned before the first frame, in which Start gives it the animal's picture.
    s.makeManager(type_game::statical).backgroundImage = background;
    // The game counts as paused until Start has run.
    EXPECT_TRUE(s.manager->mainScreen);
    s.frame();
    EXPECT_EQ(background.picture(), s.tables->animals[0].bg);
    EXPECT_FALSE(s.manager->mainScreen);
    EXPECT_TRUE(s.sounds->IsPlaying("idle"));
    // Start fills the pool with ten hidden splashes, parented to the splash layer so that they are
    // drawn between the bucket and the front layers.
    EXPECT_EQ(s.manager->splashStack.objects.size(), 10u);
    for (const auto& o : s.manager->splashStack.objects) {
        EXPECT_FALSE(o->activeSelf());
        EXPECT_EQ(o->parent(), s.splashLayer);
    }
    // The clock shows whole seconds and drops the fraction: 65.4 s is one minute and 5 s.
    s.wait(65.4f);
    EXPECT_EQ(s.timeText->text(), "01:05");
}

TEST(ManagerScore, FiftyStrokesFillTheBucketAndTheNextEndsAFreeGame) {
    MilkingScene s;
    s.makeManager(type_game::statical);
    s.frame();
    // A stroke adds 0.02, so fifty make 50 * 0.02 = 1.0. Filling the bucket does not end the game
    // by itself; the next stroke, finding it full, does.
    s.strokes(50);
    EXPECT_NEAR(s.bucket->fillAmount(), 1.0f, 1e-4f);
    EXPECT_FALSE(s.sounds->IsPlaying("result"));
    const std::size_t thrown = s.manager->milks.size();

    s.strokes(1, false);
    EXPECT_EQ(s.manager->milks.size(), thrown + 1);  // the splash still flies
    EXPECT_TRUE(s.manager->milks.back()->activeSelf());
    // The full bucket brims over for a moment first; a stroke meanwhile only splashes.
    EXPECT_TRUE(s.manager->endingFreeGame());
    s.frames(12);
    s.strokes(1, false);
    EXPECT_NEAR(s.bucket->fillAmount(), 1.0f, 1e-4f);
    EXPECT_FALSE(s.sounds->IsPlaying("result"));
    s.wait(BucketBrim::kSeconds);
    EXPECT_FALSE(s.manager->endingFreeGame());
    EXPECT_FLOAT_EQ(s.bucket->fillAmount(), Manager::kFillAfterFreeGame);
    EXPECT_TRUE(s.sounds->IsPlaying("result"));
    // Twenty frames are about 0.33 s, longer than the 0.2 s fill tween, so a tween left over from
    // the last strokes would have moved the fill by now.
    s.frames(20);
    EXPECT_FLOAT_EQ(s.bucket->fillAmount(), Manager::kFillAfterFreeGame);  // no tween left
}

TEST(ManagerScore, TheEditorSwitchFillsTheBucketInFiveStrokes) {
    MilkingScene s;
    s.makeManager(type_game::timer).isNeedEditorTest = true;
    s.frame();
    // Five strokes fill the bucket but do not count it; the sixth finds it full and does.
    s.strokes(5);
    EXPECT_EQ(s.manager->countBucket, 0);
    s.strokes(1, false);
    // The total is checked here because the first level needs a single bucket: completing it opens
    // level two, which sets countBucket back to 0.
    EXPECT_EQ(s.manager->massCountBucket, 1);
}

TEST(ManagerScore, EveryStrokeCountsInFullWhateverThePace) {
    // One stroke every 0.05, 0.1, 0.2 and 0.3 s: twenty strokes are 0.40 of a bucket, however
    // much of the last one's 0.2 s fill tween was still running when the next came.
    for (const int framesApart : {3, 6, 12, 18}) {
        MilkingScene s;
        s.makeManager(type_game::statical);
        s.frame();
        for (int i = 0; i < 20; ++i) {
            s.manager->AddScore({0, 0, -1}, false);
            s.frames(framesApart);
        }
        // 13 frames are about 0.217 s, just past the last stroke's 0.2 s tween.
        s.frames(13);
        EXPECT_NEAR(s.bucket->fillAmount(), 0.40f, 1e-4f) << framesApart << " frames apart";
    }
}

TEST(ManagerScore, AQuickStrokeReadsTheFillTheEarlierStrokesMade) {
    // Two strokes in one frame: the second finds the first one's 0.02, the first one's
    // tween brought to its end, not the fill as it stood.
    MilkingScene s;
    s.makeManager(type_game::statical);
    s.frame();
    // Chosen so that one stroke more or less matters: 0.97 is not yet full, while 0.97 + 0.02 =
    // 0.99 is. Had the second stroke read 0.97 as well, the game would not end.
    s.bucket->setFillAmount(0.97f);
    s.manager->AddScore({0, 0, -1}, false);
    EXPECT_FALSE(s.sounds->IsPlaying("result"));
    s.manager->AddScore({0, 0, -1}, false);  // finds 0.99: the bucket is full
    // The result sound comes after the bucket has brimmed over, so the test gives it a full
    // second.
    s.frames(60);
    EXPECT_TRUE(s.sounds->IsPlaying("result"));
}

TEST(ManagerLevels, TheFirstLevelLoadsAndItsFullBucketOpensLevelTwo) {
    MilkingScene s;
    s.makeManager(type_game::timer);
    s.frame();  // Start, then the first frame of the countdown
    EXPECT_EQ(s.manager->levelNumeric, 1);
    // Level one grants 30 s and the same frame already takes off its 1/60 s. The 29.98 s left are
    // shown as 00:29, without the fraction.
    EXPECT_FLOAT_EQ(s.manager->timerValue, 30.0f - 1.0f / 60);
    EXPECT_EQ(s.manager->needCountBucket, 1);
    EXPECT_TRUE(s.capture.contains("restart mb"));
    EXPECT_EQ(s.timeText->text(), "00:29");
    EXPECT_EQ(s.counterText->text(), "0|1");
    EXPECT_EQ(s.starsText->text(), "0");

    s.manager->isNeedEditorTest = true;
    s.strokes(5);
    s.strokes(1, false);
    EXPECT_EQ(s.manager->levelNumeric, 2);
    EXPECT_EQ(s.manager->starts, 1);
    EXPECT_EQ(s.manager->countBucket, 0);
    EXPECT_EQ(s.manager->needCountBucket, 2);
    EXPECT_TRUE(s.sounds->IsPlaying("level"));
    EXPECT_EQ(s.manager->actualLevel.thisName, levelName::l2);
    // Exactly 45: loading the level replaces the remaining time instead of adding to it, and no
    // frame has passed since the stroke.
    EXPECT_FLOAT_EQ(s.manager->timerValue, 45.0f);
    EXPECT_EQ(s.bucket->fillAmount(), 0.0f);  // the new bucket takes nothing of that stroke
    // The texts are compared after another frame, which also takes 1/60 s off the countdown: 44.98
    // s reads as 00:44.
    s.frame();
    EXPECT_EQ(s.counterText->text(), "0|2");
    EXPECT_EQ(s.timeText->text(), "00:44");
    EXPECT_EQ(s.starsText->text(), "1");
}

TEST(ManagerLevels, ANewBucketOfTheSameLevelKeepsTheCountdown) {
    MilkingScene s;
    s.makeManager(type_game::timer);
    s.frame();
    // The level is set by hand without loading its record. The countdown therefore still runs from
    // the first level's 30 s, and a reload by mistake would make it jump.
    s.manager->levelNumeric = 2;
    // With two buckets needed, the first full one does not complete the level.
    s.manager->needCountBucket = 2;
    s.manager->isNeedEditorTest = true;
    s.strokes(5);
    // Taken after the five strokes, because time passes while they are made; the last stroke runs
    // no frame, so the values can be compared directly.
    const float before = s.manager->timerValue;
    s.strokes(1, false);
    EXPECT_EQ(s.manager->countBucket, 1);
    EXPECT_EQ(s.manager->levelNumeric, 2);
    EXPECT_FLOAT_EQ(s.manager->timerValue, before);
    EXPECT_EQ(s.activeSplashes(), 1);  // the old ones went with the old bucket
}

TEST(ManagerLevels, CompletingTheSeventhLevelEndsTheGame) {
    MilkingScene s;
    GameObject& star = s.engine.createObject("star");
    // The template stays hidden, so the stars seen later must be copies that were switched on.
    star.setActive(false);
    s.makeManager(type_game::timer).starTemplate = star;
    s.frame();
    s.manager->isNeedEditorTest = true;
    // The seven levels need 19 buckets in all. With the editor switch each takes six strokes: five
    // to fill it and one that finds it full and counts it.
    for (int bucket = 0; bucket < 19; ++bucket)
        s.strokes(6);
    EXPECT_EQ(s.manager->starts, 7);
    EXPECT_EQ(s.manager->massCountBucket, 19);
    EXPECT_TRUE(s.manager->isTimerComplitedGame);
    // The last level needs four buckets and its finished count stays on show, because no further
    // level resets it.
    EXPECT_EQ(s.counterText->text(), "4|4");
    EXPECT_EQ(s.starsText->text(), "7");
    EXPECT_TRUE(s.manager->mainScreen);
    // Counts active children of the upper panel that carry the template's name; the hidden
    // template itself does not qualify.
    int stars = 0;
    for (GameObject* c : s.upPanel.children())
        stars += c->name() == "star" && c->activeSelf();
    EXPECT_EQ(stars, 7);
}

TEST(ManagerClock, TheCountdownEndsOnTheShareScreenOnce) {
    MilkingScene s;
    s.makeManager(type_game::timer);
    s.frame();
    // Less than the 1/60 s that a frame takes off, so the plain difference would be about -0.007.
    // The countdown has to stop at exactly 0.
    s.manager->timerValue = 0.01f;
    s.frame();
    EXPECT_EQ(s.manager->timerValue, 0.0f);
    EXPECT_TRUE(s.manager->mainScreen);
    EXPECT_TRUE(s.sounds->IsPlaying("share"));
    // Silenced by hand, so that a second opening of the share screen in the next thirty frames
    // would be heard.
    s.sounds->Stop("share");
    s.frames(30);
    EXPECT_FALSE(s.sounds->IsPlaying("share"));  // not asked again
    EXPECT_EQ(s.manager->timerValue, 0.0f);
}

TEST(ManagerClock, BothClocksStandWhileAPopupIsUp) {
    for (type_game mode : {type_game::statical, type_game::timer}) {
        MilkingScene s;
        s.makeManager(mode);
        s.frames(10);
        // mainScreen is the pause flag for both modes; the values are copied right after raising
        // it, before another frame can run.
        s.manager->mainScreen = true;
        const float timer = s.manager->timer, countdown = s.manager->timerValue;
        const std::string shown = s.timeText->text();
        // A marker text shows that the clock's label is not even rewritten during the pause, which
        // an unchanged time alone would not prove.
        s.timeText->setText("untouched");
        s.frames(30);
        EXPECT_EQ(s.manager->timer, timer);
        EXPECT_EQ(s.manager->timerValue, countdown);
        EXPECT_EQ(s.timeText->text(), "untouched");
        EXPECT_FALSE(shown.empty());
    }
}

TEST(ManagerClock, ChangingTheFlavourEmptiesTheBucketAndKeepsBothClocks) {
    MilkingScene s;
    s.makeManager(type_game::timer);
    s.frame();
    s.strokes(10);
    // A value other than zero, so that a reset of this clock would be noticed although the game
    // runs on the countdown.
    s.manager->timer = 12.5f;
    const float countdown = s.manager->timerValue;
    // Called without a frame afterwards, so the countdown can be compared for exact equality.
    s.manager->CleaThis();
    EXPECT_EQ(s.bucket->fillAmount(), 0.0f);
    EXPECT_EQ(s.activeSplashes(), 0);
    EXPECT_FALSE(s.manager->mainScreen);
    EXPECT_EQ(s.manager->timer, 12.5f);
    EXPECT_EQ(s.manager->timerValue, countdown);
}

TEST(ManagerSound, TheSwitchFollowsTheStoredValue) {
    struct Case {
        bool stored;
        int value;
        const char* atStart;
        int afterPress;
        const char* afterPicture;
    };
    // Without a stored value sound counts as on. A press stores 1 when the sound was on and 0 when
    // it was muted, so a stored 2 becomes 0 rather than 3 or 1.
    for (const Case c :
         {Case{false, 0, "on.svg", 1, "off.svg"}, Case{true, 1, "off.svg", 0, "on.svg"},
          Case{true, 0, "on.svg", 1, "off.svg"},
          Case{true, 2, "off.svg", 0, "on.svg"}}) {  // any value but 0 is muted
        MilkingScene s;
        if (c.stored) s.prefs.setInt("sound", c.value);
        GameObject& icon = s.box("soundIcon", s.upPanel, {}, {10, 10});
        Image& picture = icon.addComponent<Image>();
        Manager& m = s.makeManager(type_game::statical);
        m.soundIcon = icon;
        m.soundOn = "on.svg";
        m.soundOff = "off.svg";
        s.frame();
        EXPECT_EQ(picture.picture(), c.atStart);
        EXPECT_EQ(s.prefs.hasKey("sound"), c.stored);  // the start only reads
        m.CheckSound(false);
        // The default of -1 cannot result from a press, so it would reveal that nothing had been
        // stored.
        EXPECT_EQ(s.prefs.getInt("sound", -1), c.afterPress);
        EXPECT_EQ(picture.picture(), c.afterPicture);
    }
}

TEST(ManagerSplash, TheEleventhSplashGrowsThePool) {
    MilkingScene s;
    s.makeManager(type_game::statical);
    s.frame();
    // Ten strokes with no time in between take all ten pooled splashes, so none is free for the
    // next.
    s.strokes(10, false);
    EXPECT_EQ(s.manager->splashStack.objects.size(), 10u);
    EXPECT_EQ(s.activeSplashes(), 10);
    // With no hidden splash left, the pool makes one more and puts it on the same layer as the
    // rest.
    s.strokes(1, false);
    EXPECT_EQ(s.manager->splashStack.objects.size(), 11u);
    EXPECT_EQ(s.manager->splashStack.objects.back()->parent(), s.splashLayer);
    s.wait(1);
    EXPECT_EQ(s.activeSplashes(), 0);
    EXPECT_EQ(s.manager->splashStack.objects.size(), 11u);  // never shrinks
}

TEST(ManagerSplash, ASplashFallsToTheGroundAndHidesAfterItsDelay) {
    MilkingScene s;
    s.makeManager(type_game::statical);
    s.frame();
    s.manager->AddScore({200, 900, 0}, true);
    GameObject& drop = *s.manager->milks.back();
    EXPECT_TRUE(drop.activeSelf());
    EXPECT_FLOAT_EQ(drop.position().y, 900.0f);
    // The splash hides after about 0.3 s, which is 18 frames: at 17 it is still up, and two frames
    // later it is gone.
    s.frames(17);
    EXPECT_TRUE(drop.activeSelf());
    EXPECT_LT(drop.position().y, 900.0f);
    s.frames(2);
    EXPECT_FALSE(drop.activeSelf());
}

TEST(ManagerSplash, AHideTakesTheFirstActiveEntryOfTheList) {
    MilkingScene s;
    s.makeManager(type_game::statical);
    s.frame();
    // A, B thrown; A hidden; A thrown again (second entry of A), C thrown.
    s.manager->AddScore({0, 900, 0}, true);
    // The list records throws rather than distinct objects, so the same splash can appear in it
    // more than once.
    GameObject* a = s.manager->milks[0].get();
    s.frames(10);
    s.manager->AddScore({0, 900, 0}, true);
    GameObject* b = s.manager->milks[1].get();
    s.frames(9);  // A's hide ran
    ASSERT_FALSE(a->activeSelf());
    // A is hidden and therefore free again, so it is reused and gets a second entry behind B,
    // while its first entry is still at the front.
    s.manager->AddScore({0, 900, 0}, true);
    ASSERT_EQ(s.manager->milks[2].get(), a);
    // B's hide, due now, finds A first in the list: the newer splash goes before the older.
    s.frames(10);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(b->activeSelf());
    // A's second throw was at frame 19, so its own hide falls due near frame 37. By then A is down
    // already, and the hide takes B, the next active one.
    s.frames(19);
    EXPECT_FALSE(b->activeSelf());
}

TEST(ManagerSound, StrokeSoundsFollowTheAnimalAndNeverTheMachine) {
    MilkingScene s;
    s.makeManager(type_game::statical);
    s.frame();
    // The form of call used for the machine: it adds to the fill but throws no splash and plays no
    // stroke sound.
    s.manager->AddScore({0, 0, -1}, false);
    EXPECT_FALSE(s.playingAny(s.cowStrokes()));
    EXPECT_TRUE(s.manager->milks.empty());
    s.manager->AddScore({0, 900, 0}, true);
    EXPECT_TRUE(s.playingAny(s.cowStrokes()));
    bool landed = false;
    // Looks after each frame, because a short sound could start and end between two checks made
    // further apart.
    for (int i = 0; i < 60; ++i) {
        s.frame();
        landed = landed || s.playingAny(s.tables->sounds.bucketSNDList);
    }
    EXPECT_FALSE(landed);  // plain milk has no bucket sound
}

// A seed whose source draws its first value() strictly between low and high.
std::uint64_t seedDrawingFirst(float low, float high) {
    // The same seed gives the same sequence, so the result is repeatable. The search is bounded,
    // and if it finds nothing the test is marked as failed while a usable seed is still returned.
    for (std::uint64_t seed = 1; seed < 100000; ++seed) {
        Random random(seed);
        const float v = random.value();
        if (v > low && v < high) return seed;
    }
    ADD_FAILURE() << "no seed draws between " << low << " and " << high;
    return 1;
}

// Raspberry and candy strokes draw from their own lists, the others from the animal's; when a
// flavoured splash lands, a draw below 0.3 plays a bucket sound. The source is seeded after the
// stroke, so the landing's chance is its first draw.
TEST(ManagerSound, EachFlavourStrokesFromItsListAndFlavouredSplashesMayLandWithASound) {
    struct Case {
        milkType flavour;
        Names strokes;
        // These bounds bracket the chance limit: a draw between 0.25 and 0.3 plays the sound, one
        // between 0.3 and 0.35 does not. Plain milk and juice get a draw below 0.3, so their
        // silence comes from the flavour and not from chance.
        float drawAbove, drawBelow;
        bool bucketSound;
    };
    const auto tables = gameTables();
    // The lists below are references into these tables, so a failed load must end the test before
    // they are bound, and tables has to outlive them.
    ASSERT_TRUE(tables);
    const Names& cow = tables->animals[0].DilinkList;
    const Names& fruit = tables->sounds.fruitSNDList;
    const Names& candy = tables->sounds.candlSNDList;
    const Case cases[] = {
        {milkType::malin, fruit, 0.25f, 0.3f, true},  {milkType::malin, fruit, 0.3f, 0.35f, false},
        {milkType::mandms, candy, 0.25f, 0.3f, true}, {milkType::mandms, candy, 0.3f, 0.35f, false},
        {milkType::standart, cow, 0.0f, 0.3f, false}, {milkType::juice, cow, 0.0f, 0.3f, false},
    };
    // All three lists are joined so that the test sees any stroke sound: exactly one must play,
    // and it must come from the expected list.
    Names strokeSounds = cow;
    strokeSounds.insert(strokeSounds.end(), fruit.begin(), fruit.end());
    strokeSounds.insert(strokeSounds.end(), candy.begin(), candy.end());
    for (const Case& c : cases) {
        SCOPED_TRACE("flavour " + std::to_string(static_cast<int>(c.flavour)) + ", drawing above " +
                     std::to_string(c.drawAbove));
        MilkingScene s;
        s.makeManager(type_game::statical);
        popupHandler& flavours = s.engine.createObject("flavours").addComponent<popupHandler>();
        for (milkType type :
             {milkType::standart, milkType::malin, milkType::mandms, milkType::juice})
            flavours.classesForPOPUP.push_back({type, "bucket.svg", {"splash.svg"}, false});
        // Set before the first stroke, because the flavour decides which list the sound is drawn
        // from.
        flavours.thisType = c.flavour;
        s.frame();
        s.manager->AddScore({0, 900, 0}, true);
        Names playing;
        for (const std::string& name : strokeSounds)
            if (s.sounds->IsPlaying(name)) playing.push_back(name);
        // Stops here when nothing played, since playing[0] is read next.
        ASSERT_EQ(playing.size(), 1u);
        EXPECT_NE(std::find(c.strokes.begin(), c.strokes.end(), playing[0]), c.strokes.end())
            << playing[0];

        s.engine.random().reseed(seedDrawingFirst(c.drawAbove, c.drawBelow));
        bool landed = false;
        for (int i = 0; i < 60; ++i) {
            s.frame();
            landed = landed || s.playingAny(tables->sounds.bucketSNDList);
        }
        EXPECT_EQ(landed, c.bucketSound);
    }
}

TEST(ManagerStart, AMissingLevelRecordIsOneErrorLine) {
    MilkingScene s;
    // Emptied before Start looks up the first level. The failed lookup is logged and leaves
    // needCountBucket at 0, and the frame still completes.
    GlobalObserver::of(s.engine).levelList.clear();
    s.makeManager(type_game::timer);
    s.frame();
    EXPECT_TRUE(s.capture.contains("Level information failed to parse: no level named l1"));
    EXPECT_EQ(s.manager->needCountBucket, 0);
}

}  // namespace
}  // namespace bw::test
