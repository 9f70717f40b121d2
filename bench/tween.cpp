// Tween engine costs: a frame of many running float tweens, and the allocations a tween or a
// sequence start makes once the pools are warm.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "common/summary.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/tween/tween.h"

namespace {

struct Rig {
    bw::LogCapture capture;
    bw::Log log{capture.sink()};
    bw::Random random{1};
    bw::TweenManager tweens{log, random};
    std::vector<float> values;

    explicit Rig(std::size_t count) : values(count, 0.0f) {}

    // Returns the highest pool slot used, to show the pool did not grow.
    std::uint32_t startFloats(float duration) {
        std::uint32_t highest = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            float* v = &values[i];
            const auto get = [v] { return *v; };
            const auto set = [v](float a) { *v = a; };
            auto h = tweens.to(i + 1, get, set, 1.0f, duration).onComplete([v] { *v = 0; });
            highest = std::max(highest, h.index());
        }
        return highest;
    }

    void startSequences(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            float* v = &values[i % values.size()];
            auto s = tweens.sequence(i + 1);
            s.append(tweens.to(
                         0, [v] { return *v; }, [v](float a) { *v = a; }, 1.0f, 0.5f))
                .join(tweens.by(
                    0, [v] { return *v; }, [v](float a) { *v = a; }, 2.0f, 0.25f))
                .insertCallback(0.3f, [v] { *v += 1; })
                .appendCallback([v] { *v = 0; });
        }
    }
};

void BM_TweenUpdate(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    Rig rig(count);
    rig.startFloats(1e6f);  // long enough to stay running through the whole benchmark
    rig.tweens.update(1.0f / 60);
    std::int64_t frames = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        rig.tweens.update(1.0f / 60);
        benchmark::DoNotOptimize(rig.values.data());
        ++frames;
    }
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
    const double perTween = ns / static_cast<double>(frames) / static_cast<double>(count);
    state.counters["ns_per_tween"] = perTween;
    bw::bench::report("tween.update", perTween, "ns");
}
BENCHMARK(BM_TweenUpdate)->Arg(1000)->Arg(10000);

void BM_TweenStart(benchmark::State& state) {
    constexpr std::size_t kCount = 10000;
    Rig rig(kCount);
    rig.startFloats(0.5f);  // warm-up round: fills the pools
    rig.tweens.update(1.0f);
    std::uint64_t allocations = 0;
    std::uint64_t started = 0;
    for (auto _ : state) {
        const std::uint64_t before = bw::bench::allocations();
        const std::uint32_t highest = rig.startFloats(0.5f);
        allocations += bw::bench::allocations() - before;
        started += kCount;
        // Pool chunks are over-aligned, which the allocation counter does not see; check them.
        if (highest >= kCount) state.SkipWithError("the tween pool grew after warm-up");
        state.PauseTiming();
        rig.tweens.update(1.0f);
        state.ResumeTiming();
    }
    bw::bench::report("tween.allocs",
                      static_cast<double>(allocations) / static_cast<double>(started), "per start");
}
BENCHMARK(BM_TweenStart)->Iterations(20);

void BM_SequenceStart(benchmark::State& state) {
    constexpr std::size_t kCount = 1000;
    Rig rig(kCount);
    rig.startSequences(kCount);
    rig.tweens.update(1.0f);
    std::uint64_t allocations = 0;
    std::uint64_t started = 0;
    for (auto _ : state) {
        const std::uint64_t before = bw::bench::allocations();
        rig.startSequences(kCount);
        allocations += bw::bench::allocations() - before;
        started += kCount;
        state.PauseTiming();
        rig.tweens.update(1.0f);
        state.ResumeTiming();
    }
    bw::bench::report("tween.sequence_allocs",
                      static_cast<double>(allocations) / static_cast<double>(started), "per start");
}
BENCHMARK(BM_SequenceStart)->Iterations(20);

void BM_MixedFrame(benchmark::State& state) {
    // What a busy screen looks like: moves, fades, shakes and sequences together.
    Rig rig(2000);
    bw::Vec3 shaken{1, 1, 1};
    for (int i = 0; i < 100; ++i) {
        rig.tweens
            .shake(
                1, [&] { return shaken; }, [&](bw::Vec3 v) { shaken = v; }, 0.6f,
                bw::Vec3{0, -0.2f, 0})
            .setLoops(-1);
    }
    rig.startFloats(1e6f);
    rig.startSequences(500);
    for (auto _ : state) {
        rig.tweens.update(1.0f / 60);
        benchmark::DoNotOptimize(rig.values.data());
    }
}
BENCHMARK(BM_MixedFrame);

}  // namespace
