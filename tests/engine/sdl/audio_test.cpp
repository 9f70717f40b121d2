#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/sdl/audio_device.h"
#include "engine/sdl/temp_folder.h"

namespace bw {
namespace {

// SDL's disk driver writes what the device callback produced to a file, as fast as it can.
TEST(SdlAudioDevice, CallbackPullsTheMixerOutputSampleForSample) {
    test::TempFolder folder("audio");
    const auto raw = folder.path() / "out.raw";
    const char* old = std::getenv("SDL_AUDIODRIVER");
    const std::string previous = old ? old : "";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "0", 1);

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
        while (std::filesystem::file_size(raw, ec) < clip->samples.size() * sizeof(float) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (previous.empty())
        ::unsetenv("SDL_AUDIODRIVER");
    else
        ::setenv("SDL_AUDIODRIVER", previous.c_str(), 1);

    std::ifstream in(raw, std::ios::binary);
    std::vector<float> written(clip->samples.size());
    in.read(reinterpret_cast<char*>(written.data()),
            static_cast<std::streamsize>(written.size() * sizeof(float)));
    ASSERT_EQ(in.gcount(), static_cast<std::streamsize>(written.size() * sizeof(float)));
    for (std::size_t i = 0; i < written.size(); ++i)
        ASSERT_EQ(written[i], clip->samples[i]) << "sample " << i;
    EXPECT_EQ(capture.count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace bw
