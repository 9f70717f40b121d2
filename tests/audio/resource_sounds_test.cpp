/*
 * Drives a SoundManager against the game's clips and a mixer that the tests run by hand. A Play by
 * name looks for a sound already made, or else makes a scene root called "s_" plus the name, whose
 * AudioSource is added to the manager's list. The tests then read that source, the list, the
 * mixer's voices and the captured log. Calling frame() lets requested destruction and scene
 * loading take effect, while listen() mixes audio and so also moves the play positions on. Some
 * tests point the manager at a temporary folder to decide which names have a file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/resource_sounds.h"
#include "engine/core/scene_manager.h"
#include "support/game_fixture.h"
#include "support/mix_peak.h"
#include "support/temp_folder.h"

namespace bw::test {
namespace {

// The manager is made by a member initialiser that calls make(). That works because the engine
// belongs to the base fixture, which is constructed first.
struct Sounds : GameFixture {
    SoundManager& manager = make("SoundManager");

    SoundManager& make(const std::string& name) {
        return engine.createObject(name).addComponent<SoundManager>();
    }
    // The loudest sample of the next `frames` (a tenth of a second by default).
    float listen(std::size_t frames = 4800) { return mixPeak(mixer, frames); }
    // Compares whole names, unlike the manager's own matching. Objects already asked to be
    // destroyed are left out, even if the engine still lists them.
    std::vector<GameObject*> rootsNamed(std::string_view name) const {
        std::vector<GameObject*> found;
        for (GameObject* o : engine.sceneRoots())
            if (o->name() == name && !o->destroyRequested()) found.push_back(o);
        return found;
    }
    // Throws unless exactly one object has the name, so a duplicate ends the test instead of being
    // picked silently.
    AudioSource& source(std::string_view objectName) {
        auto roots = rootsNamed(objectName);
        if (roots.size() != 1) throw std::runtime_error("not one " + std::string(objectName));
        return *roots[0]->getComponent<AudioSource>();
    }
    // Counts captured log lines that contain the text, which lets a test tell a message reported
    // once from one repeated at each call.
    int linesWith(std::string_view text) const {
        return static_cast<int>(std::count_if(
            capture.lines.begin(), capture.lines.end(),
            [&](const LogCapture::Line& l) { return l.text.find(text) != std::string::npos; }));
    }
    // A folder of the manager's own, holding copies of the game's sounds under other names.
    void useFolder(const TempFolder& folder) { manager.soundFolder = folder.path().string(); }
    // The copy's file name becomes the clip's name, so a test can give one recording any name it
    // needs.
    void copySound(const TempFolder& folder, const char* from, const char* as) {
        std::filesystem::copy_file(clips.fileOf(from), folder.path() / (std::string(as) + ".wav"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
};

// After the name, Play takes the loop flag and then whether to restart a sound that is already
// playing. Two plays fall in the same frame and one comes after it with restart on; together they
// must leave one object, one list entry and one voice.
TEST(SoundManager, TheFirstPlayMakesOneRootObjectThatLaterPlaysReuse) {
    Sounds s;
    EXPECT_EQ(SoundManager::instance(s.engine), &s.manager);
    EXPECT_TRUE(s.manager.sounds.empty());
    s.manager.Play("click", false, false);
    s.manager.Play("click", false, false);
    s.frame();
    s.manager.Play("click", false, true);

    ASSERT_EQ(s.rootsNamed("s_click").size(), 1u);
    AudioSource& click = s.source("s_click");
    ASSERT_EQ(s.manager.sounds.size(), 1u);
    EXPECT_EQ(s.manager.sounds[0].get(), &click);
    EXPECT_EQ(click.gameObject().parent(), nullptr);
    // Sound objects belong to the scene they were made in, which the scene change test at the end
    // relies on.
    EXPECT_FALSE(click.gameObject().survivesSceneLoad());
    ASSERT_NE(click.clip(), nullptr);
    EXPECT_EQ(click.clip()->name, "click");
    EXPECT_GT(click.clip()->frames(), 0u);
    EXPECT_FALSE(click.playOnAwake());
    EXPECT_FALSE(click.loop());
    EXPECT_TRUE(click.isPlaying());
    EXPECT_TRUE(s.manager.IsPlaying("click"));
    EXPECT_EQ(s.mixer.activeVoices(), 1u);  // restarted, never layered
}

// fileOf just builds the path: the second folder does not exist, and the answer still names it.
TEST(SoundManager, SoundsComeFromTheClipCacheFolderOrTheFolderSetting) {
    Sounds s;
    EXPECT_EQ(s.manager.fileOf("click"), s.clips.folder() / "click.wav");
    s.manager.soundFolder = "/somewhere/else";
    EXPECT_EQ(s.manager.fileOf("click"), std::filesystem::path("/somewhere/else/click.wav"));
}

// The search text is "s_" plus the name, found anywhere in an object's name. "s_popOn" contains
// "s_pop", so the outcome depends on which sound was made first.
TEST(SoundManager, ANameMatchesEveryObjectWhoseNameContainsIt) {
    TempFolder folder("sound-manager-match");
    Sounds s;
    s.useFolder(folder);
    s.copySound(folder, "popOn", "popOn");
    // With a file for "pop" present, the missing s_pop object can be put down to the match and not
    // to a failed load.
    s.copySound(folder, "click", "pop");

    // popOn first: "pop" finds s_popOn and plays that clip; no s_pop is made.
    s.manager.Play("popOn", false, false);
    // Stopped first, so that the isPlaying check below has to come from the play of "pop".
    s.manager.Stop("popOn");
    s.manager.Play("pop", false, false);
    ASSERT_EQ(s.manager.sounds.size(), 1u);
    EXPECT_TRUE(s.rootsNamed("s_pop").empty());
    EXPECT_TRUE(s.source("s_popOn").isPlaying());
    EXPECT_EQ(s.source("s_popOn").clip()->name, "popOn");

    // Case counts: "PopOn" is another name, with no file behind it.
    s.manager.Play("PopOn", false, false);
    EXPECT_EQ(s.manager.sounds.size(), 1u);
    EXPECT_FALSE(s.manager.IsPlaying("PopOn"));
}

// The order of the first two plays is what gives two objects: "s_pop" does not contain "s_popOn",
// whereas the other way round "pop" would reuse s_popOn.
TEST(SoundManager, StopOfAShortNameStopsEveryMatchingSound) {
    TempFolder folder("sound-manager-stop");
    Sounds s;
    s.useFolder(folder);
    s.copySound(folder, "click", "pop");
    s.copySound(folder, "popOn", "popOn");
    s.copySound(folder, "idle", "idle");

    s.manager.Play("pop", true, false);  // s_pop comes first, so popOn gets its own object
    s.manager.Play("popOn", true, false);
    s.manager.Play("idle", true, false);
    ASSERT_EQ(s.manager.sounds.size(), 3u);
    EXPECT_TRUE(s.source("s_pop").isPlaying());
    EXPECT_TRUE(s.source("s_popOn").isPlaying());

    // Stop acts on all the matches, not just the first; s_idle does not contain "s_pop" and plays
    // on.
    s.manager.Stop("pop");
    EXPECT_FALSE(s.source("s_pop").isPlaying());
    EXPECT_FALSE(s.source("s_popOn").isPlaying());
    EXPECT_FALSE(s.manager.IsPlaying("pop"));
    EXPECT_TRUE(s.manager.IsPlaying("idle"));

    s.manager.Stop("trumpet");  // nothing matches: nothing changes
    EXPECT_TRUE(s.manager.IsPlaying("idle"));
    s.manager.StopAll();
    EXPECT_FALSE(s.manager.IsPlaying("idle"));
    EXPECT_EQ(s.mixer.activeVoices(), 0u);
    s.manager.StopAll();  // with nothing playing
    EXPECT_EQ(s.mixer.activeVoices(), 0u);
    // Stopping keeps the objects and their list entries, ready for the next play.
    EXPECT_EQ(s.manager.sounds.size(), 3u);
}

TEST(SoundManager, RestartIfPlayingDecidesWhetherAPlayingSoundStartsAgain) {
    Sounds s;
    s.manager.Play("idle", true, false);
    // Mixing a tenth of a second moves the position to about 0.1, well past the 0.05 asked for
    // below. From zero, a restart could not be told from playing on.
    s.listen();
    AudioSource& idle = s.source("s_idle");
    const double at = idle.time();
    ASSERT_GT(at, 0.05);

    s.manager.Play("idle", false, false);  // a false loop leaves the flag on
    EXPECT_DOUBLE_EQ(idle.time(), at);
    EXPECT_TRUE(idle.loop());
    EXPECT_TRUE(idle.isPlaying());

    // The position falling back to the start shows the restart. The loop flag stays on here too,
    // although false was passed.
    s.manager.Play("idle", false, true);
    EXPECT_LT(idle.time(), 0.001);
    EXPECT_TRUE(idle.loop());
    EXPECT_EQ(s.mixer.activeVoices(), 1u);
}

// The pitch is kept in the manager as well as set on its sources, which is how a click made
// afterwards gets 1.5 too.
TEST(SoundManager, PitchAppliesToPlayingSoundsAndToThoseMadeLater) {
    Sounds s;
    s.manager.Play("idle", true, false);
    s.manager.SetPitch(1.5f);
    EXPECT_EQ(s.manager.pitch, 1.5f);
    EXPECT_EQ(s.source("s_idle").pitch(), 1.5f);
    EXPECT_TRUE(s.source("s_idle").isPlaying());
    s.manager.Play("click", false, false);
    EXPECT_EQ(s.source("s_click").pitch(), 1.5f);

    // NaN is refused as a whole: the stored pitch and the playing source keep 1.5, and one line is
    // logged.
    s.manager.SetPitch(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(s.manager.pitch, 1.5f);
    EXPECT_EQ(s.source("s_idle").pitch(), 1.5f);
    EXPECT_EQ(s.linesWith("not a number"), 1);
}

// Muting has two separate effects. Sources that exist get their mute flag set and keep their
// volume, while a sound played for the first time under mute runs at volume 0. Unmuting clears the
// flag but leaves that volume alone, so the sound stays silent until it is played again.
TEST(SoundManager, MutedSoundsStartSilentAndStaySoUntilTheNextPlay) {
    Sounds s;
    s.manager.Play("click", false, false);
    s.manager.SetMute(true);
    EXPECT_TRUE(s.manager.isMute);
    EXPECT_TRUE(s.source("s_click").mute());  // made before: its own flag is set
    EXPECT_EQ(s.source("s_click").volume(), 1.0f);

    s.manager.Play("idle", true, false);
    AudioSource& idle = s.source("s_idle");
    EXPECT_EQ(idle.volume(), 0.0f);
    EXPECT_TRUE(idle.isPlaying());
    // The voice is running, yet its samples are all zero.
    EXPECT_EQ(s.listen(), 0.0f);

    s.manager.SetMute(false);
    EXPECT_FALSE(idle.mute());
    EXPECT_EQ(idle.volume(), 0.0f);
    EXPECT_EQ(s.listen(), 0.0f);

    const double at = idle.time();
    // Restart is off, so this call brings back the volume of the running sound without moving its
    // position.
    s.manager.Play("idle", false, false);
    EXPECT_EQ(idle.volume(), 1.0f);
    EXPECT_GE(idle.time(), at);  // not started again
    EXPECT_GT(s.listen(), 0.001f);
}

TEST(SoundManager, ASoundThatCannotBeLoadedIsTriedAgainNextTime) {
    TempFolder folder("sound-manager-retry");
    Sounds s;
    s.useFolder(folder);

    // Three requests with no file behind them make no object and no list entry, so nothing is left
    // that a later play could match by mistake.
    for (int i = 0; i < 3; ++i)
        s.manager.Play("pop", true, true);
    EXPECT_TRUE(s.manager.sounds.empty());
    EXPECT_TRUE(s.rootsNamed("s_pop").empty());
    EXPECT_FALSE(s.manager.IsPlaying("pop"));
    EXPECT_EQ(s.mixer.activeVoices(), 0u);
    EXPECT_EQ(s.linesWith("\"Sounds/pop\""), 1);  // reported once, tried each time

    // Once the file is there, the next request has it.
    s.copySound(folder, "click", "pop");
    // The earlier failures must not be remembered as final: the same name now loads.
    s.manager.Play("pop", false, false);
    ASSERT_EQ(s.manager.sounds.size(), 1u);
    EXPECT_TRUE(s.manager.IsPlaying("pop"));
    EXPECT_EQ(s.source("s_pop").clip()->name, "pop");
}

TEST(SoundManager, ADamagedFileOrAnEmptyNamePlaysNothingAndSaysWhy) {
    TempFolder folder("sound-manager-damaged");
    Sounds s;
    s.useFolder(folder);
    // This file exists but cannot be read as a sound, a different failure from the missing one in
    // the test before.
    folder.write("popOff.wav", "RIFF nonsense");
    s.manager.Play("popOff", false, false);
    s.manager.Play("", false, false);
    EXPECT_TRUE(s.manager.sounds.empty());
    EXPECT_EQ(s.engine.sceneRoots().size(), 1u);  // the manager's own object alone
    EXPECT_EQ(s.linesWith("\"Sounds/popOff\""), 1);
    EXPECT_EQ(s.linesWith("popOff.wav"), 1);  // the reader's reason names the file
    EXPECT_EQ(s.linesWith("\"Sounds/\" cannot be played (the name is empty)"), 1);

    // With a sound made, the empty name's "s_" matches it: that one plays again.
    s.copySound(folder, "click", "pop");
    s.manager.Play("pop", false, false);
    // Without this stop the final check would pass on the sound started above, whatever the empty
    // name did.
    s.manager.Stop("pop");
    s.manager.Play("", false, false);
    EXPECT_EQ(s.manager.sounds.size(), 1u);
    EXPECT_TRUE(s.manager.IsPlaying("pop"));
}

// A destroyed sound leaves a dead reference in the list. Entries are not removed, so the list
// grows to two when the sound is made again.
TEST(SoundManager, ADestroyedSoundObjectIsMadeAgain) {
    Sounds s;
    s.manager.Play("idle", true, false);
    s.engine.destroy(s.source("s_idle").gameObject());
    EXPECT_FALSE(s.manager.IsPlaying("idle"));  // on its way out, it counts as none
    s.frame();
    ASSERT_EQ(s.manager.sounds.size(), 1u);
    EXPECT_FALSE(s.manager.sounds[0]);

    // These calls run over a list whose single entry is dead and must skip it. The mute and the
    // pitch of 2 are still kept, and the new object takes both.
    s.manager.StopAll();
    s.manager.SetMute(true);
    s.manager.SetPitch(2);
    s.manager.Play("idle", false, false);
    ASSERT_EQ(s.manager.sounds.size(), 2u);
    EXPECT_EQ(s.rootsNamed("s_idle").size(), 1u);
    EXPECT_TRUE(s.manager.IsPlaying("idle"));
    EXPECT_EQ(s.source("s_idle").pitch(), 2.0f);
    EXPECT_EQ(s.source("s_idle").volume(), 0.0f);
}

// A newer manager takes over as the instance without destroying the older one, which goes on
// playing its own sounds.
TEST(SoundManager, TheLastManagerMadeIsTheInstanceAndTheFirstStays) {
    Sounds s;
    s.manager.Play("click", false, false);
    SoundManager& second = s.make("SoundManager2");
    s.frame();
    EXPECT_EQ(SoundManager::instance(s.engine), &second);
    EXPECT_TRUE(Ref<SoundManager>(s.manager));
    s.manager.Play("click", false, true);
    EXPECT_TRUE(s.manager.IsPlaying("click"));
    EXPECT_FALSE(second.IsPlaying("click"));  // each knows only what it made
    EXPECT_TRUE(second.sounds.empty());
}

TEST(SoundManager, TheManagerAndItsSoundsGoWithTheirScene) {
    Sounds s;
    s.engine.scenes().add(0, "next", [](Engine&) {});
    s.manager.Play("idle", true, false);
    // Taken before the load, because these references can be asked afterwards whether their object
    // still exists, which the fixture's plain reference to the manager cannot.
    const Ref<SoundManager> manager(s.manager);
    const Ref<AudioSource> idle = s.manager.sounds[0];
    s.engine.scenes().loadScene(0);
    // The scene change is carried out in this frame, so the checks have to come after it.
    s.frame();
    EXPECT_FALSE(manager);
    EXPECT_FALSE(idle);
    EXPECT_EQ(SoundManager::instance(s.engine), nullptr);
    EXPECT_EQ(s.mixer.activeVoices(), 0u);
}

}  // namespace
}  // namespace bw::test
