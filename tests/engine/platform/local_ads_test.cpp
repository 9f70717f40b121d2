#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/local_ads.h"

namespace bw {
namespace {

// Frames of 1/60 s on a clock the test owns, like the headless backend's.
struct Clock {
    // In seconds. It moves when a test moves it, so delays end on the same frame in every run.
    double now = 0;
    // The returned function reads now through this, so the Clock has to outlive the ads object
    // using it and must not be moved.
    AdClock fn() {
        return [this] { return now; };
    }
};

// Records every callback as one line.
class Recorder : public RewardedInitializationListener,
                 public RewardedLoadListener,
                 public RewardedShowListener {
  public:
    // Keeps a reference to the caller's vector, so the vector must outlive the recorder. This also
    // lets a test read the lines after the recorder itself is destroyed.
    explicit Recorder(std::vector<std::string>& lines) : lines_(lines) {}
    void OnInitializationComplete() override { lines_.push_back("init"); }
    void OnInitializationFailed(RewardedInitError, std::string_view) override {
        lines_.push_back("init failed");
    }
    void OnRewardLoaded(std::string_view id) override {
        lines_.push_back("loaded " + std::string(id));
    }
    // The message goes into the line as well, which is how the offline test can expect "no-fill
    // offline" at its end.
    void OnRewardFailedToLoad(std::string_view id, RewardedLoadError error,
                              std::string_view message) override {
        lines_.push_back("load failed " + std::string(id) + " " + loadError(error) + " " +
                         std::string(message));
    }
    void OnRewardShowStart(std::string_view id) override {
        lines_.push_back("start " + std::string(id));
    }
    void OnRewardShowClick(std::string_view id) override {
        lines_.push_back("click " + std::string(id));
    }
    void OnRewardShowComplete(std::string_view id, ShowCompletionState state) override {
        lines_.push_back("complete " + std::string(id) + " " + toString(state));
    }
    void OnRewardShowFailure(std::string_view id, RewardedShowError error,
                             std::string_view) override {
        lines_.push_back("show failed " + std::string(id) + " " + showError(error));
    }

  private:
    // Errors no test expects become "other", so an unexpected reason shows up as a mismatch in the
    // compared lines.
    static std::string loadError(RewardedLoadError e) {
        switch (e) {
            case RewardedLoadError::NotInitialized:
                return "not-initialized";
            case RewardedLoadError::NoFill:
                return "no-fill";
            default:
                return "other";
        }
    }
    static std::string showError(RewardedShowError e) {
        switch (e) {
            case RewardedShowError::NotReady:
                return "not-ready";
            case RewardedShowError::AlreadyShowing:
                return "already-showing";
            default:
                return "other";
        }
    }
    std::vector<std::string>& lines_;
};

class Rewarded : public ::testing::Test {
  protected:
    // The clock moves before update() runs, so an answer due within a step arrives in that same
    // step.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The float nearest to 1/60 lies slightly above it. 15 steps therefore add up to just
            // over 0.25 s and 60 steps to just over 1 s, and a delay ends on the expected frame
            // instead of one later.
            clock.now += static_cast<double>(1.0f / 60);  // the engine sums float steps
            sdk.update();
        }
    }
    // Initialised and one default video ready.
    void ready() {
        // Both delays start at the same moment: initialisation answers after 0.25 s and the load
        // after 1 s, so 60 frames cover both. The lines are cleared at the end so that a test sees
        // just what follows.
        sdk.initialize("1234567", true, &listener);
        sdk.load(std::nullopt, &listener);
        frames(60);
        // ASSERT_EQ returns from this helper alone; the calling test would run on after a failure
        // here.
        ASSERT_EQ(lines, (std::vector<std::string>{"init", "loaded rewardedVideo"}));
        lines.clear();
    }

    // Members are built in order of declaration, so clock has to stand before sdk, which takes its
    // function, and lines before listener, which refers to it.
    Clock clock;
    LocalRewardedVideo sdk{LocalAdFill::Filled, clock.fn()};
    std::vector<std::string> lines;
    Recorder listener{lines};
};

TEST_F(Rewarded, InitialisationAndLoadAnswerOnTheFramesTheirDelaysEnd) {
    sdk.initialize("1234567", true, &listener);
    // Loading is allowed as soon as initialize has been called; it need not wait for the "init"
    // answer.
    sdk.load("level", &listener);
    // 14 frames make about 0.233 s, just short of the 0.25 s delay.
    frames(14);
    EXPECT_TRUE(lines.empty());
    frames(1);  // 0.25 s
    EXPECT_EQ(lines, (std::vector<std::string>{"init"}));
    EXPECT_TRUE(sdk.initialized());
    // 15 + 44 = 59 frames, about 0.983 s, so the video is not ready yet; the next frame passes 1
    // s.
    frames(44);
    EXPECT_FALSE(sdk.ready("level"));
    frames(1);  // 1 s after the load
    EXPECT_EQ(lines, (std::vector<std::string>{"init", "loaded level"}));
    EXPECT_TRUE(sdk.ready("level"));
    EXPECT_FALSE(sdk.ready(std::nullopt));  // another placement
}

TEST_F(Rewarded, OfflineEveryLoadFailsWithNoFill) {
    // A second object on the fixture's clock. The fixture's own sdk is neither initialised nor
    // updated here, so the lines come from the offline one.
    LocalRewardedVideo offline{LocalAdFill::Offline, clock.fn()};
    offline.initialize("1", true, &listener);
    offline.load(std::nullopt, &listener);
    for (int i = 0; i < 60; ++i) {
        clock.now += 1.0 / 60;
        offline.update();
    }
    EXPECT_EQ(lines,
              (std::vector<std::string>{"init", "load failed rewardedVideo no-fill offline"}));
    EXPECT_FALSE(offline.ready(std::nullopt));
}

TEST_F(Rewarded, LoadBeforeInitialiseFailsOnTheNextUpdate) {
    sdk.load(std::nullopt, &listener);
    EXPECT_TRUE(lines.empty());  // never inside the call
    frames(1);
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
    // message after the reason free.
    EXPECT_EQ(lines[0].rfind("load failed rewardedVideo not-initialized", 0), 0u) << lines[0];
}

TEST_F(Rewarded, AVideoCountsDownFiveSecondsThenCompletesAndIsUsedUp) {
    ready();
    sdk.show(std::nullopt, &listener);
    EXPECT_TRUE(sdk.playing());
    // The countdown is set by show() itself, while the "start" line waits for the next update.
    EXPECT_EQ(sdk.countdown(), 5);
    frames(1);
    EXPECT_EQ(lines, (std::vector<std::string>{"start rewardedVideo"}));
    EXPECT_EQ(sdk.countdown(), 5);  // 4.98 s left shows as 5
    // The countdown rounds the remaining time up. After 60 frames slightly less than 4 s remain,
    // which shows as 4; after 240 frames slightly less than 1 s remains, which shows as 1.
    frames(59);
    EXPECT_EQ(sdk.countdown(), 4);
    frames(180);
    EXPECT_EQ(sdk.countdown(), 1);
    frames(59);
    EXPECT_TRUE(sdk.playing());
    frames(1);  // 5 s
    EXPECT_FALSE(sdk.playing());
    EXPECT_EQ(sdk.countdown(), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"start rewardedVideo",
                                               "complete rewardedVideo completed"}));
    // One load pays for one showing, so a second show without a new load fails as not ready, again
    // on an update and not inside the call.
    sdk.show(std::nullopt, &listener);
    frames(1);
    EXPECT_EQ(lines.back(), "show failed rewardedVideo not-ready");
}

TEST_F(Rewarded, SkipEndsTheVideoAsSkippedAndNothingCompletesLater) {
    ready();
    sdk.show(std::nullopt, &listener);
    // 90 frames are 1.5 s, well inside the 5 s video. The click is reported but does not end it,
    // so there is still something to skip.
    frames(90);
    EXPECT_TRUE(sdk.click());
    EXPECT_TRUE(sdk.skip());
    EXPECT_FALSE(sdk.playing());
    // With nothing playing, skip() returns false and adds no second "complete" line.
    EXPECT_FALSE(sdk.skip());
    // 400 frames are about 6.7 s, past the point where the skipped video would have ended by
    // itself.
    frames(400);
    EXPECT_EQ(lines, (std::vector<std::string>{"start rewardedVideo", "click rewardedVideo",
                                               "complete rewardedVideo skipped"}));
}

TEST_F(Rewarded, ShowsThatCannotPlayFailWithTheReason) {
    sdk.initialize("1", true, &listener);
    // 20 frames pass the 0.25 s delay, so "init" has arrived and can be cleared away.
    frames(20);
    lines.clear();
    sdk.show(std::nullopt, &listener);  // nothing loaded
    frames(1);
    EXPECT_EQ(lines, (std::vector<std::string>{"show failed rewardedVideo not-ready"}));

    // Two loads on the same placement stock two videos rather than replacing one with the other.
    sdk.load(std::nullopt, &listener);
    sdk.load(std::nullopt, &listener);
    frames(60);
    lines.clear();
    sdk.show(std::nullopt, &listener);
    sdk.show(std::nullopt, &listener);  // the second video waits while the first plays
    frames(1);
    EXPECT_EQ(lines, (std::vector<std::string>{"start rewardedVideo",
                                               "show failed rewardedVideo already-showing"}));
    // The refused show did not use up the second video.
    EXPECT_TRUE(sdk.ready(std::nullopt));
}

TEST_F(Rewarded, ForgottenListenersHearNothingAndMayBeGone) {
    std::vector<std::string> gone;
    auto dying = std::make_unique<Recorder>(gone);
    sdk.initialize("1", true, dying.get());
    sdk.load(std::nullopt, dying.get());
    // The sdk was given a raw pointer, so forget() has to come before the listener is destroyed;
    // otherwise the coming answers would call into freed memory.
    sdk.forget(*dying);
    dying.reset();
    frames(60);
    EXPECT_TRUE(gone.empty());
    EXPECT_TRUE(sdk.initialized());  // the answers still took effect
    EXPECT_TRUE(sdk.ready(std::nullopt));

    dying = std::make_unique<Recorder>(gone);
    sdk.show(std::nullopt, dying.get());
    frames(1);
    EXPECT_EQ(gone, (std::vector<std::string>{"start rewardedVideo"}));
    // This time the listener leaves in the middle of playback, after "start" and before
    // "complete".
    sdk.forget(*dying);
    dying.reset();
    // Together with the frame above this makes 301 frames, just over the 5 s the video lasts.
    frames(300);
    EXPECT_FALSE(sdk.playing());  // the video ran out all the same
    // The single line is "start"; the completion had nobody to go to.
    EXPECT_EQ(gone.size(), 1u);
}

// A listener that asks again from inside its callback gets its answer on the next update.
class Retrier : public RewardedShowListener {
  public:
    explicit Retrier(RewardedVideoSdk& sdk) : sdk_(sdk) {}
    void OnRewardShowStart(std::string_view) override {}
    void OnRewardShowClick(std::string_view) override {}
    void OnRewardShowComplete(std::string_view, ShowCompletionState) override {}
    void OnRewardShowFailure(std::string_view, RewardedShowError, std::string_view) override {
        ++failures;
        // Nothing is loaded, so this show fails too and leads to another callback. If it were
        // answered within the same update, the two would call each other without end.
        sdk_.show(std::nullopt, this);
    }
    int failures = 0;

  private:
    RewardedVideoSdk& sdk_;
};

TEST_F(Rewarded, ARetryFromACallbackWaitsForTheNextUpdate) {
    Retrier retrier(sdk);
    sdk.show(std::nullopt, &retrier);
    frames(3);
    // The show from the test fails on frame 1, the retry made there on frame 2, and the next on
    // frame 3.
    EXPECT_EQ(retrier.failures, 3);
    // The third failure has queued a fourth show that holds a pointer to retrier. The local object
    // dies before the fixture's sdk, so that pointer must be dropped first.
    sdk.forget(retrier);
}

class MobileAds : public ::testing::Test {
  protected:
    // Same stepping as in Rewarded: time first, then update(), with float steps whose sum slightly
    // exceeds the round value.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock.now += static_cast<double>(1.0f / 60);
            ads.update();
        }
    }
    Clock clock;
    LocalMobileAds ads{LocalAdFill::Filled, clock.fn()};
};

TEST_F(MobileAds, InitialisationCompletesAfterAQuarterSecond) {
    int done = 0;
    // The lambda counts through a reference to done, so done has to live until the last update of
    // this test.
    ads.initialize([&] { ++done; });
    ads.initializeMediationPartner();
    frames(14);
    EXPECT_EQ(done, 0);
    frames(1);
    EXPECT_EQ(done, 1);
    frames(30);
    // Further updates do not repeat the completion.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(ads.partnerInitializations(), 1);
    // The height follows from the width asked for: 50 at 360 wide and 90 at 800 wide.
    EXPECT_EQ(ads.anchoredAdaptiveBannerSize(360), (AdSize{360, 50}));
    EXPECT_EQ(ads.anchoredAdaptiveBannerSize(800), (AdSize{800, 90}));
}

TEST_F(MobileAds, ABannerShowsOnceLoadedUntilHiddenAndGoesWithItsOwner) {
    auto banner = ads.createBanner("unit", {360, 50}, AdPosition::Bottom);
    // No show() is needed the first time: a loaded banner appears by itself, here on the 60th
    // frame, 1 s after the load.
    banner->load({});
    frames(59);
    EXPECT_EQ(ads.visibleBanner(), nullptr);
    frames(1);
    ASSERT_NE(ads.visibleBanner(), nullptr);
    EXPECT_EQ(ads.visibleBanner()->unitId(), "unit");
    banner->hide();
    EXPECT_EQ(ads.visibleBanner(), nullptr);
    // hide() keeps the loaded content, so show() brings the banner back at once, with no new load
    // and no update in between.
    banner->show();
    EXPECT_NE(ads.visibleBanner(), nullptr);
    // Giving up the caller's pointer takes the banner down, so code that wants it on screen has to
    // keep that pointer.
    banner.reset();
    EXPECT_EQ(ads.visibleBanner(), nullptr);
}

TEST_F(MobileAds, AnInterstitialShowsOncePerLoadAndRaisesClosedOnClose) {
    auto ad = ads.createInterstitial("unit");
    int closed = 0;
    ad->subscribeClosed([&](InterstitialAd&) { ++closed; });
    ad->show();  // not loaded: nothing
    EXPECT_EQ(ads.showingInterstitial(), nullptr);
    ad->load({});
    frames(60);
    ASSERT_TRUE(ad->isLoaded());
    ad->show();
    // Showing spends the load at once, before any update; another showing would need another load.
    EXPECT_FALSE(ad->isLoaded());
    EXPECT_EQ(ads.showingInterstitial(), ad.get());

    ad.reset();  // the network holds it while it is up
    ASSERT_NE(ads.showingInterstitial(), nullptr);
    // The closed handler runs inside this call, as the count below shows without an update. The
    // handler outlived the caller's pointer along with the ad.
    EXPECT_TRUE(ads.closeInterstitial());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(ads.showingInterstitial(), nullptr);
    EXPECT_FALSE(ads.closeInterstitial());
}

TEST_F(MobileAds, UnsubscribedHandlersAreNotCalled) {
    // The cast gives access to close() on the local ad itself. It is unchecked, and holds because
    // a LocalMobileAds made the ad.
    auto ad = std::static_pointer_cast<LocalInterstitialAd>(ads.createInterstitial("unit"));
    int first = 0, second = 0;
    const int token = ad->subscribeClosed([&](InterstitialAd&) { ++first; });
    ad->subscribeClosed([&](InterstitialAd&) { ++second; });
    // The token names one subscription, so the second handler stays in place and is still called
    // on close.
    ad->unsubscribeClosed(token);
    ad->load({});
    frames(60);
    ad->show();
    EXPECT_TRUE(ad->close());
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST(LocalMobileAdsOffline, NothingEverLoads) {
    Clock clock;
    LocalMobileAds ads{LocalAdFill::Offline, clock.fn()};
    auto banner = ads.createBanner("b", {360, 50}, AdPosition::Bottom);
    auto ad = ads.createInterstitial("i");
    banner->load({});
    ad->load({});
    // A single jump far past the 1 s load delay stands in for many frames; one update is enough to
    // bring the answers due.
    clock.now = 10;
    ads.update();
    EXPECT_EQ(ads.visibleBanner(), nullptr);
    EXPECT_FALSE(ad->isLoaded());
    // With no load to spend, show() does nothing, so no interstitial comes up.
    ad->show();
    EXPECT_EQ(ads.showingInterstitial(), nullptr);
}

}  // namespace
}  // namespace bw
