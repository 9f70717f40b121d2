// What the fuzz targets share (the files a target reads back go in a test::TempFolder): a log that
// keeps its lines quiet (bad input is expected to be reported, not to crash), and a check that
// stops the run like a crash so that libFuzzer keeps the input that broke a promise.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/base/log.h"

namespace bw::fuzz {

// Counts the lines by level and keeps only the last error line.
struct QuietLog {
    int errors = 0;
    std::string lastError;
    Log log{[this](LogLevel level, std::string_view line) {
        if (level != LogLevel::Error) return;
        ++errors;
        lastError = line;
    }};
};

// A broken promise of the code under test: reported and turned into a crash.
#define BW_FUZZ_CHECK(condition)                                                               \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace bw::fuzz
