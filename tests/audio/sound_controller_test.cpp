/*
 * Checks that a SoundController makes one AudioSource for each named clip and plays, mutes and
 * stops them by name. Each test gives the controller its clips while its object is inactive,
 * activates it, calls it, and then reads the outcome from the sources in src, from the samples the
 * mixer gives, or from the captured log. Playback moves on as a test mixes frames with listen, so
 * a position read without mixing in between stays put.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio/sound_controller.h"
#include "support/game_fixture.h"
#include "support/mix_peak.h"

namespace bw::test {
namespace {

struct Sound : GameFixture {
    SoundController& controller = make("SoundController", {"click", "", "idle", "m2"});

    // The clip list has to be in place before activation, so the component is added to an inactive
    // object. The sources exist when make returns: the first test counts them without running a
    // frame.
    SoundController& make(const std::string& name, std::vector<std::string> clips) {
        GameObject& o = engine.createObject(name);
        o.setActive(false);
        auto& c = o.addComponent<SoundController>();
        c.clip = std::move(clips);
        o.setActive(true);
        return c;
    }
    AudioSource& source(std::string_view name) {
        for (auto& r : controller.src)
            if (r && r->clipName() == name) return *r;
        throw std::runtime_error("no source");
    }
    // The loudest sample of the next `frames` (a tenth of a second by default).
    float listen(std::size_t frames = 4800) { return mixPeak(mixer, frames); }
    int linesWith(std::string_view text) const {
        return static_cast<int>(std::count_if(
            capture.lines.begin(), capture.lines.end(),
            [&](const LogCapture::Line& l) { return l.text.find(text) != std::string::npos; }));
    }
};

TEST(SoundController, MakesASourcePerClipSkippingEmptyEntries) {
    Sound s;
    ASSERT_EQ(s.controller.src.size(), 3u);
    EXPECT_EQ(s.controller.src[0]->clipName(), "click");
    EXPECT_EQ(s.controller.src[1]->clipName(), "idle");
    EXPECT_EQ(s.controller.src[2]->clipName(), "m2");
    for (auto& r : s.controller.src)
        EXPECT_EQ(&r->gameObject(), &s.controller.gameObject());
    EXPECT_EQ(SoundController::Instance(s.engine), &s.controller);
    EXPECT_TRUE(s.controller.gameObject().survivesSceneLoad());
}

TEST(SoundController, PlayRestartsAPlayingSource) {
    Sound s;
    s.controller.Play("click", false);
    s.listen(480);
    AudioSource& click = s.source("click");
    ASSERT_TRUE(click.isPlaying());
    // 480 frames at 48000 a second are 0.01 s, so a position above 0.005 s is passed before the
    // restart, and one below 0.001 s shows that it went back.
    EXPECT_GT(click.time(), 0.005);
    click.setVolume(0.3f);
    s.controller.Play("click", false);
    EXPECT_TRUE(click.isPlaying());
    EXPECT_LT(click.time(), 0.001);
    EXPECT_EQ(click.volume(), 1.0f);
    EXPECT_FALSE(click.loop());
    EXPECT_EQ(s.mixer.activeVoices(), 1u);  // restarted, not layered
}

TEST(SoundController, PlayNotPlayingLeavesAPlayingSourceWhereItIs) {
    Sound s;
    AudioSource& m2 = s.source("m2");
    s.controller.PlayNotPlaying("m2", false);
    EXPECT_TRUE(m2.isPlaying());
    s.listen();
    const double at = m2.time();
    ASSERT_GT(at, 0.05);
    s.controller.PlayNotPlaying("m2", true);
    // Nothing is mixed between the two readings, so the position has to be equal; a restart would
    // give 0.
    EXPECT_DOUBLE_EQ(m2.time(), at);
    EXPECT_TRUE(m2.loop());  // the flag is set in both cases
}

TEST(SoundController, MuteSilencesALoopThatGoesOnPlaying) {
    Sound s;
    s.controller.Play("idle", true);
    EXPECT_GT(s.listen(), 0.001f);
    s.controller.SetMute(true);
    EXPECT_EQ(s.listen(), 0.0f);
    AudioSource& idle = s.source("idle");
    EXPECT_TRUE(idle.isPlaying());
    // Mute is separate from volume and from stopping: the mix is exactly 0 while the source plays
    // on at volume 1.
    EXPECT_EQ(idle.volume(), 1.0f);
    for (auto& r : s.controller.src)
        EXPECT_TRUE(r->mute());
    s.controller.SetMute(false);
    EXPECT_GT(s.listen(), 0.001f);
    EXPECT_TRUE(s.controller.IsPlaying("idle"));
}

// A looped sound (the background, the machine's hum) goes on past the end of its clip, still
// heard; one played once stops there.
TEST(SoundController, PlayLoopedGoesOnPastTheClipsEndAndPlayOnceStops) {
    Sound s;
    s.controller.Play("idle", true);
    s.controller.Play("m2", false);
    AudioSource& idle = s.source("idle");
    AudioSource& m2 = s.source("m2");
    ASSERT_TRUE(idle.clip() && m2.clip());
    // A 44100 Hz clip needs 48000 / 44100, about 1.09, mixed frames for each of its own, so
    // doubling the longer length passes both ends.
    const std::size_t longer = std::max(idle.clip()->frames(), m2.clip()->frames());
    s.listen(longer * 2);  // twice the longer clip, at a mix rate at least the clips'
    EXPECT_TRUE(idle.isPlaying());
    EXPECT_TRUE(idle.loop());
    EXPECT_GT(s.listen(), 0.001f);
    EXPECT_FALSE(m2.isPlaying());
    EXPECT_FALSE(s.controller.IsPlaying("m2"));
}

TEST(SoundController, StopAndStopAll) {
    Sound s;
    s.controller.StopAllSrc();  // nothing playing: nothing changes
    EXPECT_EQ(s.mixer.activeVoices(), 0u);
    s.controller.Play("idle", true);
    s.controller.Play("m2", false);
    s.controller.Stop("m2");
    EXPECT_FALSE(s.controller.IsPlaying("m2"));
    EXPECT_TRUE(s.controller.IsPlaying("idle"));
    s.controller.Stop("m2");  // a silent source stays silent
    s.controller.StopAllSrc();
    EXPECT_FALSE(s.controller.IsPlaying("idle"));
    EXPECT_EQ(s.mixer.activeVoices(), 0u);
}

TEST(SoundController, AnUnknownNamePlaysNothingAndIsLoggedOnce) {
    Sound s;
    // Names match with their case, so 'Click' is unknown beside 'click'. Four calls through three
    // methods share one log line for it.
    s.controller.Play("Click", false);
    s.controller.Play("Click", false);
    s.controller.PlayNotPlaying("Click", true);
    s.controller.Stop("Click");
    s.controller.Play("trumpet", false);
    EXPECT_EQ(s.mixer.activeVoices(), 0u);
    EXPECT_EQ(s.linesWith("'Click'"), 1);
    EXPECT_EQ(s.linesWith("'trumpet'"), 1);
    EXPECT_FALSE(s.controller.IsPlaying("Click"));
}

TEST(SoundController, ASecondControllerDestroysItsOwnObject) {
    Sound s;
    SoundController& second = s.make("SoundController2", {"click", "popOn"});
    // The second object is still there until the frame is run. The Ref turns false once it is
    // gone, and second must not be used after that.
    const Ref<GameObject> secondObject(second.gameObject());
    s.frame();
    EXPECT_FALSE(secondObject);
    EXPECT_EQ(SoundController::Instance(s.engine), &s.controller);
    EXPECT_EQ(s.controller.src.size(), 3u);
    s.controller.Play("click", false);
    EXPECT_TRUE(s.controller.IsPlaying("click"));
}

TEST(SoundController, ASourceOfTheSceneWinsOverOneMadeFromAClip) {
    // Sound would already hold a controller, and this one would then destroy its own object, so
    // the plain fixture is used.
    GameFixture f;
    GameObject& o = f.engine.createObject("SoundController");
    o.setActive(false);
    AudioSource& placed = o.addComponent<AudioSource>("click");
    auto& c = o.addComponent<SoundController>();
    // Placed before activation, this source takes index 0 and the one made from clip follows at 1.
    // Both are named click, and Play takes the first match.
    c.src.push_back(placed);
    c.clip = {"click"};
    o.setActive(true);
    ASSERT_EQ(c.src.size(), 2u);
    c.Play("click", false);
    EXPECT_TRUE(placed.isPlaying());
    EXPECT_FALSE(c.src[1]->isPlaying());
}

}  // namespace
}  // namespace bw::test
