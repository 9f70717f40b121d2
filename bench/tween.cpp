// Tween engine costs, each beside its floor measured in the same run: a frame of many running
// out-quad tweens of plain floats (one-shot, fresh pool, walked in order) beside a plain loop
// doing the same out-quad moves, and the same through a getter and a setter; and a frame of
// real use (every curve, loops, yoyos, delays, sequences,
// one-shots replaced as they end, a pool churned in random order) beside a hand-written loop
// that does the same work on plain arrays. Also the allocations a tween or a sequence start
// makes, on a fresh manager (cold) and once the pools are warm.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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

    // Plain floats, or (`throughSetters`) the same floats through a getter and a setter.
    // Returns the highest pool slot used, to show the pool did not grow.
    std::uint32_t startFloats(float duration, bool throughSetters = false) {
        std::uint32_t highest = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            float* v = &values[i];
            const auto get = [v] { return *v; };
            const auto set = [v](float a) { *v = a; };
            auto h = throughSetters ? tweens.to(i + 1, get, set, 1.0f, duration)
                                    : tweens.to(i + 1, v, 1.0f, duration);
            h.onComplete([v] { *v = 0; });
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

// The floor of BM_TweenUpdate: `count` values moved from 0 to 1 with out-quad over `duration`
// seconds, written every frame; ns per value and frame over 300 frames.
double outQuadFloor(std::size_t count, float duration) {
    struct Move {
        float from, to, elapsed, duration;
    };
    std::vector<Move> moves(count, Move{0.0f, 1.0f, 0.0f, duration});
    std::vector<float> out(count, 0.0f);
    constexpr int kFrames = 300;
    const auto begin = std::chrono::steady_clock::now();
    for (int f = 0; f < kFrames; ++f) {
        for (std::size_t i = 0; i < count; ++i) {
            Move& m = moves[i];
            m.elapsed += bw::kFixedStep;
            const float u = 1 - m.elapsed / m.duration;
            out[i] = m.from + (m.to - m.from) * (1 - u * u);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
    return ns / kFrames / static_cast<double>(count);
}

// ns per tween and frame of `count` out-quad tweens running, over the state's iterations.
double outQuadFrame(benchmark::State& state, std::size_t count, bool throughSetters) {
    Rig rig(count);
    rig.startFloats(1e6f, throughSetters);  // long enough to stay running all through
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
    return ns / static_cast<double>(frames) / static_cast<double>(count);
}

// Plain floats written in place: the figure beside the floor.
void BM_TweenUpdate(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const double perTween = outQuadFrame(state, count, false);
    state.counters["ns_per_tween"] = perTween;
    const std::string suffix = count >= 100000 ? ".large" : "";
    bw::bench::report("tween.update" + suffix, perTween, "ns");

    // The floor, here so that both figures are of one moment: the same moves by hand.
    const double floor = outQuadFloor(count, 1e6f);
    bw::bench::report("tween.floor" + suffix, floor, "ns");
    bw::bench::report("tween.update_over_floor" + suffix, perTween / floor, "x");
}
BENCHMARK(BM_TweenUpdate)->Arg(10000)->Arg(100000);

// The same floats through a getter and a setter, as the engine's UI tweens are driven.
void BM_TweenUpdateThroughSetters(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const double perTween = outQuadFrame(state, count, true);
    const double floor = outQuadFloor(count, 1e6f);
    bw::bench::report("tween.update.setters", perTween, "ns");
    bw::bench::report("tween.update_over_floor.setters", perTween / floor, "x");
}
BENCHMARK(BM_TweenUpdateThroughSetters)->Arg(10000);

void BM_TweenStart(benchmark::State& state) {
    constexpr std::size_t kCount = 10000;
    Rig rig(kCount);
    const std::uint64_t coldBefore = bw::bench::allocations();
    const std::uint32_t warmHighest = rig.startFloats(0.5f);  // warm-up round: fills the pools
    bw::bench::report(
        "tween.allocs.cold",
        static_cast<double>(bw::bench::allocations() - coldBefore) / static_cast<double>(kCount),
        "per start");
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
        return tweens.to(i + 1, &values[i], 1.0f, duration);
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

// The floor of the rig: the same work written by hand on plain arrays, in value order. Each
// value has the kind, curve and duration its tween has; one-shots wait out their delay and,
// when they end, land on their end and are replaced (from the next frame) by one with the next
// curve, duration and delay, which runs from the next frame, as the rig's callbacks do; loops
// restart or turn; each sequence of four runs its members on the same timeline (two joined), writes
// only the members whose time it is, and lands each on its end or start as the timeline leaves it.
class HandMix {
  public:
    explicit HandMix(const MixedRig& rig) : next_(rig.next), out_(rig.values.size(), 0.0f) {
        const std::size_t count = rig.values.size();
        items_.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            Item& it = items_[i];
            it.curve = rig.curves[i];
            it.duration = rig.durations[i];
            it.kind = static_cast<Kind>(i % 4);
        }
        for (std::size_t i = 3; i < count; i += 16) {
            Sequence s;
            float lastStart = 0;
            for (std::size_t m = 0; m < 4; ++m) {
                const std::size_t k = i + 4 * m;
                if (k >= count) break;
                const float at = m == 2 ? lastStart : s.duration;
                s.members[s.count++] = {static_cast<std::uint32_t>(k), at, items_[k].duration};
                lastStart = at;
                s.duration = std::max(s.duration, at + items_[k].duration);
            }
            sequences_.push_back(s);
        }
    }

    void frame(float dt) {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            Item& it = items_[i];
            switch (it.kind) {
                case Kind::OneShot:
                    if (it.delay > 0) {
                        it.delay -= dt;
                        if (it.delay > 0) break;
                        it.elapsed = -it.delay;
                        it.delay = 0;
                    } else {
                        it.elapsed += dt;
                    }
                    if (it.elapsed >= it.duration) {
                        out_[i] = it.to;
                        respawn(it, out_[i]);
                        break;
                    }
                    write(i, it.elapsed / it.duration);
                    break;
                case Kind::Restart:
                case Kind::Yoyo:
                    it.elapsed += dt;
                    if (it.elapsed >= it.duration) {
                        it.elapsed -= it.duration;
                        if (it.kind == Kind::Yoyo) it.back = !it.back;
                    }
                    write(i, it.back ? 1 - it.elapsed / it.duration : it.elapsed / it.duration);
                    break;
                case Kind::InSequence:
                    break;
            }
        }
        for (Sequence& s : sequences_) {
            s.time += dt;
            if (s.time >= s.duration) {
                s.time -= s.duration;
                s.back = !s.back;
            }
            const float at = s.back ? s.duration - s.time : s.time;
            for (int m = 0; m < s.count; ++m) {
                Member& mb = s.members[m];
                const bool inside = at >= mb.start && at < mb.start + mb.span;
                if (inside) {
                    write(mb.value, (at - mb.start) / mb.span);
                } else if (mb.inside) {
                    write(mb.value, at >= mb.start + mb.span ? 1.0f : 0.0f);
                }
                mb.inside = inside;
            }
        }
    }

    const float* values() const { return out_.data(); }

  private:
    enum class Kind : std::uint8_t { OneShot, Restart, Yoyo, InSequence };
    struct Item {
        float from = 0, to = 1, elapsed = 0, duration = 1, delay = 0;
        bw::Ease curve = bw::Ease::Linear;
        Kind kind = Kind::OneShot;
        bool back = false;
    };
    struct Member {
        std::uint32_t value = 0;
        float start = 0, span = 1;
        bool inside = false;
    };
    struct Sequence {
        Member members[4];
        int count = 0;
        float duration = 0, time = 0;
        bool back = false;
    };

    void write(std::size_t i, float t) {
        const Item& it = items_[i];
        out_[i] = it.from + (it.to - it.from) * bw::ease(it.curve, t);
    }
    void respawn(Item& it, float from) {
        ++next_;
        it.from = from;
        it.elapsed = 0;
        it.curve = static_cast<bw::Ease>(next_ % bw::kEaseCount);
        it.duration = 0.3f + 1.7f * static_cast<float>((next_ * 7919u) % 1000u) / 1000.f;
        it.delay = next_ % 4 == 0 ? 0.25f : 0.0f;
    }

    std::uint32_t next_;
    std::vector<Item> items_;
    std::vector<Sequence> sequences_;
    std::vector<float> out_;
};

const char* sizeSuffix(std::size_t count) {
    return count >= 100000 ? ".large" : "";
}

double nsPerItem(std::chrono::steady_clock::time_point begin, std::int64_t frames,
                 std::size_t count) {
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
    return ns / static_cast<double>(frames) / static_cast<double>(count);
}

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

    // The floor, here, so that the ratio compares two figures of one moment, on the very
    // curves the rig's tweens run (a curve order the branch predictor learns would flatter it),
    // after the same two seconds of warm-up.
    HandMix hand(rig);
    for (int f = 0; f < 120; ++f)
        hand.frame(bw::kFixedStep);
    constexpr std::int64_t kFloorFrames = 300;
    const auto floorBegin = std::chrono::steady_clock::now();
    for (std::int64_t f = 0; f < kFloorFrames; ++f) {
        hand.frame(bw::kFixedStep);
        benchmark::DoNotOptimize(hand.values());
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
