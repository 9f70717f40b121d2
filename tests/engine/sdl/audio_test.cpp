#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/sdl/audio_device.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace bw {
namespace {

// SDL's disk driver writes what the device callback produced to a file, as fast as it can.
TEST(SdlAudioDevice, CallbackPullsTheMixerOutputSampleForSample) {
    test::TempFolder folder("audio");
    const auto raw = folder.path() / "out.raw";
    test::ScopedEnv env;
    env.set("SDL_AUDIODRIVER", "disk");
    env.set("SDL_DISKAUDIOFILE", raw.c_str());
    env.set("SDL_DISKAUDIODELAY", "0");

    LogCapture capture;
    Log log(capture.sink());
    Mixer mixer(48000, log);
    auto clip = std::make_shared<AudioClip>();
    clip->name = "pattern";
    clip->sampleRate = 48000;
    clip->channels = 2;
    for (int i = 0; i < 4800; ++i) {
        clip->samples.push_back(static_cast<float>(i % 97) / 200.0f);
        clip->samples.push_back(-static_cast<float>(i % 31) / 100.0f);
    }
    MixerChannel source = mixer.createSource();
    source.setClip(clip);
    source.play();
    {
        auto device = SdlAudioDevice::open(mixer, log);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->active()) << (capture.lines.empty() ? "" : capture.lines[0].text);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::error_code ec;
        // Room for a leading block of silence as well as the whole clip.
        while (std::filesystem::file_size(raw, ec) < 2 * clip->samples.size() * sizeof(float) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // The driver's thread may write a block of silence before the device is unpaused, so the
    // clip starts at a whole frame somewhere in the file; its first sound is frame 1's left.
    std::ifstream in(raw, std::ios::binary);
    std::vector<float> written;
    for (float v; in.read(reinterpret_cast<char*>(&v), sizeof v);)
        written.push_back(v);
    std::size_t firstSound = 0;
    while (firstSound < written.size() && written[firstSound] == 0.0f)
        ++firstSound;
    ASSERT_GE(firstSound, 2u);
    ASSERT_EQ(firstSound % 2, 0u) << "the clip must start on a whole stereo frame";
    const std::size_t start = firstSound - 2;
    ASSERT_GE(written.size(), start + clip->samples.size()) << "the device wrote too little";
    for (std::size_t i = 0; i < clip->samples.size(); ++i)
        ASSERT_EQ(written[start + i], clip->samples[i]) << "sample " << i;
    EXPECT_EQ(capture.count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace bw
