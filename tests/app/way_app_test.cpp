// The way in through the whole app: what a second start on the same data folder finds of the
// first one, and the back keys that end the game, which a script cannot check after the fact.
#include <gtest/gtest.h>

#include "app_fixture.h"

namespace bw::app::test {
namespace {

AppOptions on(const std::filesystem::path& dir) {
    AppOptions options;
    options.dataDir = dir;
    return options;  // no scene: the game starts where a player's does
}

// From the consent window to the menu, from a fresh folder.
constexpr const char* kAccept =
    "wait 0.5\n"
    "tap Canvas/Transition/PolicyWindowPortrait/okButton\n"
    "frames 2\n"
    "expect prefs:PrivacyPolicyAccepted == 1\n"
    "expect @MainMenuControll.enabled == true\n";

TEST(WayApp, AConsentStoredByAFirstRunIsSkippedByTheNext) {
    TempFolder dir("way-consent");
    {
        HeadlessApp first(registerGameScenes, on(dir.path()));
        ASSERT_TRUE(first.ok());
        EXPECT_EQ(first.app().engine().scenes().activeSceneIndex(), kConsentSceneIndex);
        const auto r = first.run(kAccept);
        ASSERT_EQ(r.code, kExitOk) << r.out << r.err;
    }
    HeadlessApp second(registerGameScenes, on(dir.path()));
    ASSERT_TRUE(second.ok());
    // The consent scene only passes through: the menu is there after its first frame.
    const auto r = second.run(
        "frames 1\n"
        "expect @MainMenuControll.enabled == true\n"
        "expect prefs:PrivacyPolicyAccepted == 1\n");
    EXPECT_EQ(r.code, kExitOk) << r.out << r.err;
    EXPECT_EQ(second.app().engine().scenes().activeSceneIndex(), kMenuSceneIndex);
    EXPECT_FALSE(second.app().quitFlag().requested());
}

TEST(WayApp, AnAnimalUnlockedByAFirstRunStaysUnlocked) {
    TempFolder dir("way-unlock");
    {
        HeadlessApp first(registerGameScenes, on(dir.path()));
        ASSERT_TRUE(first.ok());
        auto r = first.run(kAccept);
        ASSERT_EQ(r.code, kExitOk) << r.out << r.err;
        r = first.run(
            "wait 2\n"
            "tap Canvas/startMenu/play/playButton\n"
            "frames 2\n"
            "expect prefs:animal_sheep == 0\n"
            "waituntil @ShowRewardAd.IsReady == true 5\n"
            "tap Canvas/selectionMenu/animals/animal_sheep\n"
            "wait 0.5\n"
            "tap Canvas/selectionMenu/popADS_/StatObj/do_\n"
            "frames 2\n"
            "expect AdOverlay/RewardedCard.activeSelf == true\n"
            "waituntil AdOverlay/RewardedCard.activeSelf == false 8\n"
            "frames 2\n"
            "expect prefs:animal_sheep == 1\n");
        ASSERT_EQ(r.code, kExitOk) << r.out << r.err;
    }
    HeadlessApp second(registerGameScenes, on(dir.path()));
    ASSERT_TRUE(second.ok());
    // No video this time: the sheep is open from the start, and one tap chooses it.
    const auto r = second.run(
        "frames 1\n"
        "wait 2\n"
        "tap Canvas/startMenu/play/playButton\n"
        "frames 2\n"
        "expect prefs:animal_sheep == 1\n"
        "expect Canvas/selectionMenu/animals/animal_sheep.Selector.isLock == false\n"
        "expect Canvas/selectionMenu/animals/animal_sheep/lock.activeSelf == false\n"
        "expect Canvas/selectionMenu/animals/animal_camel/lock.activeSelf == true\n"
        "tap Canvas/selectionMenu/animals/animal_sheep\n"
        "wait 0.5\n"
        "expect Canvas/selectionMenu/popADS_/StatObj.activeSelf == false\n"
        "expect Canvas/selectionMenu/animals/animal_sheep/selected.activeSelf == true\n");
    EXPECT_EQ(r.code, kExitOk) << r.out << r.err;
}

// A quit is seen by the runner only on the frame after the one that asked for it, so these
// read the app's quit flag instead.
TEST(WayApp, TheBackKeyInTheMenuQuits) {
    HeadlessApp game;
    ASSERT_TRUE(game.ok());
    const auto r = game.run(std::string(kAccept) + "keydown escape\nkeyup escape\n");
    EXPECT_EQ(r.code, kExitOk) << r.out << r.err;
    EXPECT_TRUE(game.app().quitFlag().requested());
    EXPECT_EQ(game.app().engine().scenes().activeSceneIndex(), kMenuSceneIndex);
}

TEST(WayApp, TheBackKeyOnTheConsentWindowQuitsAndStoresNothing) {
    HeadlessApp game;
    ASSERT_TRUE(game.ok());
    const auto r = game.run("wait 0.5\nkey escape\n");
    EXPECT_EQ(r.code, kExitOk) << r.out << r.err;
    EXPECT_TRUE(game.app().quitFlag().requested());
    ASSERT_NE(game.app().prefs(), nullptr);
    EXPECT_FALSE(game.app().prefs()->hasKey("PrivacyPolicyAccepted"));
    EXPECT_EQ(game.app().engine().scenes().activeSceneIndex(), kConsentSceneIndex);
}

}  // namespace
}  // namespace bw::app::test
