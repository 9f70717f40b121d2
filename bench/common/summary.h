// Shared benchmark support: summary lines printed after Google Benchmark's table, and a
// process-wide allocation counter (operator new is replaced in this library).
#pragma once

#include <cstdint>
#include <string>

namespace bw::bench {

// Records "name: value unit"; a later report of the same name replaces the earlier one, so the
// figure of the last (largest) run of a benchmark is the one printed.
void report(const std::string& name, double value, const std::string& unit);

// Number of calls to operator new since the process started.
std::uint64_t allocations();

}  // namespace bw::bench
