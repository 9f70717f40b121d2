/*
 * Starts whole headless apps and checks how the ad and share services are wired into them. The
 * tests call the services directly, then hand a short script to game.run, whose frames and waits
 * move the app on so that loads, shows and toasts can progress before anything is checked.
 * Outcomes are seen either through listeners that keep the last callback as a word, or through
 * script expectations on the objects under AdOverlay. The listeners live on the test's stack, so
 * each one handed to the sdk is taken back with forget before the test leaves its scope.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app_fixture.h"
#include "engine/platform/local_ads.h"
#include "engine/sdl/desktop_platform.h"
#include "share/native_features.h"

namespace bw::app::test {
namespace {

struct Loads : RewardedLoadListener {
    void OnRewardLoaded(std::string_view) override { result = "loaded"; }
    void OnRewardFailedToLoad(std::string_view, RewardedLoadError, std::string_view) override {
        result = "failed";
    }
    // Stays empty until a callback runs, so a load that never answers matches neither "loaded" nor
    // "failed".
    std::string result;
};

AppOptions withAds(AdsMode mode) {
    AppOptions o;
    o.ads = mode;
    return o;
}

// Off is not a stronger Offline: it takes away the MobileAdsSdk service, yet the rewarded video
// service is still there and its load succeeds. Offline keeps both services and makes the load
// fail.
TEST(AdsWiring, TheAdsSwitchChoosesWhatLoadsAndWhetherBannersExist) {
    struct Case {
        AdsMode mode;
        const char* load;
        bool mobileAds;
    };
    for (const Case c :
         {Case{AdsMode::Filled, "loaded", true}, Case{AdsMode::Offline, "failed", true},
          Case{AdsMode::Off, "loaded", false}}) {
        // The mode is an option given at creation, so every case needs its own app.
        HeadlessApp game(registerGameScenes, withAds(c.mode));
        ASSERT_TRUE(game.ok());
        Services& s = game.app().engine().services();
        EXPECT_EQ(s.has<MobileAdsSdk>(), c.mobileAds);
        RewardedVideoSdk* sdk = s.get<RewardedVideoSdk>();
        ASSERT_NE(sdk, nullptr);
        Loads loads;
        sdk->initialize("1", true, nullptr);
        sdk->load(std::nullopt, &loads);
        const auto r = game.run("wait 1\n");
        ASSERT_EQ(r.code, kExitOk) << r.err;
        EXPECT_EQ(loads.result, c.load);
        // loads is declared after game and so is destroyed before it; the sdk, still alive then,
        // must not be left holding the listener.
        sdk->forget(loads);
    }
}

// The app moves the networks on, not the cards that show them: with no overlay at all, a video
// still loads, plays for its length and reports its end.
TEST(AdsWiring, TheAppMovesTheNetworksOnWithoutTheOverlay) {
    HeadlessApp game;
    ASSERT_TRUE(game.ok());
    Engine& engine = game.app().engine();
    GameObject* overlay = engine.find("AdOverlay", true);
    ASSERT_NE(overlay, nullptr);
    // Gone before the first load, so no card can have a part in the load, the playing or the
    // ending.
    engine.destroyImmediate(*overlay);
    auto& sdk = *engine.services().get<LocalRewardedVideo>();
    struct Shows : RewardedShowListener {
        void OnRewardShowStart(std::string_view) override {}
        void OnRewardShowClick(std::string_view) override {}
        void OnRewardShowComplete(std::string_view, ShowCompletionState state) override {
            // Keeps how the show ended, not just that it ended, so another completion state would
            // not pass for "completed".
            result = toString(state);
        }
        void OnRewardShowFailure(std::string_view, RewardedShowError, std::string_view) override {
            result = "failed";
        }
        std::string result;
    } shows;
    Loads loads;
    sdk.initialize("1", true, nullptr);
    sdk.load(std::nullopt, &loads);
    ASSERT_EQ(game.run("wait 1\n").code, kExitOk);
    EXPECT_EQ(loads.result, "loaded");
    sdk.show(std::nullopt, &shows);
    // Six seconds outlast the video, whose card starts its countdown at 5 in the next test.
    ASSERT_EQ(game.run("wait 6\n").code, kExitOk);
    EXPECT_EQ(shows.result, "completed");
    sdk.forget(loads);
    sdk.forget(shows);
}

TEST(AdsWiring, ScriptsReachTheCardsByTheirPaths) {
    HeadlessApp game;
    ASSERT_TRUE(game.ok());
    auto& sdk = *game.app().engine().services().get<LocalRewardedVideo>();
    sdk.initialize("1", true, nullptr);
    sdk.load(std::nullopt, nullptr);
    ASSERT_EQ(game.run("wait 1\n").code, kExitOk);
    sdk.show(std::nullopt, nullptr);
    // One frame puts the card up with the countdown still at 5. The change to scene 9 at the end
    // checks that the overlay outlives the scene it was first shown in.
    const auto r = game.run(
        "frames 1\n"
        "expect AdOverlay/RewardedCard.activeSelf == true\n"
        "expect AdOverlay/RewardedCard/Countdown.Text.text == 5\n"
        "tap AdOverlay/RewardedCard/Skip\n"
        "expect AdOverlay/RewardedCard.activeSelf == false\n"
        "scene 9\n"
        "frames 1\n"
        "expect AdOverlay.activeSelf == true\n");
    EXPECT_EQ(r.code, kExitOk) << r.out << r.err;
}

TEST(AdsWiring, AShareNoticeShowsAsAToastNamingTheFile) {
    HeadlessApp game;
    ASSERT_TRUE(game.ok());
    const auto file = game.dataDir() / "share.png";
    // The unnamed stream is closed at the end of this statement, so the picture is on disk before
    // it is shared.
    std::ofstream(file) << "png";
    game.app().engine().services().get<ShareSheet>()->share({"Look at my cow!", file});
    const auto r = game.run(
        "frames 1\n"
        "expect AdOverlay/Toast.activeSelf == true\n"
        "expect AdOverlay/Toast/Label.Text.text contains share.png\n"
        "wait 3\n"
        "expect AdOverlay/Toast.activeSelf == false\n");
    EXPECT_EQ(r.code, kExitOk) << r.out << r.err;
    // The clipboard receives the text of the share, without the file's path.
    EXPECT_EQ(game.app().backend().clipboard().text(), "Look at my cow!");
}

// Once a scene has made the device features, the notice is their toast: a long one, shown by
// the overlay since the desktop knows no native class (one line at creation says so).
TEST(AdsWiring, AfterTheMenuTheShareNoticeIsTheDeviceFeaturesLongToast) {
    AppOptions options;
    options.scene = 1;
    HeadlessApp game(registerGameScenes, options);
    ASSERT_TRUE(game.ok());
    ASSERT_EQ(game.run("frames 1\n").code, kExitOk);
    const auto file = game.dataDir() / "share.png";
    std::ofstream(file) << "png";
    game.app().engine().services().get<ShareSheet>()->share({"Look at my cow!", file});
    // The toast of the test above is gone after 3 s. This one must still be up after 3.2 s and
    // gone after 3.7 s, which tells the long toast from the short one.
    const auto r = game.run(
        "frames 1\n"
        "expect NativeFeatues.activeSelf == true\n"
        "expect AdOverlay/Toast/Label.Text.text contains share.png\n"
        "wait 3.2\n"
        "expect AdOverlay/Toast.activeSelf == true\n"
        "wait 0.5\n"
        "expect AdOverlay/Toast.activeSelf == false\n");
    EXPECT_EQ(r.code, kExitOk) << r.out << r.err;
    // Counted over the whole log, so a further line at the share would make it 2, and silence at
    // creation would leave 0.
    int lines = 0;
    for (const auto& line : game.log().lines)
        if (line.text.find(NativeFeatues::kDefaultClassName) != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace bw::app::test
