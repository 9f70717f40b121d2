#include <string>
#include <vector>

#include "engine/headless/overlay_fixture.h"
#include "engine/ui/input_state.h"
#include "engine/ui/pictures.h"

namespace bw::test {
namespace {

// Turns each callback into one word, so a test can compare the whole course of a show, including
// its order, with a list.
class ShowLog : public RewardedShowListener {
  public:
    void OnRewardShowStart(std::string_view) override { lines.push_back("start"); }
    void OnRewardShowClick(std::string_view) override { lines.push_back("click"); }
    void OnRewardShowComplete(std::string_view, ShowCompletionState state) override {
        lines.push_back(toString(state));
    }
    void OnRewardShowFailure(std::string_view, RewardedShowError, std::string_view) override {
        lines.push_back("failed");
    }
    std::vector<std::string> lines;
};

class Overlay : public OverlayFixture {
  protected:
    void SetUp() override {
        OverlayFixture::SetUp();
        // A scene screen under the overlay, sorted high, with a button over all of it.
        GameObject& canvas = engine.createObject("Canvas");
        canvas.addComponent<Canvas>().setSortingOrder(1000);
        canvas.addComponent<CanvasScaler>();
        GameObject& back = engine.createObject("Back", &canvas);
        RectTransform& rt = back.addRectTransform();
        rt.setAnchors({0, 0}, {1, 1});
        rt.setSizeDelta({0, 0});
        back.addComponent<Image>().setColor({1, 0, 0, 1});
        back.addComponent<Button>().onClick().addListener([this] { ++sceneClicks; });
        frames(1);
    }
    void TearDown() override {
        rewarded().forget(shows);
        OverlayFixture::TearDown();
    }
    // Initialised, one video loaded, and its show under way.
    void playVideo() {
        rewarded().initialize("1", true, nullptr);
        rewarded().load(std::nullopt, nullptr);
        seconds(1);
        ASSERT_TRUE(rewarded().ready(std::nullopt));
        rewarded().show(std::nullopt, &shows);
        frames(1);
    }
    // One interstitial loaded and up, counting its closes in `closed`.
    std::shared_ptr<InterstitialAd> showInterstitial(int& closed) {
        auto ad = mobileAds().createInterstitial("unit");
        ad->subscribeClosed([&closed](InterstitialAd&) { ++closed; });
        ad->load({});
        seconds(1);
        ad->show();
        frames(1);
        return ad;
    }
    void tapAt(Vec2 at) {
        queue.pointers.push_back({PointerEvent::Type::Down, 0, at});
        queue.pointers.push_back({PointerEvent::Type::Up, 0, at});
    }
    Color pixelAt(Vec2 screen) {
        const Picture p = captureScreenRegion(backend->render(), screen.x, screen.y, 1, 1);
        EXPECT_FALSE(p.empty());
        return p.empty() ? Color{} : p.at(0, 0);
    }
    std::string text(std::string_view path) { return find(path).getComponent<Text>()->text(); }

    ShowLog shows;
    int sceneClicks = 0;
};

TEST_F(Overlay, NothingShowsAndTheSceneTakesTapsUntilAnAdIsUp) {
    for (const char* part : {"AdOverlay/Banner", "AdOverlay/Interstitial", "AdOverlay/RewardedCard",
                             "AdOverlay/Toast"})
        EXPECT_FALSE(active(part)) << part;
    tap(find("Canvas/Back"));
    frames(1);
    EXPECT_EQ(sceneClicks, 1);
}

TEST_F(Overlay, TheVideoCardCoversTheSceneCountsDownAndCompletes) {
    playVideo();
    EXPECT_TRUE(active("AdOverlay/RewardedCard"));
    EXPECT_EQ(text("AdOverlay/RewardedCard/Title"), "Test video");
    // The video lasts five seconds: the one-second wait below takes the count to 4, and four more
    // close the card.
    EXPECT_EQ(text("AdOverlay/RewardedCard/Countdown"), "5");
    // Drawn over the red scene canvas: the card's dark art beside the player, not red.
    const Color c = pixelAt({30, 480});
    EXPECT_LT(c.r, 0.5f);
    // Taps on it reach nothing in the scene.
    tapAt({30, 480});
    frames(1);
    EXPECT_EQ(sceneClicks, 0);

    seconds(1);
    EXPECT_EQ(text("AdOverlay/RewardedCard/Countdown"), "4");
    seconds(4);
    EXPECT_FALSE(active("AdOverlay/RewardedCard"));
    EXPECT_EQ(shows.lines, (std::vector<std::string>{"start", "completed"}));
    // The button that was shielded a moment ago works again once the card is gone.
    tap(find("Canvas/Back"));
    frames(1);
    EXPECT_EQ(sceneClicks, 1);
}

// The player's progress bar fills as the video plays, its knob on the fill's end: orange from
// the left edge up to there, the dark track beyond.
TEST_F(Overlay, TheVideosProgressBarFollowsTheCountdown) {
    playVideo();
    const auto fill = [&] {
        return find("AdOverlay/RewardedCard/Progress/Fill").getComponent<Image>()->fillAmount();
    };
    const auto knob = [&] {
        return find("AdOverlay/RewardedCard/Progress/Knob").rectTransform()->anchorMin().x;
    };
    EXPECT_LT(fill(), 0.02f);
    // The bar spans x 70 to 470 at y 324 on the 540x960 screen (800 reference pixels wide).
    const auto orange = [](Color c) { return c.r > 0.8f && c.b < 0.3f; };
    EXPECT_FALSE(orange(pixelAt({110, 324})));
    double played = 0;
    for (const double at : {1.0, 2.5, 4.0}) {
        seconds(at - played);
        played = at;
        EXPECT_NEAR(fill(), at / 5, 0.02) << at;
        EXPECT_NEAR(knob(), fill(), 1e-6f) << at;
    }
    EXPECT_TRUE(orange(pixelAt({110, 324})));
    EXPECT_FALSE(orange(pixelAt({450, 324})));
}

// The back key on a card does what the card's own button does, and neither its press nor its
// release reaches the game under it.
TEST_F(Overlay, TheBackKeyClosesTheInterstitialAndSkipsTheVideo) {
    const InputState& input = *engine.services().get<InputState>();
    auto backKey = [&](bool down) {
        queue.keys.push_back({Key::Escape, down});
        frames(1);
    };
    playVideo();
    backKey(true);
    EXPECT_FALSE(input.getKeyDown(Key::Escape));
    EXPECT_TRUE(active("AdOverlay/RewardedCard"));  // it acts when let go, as the game does
    backKey(false);
    EXPECT_FALSE(input.getKeyUp(Key::Escape));
    EXPECT_FALSE(active("AdOverlay/RewardedCard"));
    frames(1);
    EXPECT_EQ(shows.lines, (std::vector<std::string>{"start", "skipped"}));

    int closed = 0;
    auto ad = showInterstitial(closed);
    ASSERT_TRUE(active("AdOverlay/Interstitial"));
    backKey(true);
    backKey(false);
    EXPECT_FALSE(input.getKeyUp(Key::Escape));
    EXPECT_FALSE(active("AdOverlay/Interstitial"));
    EXPECT_EQ(closed, 1);

    // No card: the key is the game's again.
    backKey(true);
    EXPECT_TRUE(input.getKeyDown(Key::Escape));
    backKey(false);
    EXPECT_TRUE(input.getKeyUp(Key::Escape));
    EXPECT_EQ(closed, 1);
}

TEST_F(Overlay, ABackKeyPressedOverAVideoThatEndsIsNotLetGoInTheGame) {
    const InputState& input = *engine.services().get<InputState>();
    playVideo();
    queue.keys.push_back({Key::Escape, true});
    frames(1);
    seconds(5);  // the video completes while the key is held
    ASSERT_FALSE(active("AdOverlay/RewardedCard"));
    queue.keys.push_back({Key::Escape, false});
    frames(1);
    EXPECT_FALSE(input.getKeyUp(Key::Escape));
    EXPECT_EQ(shows.lines, (std::vector<std::string>{"start", "completed"}));
    queue.keys.push_back({Key::Escape, true});
    frames(1);
    EXPECT_TRUE(input.getKeyDown(Key::Escape));
}

// The back key held in the game as a card comes up, then let go over it, was never pressed
// over the card: the video plays on. A whole press over it skips.
TEST_F(Overlay, ABackKeyHeldAsACardComesUpDoesNothingWhenLetGoOverIt) {
    rewarded().initialize("1", true, nullptr);
    rewarded().load(std::nullopt, nullptr);
    seconds(1);
    ASSERT_TRUE(rewarded().ready(std::nullopt));
    queue.keys.push_back({Key::Escape, true});
    frames(1);
    rewarded().show(std::nullopt, &shows);
    frames(1);
    ASSERT_TRUE(active("AdOverlay/RewardedCard"));
    queue.keys.push_back({Key::Escape, false});
    frames(1);
    EXPECT_TRUE(active("AdOverlay/RewardedCard"));
    EXPECT_EQ(shows.lines, (std::vector<std::string>{"start"}));
    queue.keys.push_back({Key::Escape, true});
    frames(1);
    queue.keys.push_back({Key::Escape, false});
    frames(1);
    EXPECT_FALSE(active("AdOverlay/RewardedCard"));
    EXPECT_EQ(shows.lines, (std::vector<std::string>{"start", "skipped"}));
}

TEST_F(Overlay, AFullScreenCardPausesTheGameAndTheBannerDoesNot) {
    auto banner = mobileAds().createBanner("unit", {360, 50}, AdPosition::Bottom);
    banner->load({});
    seconds(1);
    ASSERT_TRUE(active("AdOverlay/Banner"));
    EXPECT_FALSE(engine.paused());
    playVideo();
    EXPECT_TRUE(engine.paused(PauseReason::Card));
    const double gameTime = engine.time().time;
    seconds(2);
    EXPECT_EQ(engine.time().time, gameTime);
    EXPECT_EQ(text("AdOverlay/RewardedCard/Countdown"), "3");  // the card's clock goes on
    tap(find("AdOverlay/RewardedCard/Skip"));
    frames(1);
    EXPECT_FALSE(engine.paused());
    frames(1);
    EXPECT_GT(engine.time().time, gameTime);
}

TEST_F(Overlay, SkipEndsTheVideoAsSkippedAndTheVideoAreaIsAnAdClick) {
    playVideo();
    // A tap on the video area reports a click but does not end the show, so Skip is still there to
    // be tapped.
    tap(find("AdOverlay/RewardedCard/Video"));
    frames(1);
    tap(find("AdOverlay/RewardedCard/Skip"));
    frames(1);
    EXPECT_FALSE(active("AdOverlay/RewardedCard"));
    EXPECT_EQ(shows.lines, (std::vector<std::string>{"start", "click", "skipped"}));
    EXPECT_EQ(sceneClicks, 0);
}

TEST_F(Overlay, TheBannerIsAStripAtTheBottomOnceLoaded) {
    auto banner = mobileAds().createBanner("unit", {360, 50}, AdPosition::Bottom);
    banner->load({});
    // Loading takes a second in all: the strip is absent at the halfway point and present after
    // the other half.
    seconds(0.5);
    EXPECT_FALSE(active("AdOverlay/Banner"));
    seconds(0.5);
    ASSERT_TRUE(active("AdOverlay/Banner"));
    // Brings the rects up to date before the screen position is read.
    ui->updateLayout();
    const GameObject& strip = find("AdOverlay/Banner");
    const Vec2 centre = screenCenterOf(strip);
    // The middle of a 540 pixel wide screen.
    EXPECT_FLOAT_EQ(centre.x, 270);
    EXPECT_FLOAT_EQ(centre.y, 40);  // 160 reference pixels at half scale, on the bottom edge
    EXPECT_EQ(text("AdOverlay/Banner/Label"), "Test ad");
    banner->hide();
    frames(1);
    EXPECT_FALSE(active("AdOverlay/Banner"));
}

TEST_F(Overlay, TheInterstitialCardClosesWithItsButtonAndRaisesClosed) {
    int closed = 0;
    auto ad = showInterstitial(closed);
    ASSERT_TRUE(active("AdOverlay/Interstitial"));
    tap(find("Canvas/Back"));
    frames(1);
    EXPECT_EQ(sceneClicks, 0);
    tap(find("AdOverlay/Interstitial/Close"));
    frames(1);
    EXPECT_FALSE(active("AdOverlay/Interstitial"));
    EXPECT_EQ(closed, 1);
}

TEST_F(Overlay, ANoticeShowsAsAToastThatLetsTapsThroughAndGoesAfterThreeSeconds) {
    auto notify = overlay->noticeHandler();
    notify("Picture saved to /tmp/share.png. The text is on the clipboard.");
    frames(1);
    ASSERT_TRUE(active("AdOverlay/Toast"));
    EXPECT_EQ(text("AdOverlay/Toast/Label"),
              "Picture saved to /tmp/share.png. The text is on the clipboard.");
    ui->updateLayout();
    const Vec2 at = screenCenterOf(find("AdOverlay/Toast"));
    // Screen y grows upwards from the bottom edge, so the lowest third is below 320.
    EXPECT_LT(at.y, 960.0f / 3);  // the bottom third
    tapAt(at);
    frames(1);
    EXPECT_EQ(sceneClicks, 1);
    // The frames run since the notice count too: 2.9 seconds more stays just short of three, and
    // the last 0.1 crosses it.
    seconds(2.9);
    EXPECT_TRUE(active("AdOverlay/Toast"));
    seconds(0.1);
    EXPECT_FALSE(active("AdOverlay/Toast"));
}

// The notice takes no input, but it goes where it hides no button of the scene: low on the
// screen, else high, else the middle.
TEST_F(Overlay, TheNoticeGoesWhereItCoversNoButton) {
    find("Canvas/Back").setActive(false);
    auto band = [&](const char* name, float from, float to) {
        GameObject& o = engine.createObject(name, &find("Canvas"));
        RectTransform& rt = o.addRectTransform();
        rt.setAnchors({0.3f, from}, {0.7f, to});
        rt.setSizeDelta({0, 0});
        o.addComponent<Image>();
        o.addComponent<Button>();
        return &o;
    };
    auto noticeHeight = [&] {
        overlay->showToast("Saved img_1.png in ~/.local/share/brindlewick.");
        frames(1);
        ui->updateLayout();
        return screenCenterOf(find("AdOverlay/Toast")).y / 960;
    };
    EXPECT_LT(noticeHeight(), 0.3f);
    GameObject* low = band("LowButton", 0.2f, 0.3f);
    EXPECT_GT(noticeHeight(), 0.8f);
    band("HighButton", 0.75f, 0.9f);
    EXPECT_NEAR(noticeHeight(), 0.5f, 0.01f);
    band("MiddleButton", 0.45f, 0.55f);
    EXPECT_LT(noticeHeight(), 0.3f) << "covered everywhere: low";
    low->setActive(false);
    EXPECT_LT(noticeHeight(), 0.3f);
}

TEST_F(Overlay, SurvivesSceneLoadsAndItsNoticeHandlerOutlivesIt) {
    engine.scenes().add(0, "Empty", [](Engine&) {});
    engine.scenes().loadSceneNow(0);
    // The canvas from SetUp is an ordinary object and goes with the load; the overlay does not.
    EXPECT_EQ(engine.find("Canvas"), nullptr);
    ASSERT_NE(engine.find("AdOverlay"), nullptr);
    EXPECT_EQ(&AdOverlay::create(engine), overlay);  // still the only one
    // Fetched while the overlay exists and called after it is destroyed: the notice must vanish
    // without an error in the log.
    auto notify = overlay->noticeHandler();
    engine.destroyImmediate(*engine.find("AdOverlay"));
    notify("nobody reads this");  // quietly dropped
    frames(1);
    EXPECT_EQ(capture.count(LogLevel::Error), 0);
}

// The mechanism holds without any look: with no parts drawn, a video still pauses the game
// while it plays, the back key still skips it, and a notice is quietly not shown.
class BareOverlay : public OverlayFixture {
  protected:
    bool withCards() const override { return false; }
};

TEST_F(BareOverlay, PausesForACardAndTakesTheBackKeyWithNoPartsDrawn) {
    ShowLog shows;
    rewarded().initialize("1", true, nullptr);
    rewarded().load(std::nullopt, nullptr);
    seconds(1);
    rewarded().show(std::nullopt, &shows);
    frames(1);
    EXPECT_FALSE(overlay->hasParts());
    EXPECT_TRUE(overlay->cardShowing());
    EXPECT_TRUE(engine.paused(PauseReason::Card));
    queue.keys.push_back({Key::Escape, true});
    frames(1);
    queue.keys.push_back({Key::Escape, false});
    frames(1);
    EXPECT_EQ(shows.lines, (std::vector<std::string>{"start", "skipped"}));
    EXPECT_FALSE(engine.paused(PauseReason::Card));
    overlay->showToast("no plate to show it on");
    frames(1);
    EXPECT_FALSE(overlay->toastShowing());
    EXPECT_EQ(capture.count(LogLevel::Error), 0);
    rewarded().forget(shows);
}

}  // namespace
}  // namespace bw::test
