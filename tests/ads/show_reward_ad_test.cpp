/*
 * Plays rewarded videos through ShowRewardAd in a built game scene and checks what each outcome
 * unlocks, stores and loads next. A test lets a load succeed on f.rewarded, asks for a show by
 * name (ShowAd) or by card (ShowAdCall), then ends the show with a chosen state. Results are read
 * from the lock objects and from the prefs, where the machine, flavours and products hold the text
 * "False" once unlocked, while animals hold the integer 1.
 */
#include <gtest/gtest.h>

#include "scenes/ad_cards.h"
#include "support/game_scene_parts.h"

namespace bw::test {
namespace {

// Stands in for the selection scene's animal button: refreshes its lock from the stored flag.
class Selector final : public Component, public Unlockable {
    BW_COMPONENT(Selector)
    Ref<GameObject> lockobject;
    int refreshes = 0;
    // The key is the object's own name and the format an integer, which must match what Unlocker()
    // reads.
    StoredLock storedLock() const override { return {gameObject().name(), LockFormat::Integer}; }
    void Unlocker() override {
        ++refreshes;
        const Prefs* prefs = engine().services().get<Prefs>();
        // A stored 1 hides the lock; a missing key reads as 0 and shows it. The Ref test skips a
        // lock object that is unset or destroyed.
        if (lockobject && prefs) lockobject->setActive(prefs->getInt(gameObject().name(), 0) == 0);
    }
};

struct RewardedVideos : ::testing::Test {
    GameFixture f;
    // Built from f, so it must stay declared after it: members are initialised in declaration
    // order.
    GameSceneParts p = buildGameScene(f);
    void SetUp() override { f.frame(); }
};

TEST_F(RewardedVideos, StartUpInitialisesWithTheAndroidIdAndLoadsThePlacement) {
    ASSERT_EQ(f.rewarded.initializations.size(), 1u);
    EXPECT_EQ(f.rewarded.initializations[0].gameId, p.ads->rewardIdAndroid);
    EXPECT_EQ(f.rewarded.initializations[0].testMode, p.ads->RewardTestMode);
    EXPECT_EQ(p.ads->rewardId, p.ads->rewardIdAndroid);
    ASSERT_EQ(f.rewarded.loads.size(), 1u);
    EXPECT_EQ(f.rewarded.loads[0].placementId, std::optional<std::string>("rewardedVideo"));
    EXPECT_FALSE(p.ads->IsReady);
    ASSERT_TRUE(f.rewarded.loadSucceeds());
    EXPECT_TRUE(p.ads->IsReady);
    EXPECT_TRUE(p.ads->gameObject().survivesSceneLoad());
    EXPECT_EQ(ShowRewardAd::inst(f.engine), p.ads);
}

TEST_F(RewardedVideos, NotReadyRequestsShowNothing) {
    // No load has been answered yet, so all three kinds of request are turned down: by name, by
    // product card and by flavour card.
    p.ads->ShowAd("machine");
    p.ads->ShowAdCall(*p.productButtons()[0]);
    p.ads->ShowAdCall(*p.raspberry);
    EXPECT_TRUE(f.rewarded.shows.empty());
}

TEST_F(RewardedVideos, ProductResultPerKind) {
    struct Case {
        ShowCompletionState state;
        bool unlocked;
    };
    // Completed comes last because the same button serves all three passes and nothing locks it
    // again; placed earlier, it would make the later checks for a closed lock fail.
    for (const Case c :
         {Case{ShowCompletionState::Skipped, false}, Case{ShowCompletionState::Unknown, false},
          Case{ShowCompletionState::Completed, true}}) {
        // Answers the load asked for at start-up or by the previous pass; without it the request
        // would show nothing.
        ASSERT_TRUE(f.rewarded.loadSucceeds());
        callButton& cheese = *p.productButtons()[0];
        p.ads->ShowAdCall(cheese);
        ASSERT_TRUE(f.rewarded.finishShow(c.state));
        EXPECT_EQ(cheese.Lock_Object->activeSelf(), !c.unlocked) << toString(c.state);
        EXPECT_EQ(f.prefs.hasKey("this_call_lock_key_cheese_1"), c.unlocked) << toString(c.state);
        EXPECT_EQ(p.picker->isActive, c.unlocked) << toString(c.state);
        EXPECT_FALSE(p.ads->IsReady);
        EXPECT_EQ(f.rewarded.openLoads(), 1);  // the next video is asked for
    }
}

TEST_F(RewardedVideos, FlavourResultPerKind) {
    for (auto state : {ShowCompletionState::Skipped, ShowCompletionState::Unknown}) {
        ASSERT_TRUE(f.rewarded.loadSucceeds());
        p.ads->ShowAdCall(*p.raspberry);
        ASSERT_TRUE(f.rewarded.finishShow(state));
        EXPECT_TRUE(p.raspberry->isLock());
        EXPECT_FALSE(f.prefs.hasKey("flavour_raspberry"));
    }
    ASSERT_TRUE(f.rewarded.loadSucceeds());
    p.ads->ShowAdCall(*p.raspberry);
    ASSERT_TRUE(f.rewarded.finishShow(ShowCompletionState::Completed));
    EXPECT_FALSE(p.raspberry->isLock());
    EXPECT_FALSE(p.raspberry->lockObject->activeSelf());
}

// The stored lock is taken when the video is asked for: a flavour or a product whose scene is
// replaced under the card (its object gone) is still unlocked when the video finishes.
TEST_F(RewardedVideos, ContentWhoseObjectWentUnderTheCardIsStillUnlocked) {
    ASSERT_TRUE(f.rewarded.loadSucceeds());
    p.ads->ShowAdCall(*p.raspberry);
    f.engine.destroyImmediate(p.raspberry->gameObject());
    ASSERT_TRUE(f.rewarded.finishShow(ShowCompletionState::Completed));
    EXPECT_EQ(f.prefs.getString("flavour_raspberry"), "False");

    ASSERT_TRUE(f.rewarded.loadSucceeds());
    callButton& cheese = *p.productButtons()[0];
    p.ads->ShowAdCall(cheese);
    f.engine.destroyImmediate(cheese.gameObject());
    ASSERT_TRUE(f.rewarded.finishShow(ShowCompletionState::Completed));
    EXPECT_EQ(f.prefs.getString("this_call_lock_key_cheese_1"), "False");
    // The vanished object must not be reported, as unlocking from a card needs no search by name.
    EXPECT_FALSE(f.capture.contains("no object named"));
}

// A finished video says so in the device language, after its unlock; a skipped or failed one,
// or a request with no video ready, shows no notice.
TEST(RewardedVideoNotice, OnlyAFinishedVideoShowsIt) {
    for (auto [language, text] : {std::pair{SystemLanguage::English, "Reward received!"},
                                  {SystemLanguage::Russian, "Награда получена!"}}) {
        // Each language gets its own engine and prefs, with the language set before the scene is
        // built; otherwise the machine unlocked in the first pass would carry over.
        GameFixture f;
        f.language.value = language;
        GameSceneParts p = buildGameScene(f);
        AdOverlay& overlay = buildAdOverlay(f.engine);
        // The search includes inactive objects, because the toast is not showing yet.
        const Text& notice = *f.engine.find("AdOverlay/Toast/Label", true)->getComponent<Text>();
        f.frame();
        p.ads->ShowAdCall(*p.raspberry);  // no video ready
        f.frame();
        EXPECT_FALSE(overlay.toastShowing());
        for (auto state : {ShowCompletionState::Skipped, ShowCompletionState::Unknown}) {
            ASSERT_TRUE(f.rewarded.loadSucceeds());
            p.ads->ShowAdCall(*p.raspberry);
            ASSERT_TRUE(f.rewarded.finishShow(state));
            f.frame();
            EXPECT_FALSE(overlay.toastShowing()) << toString(state);
        }
        ASSERT_TRUE(f.rewarded.loadSucceeds());
        p.ads->ShowAd("machine");
        ASSERT_TRUE(f.rewarded.finishShow(ShowCompletionState::Completed));
        EXPECT_FALSE(p.machine->isLock);
        f.frame();
        EXPECT_TRUE(overlay.toastShowing());
        EXPECT_EQ(notice.text(), text);
        // Waits 0.1 s past the notice's duration, so that the check does not fall on its very end.
        f.wait(ShowRewardAd::kRewardNoticeSeconds + 0.1f);
        EXPECT_FALSE(overlay.toastShowing());
    }
}

TEST_F(RewardedVideos, MachineSkippedLogsAndStaysLockedFinishedStoresFalse) {
    ASSERT_TRUE(f.rewarded.loadSucceeds());
    p.ads->ShowAd("machine");
    ASSERT_TRUE(f.rewarded.finishShow(ShowCompletionState::Skipped));
    EXPECT_TRUE(f.capture.contains(ShowRewardAd::kSkippedLine));
    EXPECT_FALSE(f.prefs.hasKey("machine"));
    EXPECT_TRUE(p.machine->isLock);

    ASSERT_TRUE(f.rewarded.loadSucceeds());
    p.ads->ShowAd("machine");
    ASSERT_TRUE(f.rewarded.finishShow(ShowCompletionState::Completed));
    EXPECT_EQ(f.prefs.getString("machine"), "False");
    EXPECT_FALSE(p.machine->isLock);
}

TEST_F(RewardedVideos, FinishedAnimalStoresOneAndRefreshesThatSelector) {
    GameObject& goat = f.engine.createObject("goatSelector");
    goat.setActive(false);  // found although inactive
    Selector& selector = goat.addComponent<Selector>();
    selector.lockobject = f.engine.createObject("lock", &goat);
    ASSERT_TRUE(f.rewarded.loadSucceeds());
    p.ads->ShowAd("goatSelector");
    ASSERT_TRUE(f.rewarded.finishShow(ShowCompletionState::Completed));
    // The flag has to be stored before the refresh: Unlocker() then reads 1, the comparison with 0
    // is false and the lock goes off. In the reverse order it would read 0 and leave the lock on.
    EXPECT_EQ(f.prefs.getInt("goatSelector", 0), 1);
    EXPECT_EQ(selector.refreshes, 1);
    EXPECT_FALSE(selector.lockobject->activeSelf());
}

TEST_F(RewardedVideos, FinishedAnimalWithoutItsObjectStillStoresTheFlag) {
    ASSERT_TRUE(f.rewarded.loadSucceeds());
    // No object of this name was made here. The flag is stored under the name itself, so the
    // missing object costs a log line and not the unlock.
    p.ads->ShowAd("sheepSelector");
    ASSERT_TRUE(f.rewarded.finishShow(ShowCompletionState::Completed));
    EXPECT_EQ(f.prefs.getInt("sheepSelector", 0), 1);
    EXPECT_TRUE(f.capture.contains("sheepSelector"));
}

TEST_F(RewardedVideos, TheLastRequestGetsTheResult) {
    ASSERT_TRUE(f.rewarded.loadSucceeds());
    p.ads->ShowAdCall(*p.raspberry);
    p.ads->ShowAd("machine");  // the video already asked for now reports to the machine
    ASSERT_TRUE(f.rewarded.finishShow(ShowCompletionState::Completed));
    // One finished show unlocks one thing: the earlier request is replaced, not queued.
    EXPECT_TRUE(p.raspberry->isLock());
    EXPECT_EQ(f.prefs.getString("machine"), "False");
}

TEST_F(RewardedVideos, EmptyZoneShowsAndReloadsTheDefaultPlacement) {
    // Changed after start-up has already made its load, so loads[0] keeps the earlier placement;
    // the show and the reload after it are the calls that see the new value.
    p.ads->ZoneID = "";
    ASSERT_TRUE(f.rewarded.loadSucceeds());
    p.ads->ShowAd("machine");
    ASSERT_EQ(f.rewarded.shows.size(), 1u);
    EXPECT_EQ(f.rewarded.shows[0].placementId, std::nullopt);
    ASSERT_TRUE(f.rewarded.finishShow(ShowCompletionState::Completed));
    ASSERT_EQ(f.rewarded.loads.size(), 2u);
    EXPECT_EQ(f.rewarded.loads[1].placementId, std::nullopt);
}

TEST_F(RewardedVideos, OfflineStartNeverRetries) {
    ASSERT_TRUE(f.rewarded.loadFails());
    // A second of frames gives a retry time to appear; the count must stay at the start-up load.
    f.wait(1);
    EXPECT_EQ(f.rewarded.loads.size(), 1u);
    p.ads->ShowAdCall(*p.productButtons()[0]);
    p.ads->ShowAd("machine");
    EXPECT_TRUE(f.rewarded.shows.empty());
}

TEST_F(RewardedVideos, FailedShowReportsNothingAndLoadsNoMore) {
    ASSERT_TRUE(f.rewarded.loadSucceeds());
    p.ads->ShowAd("machine");
    ASSERT_TRUE(f.rewarded.failShow());
    EXPECT_FALSE(p.ads->IsReady);
    EXPECT_FALSE(f.prefs.hasKey("machine"));
    // Unlike a completed, skipped or unknown result, a failed show asks for no further video, so
    // the start-up load remains the sole one.
    EXPECT_EQ(f.rewarded.loads.size(), 1u);
}

TEST_F(RewardedVideos, DuplicateDestroysItsObjectButStillInitialisesAndLoads) {
    // Settles the first component's load, so that the failure answered below belongs to the
    // duplicate.
    ASSERT_TRUE(f.rewarded.loadSucceeds());
    f.engine.createObject("again").addComponent<ShowRewardAd>();
    // Read before any frame runs: the duplicate initialises and loads while it is being added, and
    // its object is gone after the next frame.
    EXPECT_EQ(f.rewarded.initializations.size(), 2u);
    EXPECT_EQ(f.rewarded.loads.size(), 2u);
    ASSERT_TRUE(f.rewarded.loadFails());  // the duplicate's own load
    f.frame();
    EXPECT_EQ(f.engine.find("again", true), nullptr);
    EXPECT_EQ(ShowRewardAd::inst(f.engine), p.ads);
    // Readiness is kept per component, so the duplicate's failed load leaves the first one's
    // loaded video usable.
    EXPECT_TRUE(p.ads->IsReady);
}

}  // namespace
}  // namespace bw::test
