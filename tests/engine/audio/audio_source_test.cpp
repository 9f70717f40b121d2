/*
 * Plays audio sources through a real engine and mixer and judges them by the samples that come
 * out. The fixture registers a mixer and a clip cache as engine services; a source finds its clip
 * by name or is handed one, plays it as a mixer voice, and the tests pull frames from the mixer to
 * measure level and position. A source's time moves on as frames are mixed, so the tests step it
 * by frame counts and need no waiting. The last test exercises the clip cache alone, with a maker
 * function in place of sound files.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "support/mix_peak.h"

namespace bw {
namespace {

// Member order matters: the log writes into the capture, the mixer and the cache take the log, and
// the engine is handed both as services. Destruction runs in reverse, so the engine and its
// sources go before the things they use.
class AudioSourceTest : public ::testing::Test {
  protected:
    LogCapture capture;
    Log log{capture.sink()};
    Mixer mixer{48000, log};
    ClipCache clips{log};
    Engine engine{log};

    // Both services are in place before a test creates its first source; the test without a mixer
    // takes it out again.
    void SetUp() override {
        engine.services().provide<Mixer>(mixer);
        engine.services().provide<ClipCache>(clips);
    }
    // Peak level of the next `frames` frames of the mix.
    float mixPeak(std::size_t frames = 480) { return test::mixPeak(mixer, frames); }
    // The component belongs to the engine's object, so the reference dies with that object. The
    // name "Speaker" is what the NaN test looks for in the error lines.
    AudioSource& source(const char* clip) {
        return engine.createObject("Speaker").addComponent<AudioSource>(clip);
    }
};

TEST_F(AudioSourceTest, PlaysAClipByNameWithItsSettings) {
    AudioSource& s = source("click");
    ASSERT_TRUE(s.clip() == nullptr);  // loaded when first needed
    EXPECT_FALSE(s.isPlaying());
    s.setVolume(0.5f);
    s.play();
    ASSERT_TRUE(s.clip());
    EXPECT_EQ(s.clip()->name, "click");
    EXPECT_TRUE(s.isPlaying());
    const float half = mixPeak();
    EXPECT_GT(half, 0.01f);

    s.stop();
    EXPECT_FALSE(s.isPlaying());
    // Exactly zero: no tail of the stopped voice may reach the next 480 frames, which are 10 ms at
    // 48000 Hz.
    EXPECT_EQ(mixPeak(), 0.0f);

    // Muted: still playing, silent; the volume stays what it was.
    s.setMute(true);
    s.play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(mixPeak(), 0.0f);
    EXPECT_EQ(s.volume(), 0.5f);
    EXPECT_TRUE(capture.lines.empty());
}

// Writes the fields the way the inspector's edits do.
class FieldWriter final : public FieldVisitor {
  protected:
    void onBool(std::string_view name, bool& v) override {
        if (name == "mute") v = true;
    }
    // Writes straight through the reference and so bypasses the setters. The source has to bring
    // the values back in range itself: volume 5 becomes 1, a NaN pitch is dropped.
    void onFloat(std::string_view name, float& v) override {
        if (name == "volume") v = 5.0f;
        if (name == "pitch") v = std::nanf("");
    }
};

TEST_F(AudioSourceTest, SettingsWrittenThroughTheFieldsReachTheVoiceInRange) {
    AudioSource& s = source("idle");
    s.setPitch(2);
    s.play();
    ASSERT_GT(mixPeak(), 0.01f);
    FieldWriter writer;
    s.visit(writer);
    EXPECT_EQ(s.volume(), 1.0f);
    EXPECT_EQ(s.pitch(), 2.0f) << "NaN keeps the pitch it had";
    EXPECT_TRUE(s.mute());
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(mixPeak(), 0.0f) << "the voice was muted too";
}

TEST_F(AudioSourceTest, AOneShotTakesTheSourcesPitch) {
    AudioClip clip;
    clip.name = "ramp";
    clip.sampleRate = 48000;
    clip.channels = 1;
    // The clip has the mixer's own rate, so pitch alone sets the step through it. At pitch 2 the
    // frames read are 0 and 2, giving 0.1 and 0.3, and the third output frame is silent.
    clip.samples = {0.1f, 0.2f, 0.3f, 0.4f};
    AudioSource& s = engine.createObject("Speaker").addComponent<AudioSource>();
    s.setPitch(2.0f);
    s.playOneShot(std::make_shared<const AudioClip>(std::move(clip)));
    // Two floats per frame, so the even indexes checked below are one channel of frames 0, 1 and
    // 2.
    std::vector<float> out(2 * 3);
    mixer.mix(out.data(), 3);
    EXPECT_NEAR(out[0], 0.1f, 1e-6f);
    EXPECT_NEAR(out[2], 0.3f, 1e-6f) << "every other frame at pitch 2";
    EXPECT_NEAR(out[4], 0.0f, 1e-6f) << "over after two frames";
}

TEST_F(AudioSourceTest, NaNVolumeOrPitchIsRefusedWithAnErrorLine) {
    AudioSource& s = source("idle");
    s.setVolume(0.25f);
    s.setPitch(1.5f);
    s.setVolume(std::nanf(""));
    s.setPitch(std::nanf(""));
    EXPECT_EQ(s.volume(), 0.25f);
    EXPECT_EQ(s.pitch(), 1.5f);
    EXPECT_EQ(capture.count(LogLevel::Error), 2);
    EXPECT_TRUE(capture.contains("'Speaker'"));
}

TEST_F(AudioSourceTest, PlayingAPlayingSourceStartsItAgain) {
    AudioSource& s = source("idle");  // seconds long
    s.play();
    mixPeak(2400);
    // 2400 frames at 48000 Hz are 0.05 s of the clip; at pitch 2 the same count covers 0.1 s.
    EXPECT_NEAR(s.time(), 0.05, 1e-3);
    s.setPitch(2);
    s.play();
    EXPECT_EQ(s.time(), 0.0);
    mixPeak(2400);
    EXPECT_NEAR(s.time(), 0.1, 1e-3);  // twice as fast
}

TEST_F(AudioSourceTest, StopsWhenItsObjectIsDeactivatedOrDestroyed) {
    AudioSource& a = source("idle");
    a.setLoop(true);
    a.play();
    AudioSource& b = source("click");
    b.play();
    ASSERT_EQ(mixer.activeVoices(), 2u);

    a.gameObject().setActive(false);
    EXPECT_FALSE(a.isPlaying());
    EXPECT_EQ(mixer.activeVoices(), 1u);
    // The reference b dangles from here on, so the remaining checks ask the mixer.
    engine.destroyImmediate(b.gameObject());
    EXPECT_EQ(mixer.activeVoices(), 0u);
    EXPECT_EQ(mixPeak(), 0.0f);
}

TEST_F(AudioSourceTest, MissingClipIsOneErrorLineAndSilence) {
    AudioSource& s = source("no_such_sound");
    s.play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(mixPeak(), 0.0f);
    // A second component asks here, so a flag kept inside the first source could not hold the
    // count at one.
    source("no_such_sound").play();  // the same name again: no second line
    ASSERT_EQ(capture.count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.contains(clips.fileOf("no_such_sound").string()));
}

TEST_F(AudioSourceTest, WithoutAMixerTheSourceStaysSilentAfterOneLine) {
    engine.services().remove<Mixer>();
    AudioSource& s = source("click");
    s.play();
    s.play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(capture.count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.contains("no mixer"));
}

TEST_F(AudioSourceTest, SharedClipPlayOnAwakeAndCopies) {
    auto clip = clips.get("click");
    ASSERT_TRUE(clip);
    GameObject* speaker = nullptr;
    // The settings are made after addComponent, yet the source is playing once build returns, so
    // play-on-awake has to be read after the callback has run.
    engine.build([&](Engine& e) {
        speaker = &e.createObject("Speaker");
        AudioSource& s = speaker->addComponent<AudioSource>();
        s.setClip(clip);
        s.setLoop(true);
        s.setPlayOnAwake(true);
    });
    AudioSource& s = *speaker->getComponent<AudioSource>();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.clip(), clip);
    EXPECT_EQ(s.clipName(), "click");

    // Switched off before copying, since the copy takes over the settings and would otherwise
    // start a second voice.
    s.setPlayOnAwake(false);
    AudioSource& copy = engine.instantiate(s);
    EXPECT_EQ(copy.clip(), clip);
    EXPECT_TRUE(copy.loop());
    EXPECT_FALSE(copy.isPlaying());  // the copy has its own voice, not yet playing
    EXPECT_EQ(mixer.activeVoices(), 1u);
}

// A build without sound files: the maker is asked once per name, and only for names it makes.
TEST(ClipCache, MadeClipsAreMadeOnceAndOnlyForTheNamesGiven) {
    LogCapture capture;
    Log log{capture.sink()};
    std::vector<std::string> asked;
    // The maker leaves the clip's name empty; the cache fills in the name it was asked for. 80
    // samples on one channel make 80 frames.
    ClipCache clips(log, {"beep"}, [&](std::string_view name, Log&) {
        asked.emplace_back(name);
        return std::optional<AudioClip>(AudioClip{"", 8000, 1, std::vector<float>(80, 0.5f)});
    });
    EXPECT_TRUE(clips.has("beep"));
    EXPECT_FALSE(clips.has("click"));  // no file is looked for either

    auto first = clips.get("beep");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "beep");
    EXPECT_EQ(first->frames(), 80u);
    // Compares pointers: the second get hands out the same clip, not an equal one.
    EXPECT_EQ(clips.get("beep"), first);
    EXPECT_FALSE(clips.get("click"));
    EXPECT_EQ(asked, std::vector<std::string>{"beep"});
    EXPECT_TRUE(capture.contains("There is no sound 'click' to make."));
}

}  // namespace
}  // namespace bw
