/*
 * Covers MainController: what each screen does to the pause flag and menu, which instance is
 * registered, the back key, the share sentence and the screen capture. Most tests use the Screens
 * fixture, which builds the full scene and runs its first frame. Tests that need another mode,
 * animal number or screen size set it before building, since the start of the scene depends on it.
 * The sentence tests instead change mode, language and bucket count between calls, because
 * shareText works from the current values each time.
 */
#include <gtest/gtest.h>

#include "audio/sound_controller.h"
#include "globals/scene_indices.h"
#include "share/share.h"
#include "support/game_scene_parts.h"

namespace bw::test {
namespace {

struct Screens : ::testing::Test {
    GameFixture f;
    // Members are initialised in the order they are declared, so f has to stay above p, whose
    // initialiser uses it.
    GameSceneParts p = buildGameScene(f);
    void SetUp() override { f.frame(); }
};

TEST_F(Screens, GameScreenShowsTheGameMenuAndStartsTheClock) {
    // Raised first, so that finding it lowered afterwards is the work of ShowScreen.
    p.manager->mainScreen = true;
    p.screens->ShowScreen(ScreenState::GameScreen);
    EXPECT_TRUE(p.gameMenu->activeSelf());
    EXPECT_FALSE(p.manager->mainScreen);
    EXPECT_EQ(p.screens->currentScreen, ScreenState::GameScreen);
}

TEST_F(Screens, ShareMenuTwicePausesAndLetsThePopupSettle) {
    p.screens->ShowScreen(ScreenState::ShareMenu);
    // Asking twice must do no harm: the popup still settles and the game stays paused.
    p.screens->ShowScreen(ScreenState::ShareMenu);
    EXPECT_TRUE(p.manager->mainScreen);
    EXPECT_EQ(p.screens->currentScreen, ScreenState::ShareMenu);
    // Long enough for the popup's tween to end; its end must not lower mainScreen.
    f.wait(0.5f);
    EXPECT_TRUE(MainSceneTweens::Instance(f.engine)->isSharePopupDone());
    EXPECT_TRUE(p.manager->mainScreen);
}

TEST_F(Screens, OtherScreensChangeOnlyTheCurrentScreen) {
    // Both values are the opposite of what ShareMenu and GameScreen would leave, so a screen that
    // paused the game or opened the menu by mistake would show up.
    p.manager->mainScreen = false;
    p.gameMenu->setActive(false);
    for (ScreenState s :
         {ScreenState::StartScreen, ScreenState::ChooseScreen, ScreenState::Achievements,
          ScreenState::MissionComplete, ScreenState::ShopMenu, ScreenState::MissionNext}) {
        p.screens->ShowScreen(s);
        EXPECT_EQ(p.screens->currentScreen, s);
        EXPECT_FALSE(p.manager->mainScreen);
        EXPECT_FALSE(p.gameMenu->activeSelf());
    }
}

TEST(ScreensStart, InfoPanelByModeAndTheAnimalsSharePicture) {
    for (type_game mode : {type_game::statical, type_game::timer}) {
        GameFixture f;
        GlobalObserver::of(f.engine).actual_type = mode;
        // Animal numbers count from one: 3 picks the third record, the sheep, at index 2.
        GlobalObserver::of(f.engine).numeric_value = 3;
        MainController* screens = nullptr;
        f.engine.build([&](Engine& e) {
            Animals& table = e.createObject("Animals").addComponent<Animals>();
            for (const char* id : {"cow", "goat", "sheep"}) {
                animalCall a;
                a.id = id;
                a.shareAnimalImage = std::string("share/") + id + ".svg";
                table.This_List.push_back(a);
            }
            GameObject& canvas = f.canvas();
            screens = &e.createObject("MainController").addComponent<MainController>();
            screens->shareImage = f.image("animal", canvas, {}, {10, 10});
            screens->staticalInfoPanel = f.box("statical", canvas, {}, {10, 10});
            screens->TimerInfoPanel = f.box("timer", canvas, {}, {10, 10});
            // Both panels start hidden, so the one found active was switched on by the controller.
            screens->staticalInfoPanel->setActive(false);
            screens->TimerInfoPanel->setActive(false);
        });
        // Registration and the choice of panel are already in place when build returns, before a
        // frame has run; the share picture is looked at after one.
        EXPECT_EQ(MainController::instance(f.engine), screens);
        EXPECT_EQ(screens->AcrualTypeGame(), mode);
        EXPECT_EQ(screens->TimerInfoPanel->activeSelf(), mode == type_game::timer);
        EXPECT_EQ(screens->staticalInfoPanel->activeSelf(), mode == type_game::statical);
        f.frame();
        EXPECT_EQ(screens->shareImage->picture(), "share/sheep.svg");
    }
}

TEST(ScreensStart, AnimalNumberOutsideTheCatalogueIsLoggedNotFatal) {
    GameFixture f;
    GlobalObserver::of(f.engine).numeric_value = 9;
    MainController* screens = nullptr;
    f.engine.build([&](Engine& e) {
        // Two records against animal number 9: the lookup must be refused before it indexes the
        // list.
        e.createObject("Animals").addComponent<Animals>().This_List.resize(2);
        screens = &e.createObject("MainController").addComponent<MainController>();
        screens->shareImage = f.image("animal", f.canvas(), {}, {10, 10});
        // A picture set beforehand shows that a failed lookup leaves the image as the scene had
        // it.
        screens->shareImage->setPicture("share/scene.svg");
    });
    f.frame();
    EXPECT_EQ(screens->shareImage->picture(), "share/scene.svg");
    EXPECT_TRUE(f.capture.contains("animal number 9"));
}

TEST_F(Screens, BackKeyActsOnReleaseStoppingEverySound) {
    // The back key loads this scene by its index, so it must be registered first. Its single
    // object lets the test recognise the new scene.
    f.engine.scenes().add(kMenuSceneIndex, "menu", [](Engine& e) { e.createObject("menu"); });
    SoundController* sounds = nullptr;
    f.engine.build([&](Engine& e) {
        GameObject& o = e.createObject("SoundController");
        sounds = &o.addComponent<SoundController>();
        // Two looping sounds, so that stopping just one of them would be noticed.
        for (const char* name : {"idle", "m_idle"}) {
            AudioSource& source = o.addComponent<AudioSource>();
            source.setClip(f.clips.get(name));
            sounds->src.emplace_back(&source);
        }
    });
    f.frame();
    sounds->Play("idle", true);
    sounds->Play("m_idle", true);
    ASSERT_TRUE(sounds->IsPlaying("idle"));

    // The key goes down and stays down for five frames: neither the sounds nor the scene may react
    // yet.
    f.queue.keys.push_back({Key::Escape, true});
    f.frames(5);
    EXPECT_TRUE(sounds->IsPlaying("idle"));
    EXPECT_FALSE(f.engine.scenes().loadPending());
    EXPECT_NE(f.engine.find("MainController"), nullptr);

    // The release does it all within one frame: the sounds stop, the menu scene becomes active and
    // the MainController object goes with the old scene.
    f.queue.keys.push_back({Key::Escape, false});
    f.frame();
    EXPECT_FALSE(sounds->IsPlaying("idle"));
    EXPECT_FALSE(sounds->IsPlaying("m_idle"));
    EXPECT_EQ(f.engine.scenes().activeSceneIndex(), kMenuSceneIndex);
    EXPECT_NE(f.engine.find("menu"), nullptr);
    EXPECT_EQ(f.engine.find("MainController"), nullptr);
}

TEST(ScreensRegistration, SecondVisitRegistersTheNewController) {
    GameFixture f;
    auto& first = f.engine.createObject("first").addComponent<MainController>();
    auto& second = f.engine.createObject("second").addComponent<MainController>();
    EXPECT_EQ(MainController::instance(f.engine), &first);  // the newcomer is not registered
    EXPECT_NE(f.engine.find("second"), nullptr);            // nor destroyed
    // Destroying the registered controller frees the place at once. The second one, though still
    // alive, does not move up, and the next controller created takes the place.
    f.engine.destroyImmediate(first.gameObject());
    auto& third = f.engine.createObject("third").addComponent<MainController>();
    EXPECT_EQ(MainController::instance(f.engine), &third);
    (void)second;
}

// --- the result sentence ----------------------------------------------------------------------

TEST_F(Screens, TimedSentenceInEnglishAndRussian) {
    // The mode selects the kind of sentence: a bucket count for a timed game, a product name for a
    // free one.
    GlobalObserver::of(f.engine).actual_type = type_game::timer;
    p.manager->massCountBucket = 7;
    const std::string tail = "#Morrowfen " + p.screens->shareLink;
    EXPECT_EQ(p.screens->shareText(), "My score: 7 buckets. Brindlewick " + tail);
    f.language.value = SystemLanguage::Russian;
    EXPECT_EQ(p.screens->shareText(), "Мой результат: 7 ведер.  Brindlewick " + tail);
    // Zero takes the plural form in English.
    p.manager->massCountBucket = 0;
    f.language.value = SystemLanguage::English;
    EXPECT_EQ(p.screens->shareText(), "My score: 0 buckets. Brindlewick " + tail);
}

TEST_F(Screens, TheTimedSentenceCountsItsBucketsInTheirPluralForm) {
    GlobalObserver::of(f.engine).actual_type = type_game::timer;
    // Unlike the tail in the previous test, this one opens with a blank and the game's name, so
    // each case spells out just the part that varies with number and language.
    const std::string tail = " Brindlewick #Morrowfen " + p.screens->shareLink;
    struct Case {
        SystemLanguage language;
        int buckets;
        const char* start;
    };
    // Russian keeps the two blanks between its piece and the game's name; Ukrainian devices
    // read the sentence in English.
    for (const Case c : {Case{SystemLanguage::English, 1, "My score: 1 bucket."},
                         {SystemLanguage::English, 2, "My score: 2 buckets."},
                         {SystemLanguage::Russian, 1, "Мой результат: 1 ведро. "},
                         {SystemLanguage::Russian, 3, "Мой результат: 3 ведра. "},
                         {SystemLanguage::Russian, 5, "Мой результат: 5 ведер. "},
                         {SystemLanguage::Russian, 21, "Мой результат: 21 ведро. "},
                         {SystemLanguage::Ukrainian, 1, "My score: 1 bucket."}}) {
        f.language.value = c.language;
        p.manager->massCountBucket = c.buckets;
        EXPECT_EQ(p.screens->shareText(), c.start + tail);
    }
}

TEST_F(Screens, FreeSentenceNamesTheProductInTheDictionarysLanguage) {
    GlobalObserver::of(f.engine).actual_type = type_game::statical;
    // ActualCalls points into Products_List, so the list must not be resized while the pointer is
    // in use.
    p.manager->ActualCalls = &p.animals->Products_List[0];
    const std::string tail = "#Morrowfen " + p.screens->shareLink;
    EXPECT_EQ(p.screens->shareText(), "I made Cheese in app Brindlewick " + tail);
    f.language.value = SystemLanguage::Russian;
    EXPECT_EQ(p.screens->shareText(), "Я сделал Сыр в приложении Brindlewick " + tail);
    // Sentence and product name choose their language separately: on a Ukrainian device the
    // sentence is English while the product keeps its Russian name.
    f.language.value = SystemLanguage::Ukrainian;
    EXPECT_EQ(p.screens->shareText(), "I made Сыр in app Brindlewick " + tail);
}

// --- the capture ------------------------------------------------------------------------------

TEST(ScreenCapture, CanvasScaleTwoTurnsA300By200RegionInto600By400) {
    GameFixture f;
    // The screen size has to be set before the scene is built, so that the canvas takes its scale
    // of 2 from it. The region of 300 by 200 canvas units then covers 300 * 2 = 600 by 200 * 2 =
    // 400 pixels.
    f.backend.size = {2160, 3840};
    GameSceneParts p = buildGameScene(f);
    f.engine.createObject("Share").addComponent<Share>();
    f.frame();
    p.screens->ShowScreen(ScreenState::ShareMenu);
    p.screens->Share();
    // Two requests made before the popup has settled are both kept, and each ends in a share of
    // its own.
    p.screens->Share();
    f.frame();
    EXPECT_EQ(p.screens->shares(), 0);  // waits for the popup
    f.wait(0.5f);
    EXPECT_EQ(p.screens->shares(), 2);
    EXPECT_EQ(p.screens->tex().width, 600);
    EXPECT_EQ(p.screens->tex().height, 400);
}

TEST_F(Screens, CaptureWaitsForASharePopupThatNeverPlayed) {
    f.engine.createObject("Share").addComponent<Share>();
    // ShowScreen was not called, so the popup never reaches its settled state and the request goes
    // on waiting without sharing anything.
    p.screens->Share();
    f.wait(1);
    EXPECT_EQ(p.screens->shares(), 0);
}

}  // namespace
}  // namespace bw::test
