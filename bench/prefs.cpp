// Cost of one durable settings write (WAL, synchronous FULL) to a file store on disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "common/summary.h"
#include "engine/prefs/prefs.h"

namespace {

namespace fs = std::filesystem;

// Times settings writes against a real store in a temporary folder named after the process id, so
// concurrent runs do not share one. Both benchmarks pass their write to one measuring function,
// which opens a fresh store, calls the write with a rising counter and reports the average.
fs::path benchFolder() {
    return fs::temp_directory_path() / ("bw-bench-prefs-" + std::to_string(::getpid()));
}

template <typename Write>
void measureWrites(benchmark::State& state, Write write) {
    const fs::path folder = benchFolder();
    fs::remove_all(folder);
    bw::Log log;
    {
        // The inner scope destroys the store before its folder is removed.
        bw::Prefs prefs = bw::Prefs::open(folder, log);
        if (!prefs.isPersistent()) {
            state.SkipWithError("the settings store did not open on disk");
            return;
        }
        std::int32_t n = 0;
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
            write(prefs, n++);
        const std::chrono::duration<double, std::milli> elapsed =
            std::chrono::steady_clock::now() - start;
        // With no iterations there is no average to take.
        if (state.iterations() > 0)
            bw::bench::report("prefs.write", elapsed.count() / double(state.iterations()), "ms");
    }
    fs::remove_all(folder);
}

void BM_PrefsSetString(benchmark::State& state) {
    measureWrites(state, [](bw::Prefs& prefs, std::int32_t n) {
        // Sixteen keys take turns and the value flips on each pass, so a write never repeats what
        // its key holds: key 5 gets False at n = 5 and True at n = 21.
        prefs.setString("this_call_lock_key_cheese_" + std::to_string(n % 16),
                        (n / 16) % 2 ? "True" : "False");
    });
}
BENCHMARK(BM_PrefsSetString)->Unit(benchmark::kMillisecond);

// The int write runs last, so its figure is the one printed as prefs.write.
void BM_PrefsSetInt(benchmark::State& state) {
    measureWrites(state, [](bw::Prefs& prefs, std::int32_t n) { prefs.setInt("sound", n & 1); });
}
BENCHMARK(BM_PrefsSetInt)->Unit(benchmark::kMillisecond);

}  // namespace
