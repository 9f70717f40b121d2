/*
 * Tests the ad doubles that stand in for the real networks. A call to load, show or initialize is
 * only recorded, and the test then answers it by hand with calls such as loadSucceeds() or
 * finishShow(), which return false when nothing is waiting. The listener turns each callback into
 * a line of text, so a whole session can be compared as one list, order included. Banners and
 * interstitials are seen from two sides: the handle the game would hold, and the double's own
 * record of it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/mobile_ads.h"
#include "engine/platform/rewarded_video.h"

namespace bw {
namespace {

// Listens to every step and, like the game, asks for the next video after each show.
class Listener : public RewardedInitializationListener,
                 public RewardedLoadListener,
                 public RewardedShowListener {
  public:
    // Only a reference is kept, for the reload after a show, so the sdk must outlive the listener.
    explicit Listener(RewardedVideoSdk& sdk) : sdk_(sdk) {}
    void OnInitializationComplete() override { events.push_back("init"); }
    void OnInitializationFailed(RewardedInitError, std::string_view message) override {
        events.push_back("init failed: " + std::string(message));
    }
    void OnRewardLoaded(std::string_view id) override {
        events.push_back("loaded " + std::string(id));
    }
    void OnRewardFailedToLoad(std::string_view id, RewardedLoadError error,
                              std::string_view) override {
        // Keeps "no fill" apart from the other errors, as it means an answer without an ad.
        events.push_back("load failed " + std::string(id) +
                         (error == RewardedLoadError::NoFill ? " no fill" : " other"));
    }
    void OnRewardShowStart(std::string_view id) override {
        events.push_back("start " + std::string(id));
    }
    void OnRewardShowClick(std::string_view id) override {
        events.push_back("click " + std::string(id));
    }
    void OnRewardShowComplete(std::string_view id, ShowCompletionState state) override {
        events.push_back("complete " + std::string(id) + " " + toString(state));
        // Calls back into the sdk while the sdk is still reporting the show, so the double must
        // allow a new load at that point.
        sdk_.load("rewardedVideo", this);
    }
    void OnRewardShowFailure(std::string_view id, RewardedShowError, std::string_view) override {
        events.push_back("show failed " + std::string(id));
    }
    std::vector<std::string> events;

  private:
    RewardedVideoSdk& sdk_;
};

TEST(FakeRewardedVideoSdk, TestDecidesEachAnswerInOrder) {
    FakeRewardedVideoSdk sdk;
    Listener listener(sdk);
    sdk.initialize("1234567", true, &listener);
    // The load may be asked for while initialization is still open; both wait for their answers.
    sdk.load("rewardedVideo", &listener);
    ASSERT_EQ(sdk.initializations.size(), 1u);
    EXPECT_EQ(sdk.initializations[0].gameId, "1234567");
    EXPECT_TRUE(sdk.initializations[0].testMode);
    EXPECT_TRUE(listener.events.empty());  // nothing happens until the test says so

    EXPECT_TRUE(sdk.completeInitialization());
    EXPECT_TRUE(sdk.loadSucceeds());
    sdk.show(std::nullopt, &listener);  // the default placement
    EXPECT_TRUE(sdk.startShow());
    EXPECT_TRUE(sdk.clickShow());
    EXPECT_TRUE(sdk.finishShow(ShowCompletionState::Completed));
    // The completion asked for the next load from inside the callback.
    EXPECT_EQ(sdk.openLoads(), 1);
    // Answers the load that the listener asked for on completion, not the first one.
    EXPECT_TRUE(sdk.loadFails());
    // Accepted although the last load failed: the double does not link the two, and the test picks
    // the outcome.
    sdk.show("customPlacement", &listener);
    EXPECT_TRUE(sdk.failShow());
    EXPECT_FALSE(sdk.finishShow(ShowCompletionState::Skipped));  // nothing open

    EXPECT_EQ(listener.events, (std::vector<std::string>{
                                   "init",
                                   "loaded rewardedVideo",
                                   "start rewardedVideo",
                                   "click rewardedVideo",
                                   "complete rewardedVideo completed",
                                   "load failed rewardedVideo no fill",
                                   "show failed customPlacement",
                               }));
    // The record keeps what the caller passed, while the callbacks above name the default
    // placement.
    EXPECT_EQ(sdk.shows[0].placementId, std::nullopt);
}

TEST(FakeRewardedVideoSdk, ForgottenListenerIsNotCalled) {
    FakeRewardedVideoSdk sdk;
    std::vector<std::string> survivor;
    {
        Listener gone(sdk);
        sdk.initialize("id", false, &gone);
        sdk.load("rewardedVideo", &gone);
        // Must happen before the listener dies at the end of the block; otherwise the answers
        // below would go to a destroyed object.
        sdk.forget(gone);
    }
    // Still true, because the request itself stays open after its listener is forgotten.
    EXPECT_TRUE(sdk.completeInitialization());
    EXPECT_TRUE(sdk.loadSucceeds());  // answered, but to nobody
    EXPECT_EQ(sdk.openLoads(), 0);
}

TEST(FakeMobileAdsSdk, BannerAndInterstitialFollowTheScript) {
    FakeMobileAdsSdk sdk;
    int completions = 0;
    sdk.initialize([&] { ++completions; });
    sdk.initializeMediationPartner();
    EXPECT_TRUE(sdk.completeInitialization());
    // The first answer used up the request, so the callback runs once.
    EXPECT_FALSE(sdk.completeInitialization());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(sdk.partnerInitializations, 1);

    AdSize size = sdk.anchoredAdaptiveBannerSize(360);
    EXPECT_EQ(size, (AdSize{360, 50}));
    auto banner = sdk.createBanner("banner-unit", size, AdPosition::Bottom);
    banner->load(AdRequest{});
    ASSERT_EQ(sdk.banners.size(), 1u);
    // The same banner as the handle, so hide() on the handle shows up here.
    auto& fakeBanner = *sdk.banners[0];
    EXPECT_EQ(fakeBanner.unitId, "banner-unit");
    EXPECT_EQ(fakeBanner.position, AdPosition::Bottom);
    // A load that has been asked for but not answered shows nothing.
    EXPECT_FALSE(fakeBanner.visible());
    fakeBanner.finishLoad(true);
    EXPECT_TRUE(fakeBanner.visible());
    banner->hide();
    EXPECT_FALSE(fakeBanner.visible());

    auto ad = sdk.createInterstitial("inter-unit");
    ad->load(AdRequest{});
    ad->show();  // not loaded: nothing shows
    auto& fake = *sdk.interstitials[0];
    EXPECT_EQ(fake.shown, 0);
    fake.finishLoad(true);
    EXPECT_TRUE(ad->isLoaded());
    ad->show();
    EXPECT_EQ(fake.shown, 1);
    // Counts both calls, while shown counts only the one that had an ad ready.
    EXPECT_EQ(fake.showCalls, 2);
    // Showing uses up the ad; another show needs another load.
    EXPECT_FALSE(ad->isLoaded());

    // A handler that unsubscribes itself and asks for the next ad, as the game does.
    int closes = 0;
    int token = 0;
    // The handler captures token by reference because its value is known only after subscribing; a
    // copy would still be 0.
    token = ad->subscribeClosed([&](InterstitialAd& sender) {
        ++closes;
        // Changes the subscriber list while close() is going through it.
        sender.unsubscribeClosed(token);
        // The returned handle is dropped at once, yet the record stays in interstitials and is
        // read below.
        sdk.createInterstitial("inter-unit")->load(AdRequest{});
    });
    fake.close();
    // The handler has left by now, so closes stays at 1.
    fake.close();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(fake.subscribers(), 0);
    ASSERT_EQ(sdk.interstitials.size(), 2u);
    EXPECT_EQ(sdk.interstitials[1]->loads.size(), 1u);
}

}  // namespace
}  // namespace bw
