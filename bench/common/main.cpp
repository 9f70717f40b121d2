// Runs the registered benchmarks, then prints one "name: value unit" line per reported figure.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <utility>

#include "common/summary.h"

namespace {

// Counts the program's heap allocations by replacing the global operator new, and keeps the
// figures that benchmarks report until main prints them. The counter covers the whole process and
// is never reset, so a benchmark takes the difference of two readings. Relaxed ordering is enough,
// since the number guards no other data.
std::atomic<std::uint64_t> g_allocations{0};

// The table is built on first use, and being a map it makes the summary come out sorted by name.
std::map<std::string, std::pair<double, std::string>>& figures() {
    static std::map<std::string, std::pair<double, std::string>> table;
    return table;
}

}  // namespace

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be mistaken here for running out of memory.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    // Forwarding to the single-object form counts an array once.
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

// Over-aligned allocations (pool chunks) count too.
void* operator new(std::size_t size, std::align_val_t align) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    // Rounds up to a multiple of the alignment, as aligned_alloc expects: 100 bytes at alignment
    // 64 become 163 / 64 * 64 = 128.
    const std::size_t rounded = (size + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded == 0 ? a : rounded)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return operator new(size, align);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace bw::bench {

void report(const std::string& name, double value, const std::string& unit) {
    figures()[name] = {value, unit};
}

std::uint64_t allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}

}  // namespace bw::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken the flags it knows out of argv, so whatever is left is a
    // mistake.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [name, figure] : figures()) {
        std::printf("%s: %.3g %s\n", name.c_str(), figure.first, figure.second.c_str());
    }
    return 0;
}
