// The game scene through the whole app: what must hold across a real restart and when the game
// leaves the scene, which scripts alone cannot see.
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "audio/sound_controller.h"

namespace bw::app::test {
namespace {

// Names a source in failure messages, also when it has no clip.
std::string clipName(const AudioSource& s) {
    return s.clip() ? s.clip()->name : std::string("(no clip)");
}

// Two apps given the same folder share their stored data, which is how a restart is played here.
AppOptions on(const std::filesystem::path& dir) {
    AppOptions options;
    options.dataDir = dir;
    options.scene = kGameSceneIndex;
    return options;
}

TEST(GameApp, TheSoundSwitchSurvivesARestart) {
    TempFolder dir("sound-restart");
    {
        HeadlessApp first(registerGameScenes, on(dir.path()));
        ASSERT_TRUE(first.ok());
        const auto r = first.run(
            "frames 2\n"
            "tap Canvas/gameMenu/upPanel_/soundIcon\n"
            "frames 1\n"
            "expect prefs:sound == 1\n");
        ASSERT_EQ(r.code, kExitOk) << r.out << r.err;
    }
    HeadlessApp second(registerGameScenes, on(dir.path()));
    ASSERT_TRUE(second.ok());
    const auto r = second.run(
        "frames 2\n"
        "expect prefs:sound == 1\n"
        "expect Canvas/gameMenu/upPanel_/soundIcon.Image.picture == ui/btn_sound_off.svg\n");
    EXPECT_EQ(r.code, kExitOk) << r.out << r.err;
    auto* sounds = SoundController::Instance(second.app().engine());
    ASSERT_NE(sounds, nullptr);
    ASSERT_FALSE(sounds->src.empty());
    for (const Ref<AudioSource>& s : sounds->src) {
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->mute()) << clipName(*s);
    }
}

TEST(GameApp, TheBackKeyWithTheMachineRunningStopsEverySound) {
    HeadlessApp game;
    ASSERT_TRUE(game.ok());
    // The stored "False" unlocks the machine, so that the tap on its button can start it.
    const auto started = game.run(
        "set prefs:machine False\n"
        "scene 3\n"
        "frames 2\n"
        "tap Canvas/gameMenu/upPanel_/machineButton\n"
        "wait 1\n"
        "expect @machineScript.isStarted == true\n");
    ASSERT_EQ(started.code, kExitOk) << started.out << started.err;
    auto* sounds = SoundController::Instance(game.app().engine());
    ASSERT_NE(sounds, nullptr);
    // Makes sure that something is really playing before the key is pressed; otherwise the silence
    // checked at the end would prove nothing.
    ASSERT_TRUE(sounds->IsPlaying("m_idle"));
    ASSERT_GT(game.app().mixer().activeVoices(), 0u);

    // The release leaves for the menu; the sounds stop before the menu is built.
    const auto back =
        game.run("keydown escape\nkeyup escape\nexpect @MainMenuControll.enabled == true\n");
    EXPECT_EQ(back.code, kExitOk) << back.out << back.err;
    for (const Ref<AudioSource>& s : sounds->src) {
        ASSERT_TRUE(s);
        EXPECT_FALSE(s->isPlaying()) << clipName(*s);
    }
    // The sources' own state and the mixer's voices are checked separately, so a voice left
    // running behind a stopped source is caught too.
    EXPECT_EQ(game.app().mixer().activeVoices(), 0u);
}

// Content tables that cannot be read leave no scene to start: their own line says why, and a
// --scene that would have been fine gets no line of its own.
TEST(GameApp, WithoutScenesOnlyTheReasonIsReportedNotTheSceneSwitch) {
    TempFolder dir("data");
    LogCapture capture;
    Log log(capture.sink());
    AppOptions options = on(dir.path());
    options.headless = true;
    App::StartError error = App::StartError::None;
    std::string badSwitch;
    const auto tablesFail = [&log](SceneManager&) {
        log.error("content table 'animals.xml': entry 3 has no id");
    };
    EXPECT_EQ(App::create(options, log, tablesFail, &error, &badSwitch), nullptr);
    EXPECT_EQ(error, App::StartError::NoSuchScene);
    EXPECT_EQ(badSwitch, "");
    EXPECT_EQ(capture.lines.size(), 1u);
}

}  // namespace
}  // namespace bw::app::test
