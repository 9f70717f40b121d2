// Engine core costs: routines started by components of a running engine, on the waits the game
// uses (seconds, the next frame, a condition polled every frame), each beside its floor: the
// same components doing the same work by hand in their Update, in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "common/summary.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/base/time.h"
#include "engine/core/engine.h"
#include "engine/routine/routine.h"

namespace {

enum class WaitKind { Seconds, NextFrame, Until, UpdateFloor };

// Counts its turns: a routine waiting `seconds` (or a frame, or until `seconds` have passed,
// asked every frame) before each, or, for the floor, its Update doing the same by hand.
class Waiter final : public bw::Component {
    BW_COMPONENT(Waiter)
    WaitKind kind = WaitKind::Seconds;
    float seconds = 1;
    std::uint64_t* turns = nullptr;

    void Start() override {
        due_ = engine().time().time + seconds;
        if (kind != WaitKind::UpdateFloor) startRoutine(loop());
    }
    void Update() override {
        if (kind != WaitKind::UpdateFloor || engine().time().time < due_) return;
        due_ = engine().time().time + seconds;
        ++*turns;
    }

  private:
    bw::Routine loop() {
        for (;;) {
            switch (kind) {
                case WaitKind::Seconds:
                    co_await bw::WaitForSeconds{seconds};
                    break;
                case WaitKind::NextFrame:
                    co_await bw::NextFrame{};
                    break;
                default:
                    co_await bw::WaitUntil{[this] { return engine().time().time >= due_; }};
                    due_ = engine().time().time + seconds;
                    break;
            }
            ++*turns;
        }
    }
    double due_ = 0;
};

// 10,000 components on 100 objects, waiting 0.1 to 1 s; ns of engine frame per component, and
// per turn taken.
double engineWaits(benchmark::State& state, WaitKind kind, const std::string& name) {
    constexpr int kObjects = 100, kPerObject = 100;
    bw::Log log([](bw::LogLevel, std::string_view) {});
    bw::Engine engine(log, 1);
    bw::Random random(7);
    std::uint64_t turns = 0;
    for (int o = 0; o < kObjects; ++o) {
        bw::GameObject& object = engine.createObject("waiters");
        for (int i = 0; i < kPerObject; ++i) {
            Waiter& w = object.addComponent<Waiter>();
            w.kind = kind;
            w.seconds = 0.1f + 0.9f * random.value();
            w.turns = &turns;
        }
    }
    for (int i = 0; i < 120; ++i)  // two seconds, so that the waits are spread out
        engine.frame(bw::kFixedStep);
    const std::uint64_t turnsBefore = turns;
    std::int64_t frames = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        engine.frame(bw::kFixedStep);
        ++frames;
    }
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
    const double perComponent =
        ns / static_cast<double>(frames) / static_cast<double>(kObjects * kPerObject);
    const auto taken = static_cast<double>(turns - turnsBefore);
    state.counters["turns_per_frame"] = taken / static_cast<double>(frames);
    bw::bench::report("routine.engine." + name, perComponent, "ns");
    if (taken > 0 && kind != WaitKind::NextFrame)
        bw::bench::report("routine.engine." + name + ".per_turn", ns / taken, "ns");
    return perComponent;
}

double g_seconds = 0, g_nextFrame = 0, g_until = 0;

void BM_EngineWaitForSeconds(benchmark::State& state) {
    g_seconds = engineWaits(state, WaitKind::Seconds, "seconds");
}
BENCHMARK(BM_EngineWaitForSeconds);

void BM_EngineNextFrame(benchmark::State& state) {
    g_nextFrame = engineWaits(state, WaitKind::NextFrame, "next_frame");
}
BENCHMARK(BM_EngineNextFrame);

void BM_EngineWaitUntil(benchmark::State& state) {
    g_until = engineWaits(state, WaitKind::Until, "until");
}
BENCHMARK(BM_EngineWaitUntil);

// The floor of all three: the same components counting the same turns in their Update.
void BM_EngineUpdateFloor(benchmark::State& state) {
    const double floor = engineWaits(state, WaitKind::UpdateFloor, "update_floor");
    if (!(floor > 0)) return;
    for (const auto& [name, figure] :
         {std::pair{"seconds", g_seconds}, {"next_frame", g_nextFrame}, {"until", g_until}})
        if (figure > 0)
            bw::bench::report(std::string("routine.engine.") + name + "_over_floor", figure / floor,
                              "x");
}
BENCHMARK(BM_EngineUpdateFloor);

}  // namespace
