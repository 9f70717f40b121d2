// A full-screen ad card over a timed game: the game stands still under it and goes on where it
// was, whether the video ends, is skipped, or the card is an interstitial.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ads/ad_network_controller.h"
#include "app_fixture.h"
#include "engine/audio/audio_source.h"
#include "engine/headless/headless_backend.h"
#include "engine/platform/local_ads.h"
#include "game/manager.h"

namespace bw::app::test {
namespace {

enum class Card { FinishedVideo, SkippedVideo, Interstitial };

std::shared_ptr<const AudioClip> hum() {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "hum";
    clip->sampleRate = 48000;
    clip->channels = 1;
    clip->samples.assign(48000 * 2, 0.1f);  // 2 s
    return clip;
}

class AdPause : public ::testing::TestWithParam<Card> {
  protected:
    static AppOptions timedGame() {
        AppOptions o;
        o.scene = 3;
        o.mode = StartMode::Timer;
        return o;
    }
    void run(const std::string& text) {
        const ScriptResult r = game.run(text);
        ASSERT_EQ(r.code, kExitOk) << r.out << r.err;
    }
    Engine& engine() { return game.app().engine(); }
    int splashesShown() {
        GameObject* all = engine().find("Canvas/gameMenu/splash_/milkSplashAll");
        int shown = 0;
        if (all)
            for (GameObject* s : all->children())
                shown += s->activeSelf();
        return shown;
    }
    // A video is loaded by the game itself; an interstitial takes a second to load.
    void loadCard(Card card) {
        if (card != Card::Interstitial) return;
        ad = engine().services().get<LocalMobileAds>()->createInterstitial("unit");
        ad->load({});
        run("wait 1\n");
    }
    void showCard(Card card) {
        if (card == Card::Interstitial) {
            ad->show();
            run("frames 1\nexpect AdOverlay/Interstitial.activeSelf == true\n");
        } else {
            engine().services().get<LocalRewardedVideo>()->show(std::nullopt, nullptr);
            run("frames 1\nexpect AdOverlay/RewardedCard.activeSelf == true\n");
        }
    }
    void closeCard(Card card) {
        switch (card) {
            case Card::FinishedVideo:
                run("wait 5\nexpect AdOverlay/RewardedCard.activeSelf == false\n");
                break;
            case Card::SkippedVideo:
                run("wait 2\ntap AdOverlay/RewardedCard/Skip\n"
                    "expect AdOverlay/RewardedCard.activeSelf == false\n");
                break;
            case Card::Interstitial:
                run("wait 3\ntap AdOverlay/Interstitial/Close\n"
                    "expect AdOverlay/Interstitial.activeSelf == false\n");
                break;
        }
    }

    HeadlessApp game{registerGameScenes, timedGame()};
    std::shared_ptr<InterstitialAd> ad;
};

TEST_P(AdPause, TheCountdownASplashHideAndALoopingSoundStandStillUnderTheCard) {
    ASSERT_TRUE(game.ok());
    run("frames 2\nwaituntil @ShowRewardAd.IsReady == true 5\n");
    loadCard(GetParam());
    GameObject& speaker = engine().createObject("Speaker");
    AudioSource& sound = speaker.addComponent<AudioSource>();
    sound.setClip(hum());
    sound.setLoop(true);
    sound.play();
    // A stroke throws a splash, which hides 0.3 s later.
    run("drag Canvas/gameMenu/layer_2/teat_2 0 -80 0.2\n");
    ASSERT_EQ(splashesShown(), 1);
    const Manager* manager = engine().findObjectOfType<Manager>();
    ASSERT_NE(manager, nullptr);
    const float countdown = manager->timerValue;
    const double played = sound.time();
    ASSERT_GT(played, 0);

    showCard(GetParam());
    closeCard(GetParam());
    // The frames that put the card up and took it down are the game's: two at most.
    EXPECT_NEAR(manager->timerValue, countdown, 2.5f / 60);
    EXPECT_EQ(splashesShown(), 1);
    EXPECT_NEAR(sound.time(), played, 2.5 / 60);
    EXPECT_TRUE(sound.isPlaying());

    run("wait 0.3\n");
    EXPECT_EQ(splashesShown(), 0);
    EXPECT_NEAR(manager->timerValue, countdown - 0.3f, 3.5f / 60);
    EXPECT_NEAR(sound.time(), played + 0.3, 3.5 / 60);
}

// An interstitial the game asked to show a second from now waits out a video card too: its
// second is the game's time, which stands still under the card.
TEST(AdPauseInterstitial, ADelayedShowWaitsUnderAVideoCard) {
    AppOptions options;
    options.scene = 1;
    HeadlessApp game(registerGameScenes, options);
    ASSERT_TRUE(game.ok());
    Engine& engine = game.app().engine();
    auto& video = *engine.services().get<LocalRewardedVideo>();
    video.initialize("1", true, nullptr);
    video.load(std::nullopt, nullptr);
    ASSERT_EQ(game.run("wait 2\n").code, kExitOk);  // the interstitial and the video loaded
    AdNetworkController* ads = AdNetworkController::Instance(engine);
    ASSERT_NE(ads, nullptr);
    ASSERT_TRUE(ads->IsLoaded());
    ads->Show(1.0f);
    video.show(std::nullopt, nullptr);
    const ScriptResult r = game.run(
        "frames 1\n"
        "expect AdOverlay/RewardedCard.activeSelf == true\n"
        "waituntil AdOverlay/RewardedCard.activeSelf == false 6\n"
        "expect AdOverlay/Interstitial.activeSelf == false\n"
        "wait 0.9\n"
        "expect AdOverlay/Interstitial.activeSelf == false\n"
        "waituntil AdOverlay/Interstitial.activeSelf == true 0.2\n");
    EXPECT_EQ(r.code, kExitOk) << r.out << r.err;
}

// The minimised window holds the game through the same pause, the card too: no frame runs and
// the sound stands still until the window is restored.
TEST(WindowPause, AMinimisedWindowHoldsEveryFrameAndTheSound) {
    HeadlessApp game;
    ASSERT_TRUE(game.ok());
    auto* headless = dynamic_cast<HeadlessBackend*>(&game.app().backend());
    ASSERT_NE(headless, nullptr);
    Engine& engine = game.app().engine();
    ASSERT_TRUE(game.app().frame());
    const std::int64_t frames = engine.time().frameCount;
    headless->setMinimised(true);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(game.app().frame());
    EXPECT_EQ(engine.time().frameCount, frames);
    EXPECT_TRUE(engine.paused(PauseReason::Window));
    EXPECT_TRUE(game.app().mixer().suspended());
    headless->setMinimised(false);
    ASSERT_TRUE(game.app().frame());
    EXPECT_EQ(engine.time().frameCount, frames + 1);
    EXPECT_FALSE(game.app().mixer().suspended());
}

INSTANTIATE_TEST_SUITE_P(Cards, AdPause,
                         ::testing::Values(Card::FinishedVideo, Card::SkippedVideo,
                                           Card::Interstitial),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Card::FinishedVideo:
                                     return std::string("FinishedVideo");
                                 case Card::SkippedVideo:
                                     return std::string("SkippedVideo");
                                 case Card::Interstitial:
                                     return std::string("Interstitial");
                             }
                             return std::string();
                         });

}  // namespace
}  // namespace bw::app::test
