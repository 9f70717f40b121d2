// Mixer cost: one second of 48 kHz output from 32 looping sources at assorted pitches.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "common/summary.h"
#include "engine/audio/mixer.h"

namespace {

// Measures what share of one core the mixer needs, by starting 32 sources on four short synthetic
// clips and asking for a second of sound in device-sized blocks. Clips and sources are set up
// once, before the loop, so the timed part is the mixing alone. The clock and the allocation
// counter are read around each second, summed over the iterations, and reported as averages.
constexpr int kDeviceRate = 48000;
constexpr std::size_t kDeviceBlock = 512;  // a typical sound-device request

std::shared_ptr<const bw::AudioClip> tone(int rate, int channels, float hz) {
    bw::AudioClip clip;
    clip.name = "tone";
    clip.sampleRate = rate;
    clip.channels = channels;
    const int frames = rate / 2;
    for (int i = 0; i < frames; ++i) {
        // The same value goes to each channel. The low amplitude keeps a plain sum of the sources
        // small: 32 * 0.8 volume * 0.02 = 0.512 at most.
        const float v = 0.02f * std::sin(6.2831853f * hz * static_cast<float>(i) / rate);
        for (int c = 0; c < channels; ++c)
            clip.samples.push_back(v);
    }
    return std::make_shared<const bw::AudioClip>(std::move(clip));
}

void BM_MixOneSecond32Sources(benchmark::State& state) {
    bw::Log log;
    bw::Mixer mixer(kDeviceRate, log);
    const std::vector<std::shared_ptr<const bw::AudioClip>> clips = {
        tone(48000, 1, 440.0f), tone(44100, 2, 330.0f), tone(22050, 1, 550.0f),
        tone(48000, 2, 220.0f)};
    std::vector<bw::MixerChannel> sources;
    for (int i = 0; i < 32; ++i) {
        sources.push_back(mixer.createSource());
        // This reference holds only until the next push_back, which may move the elements.
        bw::MixerChannel& s = sources.back();
        s.setClip(clips[static_cast<std::size_t>(i) % clips.size()]);
        s.setLoop(true);
        // Pitches run from 0.5 for the first source to 2.05 for the last.
        s.setPitch(0.5f + 0.05f * static_cast<float>(i));
        s.setVolume(0.8f);
        s.play();
    }
    std::vector<float> out(2 * kDeviceBlock);
    double seconds = 0.0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = bw::bench::allocations();
        const auto start = std::chrono::steady_clock::now();
        // 48000 is not a multiple of 512: 93 full blocks cover 47616 frames, and the 94th call
        // asks for the remaining 384.
        for (std::size_t done = 0; done < kDeviceRate; done += kDeviceBlock)
            mixer.mix(out.data(), std::min(kDeviceBlock, kDeviceRate - done));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        allocations += bw::bench::allocations() - before;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const double iterations = static_cast<double>(state.iterations());
    // Time to mix one second of audio, as a share of one second of one core.
    bw::bench::report("mixer.cpu", seconds / iterations * 100.0, "%");
    bw::bench::report("mixer.allocations", static_cast<double>(allocations) / iterations,
                      "per second of audio");
    state.counters["voices"] = static_cast<double>(mixer.activeVoices());
}
BENCHMARK(BM_MixOneSecond32Sources)->Unit(benchmark::kMillisecond);

}  // namespace
