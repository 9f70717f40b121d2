/*
 * Passes each log line to the current sink and answers questions about the lines a LogCapture has
 * kept.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace bw {

const char* toString(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    // Reached only by a value cast from outside the enumeration.
    return "?";
}

Log::Log()
    : sink_([](LogLevel level, std::string_view text) {
          // A string_view need not end in a null, so the length is passed along.
          std::fprintf(stderr, "[%s] %.*s\n", toString(level), static_cast<int>(text.size()),
                       text.data());
      }) {}

void Log::write(LogLevel level, std::string_view message) const {
    // Calling an empty std::function throws; with this check an empty sink mutes the log.
    if (sink_) sink_(level, message);
}

bool LogCapture::contains(std::string_view fragment) const {
    for (const auto& line : lines)
        if (line.text.find(fragment) != std::string::npos) return true;
    return false;
}

int LogCapture::count(LogLevel level) const {
    int n = 0;
    for (const auto& line : lines)
        n += line.level == level;
    return n;
}

}  // namespace bw
