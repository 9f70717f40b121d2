// A notch and a home indicator: the game scene's top bar and the banner keep clear of the edges
// they cover, while the background still reaches every edge.
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "engine/ui/ui_system.h"

namespace bw::app::test {
namespace {

TEST(SafeArea, TheTopBarAndTheBannerKeepClearOfANotchAndAHomeIndicator) {
    AppOptions options;
    options.scene = 3;
    options.width = 390;
    options.height = 844;
    HeadlessApp game(registerGameScenes, options);
    ASSERT_TRUE(game.ok());
    Engine& engine = game.app().engine();
    UiSystem* ui = engine.services().get<UiSystem>();
    ASSERT_NE(ui, nullptr);
    ASSERT_EQ(game.run("waituntil AdOverlay/Banner.activeSelf == true 5\n").code, kExitOk);
    for (const char* path : {"Canvas/gameMenu/upPanel_/top_panel",
                             "Canvas/gameMenu/upPanel_/soundIcon", "AdOverlay/Banner"})
        ASSERT_NE(engine.find(path), nullptr) << path;
    const auto bar = [&] {
        return game.app().screenRect(*engine.find("Canvas/gameMenu/upPanel_/top_panel"));
    };
    const auto sound = [&] {
        return game.app().screenRect(*engine.find("Canvas/gameMenu/upPanel_/soundIcon"));
    };
    const auto banner = [&] { return game.app().screenRect(*engine.find("AdOverlay/Banner")); };
    ASSERT_TRUE(bar() && sound() && banner());
    EXPECT_GT(bar()->y + bar()->h, 844 - 1);  // without insets the bar reaches the top edge
    EXPECT_LT(banner()->y, 1);

    ui->setSafeInsets({47, 0, 34, 0});
    ASSERT_EQ(game.run("frames 2\nexpect screen:bars == 0\n").code, kExitOk);
    EXPECT_LE(bar()->y + bar()->h, 844 - 47 + 0.5f);
    EXPECT_LE(sound()->y + sound()->h, 844 - 47 + 0.5f);
    EXPECT_GE(banner()->y, 34 - 0.5f);
    // The buttons still answer where they are drawn.
    const ScriptResult r =
        game.run("tap Canvas/gameMenu/upPanel_/soundIcon\nframes 1\nexpect prefs:sound == 1\n");
    EXPECT_EQ(r.code, kExitOk) << r.out << r.err;
}

// The selection's back button and title keep clear of a notch; its background and the dialog's
// veil still cover the whole screen.
TEST(SafeArea, TheSelectionsTopButtonsKeepClearOfANotchAndItsBackgroundDoesNot) {
    AppOptions options;
    options.scene = 2;
    options.width = 390;
    options.height = 844;
    HeadlessApp game(registerGameScenes, options);
    ASSERT_TRUE(game.ok());
    Engine& engine = game.app().engine();
    engine.services().get<UiSystem>()->setSafeInsets({47, 0, 34, 0});
    ASSERT_EQ(game.run("wait 1\ntap Canvas/selectionMenu/animals/animal_sheep\nwait 0.5\n"
                       "expect screen:bars == 0\n")
                  .code,
              kExitOk);
    for (const char* path : {"Canvas/selectionMenu/backButton", "Canvas/selectionMenu/title"}) {
        GameObject* o = engine.find(path);
        ASSERT_NE(o, nullptr) << path;
        const auto r = game.app().screenRect(*o);
        ASSERT_TRUE(r) << path;
        EXPECT_LE(r->y + r->h, 844 - 47 + 0.5f) << path;
    }
    for (const char* path :
         {"Canvas/selectionMenu/bg", "Canvas/selectionMenu/popADS_/StatObj/Dim"}) {
        GameObject* o = engine.find(path);
        ASSERT_NE(o, nullptr) << path;
        const auto r = game.app().screenRect(*o);
        ASSERT_TRUE(r) << path;
        EXPECT_NEAR(r->y, 0, 0.5f) << path;
        EXPECT_NEAR(r->y + r->h, 844, 0.5f) << path;
    }
}

// The interstitial's close button and badge keep clear of a notch; its backdrop still covers
// the whole screen and takes the taps there.
TEST(SafeArea, TheInterstitialsCloseButtonKeepsClearOfANotch) {
    AppOptions options;
    options.scene = 2;
    options.width = 390;
    options.height = 844;
    HeadlessApp game(registerGameScenes, options);
    ASSERT_TRUE(game.ok());
    Engine& engine = game.app().engine();
    engine.services().get<UiSystem>()->setSafeInsets({47, 0, 34, 0});
    ASSERT_EQ(game.run("wait 1\nset @AdNetworkController.loadingsCount 1\n"
                       "tap Canvas/selectionMenu/startButton\nframes 2\n"
                       "expect AdOverlay/Interstitial.activeSelf == true\n"
                       "expect screen:bars == 0\n")
                  .code,
              kExitOk);
    for (const char* path : {"AdOverlay/Interstitial/Close", "AdOverlay/Interstitial/Badge"}) {
        const auto r = game.app().screenRect(*engine.find(path));
        ASSERT_TRUE(r) << path;
        EXPECT_LE(r->y + r->h, 844 - 47 + 0.5f) << path;
    }
    const auto back = game.app().screenRect(*engine.find("AdOverlay/Interstitial/Backdrop"));
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->y, 0, 0.5f);
    EXPECT_NEAR(back->y + back->h, 844, 0.5f);
    const ScriptResult r = game.run(
        "tap AdOverlay/Interstitial/Close\nframes 2\n"
        "expect AdOverlay/Interstitial.activeSelf == false\n");
    EXPECT_EQ(r.code, kExitOk) << r.out << r.err;
}

}  // namespace
}  // namespace bw::app::test
