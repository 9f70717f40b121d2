// Routine scheduler costs: many routines that wait on time, per waiting routine and per actual
// resume, and allocations per start. Routines in a running engine are measured in core.cpp.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "common/summary.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/base/time.h"
#include "engine/routine/routine.h"

namespace {

bw::Routine waitLoop(float seconds, std::uint64_t& ticks) {
    for (;;) {
        co_await bw::WaitForSeconds{seconds};
        ++ticks;
    }
}

bw::Routine waitOnce(float seconds) {
    co_await bw::WaitForSeconds{seconds};
}

// Routines waiting 0.1 to 1 s at 60 frames a second, at 10,000 and 100,000: most frames resume
// a few percent of them, which then begin their next wait. per_waiting is the frame's cost
// shared out over every routine; per_resume the same cost over the routines that resumed.
void BM_ResumeTimeWaits(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    bw::Log log([](bw::LogLevel, std::string_view) {});
    bw::RoutineScheduler scheduler(log);
    bw::Random random(7);
    std::uint64_t ticks = 0;
    for (int i = 0; i < count; ++i) {
        const float seconds = 0.1f + 0.9f * random.value();
        scheduler.start(static_cast<bw::OwnerId>(i % 97 + 1), waitLoop(seconds, ticks));
    }
    double time = 0;
    std::int64_t frame = 0;
    for (int i = 0; i < 120; ++i) {  // two seconds, so that the waits are spread out
        time += bw::kFixedStep;
        scheduler.beginFrame(time, ++frame);
        scheduler.resumeFrame();
        scheduler.resumeEndOfFrame();
    }
    const std::uint64_t ticksBefore = ticks;
    std::int64_t frames = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        time += bw::kFixedStep;
        scheduler.beginFrame(time, ++frame);
        scheduler.resumeFrame();
        scheduler.resumeEndOfFrame();
        ++frames;
    }
    const std::chrono::duration<double, std::nano> elapsed =
        std::chrono::steady_clock::now() - begin;
    const auto resumes = static_cast<double>(ticks - ticksBefore);
    state.SetItemsProcessed(frames * count);
    state.counters["resumes_per_frame"] = resumes / static_cast<double>(frames);
    const std::string suffix = count >= 100000 ? ".large" : "";
    bw::bench::report("routine.per_waiting" + suffix,
                      elapsed.count() / static_cast<double>(frames * count), "ns");
    if (resumes > 0)
        bw::bench::report("routine.per_resume" + suffix, elapsed.count() / resumes, "ns");
}
BENCHMARK(BM_ResumeTimeWaits)->Arg(10000)->Arg(100000);

// Starts and ends routines in steady state; after warm-up no start should reach the heap.
void BM_StartAllocations(benchmark::State& state) {
    bw::Log log([](bw::LogLevel, std::string_view) {});
    bw::RoutineScheduler scheduler(log);
    constexpr int kBatch = 256;
    double time = 0;
    std::int64_t frame = 0;
    auto round = [&] {
        for (int i = 0; i < kBatch; ++i) {
            scheduler.start(static_cast<bw::OwnerId>(frame * kBatch + i + 1), waitOnce(0.01f));
        }
        time += bw::kFixedStep;
        scheduler.beginFrame(time, ++frame);
        scheduler.resumeFrame();
    };
    for (int i = 0; i < 300; ++i)
        round();  // warm-up: frames, slots, queues, owner nodes, a whole turn of the time wheel
    std::uint64_t starts = 0;
    const std::uint64_t before = bw::bench::allocations();
    for (auto _ : state) {
        round();
        starts += kBatch;
    }
    const std::uint64_t allocs = bw::bench::allocations() - before;
    bw::bench::report("routine.allocs", static_cast<double>(allocs) / static_cast<double>(starts),
                      "per start");
}
BENCHMARK(BM_StartAllocations);

}  // namespace
