// Tween engine costs: a frame of many running float tweens in the best case (one-shot, fresh
// pool, walked in order) and in real use (every curve, loops, yoyos, delays, sequences, a pool
// churned in random order), beside the floor: a plain loop over {from, to, elapsed, duration}
// with the same curves, in the same program, so the ratio is measured in one run. Also the
// allocations a tween or a sequence start makes once the pools are warm.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "common/summary.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/base/time.h"
#include "engine/tween/tween.h"

namespace {

struct Rig {
    bw::LogCapture capture;
    bw::Log log{capture.sink()};
    bw::Random random;
    bw::TweenManager tweens{log, random};
    std::vector<float> values;

    explicit Rig(std::size_t count, std::uint64_t seed = 1) : random(seed), values(count, 0.0f) {}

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
    rig.tweens.update(bw::kFixedStep);
    std::int64_t frames = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        rig.tweens.update(bw::kFixedStep);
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
    const std::uint32_t warmHighest = rig.startFloats(0.5f);  // warm-up round: fills the pools
    rig.tweens.update(1.0f);
    std::uint64_t allocations = 0;
    std::uint64_t started = 0;
    for (auto _ : state) {
        const std::uint64_t before = bw::bench::allocations();
        const std::uint32_t highest = rig.startFloats(0.5f);
        allocations += bw::bench::allocations() - before;
        started += kCount;
        // Pool chunks are over-aligned, which the allocation counter does not see; check them.
        // Slots come in chunks of 256: past the warm round's last chunk means the pool grew.
        if (highest / 256 > warmHighest / 256) {
            state.SkipWithError("the tween pool grew after warm-up");
        }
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
        rig.tweens.update(bw::kFixedStep);
        benchmark::DoNotOptimize(rig.values.data());
    }
}
BENCHMARK(BM_MixedFrame);

// --- real use --------------------------------------------------------------------------------

// Of every four value tweens: one one-shot (a quarter of those after a delay) that is replaced
// by a new one when it ends, one endless restart loop, one endless yoyo, one inside an endless
// yoyo sequence of four. Curves cycle through the whole set; durations are 0.3 to 2 s.
struct MixedRig : Rig {
    // The curve and duration each value is animated with now, for the floor to do the same.
    std::vector<bw::Ease> curves;
    std::vector<float> durations;
    std::uint32_t next = 0;  // picks the curve and duration of the next tween

    explicit MixedRig(std::size_t count)
        : Rig(count, 3), curves(count, bw::Ease::Linear), durations(count, 1.0f) {}

    bw::Ease curve(std::size_t i) {
        curves[i] = static_cast<bw::Ease>(next % bw::kEaseCount);
        return curves[i];
    }
    float duration() { return 0.3f + 1.7f * static_cast<float>((next * 7919u) % 1000u) / 1000.f; }

    bw::TweenHandle tweenOf(std::size_t i, float duration) {
        durations[i] = duration;
        float* v = &values[i];
        return tweens.to(
            i + 1, [v] { return *v; }, [v](float a) { *v = a; }, 1.0f, duration);
    }

    void oneShot(std::size_t i) {
        ++next;
        auto h = tweenOf(i, duration()).setEase(curve(i));
        if (next % 4 == 0) h.setDelay(0.25f);
        h.onComplete([this, i] { oneShot(i); });
    }

    void start(std::size_t i) {
        ++next;
        switch (i % 4) {
            case 0:
                oneShot(i);
                break;
            case 1:
                tweenOf(i, duration()).setEase(curve(i)).setLoops(-1, bw::LoopType::Restart);
                break;
            case 2:
                tweenOf(i, duration()).setEase(curve(i)).setLoops(-1, bw::LoopType::Yoyo);
                break;
            default: {
                // Four consecutive values share one sequence; the first of them builds it.
                if (i % 16 != 3) break;
                auto s = tweens.sequence(i + 1);
                for (std::size_t k = i; k < i + 16 && k < values.size(); k += 4) {
                    ++next;
                    auto t = tweenOf(k, duration()).setEase(curve(k));
                    if (k == i + 8) {
                        s.join(t);
                    } else {
                        s.append(t);
                    }
                }
                s.setLoops(-1, bw::LoopType::Yoyo);
                break;
            }
        }
    }

    // Starts every tween, kills them all in random order and starts them again, so that the
    // pool hands out its slots scattered, as after a while of play.
    void build() {
        std::vector<bw::TweenHandle> first;
        for (std::size_t i = 0; i < values.size(); ++i)
            first.push_back(tweenOf(i, 1.0f));
        bw::Random shuffle(11);
        for (std::size_t i = first.size(); i > 1; --i)
            std::swap(first[i - 1],
                      first[static_cast<std::size_t>(shuffle.range(0, static_cast<int>(i)))]);
        for (bw::TweenHandle& h : first)
            h.kill();
        for (std::size_t i = 0; i < values.size(); ++i)
            start(i);
        for (int f = 0; f < 120; ++f)  // two seconds: one-shots churn, loops spread out
            tweens.update(bw::kFixedStep);
    }
};

// The floor: what the same curves cost without an engine.
struct PlainTween {
    float from, to, elapsed, duration;
    bw::Ease curve;
};

void plainFrame(std::vector<PlainTween>& items, std::vector<float>& out, float dt) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        PlainTween& p = items[i];
        p.elapsed += dt;
        if (p.elapsed >= p.duration) p.elapsed -= p.duration;
        out[i] = p.from + (p.to - p.from) * bw::ease(p.curve, p.elapsed / p.duration);
    }
}

const char* sizeSuffix(std::size_t count) {
    return count >= 100000 ? ".large" : "";
}

double nsPerItem(std::chrono::steady_clock::time_point begin, std::int64_t frames,
                 std::size_t count) {
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
    return ns / static_cast<double>(frames) / static_cast<double>(count);
}

std::vector<PlainTween> plainTweens(std::size_t count) {
    std::vector<PlainTween> items(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto n = static_cast<std::uint32_t>(i);
        items[i] = {0.0f, 1.0f, 0.0f,
                    0.3f + 1.7f * static_cast<float>((n * 7919u) % 1000u) / 1000.f,
                    static_cast<bw::Ease>(n % bw::kEaseCount)};
    }
    return items;
}

// The floor of a rig: each value with the curve and duration its tween has, in value order.
std::vector<PlainTween> plainTweens(const MixedRig& rig) {
    std::vector<PlainTween> items(rig.values.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i] = {0.0f, 1.0f, 0.0f, rig.durations[i], rig.curves[i]};
    return items;
}

void BM_TweenFloor(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<PlainTween> items = plainTweens(count);
    std::vector<float> out(count, 0.0f);
    std::int64_t frames = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        plainFrame(items, out, bw::kFixedStep);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        ++frames;
    }
    const double perItem = nsPerItem(begin, frames, count);
    state.counters["ns_per_tween"] = perItem;
    bw::bench::report(std::string("tween.floor") + sizeSuffix(count), perItem, "ns");
}
BENCHMARK(BM_TweenFloor)->Arg(10000)->Arg(100000);

void BM_TweenUpdateMixed(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    MixedRig rig(count);
    rig.build();
    std::int64_t frames = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        rig.tweens.update(bw::kFixedStep);
        benchmark::DoNotOptimize(rig.values.data());
        ++frames;
    }
    const double perTween = nsPerItem(begin, frames, count);
    state.counters["ns_per_tween"] = perTween;
    bw::bench::report(std::string("tween.update.mixed") + sizeSuffix(count), perTween, "ns");

    // The floor again, here, so that the ratio compares two figures of one moment, on the very
    // curves the rig's tweens run (a curve order the branch predictor learns would flatter it).
    std::vector<PlainTween> items = plainTweens(rig);
    std::vector<float> out(count, 0.0f);
    constexpr std::int64_t kFloorFrames = 300;
    const auto floorBegin = std::chrono::steady_clock::now();
    for (std::int64_t f = 0; f < kFloorFrames; ++f) {
        plainFrame(items, out, bw::kFixedStep);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const double floor = nsPerItem(floorBegin, kFloorFrames, count);
    bw::bench::report(std::string("tween.floor.mixed") + sizeSuffix(count), floor, "ns");
    bw::bench::report(std::string("tween.mixed_over_floor") + sizeSuffix(count), perTween / floor,
                      "x");
    if (rig.capture.count(bw::LogLevel::Warning) > 0)
        state.SkipWithError("the rig set up a tween wrongly");
}
BENCHMARK(BM_TweenUpdateMixed)->Arg(10000)->Arg(100000);

}  // namespace
