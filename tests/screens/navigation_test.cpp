/*
 * Drives the menu, and a scene with a back button, through simulated taps and key events, and
 * checks which scene loads, how scene changes are counted and what reaches the device services.
 * SetUp registers the scenes and fakes; a test then loads the menu, sends input one frame at a
 * time and reads the outcome from the fakes, the scene list and the ad controller. The menu has to
 * be loaded first, because it makes the ad controller that holds the count. The sound player and
 * that controller outlive a scene load, so their state carries over between loads within a test.
 */
#include "screens/navigation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ads/ad_network_controller.h"
#include "audio/sound_controller.h"
#include "engine/platform/device.h"
#include "engine/platform/mobile_ads.h"
#include "engine/platform/url_opener.h"
#include "globals/scene_indices.h"
#include "catalogue/content_tables.h"
#include "scenes/menu_scene.h"
#include "support/game_fixture.h"

namespace bw::test {
namespace {

// Corners 0 and 2 lie opposite each other, so their mean is the centre whatever the pivot: (100,
// 200) and (300, 600) give (200, 400).
Vec2 centreOf(const GameObject& o) {
    const auto corners = o.rectTransform()->worldCorners();
    return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
}

// Records each address with whether the click was already sounding when it came.
class RecordingOpener final : public UrlOpener {
  public:
    explicit RecordingOpener(Engine& engine) : engine_(engine) {}
    bool open(std::string_view url) override {
        const SoundController* sounds = SoundController::Instance(engine_);
        // The player is asked during the call itself, so the flag shows whether the click came
        // before the opening. Without a player the flag is false.
        opened.emplace_back(std::string(url), sounds && sounds->IsPlaying("click"));
        return true;
    }
    std::vector<std::pair<std::string, bool>> opened;

  private:
    Engine& engine_;
};

struct Navigation : ::testing::Test {
    // Must stay above `urls`, whose initialiser takes `f.engine`: members are constructed in the
    // order they are declared.
    GameFixture f;
    FakeMobileAdsSdk sdk;
    FakeScreen screen{1080, 1920, 320.0f};
    RecordingOpener urls{f.engine};
    FakeScreenSleep sleep;
    FakeCameraPermission camera;
    FakeAppQuit quit;
    ContentTables tables;

    void SetUp() override {
        auto loaded = loadGameContentTables(f.log);
        ASSERT_TRUE(loaded);
        tables = std::move(*loaded);
        Services& s = f.engine.services();
        s.provide<MobileAdsSdk>(sdk);
        s.provide<Screen>(screen);
        s.provide<UrlOpener>(urls);
        s.provide<ScreenSleep>(sleep);
        s.provide<CameraPermission>(camera);
        s.provide<AppQuit>(quit);
        // The builder runs when scene 1 loads and reads `tables` through `this`, so they have to
        // be filled before the first load.
        f.engine.scenes().add(1, "Menu", [this](Engine& e) { buildMenuScene(e, tables); });
        // One named object is enough for a test to tell that this scene was loaded.
        f.engine.scenes().add(2, "Selection", [](Engine& e) { e.createObject("selection"); });
    }
    void openMenu() {
        f.engine.scenes().loadSceneNow(1);
        f.frame();
    }
    // The three accessors below dereference without a check, so openMenu() has to come first.
    MainMenuControll& menu() { return *f.engine.findObjectOfType<MainMenuControll>(); }
    AdNetworkController& ads() { return *AdNetworkController::Instance(f.engine); }
    SoundController& sounds() { return *SoundController::Instance(f.engine); }
    // Press and release go into separate frames, so the button is held for one frame before the
    // finger lifts.
    void tap(const Button& b) {
        const Vec2 at = centreOf(b.gameObject());
        f.down(0, at);
        f.frame();
        f.up(0, at);
        f.frame();
    }
    // Sends one event and runs one frame, so a key stays held from key(true) until key(false),
    // however many frames pass between.
    void key(bool down) {
        f.queue.keys.push_back({Key::Escape, down});
        f.frame();
    }
};

TEST_F(Navigation, PlayLoadsTheSelectionSceneAndCountsTheChange) {
    struct Case {
        int countBefore;
        bool interstitial;
    };
    // The count before the change decides: 0 and 2 bring no interstitial, 1 and 3 do.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{3, true}}) {
        SCOPED_TRACE(c.countBefore);
        openMenu();
        ASSERT_NE(AdNetworkController::Instance(f.engine), nullptr) << "the menu makes it";
        ads().loadingsCount = c.countBefore;
        // The newest ad is the one in use, since closing a shown ad makes another. It has to
        // finish loading before the tap, or there is nothing to show.
        FakeInterstitialAd& ad = *sdk.interstitials.back();
        ad.finishLoad(true);
        // Compared with its own earlier value, because an ad that was not shown in one round may
        // still be there in the next.
        const int shownBefore = ad.shown;
        tap(*menu()._Do);
        EXPECT_EQ(f.engine.scenes().activeSceneIndex(), kSelectionSceneIndex);
        EXPECT_NE(f.engine.find("selection"), nullptr);
        EXPECT_EQ(ads().loadingsCount, c.countBefore + 1);
        EXPECT_EQ(ad.shown > shownBefore, c.interstitial);
        EXPECT_TRUE(sounds().IsPlaying("click")) << "the player survives the load";
        if (ad.shown > shownBefore) ad.close();  // a fresh one loads for the next round
    }
}

TEST_F(Navigation, MoreGamesAndPolicyOpenTheirAddressesAfterTheClick) {
    openMenu();
    tap(*menu()._More);
    tap(*menu()._PrivPolice);
    using Opened = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(urls.opened,
              (Opened{{"market://search?q=pub:Brindlewick", true}, {"privacy.html", true}}));
    EXPECT_EQ(checkUrl(urls.opened[0].first), UrlVerdict::Accepted);
    EXPECT_EQ(checkUrl(urls.opened[1].first), UrlVerdict::Page) << "the game's own policy page";
    EXPECT_FALSE(f.engine.scenes().loadPending());
    EXPECT_EQ(ads().loadingsCount, 0) << "opening an address is no scene change";
}

TEST_F(Navigation, EachStartKeepsTheScreenAwakeAndAsksForTheCamera) {
    openMenu();
    EXPECT_EQ(sleep.sleepTimeout(), ScreenSleep::kNeverSleep);
    EXPECT_EQ(camera.requests, 1);
    EXPECT_EQ(camera.answer(true), 1) << "the answer is taken and ignored";
    tap(*menu()._Do);
    EXPECT_EQ(sleep.sleepTimeout(), ScreenSleep::kNeverSleep) << "it stays after the menu";
    openMenu();
    EXPECT_EQ(camera.requests, 2);
    // One entry for each menu start; the selection scene loaded in between adds none.
    EXPECT_EQ(sleep.history,
              (std::vector<int>{ScreenSleep::kNeverSleep, ScreenSleep::kNeverSleep}));
}

TEST_F(Navigation, TheBackKeyQuitsTheMenuOnReleaseOnly) {
    openMenu();
    key(true);
    // The key is held over several frames, so a quit on the press or on a repeat would show here.
    f.frames(5);
    EXPECT_EQ(quit.calls, 0);
    key(false);
    EXPECT_EQ(quit.calls, 1);
    f.frames(3);
    EXPECT_EQ(quit.calls, 1) << "one release, one quit";
    EXPECT_FALSE(f.engine.scenes().loadPending());
}

TEST_F(Navigation, WithoutTheDeviceServicesTheMenuStillWorks) {
    // Removed before the menu loads, so that its start runs without them too, not just the taps.
    Services& s = f.engine.services();
    s.remove<UrlOpener>();
    s.remove<ScreenSleep>();
    s.remove<CameraPermission>();
    s.remove<AppQuit>();
    openMenu();
    tap(*menu()._More);
    key(true);
    key(false);
    EXPECT_TRUE(f.capture.contains("no UrlOpener"));
    EXPECT_TRUE(f.capture.contains("no AppQuit"));
    tap(*menu()._Do);
    EXPECT_EQ(f.engine.scenes().activeSceneIndex(), kSelectionSceneIndex);
}

// A scene with a back button, as the selection scene has one.
struct BackButton : Navigation {
    void SetUp() override {
        Navigation::SetUp();
        f.engine.scenes().add(5, "WithBack", [this](Engine&) {
            GameObject& c = f.canvas();
            auto& image = f.image("back", c, {0, 0}, {200, 200});
            // The tap finds the button through its image, so the image has to be a raycast target.
            image.setRaycastTarget(true);
            image.gameObject().addComponent<Button>().setTargetGraphic(&image);
            image.gameObject().addComponent<BackHandler>().Index = 1;
        });
        openMenu();  // the survivors and the ad controller
        f.engine.scenes().loadSceneNow(5);
        f.frame();
    }
    BackHandler& handler() { return *f.engine.findObjectOfType<BackHandler>(); }
};

TEST_F(BackButton, AClickOrAKeyReleaseLoadsItsSceneCountedAndKeepsSoundsPlaying) {
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "by key" : "by click");
        f.engine.scenes().loadSceneNow(5);
        f.frame();
        sounds().Play("idle", true);
        // Read afresh in each round, since the round before has already raised the count by one.
        const int count = ads().loadingsCount;
        if (byKey) {
            key(true);
            f.frames(3);
            EXPECT_FALSE(f.engine.scenes().loadPending()) << "a press alone does nothing";
            EXPECT_EQ(f.engine.scenes().activeSceneIndex(), 5);
            key(false);
        } else {
            tap(*handler().gameObject().getComponent<Button>());
        }
        EXPECT_EQ(f.engine.scenes().activeSceneIndex(), 1);
        EXPECT_EQ(ads().loadingsCount, count + 1);
        EXPECT_TRUE(sounds().IsPlaying("click"));
        EXPECT_TRUE(sounds().IsPlaying("idle")) << "a looping sound goes on across the change";
    }
}

TEST_F(BackButton, WithoutAButtonOnlyTheKeyGoesBack) {
    // The handler stands on a bare object here, so the missing button is logged and the key is the
    // only way back.
    f.engine.scenes().add(6, "KeyOnly", [](Engine& e) {
        e.createObject("handler").addComponent<BackHandler>().Index = 2;
    });
    f.engine.scenes().loadSceneNow(6);
    f.frame();
    EXPECT_TRUE(f.capture.contains("has no button"));
    key(true);
    key(false);
    EXPECT_EQ(f.engine.scenes().activeSceneIndex(), 2);
}

}  // namespace
}  // namespace bw::test
