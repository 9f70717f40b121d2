/*
 * Drives AdNetworkController with a fake ad SDK and screen and judges it by what those fakes
 * recorded. The fixture provides both services, makes the controller and runs one frame, so a test
 * starts with a banner and one interstitial requested but not yet loaded. From there it answers
 * the load by hand, counts scene changes or asks for a show, and reads the newest interstitial.
 * The last test leaves the fixture aside to run without an SDK.
 */
#include "ads/ad_network_controller.h"

#include <gtest/gtest.h>

#include "engine/platform/device.h"
#include "engine/platform/mobile_ads.h"
#include "game/main_controller.h"
#include "support/game_fixture.h"

namespace bw::test {
namespace {

struct BannerAndInterstitials : ::testing::Test {
    GameFixture f;
    FakeMobileAdsSdk sdk;
    FakeScreen screen{1080, 1920, 320.0f};  // 540 dp wide
    AdNetworkController* ads = nullptr;

    // Both services must be in place before the frame that starts the controller, because without
    // an SDK it turns its ads off. Scene 1 gives countedChange() something to load.
    void SetUp() override {
        f.engine.services().provide<MobileAdsSdk>(sdk);
        f.engine.services().provide<Screen>(screen);
        f.engine.scenes().add(1, "Next", [](Engine& e) { e.createObject("next"); });
        ads = make();
        f.frame();
    }
    // The engine owns the component, so the pointer goes stale when a duplicate destroys itself;
    // take a Ref before running frames in that case.
    AdNetworkController* make() {
        AdNetworkController* made = nullptr;
        f.engine.build([&](Engine& e) {
            made = &e.createObject("AdNetworkController").addComponent<AdNetworkController>();
        });
        return made;
    }
    // The newest request. After a close this is another ad, so keep a reference to go on checking
    // the old one.
    FakeInterstitialAd& current() { return *sdk.interstitials.back(); }
    // A scene change as the callers make it: the load, then the counted step.
    void countedChange() {
        f.engine.scenes().loadScene(1);
        AdNetworkController::CountSceneChange(f.engine);
        f.frame();
    }
};

TEST_F(BannerAndInterstitials, StartInitialisesAndRequestsTheBannerAndAnInterstitial) {
    EXPECT_EQ(AdNetworkController::Instance(f.engine), ads);
    EXPECT_TRUE(ads->gameObject().survivesSceneLoad());
    EXPECT_EQ(sdk.initializeCalls, 1);
    EXPECT_TRUE(sdk.completeInitialization()) << "a completion callback was given";
    EXPECT_EQ(sdk.partnerInitializations, 1);
    EXPECT_TRUE(ads->inited);
    EXPECT_EQ(ads->bannerId, ads->bannerIdAndroid);
    EXPECT_EQ(ads->interId, ads->interIdAndroid);

    ASSERT_EQ(sdk.banners.size(), 1u);
    const FakeBannerView& banner = *sdk.banners[0];
    EXPECT_EQ(banner.unitId, ads->bannerIdAndroid);
    EXPECT_EQ(banner.position, AdPosition::Bottom);
    // Density-independent width is pixels x 160 / dpi: 1080 x 160 / 320 = 540.
    EXPECT_EQ(sdk.sizeRequests, std::vector<int>{540});
    EXPECT_EQ(banner.size, (AdSize{540, 50}));
    EXPECT_EQ(banner.loads.size(), 1u);

    ASSERT_EQ(sdk.interstitials.size(), 1u);
    EXPECT_EQ(current().unitId, ads->interIdAndroid);
    EXPECT_EQ(current().loads.size(), 1u);
    EXPECT_EQ(current().subscribers(), 1);
    EXPECT_FALSE(ads->IsLoaded());
    current().finishLoad(true);
    EXPECT_TRUE(ads->IsLoaded());
}

TEST_F(BannerAndInterstitials, EverySecondCountedChangeShowsTheInterstitial) {
    std::vector<int> shownAfter;
    for (int change = 1; change <= 4; ++change) {
        current().finishLoad(true);
        const int before = current().shown;
        FakeInterstitialAd& ad = current();
        countedChange();
        EXPECT_EQ(ads->loadingsCount, change);
        if (ad.shown > before) {
            shownAfter.push_back(change);
            ad.close();  // the player closes it: a fresh one loads for the next chance
            EXPECT_NE(&current(), &ad);
            EXPECT_EQ(ad.subscribers(), 0) << "the closed one is let go";
            EXPECT_EQ(current().loads.size(), 1u);
        }
    }
    EXPECT_EQ(shownAfter, (std::vector<int>{2, 4}));
    // One from start-up plus one after each of the two closes, at changes 2 and 4.
    EXPECT_EQ(sdk.interstitials.size(), 3u);
}

TEST_F(BannerAndInterstitials, AnUnloadedInterstitialIsSkippedAndTheChanceIsNotKept) {
    ads->Show(0);
    EXPECT_EQ(current().shown, 0);
    countedChange();
    countedChange();  // its turn, still loading
    EXPECT_EQ(current().shown, 0);
    EXPECT_EQ(ads->loadingsCount, 2);
    // The load completes after the second change has passed; the frames that follow would reveal a
    // show left waiting for it.
    current().finishLoad(true);
    f.frames(3);
    EXPECT_EQ(current().shown, 0);
    countedChange();  // the third shows nothing
    EXPECT_EQ(current().shown, 0);
    countedChange();
    EXPECT_EQ(current().shown, 1);
}

TEST_F(BannerAndInterstitials, ALaterShowWaitsItsTime) {
    current().finishLoad(true);
    ads->Show(0.5f);
    // 0.45 s falls short of the 0.5 s delay and the next 0.1 s brings it to 0.55 s, leaving room
    // for frame steps on both sides.
    f.wait(0.45f);
    EXPECT_EQ(current().shown, 0);
    f.wait(0.1f);
    EXPECT_EQ(current().shown, 1);
}

TEST_F(BannerAndInterstitials, RemoveAdsHidesTheBannerAndStopsEverything) {
    FakeBannerView& banner = *sdk.banners[0];
    banner.finishLoad(true);
    current().finishLoad(true);
    ads->Show(0.2f);  // pending when the ads go
    ads->RemoveAds();
    EXPECT_FALSE(ads->isEnabled);
    EXPECT_TRUE(banner.hidden);
    EXPECT_FALSE(banner.visible());
    EXPECT_TRUE(ads->IsLoaded());
    ads->Show(0);
    countedChange();
    countedChange();
    // 0.3 s outlasts the 0.2 s delay, so the show pending at RemoveAds() has had its time and must
    // still not reach the ad.
    f.wait(0.3f);
    EXPECT_EQ(current().showCalls, 0);

    current().close();
    EXPECT_EQ(sdk.interstitials.size(), 1u) << "no new request after a close";
    ads->RequestBanner();
    ads->RequestInterstitial();
    EXPECT_EQ(sdk.banners.size(), 1u);
    EXPECT_EQ(sdk.interstitials.size(), 1u);
}

TEST_F(BannerAndInterstitials, InitOnlyRequestsOnce) {
    // The frame in SetUp has already requested the banner, so this call finds the work done and
    // must not add another.
    ads->Init(true);
    EXPECT_FALSE(ads->isEnabled) << "a second Init(true) removes the ads";
    EXPECT_EQ(sdk.banners.size(), 1u);
    EXPECT_TRUE(sdk.banners[0]->hidden);
}

TEST_F(BannerAndInterstitials, ADuplicateDestroysItselfAndTheCountGoesOn) {
    countedChange();
    countedChange();
    AdNetworkController* second = make();
    Ref<AdNetworkController> secondRef(*second);
    f.frames(2);
    EXPECT_FALSE(secondRef) << "the newcomer went";
    EXPECT_EQ(AdNetworkController::Instance(f.engine), ads);
    EXPECT_EQ(sdk.initializeCalls, 1);
    EXPECT_EQ(sdk.banners.size(), 1u);
    countedChange();
    // Two changes before the duplicate and one after it: the newcomer neither reset the count nor
    // took it over.
    EXPECT_EQ(ads->loadingsCount, 3);
}

TEST_F(BannerAndInterstitials, EnsureMakesOneControllerOnly) {
    ensureAdNetworkController(f.engine);
    EXPECT_EQ(f.engine.findObjectsOfType<AdNetworkController>(true).size(), 1u);

    GameFixture other;
    other.engine.build([](Engine& e) {
        ensureAdNetworkController(e);
        ensureAdNetworkController(e);  // the first has not started yet
    });
    EXPECT_EQ(other.engine.findObjectsOfType<AdNetworkController>(true).size(), 1u);
}

TEST_F(BannerAndInterstitials, TheGameScenesWayBackCounts) {
    MainController* controller = nullptr;
    f.engine.build(
        [&](Engine& e) { controller = &e.createObject("Game").addComponent<MainController>(); });
    f.frame();
    current().finishLoad(true);
    controller->Back();
    // The second counted change, so the loaded interstitial is due. Back() does the counting
    // itself, without countedChange().
    controller->Back();
    EXPECT_EQ(ads->loadingsCount, 2);
    EXPECT_EQ(current().shown, 1);
}

// Uses a plain GameFixture, because the other fixture provides an SDK in SetUp.
TEST(BannerAndInterstitialsWithoutAnSdk, BehaveAsAfterRemoveAds) {
    GameFixture f;
    AdNetworkController* ads = nullptr;
    f.engine.build(
        [&](Engine& e) { ads = &e.createObject("Ads").addComponent<AdNetworkController>(); });
    f.frame();
    EXPECT_EQ(AdNetworkController::Instance(f.engine), ads);
    EXPECT_FALSE(ads->isEnabled);
    // True although no interstitial was ever requested: with the ads off, IsLoaded() is no proof
    // that one can be shown.
    EXPECT_TRUE(ads->IsLoaded());
    ads->Show(0);
    ads->SceneLoading();
    ads->SceneLoading();
    EXPECT_EQ(ads->loadingsCount, 2);
    EXPECT_TRUE(f.capture.contains("no mobile ads SDK"));
}

}  // namespace
}  // namespace bw::test
