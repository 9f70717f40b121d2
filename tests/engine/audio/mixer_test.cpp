/*
 * Checks the mixer's output sample by sample, using clips whose values show which frame is being
 * heard. A test gives a channel a clip or fires a one-shot, changes its controls and pulls an
 * exact number of frames. Each mix continues where the last one ended, so the order and length of
 * the mix calls are part of what is expected. The final test gives up this lockstep and mixes on a
 * second thread while the first one keeps changing the channels.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/audio/mixer.h"

namespace bw {
namespace {

// Clips default to the same rate as the mixer, so at pitch 1 one output frame uses up exactly one
// clip frame.
constexpr int kRate = 48000;

// Samples are interleaved when there are two channels. The clip is const and shared, so several
// voices can read the same one.
std::shared_ptr<const AudioClip> makeClip(std::vector<float> samples, int channels = 1,
                                          int rate = kRate, const char* name = "clip") {
    AudioClip clip;
    clip.name = name;
    clip.sampleRate = rate;
    clip.channels = channels;
    clip.samples = std::move(samples);
    return std::make_shared<const AudioClip>(std::move(clip));
}

// A mono ramp 0.01, 0.02, ...: every frame is recognisable in the output.
std::shared_ptr<const AudioClip> ramp(int frames, int rate = kRate) {
    std::vector<float> s;
    for (int i = 0; i < frames; ++i)
        s.push_back(0.01f * static_cast<float>(i + 1));
    return makeClip(std::move(s), 1, rate, "ramp");
}

class MixerTest : public ::testing::Test {
  protected:
    // Left channel of the next `frames` frames; checks that mono lands on both sides.
    std::vector<float> next(std::size_t frames) {
        // The -7 filling exposes a mix that adds to the buffer or leaves part of it untouched;
        // silence has to be written as real zeros.
        std::vector<float> out(2 * frames, -7.0f);
        mixer.mix(out.data(), frames);
        std::vector<float> left;
        for (std::size_t i = 0; i < frames; ++i) {
            EXPECT_FLOAT_EQ(out[2 * i], out[2 * i + 1]) << "frame " << i;
            left.push_back(out[2 * i]);
        }
        return left;
    }

    static void expectSamples(const std::vector<float>& got, const std::vector<float>& want) {
        // A size mismatch returns from this helper before the loop can read past the shorter
        // vector. It doesn't end the calling test, which carries on with its next line.
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 1e-6f) << "frame " << i;
    }

    LogCapture capture;
    Log log{capture.sink()};
    Mixer mixer{kRate, log};
};

TEST_F(MixerTest, PlaysTheClipFrameByFrameThenStops) {
    MixerChannel src = mixer.createSource();
    src.setClip(ramp(4));
    EXPECT_FALSE(src.isPlaying());
    src.play();
    EXPECT_TRUE(src.isPlaying());
    expectSamples(next(3), {0.01f, 0.02f, 0.03f});
    EXPECT_TRUE(src.isPlaying());
    // The clip ends inside this block: its fourth frame comes out, the rest is filled with
    // silence, and the source stops and rewinds to time 0.
    expectSamples(next(3), {0.04f, 0.0f, 0.0f});
    EXPECT_FALSE(src.isPlaying());
    EXPECT_DOUBLE_EQ(src.time(), 0.0);
    // Playing again after the end starts from the beginning.
    src.play();
    expectSamples(next(2), {0.01f, 0.02f});
    EXPECT_TRUE(capture.lines.empty());
}

TEST_F(MixerTest, StereoClipKeepsItsSides) {
    MixerChannel src = mixer.createSource();
    src.setClip(makeClip({0.1f, -0.2f, 0.3f, -0.4f}, 2));
    src.play();
    // Mixes directly instead of through next(), which insists on equal left and right samples.
    std::vector<float> out(6);
    mixer.mix(out.data(), 3);
    expectSamples(out, {0.1f, -0.2f, 0.3f, -0.4f, 0.0f, 0.0f});
}

TEST_F(MixerTest, PlayingAPlayingSourceRestartsIt) {
    MixerChannel src = mixer.createSource();
    src.setClip(ramp(6));
    src.play();
    expectSamples(next(3), {0.01f, 0.02f, 0.03f});
    src.play();
    // From the start again, and one copy only: no layering.
    expectSamples(next(4), {0.01f, 0.02f, 0.03f, 0.04f});
    EXPECT_EQ(mixer.activeVoices(), 1u);
}

TEST_F(MixerTest, MutedSourceAdvancesSilentlyAndEndsOnTime) {
    MixerChannel src = mixer.createSource();
    src.setClip(ramp(6));
    src.setMute(true);
    src.play();
    expectSamples(next(3), {0, 0, 0});
    EXPECT_TRUE(src.isPlaying());
    EXPECT_DOUBLE_EQ(src.time(), 3.0 / kRate);
    // Heard again at once, where it would be had it never been muted.
    src.setMute(false);
    expectSamples(next(1), {0.04f});
    src.setMute(true);
    expectSamples(next(1), {0});
    EXPECT_TRUE(src.isPlaying());
    // This is the sixth and last frame: three passed muted, the fourth was heard, the fifth was
    // muted again. The source stops on time because muted frames count like heard ones.
    next(1);
    EXPECT_FALSE(src.isPlaying());
    EXPECT_TRUE(src.mute());
    EXPECT_FLOAT_EQ(src.volume(), 1.0f);
}

TEST_F(MixerTest, PitchTwoPlaysTheEvenFramesInHalfTheTime) {
    MixerChannel src = mixer.createSource();
    src.setClip(ramp(8));
    src.setPitch(2.0f);
    src.play();
    // The clip is read at positions 0, 2 and 4, then 6 in the next block. After that the position
    // is 8, the clip's length, so the source has stopped by the end of that mix, with no extra
    // silent frame.
    expectSamples(next(3), {0.01f, 0.03f, 0.05f});
    EXPECT_TRUE(src.isPlaying());
    expectSamples(next(1), {0.07f});
    EXPECT_FALSE(src.isPlaying());
}

TEST_F(MixerTest, ResamplesLinearlyFromTheClipRate) {
    // Half pitch at the device rate and a clip at half the device rate both play at half speed,
    // with the in-between frames interpolated.
    struct Case {
        const char* label;
        int clipRate;
        float pitch;
    };
    // The step per output frame is clip rate / mixer rate * pitch, which is 0.5 in all three
    // cases: 1 * 0.5, 0.5 * 1 and 0.25 * 2. Positions run 0, 0.5, 1 and so on. Position 2.5 lies
    // halfway between 0.03 and silence, hence 0.015, and position 3 is the end.
    for (const Case& c : {Case{"pitch 0.5", kRate, 0.5f}, Case{"24 kHz clip", kRate / 2, 1.0f},
                          Case{"12 kHz clip, pitch 2", kRate / 4, 2.0f}}) {
        SCOPED_TRACE(c.label);
        MixerChannel src = mixer.createSource();
        src.setClip(ramp(3, c.clipRate));
        src.setPitch(c.pitch);
        src.play();
        // The last frame fades to the silence after the clip rather than holding.
        expectSamples(next(7), {0.01f, 0.015f, 0.02f, 0.025f, 0.03f, 0.015f, 0.0f});
        EXPECT_FALSE(src.isPlaying());
    }
    // 44.1 kHz into 48 kHz: the clip lasts as long in seconds as it did.
    MixerChannel src = mixer.createSource();
    // One second of clip has to fill 48000 output frames, at a step of 44100 / 48000 = 0.91875.
    // After 47999 frames the position is about 44099.08, still inside the clip, and one more step
    // reaches 44100. Rounding errors piling up over the steps must not move the end by a frame.
    src.setClip(makeClip(std::vector<float>(44100, 0.5f), 1, 44100));
    src.play();
    next(47999);
    EXPECT_TRUE(src.isPlaying());
    next(1);
    EXPECT_FALSE(src.isPlaying());
}

TEST_F(MixerTest, LoopWrapsToTheStartWithoutAGap) {
    MixerChannel src = mixer.createSource();
    src.setClip(ramp(3));
    src.setLoop(true);
    src.play();
    expectSamples(next(8), {0.01f, 0.02f, 0.03f, 0.01f, 0.02f, 0.03f, 0.01f, 0.02f});
    EXPECT_TRUE(src.isPlaying());
    // At pitch 1.25 the wrap keeps the phase and interpolates from the last frame into the first.
    src.play();
    src.setPitch(1.25f);
    // Positions are 0, 1.25, 2.5, then 3.75 wrapped to 0.75, then 2. At 2.5 the loop blends 0.03
    // with the first frame's 0.01 to give 0.02; at 0.75 the result is 0.0175. Wrapping to 0
    // instead of 0.75 would lose the phase and be heard as a jitter.
    expectSamples(next(5), {0.01f, 0.0225f, 0.02f, 0.0175f, 0.03f});
    // Turning the loop off lets it finish its current pass.
    src.setLoop(false);
    // The position had already wrapped from 3.25 to 0.25 while the loop was on, so this pass reads
    // 0.25 and 1.5.
    expectSamples(next(2), {0.0125f, 0.025f});
    EXPECT_TRUE(src.isPlaying());
    // Position 2.75 is past the last frame. With the loop off that frame now blends with silence
    // instead of the first frame, leaving a quarter of 0.03, and the next step is beyond the end.
    expectSamples(next(2), {0.03f * 0.25f, 0.0f});
    EXPECT_FALSE(src.isPlaying());
}

TEST_F(MixerTest, VolumeScalesAndIsClamped) {
    struct Case {
        float set;
        float effective;
    };
    // Numbers out of range are clamped, 3 to 1 and -1 to 0, unlike NaN, which is refused. Each
    // pass uses a new channel that is destroyed at its end, so nothing is left sounding for the
    // next case.
    for (const Case& c : {Case{0.5f, 0.5f}, Case{0.25f, 0.25f}, Case{0.0f, 0.0f}, Case{3.0f, 1.0f},
                          Case{-1.0f, 0.0f}}) {
        SCOPED_TRACE(c.set);
        MixerChannel src = mixer.createSource();
        src.setClip(makeClip({0.8f, -0.4f}));
        src.setVolume(c.set);
        EXPECT_FLOAT_EQ(src.volume(), c.effective);
        src.play();
        expectSamples(next(2), {0.8f * c.effective, -0.4f * c.effective});
    }
}

TEST_F(MixerTest, MasterGainSilencesWithoutTouchingSources) {
    MixerChannel src = mixer.createSource();
    src.setClip(ramp(6));
    src.play();
    // The gain scales the finished mix while the source plays on. Frames 0.01 and 0.02 go by
    // unheard, 0.03 and 0.04 come out at half level, and 0.05 at full level.
    mixer.setMasterGain(0.0f);
    expectSamples(next(2), {0, 0});
    EXPECT_TRUE(src.isPlaying());
    EXPECT_FALSE(src.mute());
    EXPECT_FLOAT_EQ(src.volume(), 1.0f);
    EXPECT_DOUBLE_EQ(src.time(), 2.0 / kRate);
    mixer.setMasterGain(0.5f);
    expectSamples(next(2), {0.015f, 0.02f});
    mixer.setMasterGain(1.0f);
    expectSamples(next(1), {0.05f});
}

TEST_F(MixerTest, SourcesSum) {
    MixerChannel a = mixer.createSource();
    MixerChannel b = mixer.createSource();
    a.setClip(makeClip({0.1f, 0.2f, 0.3f}));
    b.setClip(makeClip({0.05f, -0.4f}));
    b.setVolume(0.5f);
    a.play();
    b.play();
    // First frame: 0.1 + 0.05 * 0.5 = 0.125. Second: 0.2 - 0.4 * 0.5 = 0. Then b is over and a
    // plays its last frame alone, so one source ending leaves the other untouched.
    expectSamples(next(4), {0.125f, 0.0f, 0.3f, 0.0f});

    // Dozens at once: 40 sources of 1/64 each.
    std::vector<MixerChannel> many;
    // 1/64 is exact in binary, so forty of them add up to 0.625 with no rounding error, a level
    // the limiter still passes unchanged.
    const auto small = makeClip({1.0f / 64, 1.0f / 64});
    for (int i = 0; i < 40; ++i) {
        // Growing the vector relocates channels that are already playing; their voices must carry
        // on through it.
        many.push_back(mixer.createSource());
        many.back().setClip(small);
        many.back().play();
    }
    EXPECT_EQ(mixer.activeVoices(), 40u);
    expectSamples(next(3), {40.0f / 64, 40.0f / 64, 0.0f});
}

TEST_F(MixerTest, LoudSumSaturatesSmoothlyInsteadOfWrapping) {
    // Up to and including the knee the limiter changes nothing. Beyond it the curve may flatten
    // but never falls, stays within 1 and treats both signs alike, which the loop below checks up
    // to forty times full scale.
    EXPECT_FLOAT_EQ(softLimit(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(softLimit(-kLimiterKnee), -kLimiterKnee);
    float previous = 0.0f;
    for (float x = 0.0f; x < 40.0f; x += 0.01f) {
        const float y = softLimit(x);
        EXPECT_GE(y, previous);
        EXPECT_LE(y, 1.0f);
        EXPECT_FLOAT_EQ(softLimit(-x), -y);
        previous = y;
    }

    std::vector<MixerChannel> loud;
    for (int i = 0; i < 8; ++i) {
        loud.push_back(mixer.createSource());
        // Eight of these add up to 7.2 and then -7.2, far outside the 16-bit range. A plain
        // conversion could overflow and turn a loud peak into one of the opposite sign.
        loud.back().setClip(makeClip({0.9f, -0.9f}));
        loud.back().play();
    }
    std::vector<std::int16_t> pcm(4);
    mixer.mixInt16(pcm.data(), 2);
    EXPECT_GT(pcm[0], 32000);
    EXPECT_LT(pcm[2], -32000);
    // Equal size for both signs also means that the negative side stops at -32767 at the lowest,
    // as +32768 doesn't fit into 16 bits.
    EXPECT_EQ(pcm[0], -pcm[2]);
    EXPECT_EQ(pcm[0], pcm[1]);
}

TEST_F(MixerTest, Int16OutputMatchesTheFloatMix) {
    MixerChannel src = mixer.createSource();
    src.setClip(makeClip({0.5f, -0.25f, 0.0f}));
    src.play();
    std::vector<std::int16_t> pcm(6);
    mixer.mixInt16(pcm.data(), 3);
    // Compared exactly, so rounding counts: scaling by 32767 and cutting off the fraction would
    // give 16383 and -8191 here.
    EXPECT_EQ(pcm, (std::vector<std::int16_t>{16384, 16384, -8192, -8192, 0, 0}));
}

TEST_F(MixerTest, LongMixEqualsManyShortOnes) {
    std::vector<float> tone;
    for (int i = 0; i < 1000; ++i)
        tone.push_back(0.5f * std::sin(0.05f * static_cast<float>(i)));
    const auto clip = makeClip(tone);
    // The block length has to divide 3000, or the last mix would write past the end of the buffer.
    // Each run has its own mixer and so starts from the same state.
    auto run = [&](std::size_t block) {
        Mixer m(kRate, log);
        MixerChannel s = m.createSource();
        s.setClip(clip);
        s.setLoop(true);
        // The odd pitch puts most reads between two frames. Over 3000 output frames the source
        // covers about 4110 clip frames and wraps four times, so positions have to survive block
        // borders and loop ends alike.
        s.setPitch(1.37f);
        s.play();
        std::vector<float> out(2 * 3000);
        for (std::size_t at = 0; at < 3000; at += block)
            m.mix(out.data() + 2 * at, block);
        return out;
    };
    // Exact equality, not nearness: a position rounded or restarted at a block border would show
    // up here.
    EXPECT_EQ(run(3000), run(100));
}

TEST_F(MixerTest, PauseKeepsThePosition) {
    MixerChannel src = mixer.createSource();
    src.setClip(ramp(5));
    src.play();
    next(2);
    src.pause();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_TRUE(src.isPaused());
    // Frames mixed during a pause use up none of the clip, so playback goes on with the third
    // frame, 0.03.
    expectSamples(next(2), {0, 0});
    src.unpause();
    EXPECT_TRUE(src.isPlaying());
    expectSamples(next(2), {0.03f, 0.04f});
    // Play on a paused source starts over.
    src.pause();
    src.play();
    expectSamples(next(1), {0.01f});
}

TEST_F(MixerTest, TimeReportsAndSeeksInClipSeconds) {
    MixerChannel src = mixer.createSource();
    src.setClip(ramp(8, 24000));
    src.play();
    next(4);
    // Four output frames at 48000 Hz are two clip frames at 24000 Hz.
    EXPECT_DOUBLE_EQ(src.time(), 2.0 / 24000);
    src.setTime(5.0 / 24000);
    expectSamples(next(1), {0.06f});
    // A stopped source starts from where it was moved to; stop rewinds.
    src.stop();
    EXPECT_DOUBLE_EQ(src.time(), 0.0);
    // On a stopped source play() keeps the position set here and begins at index 6, value 0.07. On
    // a playing or paused source it goes back to the start instead.
    src.setTime(6.0 / 24000);
    src.play();
    expectSamples(next(1), {0.07f});
    // A time past the end is pulled back to a point inside the last of the eight frames, so it
    // stays below the clip's length and doesn't itself count as the end.
    src.setTime(99.0);
    EXPECT_LT(src.time(), 8.0 / 24000);
    EXPECT_GT(src.time(), 7.0 / 24000);
}

TEST_F(MixerTest, SetClipStopsAndAClipLessSourceStaysSilent) {
    MixerChannel src = mixer.createSource();
    // Playing without a clip does nothing and logs nothing; the empty capture at the end of the
    // test covers this call too.
    src.play();
    EXPECT_FALSE(src.isPlaying());
    src.setClip(ramp(4));
    src.play();
    // Replacing the clip stops the source, so the new clip needs its own play().
    src.setClip(makeClip({0.5f}));
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(src.clip()->samples, std::vector<float>{0.5f});
    // An empty clip is accepted but has nothing to play.
    src.setClip(makeClip({}));
    src.play();
    EXPECT_FALSE(src.isPlaying());
    expectSamples(next(1), {0.0f});
    EXPECT_TRUE(capture.lines.empty());
}

TEST_F(MixerTest, BadValuesAreRefusedWithAnErrorLine) {
    MixerChannel src = mixer.createSource();
    src.setClip(makeClip({0.1f, 0.2f, 0.3f}, 3, kRate, "surround"));
    // The refused clip isn't stored, so the channel still has none.
    EXPECT_EQ(src.clip(), nullptr);
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_TRUE(capture.contains("'surround'"));
    EXPECT_TRUE(capture.contains("3 channels"));

    src.setVolume(0.5f);
    src.setVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(src.volume(), 0.5f);
    src.setPitch(std::nanf(""));
    EXPECT_FLOAT_EQ(src.pitch(), 1.0f);
    // A pitch of 0 would never move through the clip, so it is raised to the minimum. This is a
    // clamp, not a refusal, and logs no error.
    src.setPitch(0.0f);
    EXPECT_FLOAT_EQ(src.pitch(), MixerChannel::kMinPitch);
    mixer.setMasterGain(std::nanf(""));
    EXPECT_FLOAT_EQ(mixer.masterGain(), 1.0f);
    // The four are the three-channel clip and the NaN given as volume, pitch and master gain.
    EXPECT_EQ(capture.count(LogLevel::Error), 4);

    // A constructor has no earlier value to keep, so an unusable rate is logged and replaced by
    // 48000. A rate of 44100 is taken as it is.
    Mixer odd(1000, log);
    EXPECT_EQ(odd.sampleRate(), 48000);
    EXPECT_TRUE(capture.contains("1000 Hz"));
    Mixer cd(44100, log);
    EXPECT_EQ(cd.sampleRate(), 44100);
}

TEST_F(MixerTest, OneShotsOverlap) {
    const auto clip = ramp(4);
    mixer.playOneShot(clip, 1.0f);
    expectSamples(next(2), {0.01f, 0.02f});
    mixer.playOneShot(clip, 0.5f);
    // The first shot plays its last two frames while the second starts at half volume. Then 0.015
    // is the second alone, and the first one's voice is free again.
    expectSamples(next(3), {0.03f + 0.005f, 0.04f + 0.01f, 0.015f});
    EXPECT_EQ(mixer.activeVoices(), 1u);
    mixer.playOneShot(clip, 1.0f, 2.0f);
    // The second shot ends with 0.04 * 0.5 = 0.02 under the third's first frame. At pitch 2 the
    // third then jumps to 0.03 and is over as well.
    expectSamples(next(3), {0.02f + 0.01f, 0.03f, 0.0f});
    EXPECT_EQ(mixer.activeVoices(), 0u);
}

TEST_F(MixerTest, OneShotsTakeTheOldestVoiceWhenAllAreBusy) {
    // The third argument limits this mixer to two one-shots at a time. The third shot replaces the
    // first, leaving 0.2 + 0.4 = 0.6; refusing the new shot would give 0.3, and dropping the
    // second 0.5.
    Mixer small(kRate, log, 2);
    small.playOneShot(makeClip({0.1f, 0.1f, 0.1f}));
    small.playOneShot(makeClip({0.2f, 0.2f, 0.2f}));
    small.playOneShot(makeClip({0.4f, 0.4f, 0.4f}));
    std::vector<float> out(2);
    small.mix(out.data(), 1);
    EXPECT_NEAR(out[0], 0.6f, 1e-6f);
    EXPECT_EQ(small.activeVoices(), 2u);
}

TEST_F(MixerTest, SourceOneShotsFollowTheSource) {
    MixerChannel src = mixer.createSource();
    src.setVolume(0.5f);
    src.playOneShot(ramp(6), 0.5f);
    src.playOneShot(ramp(6), 1.0f);
    // isPlaying() speaks for the channel's own clip only; one-shots fired through it don't count.
    EXPECT_FALSE(src.isPlaying());
    // The source's volume multiplies each shot's own: 0.01 * 0.5 * 0.5 + 0.01 * 0.5 * 1 = 0.0075.
    // Two frames later, one of them muted, the same factors turn 0.03 into 0.0225.
    expectSamples(next(1), {0.0075f});
    src.setMute(true);
    expectSamples(next(1), {0.0f});
    src.setMute(false);
    expectSamples(next(1), {0.0225f});
    src.stop();
    expectSamples(next(1), {0.0f});
    EXPECT_EQ(mixer.activeVoices(), 0u);

    src.playOneShot(ramp(6));
    { MixerChannel gone = std::move(src); }
    // The move handed the voice to a channel that ended with its scope, and the one-shot ended
    // along with it.
    expectSamples(next(1), {0.0f});
    EXPECT_EQ(mixer.activeVoices(), 0u);
}

TEST_F(MixerTest, ASourcesOneShotPlaysAtTheSourcesPitch) {
    MixerChannel src = mixer.createSource();
    src.setPitch(2.0f);
    src.playOneShot(ramp(8));
    expectSamples(next(3), {0.01f, 0.03f, 0.05f});
    expectSamples(next(2), {0.07f, 0.0f});
    EXPECT_EQ(mixer.activeVoices(), 0u) << "over in half the clip's frames";
}

// Muted is silent, not stopped: a loop goes on round past the clip's end.
TEST_F(MixerTest, AMutedLoopPlaysOnSilentlyPastTheClipsEnd) {
    MixerChannel src = mixer.createSource();
    src.setClip(ramp(3));
    src.setLoop(true);
    src.setMute(true);
    src.play();
    expectSamples(next(7), {0, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(src.isPlaying());
    EXPECT_DOUBLE_EQ(src.time(), 1.0 / kRate) << "seven frames into a three-frame loop";
    src.setMute(false);
    // Seven frames are two rounds of three plus one, so the sound returns at the second frame,
    // 0.02.
    expectSamples(next(3), {0.02f, 0.03f, 0.01f});
}

TEST_F(MixerTest, DestroyedSourceFallsSilentAndItsVoiceIsReused) {
    {
        MixerChannel src = mixer.createSource();
        src.setClip(ramp(4));
        src.setLoop(true);
        src.setMute(true);
        src.play();
    }
    expectSamples(next(1), {0.0f});
    // The destroyed channel left a clip, loop and mute behind. Any of them showing up here would
    // mean that a reused voice wasn't reset.
    MixerChannel fresh = mixer.createSource();
    EXPECT_EQ(fresh.clip(), nullptr);
    EXPECT_FALSE(fresh.loop());
    EXPECT_FALSE(fresh.mute());
    EXPECT_FALSE(fresh.isPlaying());

    // A default-made channel belongs to no mixer; calls on it have no effect instead of failing.
    MixerChannel unbound;
    unbound.play();
    EXPECT_FALSE(unbound.valid());
    EXPECT_FALSE(unbound.isPlaying());
}

TEST_F(MixerTest, StopAllEndsEverything) {
    MixerChannel a = mixer.createSource();
    a.setClip(ramp(4));
    a.setLoop(true);
    a.play();
    mixer.playOneShot(ramp(4));
    // The loop would never end by itself, so it shows that stopAll() reaches channels as well as
    // one-shots.
    mixer.stopAll();
    EXPECT_FALSE(a.isPlaying());
    EXPECT_EQ(mixer.activeVoices(), 0u);
    expectSamples(next(2), {0, 0});
}

TEST(MixerLifetime, SourceOutlivesItsMixer) {
    LogCapture capture;
    Log log(capture.sink());
    MixerChannel src;
    {
        Mixer mixer(kRate, log);
        src = mixer.createSource();
        src.setClip(ramp(4));
        src.play();
    }
    // The channel still answers from its own voice state after the mixer is gone. It reports
    // playing because nothing mixes it to its end any more, and stop() still works on it.
    EXPECT_TRUE(src.isPlaying());
    src.stop();
    EXPECT_FALSE(src.isPlaying());
}

TEST(MixerThreads, MixesWhileTheGameChangesSources) {
    LogCapture capture;
    Log log(capture.sink());
    Mixer mixer(kRate, log);
    const auto clip = ramp(64);
    std::atomic<bool> done{false};
    std::atomic<long> blocks{0};
    std::atomic<long> broken{0};
    // Stands in for the audio device. Bad samples are only counted here and judged after the join.
    // The thread uses the mixer by reference, so it has to be joined before the mixer goes out of
    // scope.
    std::thread device([&] {
        std::vector<float> out(2 * 128);
        while (!done.load()) {
            mixer.mix(out.data(), 128);
            for (float v : out)
                broken += !std::isfinite(v) || std::fabs(v) > 1.0f;
            blocks.fetch_add(1);
            std::this_thread::yield();  // a device asks at intervals, not back to back
        }
    });
    std::vector<MixerChannel> sources;
    // The differing divisors combine loop, pitch, mute, one-shots and removal in changing ways, on
    // channels that may be playing at that moment.
    for (int round = 0; round < 2000; ++round) {
        if (sources.size() < 40) sources.push_back(mixer.createSource());
        MixerChannel& s = sources[static_cast<std::size_t>(round) % sources.size()];
        s.setClip(clip);
        s.setLoop(round % 3 == 0);
        s.setPitch(0.5f + static_cast<float>(round % 7) * 0.25f);
        s.setMute(round % 5 == 0);
        s.play();
        if (round % 11 == 0) mixer.playOneShot(clip, 0.3f);
        // Has to come last in the round: erasing the front shifts the other channels and leaves
        // the reference s invalid.
        if (round % 13 == 0) sources.erase(sources.begin());
    }
    // The rounds may finish before the device thread has got going. Waiting for ten blocks makes
    // sure that something was mixed at all.
    while (blocks.load() < 10)
        std::this_thread::yield();
    done = true;
    device.join();
    // After the join no mix is running, so the voice count checked below can't change any more.
    mixer.stopAll();
    EXPECT_EQ(broken.load(), 0);
    EXPECT_EQ(mixer.activeVoices(), 0u);
    EXPECT_TRUE(capture.lines.empty());
}

}  // namespace
}  // namespace bw
