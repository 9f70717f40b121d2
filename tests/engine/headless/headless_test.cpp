/*
 * Drives the windowless backend through its public calls and checks what a game would get from it:
 * picture, clock, sound, input, focus and sharing. The fixture builds the backend around a log and
 * a mixer that it owns itself, with options a derived fixture can replace. Each frameDelta call
 * returns the step and, while the clock runs, also pulls that much sound from the mixer, so the
 * number of calls decides how many samples a test expects.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/headless/headless_backend.h"

namespace bw {
namespace {

// The channels repeat at different lengths, 100 and 37 frames, so swapped channels or a shifted
// start show up as a mismatch. Samples are interleaved: frame 150 holds 50 / 250 = 0.2, then -(2 /
// 100) = -0.02.
std::shared_ptr<const AudioClip> rampClip(std::size_t frames) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "ramp";
    clip->sampleRate = 48000;
    clip->channels = 2;
    for (std::size_t i = 0; i < frames; ++i) {
        clip->samples.push_back(static_cast<float>(i % 100) / 250.0f);
        clip->samples.push_back(-static_cast<float>(i % 37) / 100.0f);
    }
    return clip;
}

class Headless : public ::testing::Test {
  protected:
    void SetUp() override {
        log.setSink(capture.sink());
        backend = makeHeadlessBackend(options(), log, mixer);
        ASSERT_NE(backend, nullptr);
    }
    // Called from SetUp, not from a constructor, so a derived fixture's override takes effect.
    virtual BackendOptions options() { return {}; }

    // The order matters: members are destroyed from the last to the first, so the backend goes
    // before the mixer and the log it was given.
    LogCapture capture;
    Log log;
    Mixer mixer{48000, log};
    std::unique_ptr<HeadlessBackend> backend;
};

TEST_F(Headless, DrawsOffscreenAtThePortraitSizeWithAFixedStep) {
    EXPECT_TRUE(backend->headless());
    EXPECT_EQ(backend->render().drawableSize(), Vec2(540, 960));
    EXPECT_EQ(backend->screen().width(), 540);
    EXPECT_EQ(backend->screen().height(), 960);
    // Repeated calls must give the same step, however little real time passes between them.
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(backend->frameDelta(), 1.0f / 60.0f);

    DrawList list;
    TextureRegistry textures;
    // Nothing is added to the list, so the clear colour alone has to fill the frame.
    list.clearColor = Color{0, 1, 0, 1};
    backend->render().render(list, textures);
    const auto shot = backend->render().capture();
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->width, 540);
    EXPECT_EQ(shot->height, 960);
    EXPECT_EQ(shot->at(270, 480), Color(0, 1, 0, 1));
    EXPECT_EQ(capture.count(LogLevel::Error), 0);
}

// Size, step and language all differ from what the plain fixture reports, so an ignored option
// cannot pass unnoticed.
class HeadlessSized : public Headless {
  protected:
    BackendOptions options() override {
        BackendOptions o;
        o.width = 200;
        o.height = 100;
        o.fixedStep = 0.05f;
        o.language = SystemLanguage::Russian;
        return o;
    }
};

TEST_F(HeadlessSized, TakesTheSizeStepAndLanguageItIsGiven) {
    EXPECT_EQ(backend->render().drawableSize(), Vec2(200, 100));
    EXPECT_FLOAT_EQ(backend->frameDelta(), 0.05f);
    EXPECT_EQ(backend->language().systemLanguage(), SystemLanguage::Russian);
}

TEST_F(Headless, LanguageIsEnglishWithoutAnOverride) {
    EXPECT_EQ(backend->language().systemLanguage(), SystemLanguage::English);
}

TEST_F(Headless, AudioDeviceReadsAPlayingClipSampleForSample) {
    // The clip has the mixer's own rate, 48000, and one 1/60 step is 800 frames. The samples are
    // compared exactly, not within a tolerance.
    const auto clip = rampClip(2000);
    MixerChannel source = mixer.createSource();
    source.setClip(clip);
    source.play();
    backend->frameDelta();  // 800 frames
    backend->frameDelta();  // 1600
    backend->frameDelta();  // 2400: the clip ends at 2000, silence after
    const std::vector<float>& out = backend->headlessAudio().samples();
    // Two floats a frame: 2400 frames make 4800 samples, the first 4000 from the clip and the last
    // 800 silent.
    ASSERT_EQ(out.size(), 2400u * 2);
    for (std::size_t i = 0; i < clip->samples.size(); ++i)
        ASSERT_EQ(out[i], clip->samples[i]) << "sample " << i;
    for (std::size_t i = clip->samples.size(); i < out.size(); ++i)
        ASSERT_EQ(out[i], 0.0f);
    EXPECT_EQ(backend->headlessAudio().framesPulled(), 2400u);
}

TEST(HeadlessAudio, CarriesFractionsOfAFrameAndKeepsABoundedBuffer) {
    Log log;
    Mixer mixer(44100, log);
    // Half a second at 44100 is 22050 frames, the most the buffer may hold.
    HeadlessAudioDevice device(mixer, /*keepSeconds=*/0.5);
    for (int i = 0; i < 60; ++i)
        device.advance(1.0 / 60.0);  // 735 frames each
    EXPECT_EQ(device.framesPulled(), 44100u);
    // Clearing drops the stored samples but not the running count, which goes on from 44100 below.
    device.clear();
    // Four steps bring 25200 frames, 3150 more than fit, so the oldest are dropped while
    // framesPulled still counts them.
    for (int i = 0; i < 4; ++i)
        device.advance(1.0 / 7.0);  // 6300 frames each, exactly
    EXPECT_EQ(device.framesPulled(), 44100u + 25200u);
    EXPECT_EQ(device.samples().size(), 22050u * 2);  // only the last half second
    EXPECT_EQ(device.take().size(), 22050u * 2);
    EXPECT_TRUE(device.samples().empty());
}

TEST_F(Headless, PostedInputArrivesAtTheNextPumpInOrder) {
    backend->post(PointerEvent{PointerEvent::Type::Down, 0, {10, 20}});
    backend->post(KeyEvent{Key::Escape, true});
    backend->post(PointerEvent{PointerEvent::Type::Up, 0, {11, 21}});
    InputQueue q;
    // The result says whether to keep running: true until a quit is requested. Pointers and keys
    // land in separate lists, so order is checked among the pointers.
    EXPECT_TRUE(backend->pumpEvents(q));
    ASSERT_EQ(q.pointers.size(), 2u);
    EXPECT_EQ(q.pointers[0].type, PointerEvent::Type::Down);
    EXPECT_EQ(q.pointers[0].position, Vec2(10, 20));
    EXPECT_EQ(q.pointers[1].type, PointerEvent::Type::Up);
    ASSERT_EQ(q.keys.size(), 1u);
    // The reader empties the queue. The second pump then adds nothing, so a posted event arrives
    // just once.
    q.clear();
    EXPECT_TRUE(backend->pumpEvents(q));
    EXPECT_TRUE(q.empty());
    backend->requestQuit();
    EXPECT_FALSE(backend->pumpEvents(q));
}

TEST_F(Headless, MinimisingStopsTheClockAndTheSoundUntilRestored) {
    // A gain other than 0 or 1 shows that restoring brings back the earlier value, not a fixed
    // one.
    mixer.setMasterGain(0.5f);
    backend->setMinimised(true);
    EXPECT_TRUE(backend->paused());
    EXPECT_EQ(mixer.masterGain(), 0.0f);
    EXPECT_EQ(backend->frameDelta(), 0.0f);
    EXPECT_EQ(backend->headlessAudio().framesPulled(), 0u);
    backend->setMinimised(false);
    EXPECT_FALSE(backend->paused());
    EXPECT_EQ(mixer.masterGain(), 0.5f);

    backend->setFocused(false);  // unfocused: silent, but the game goes on
    EXPECT_FALSE(backend->paused());
    EXPECT_TRUE(backend->muted());
    EXPECT_EQ(mixer.masterGain(), 0.0f);
    EXPECT_GT(backend->frameDelta(), 0.0f);
    backend->setFocused(true);
    EXPECT_EQ(mixer.masterGain(), 0.5f);
}

TEST_F(Headless, ShareSheetUsesTheInMemoryClipboardAndTellsThePlayer) {
    ShareSheet& sheet = backend->shareSheet();  // the interface: the app needs no more
    std::vector<std::string> notices;
    sheet.setNoticeHandler([&](const std::string& notice) { notices.push_back(notice); });
    // A share of text alone raises the fourth of these texts as its single notice.
    sheet.setNoticeTexts({"", "", "", "Copied."});
    sheet.share({"My score", std::nullopt});
    EXPECT_EQ(backend->clipboard().text(), "My score");
    EXPECT_EQ(notices, std::vector<std::string>{"Copied."});
}

}  // namespace
}  // namespace bw
