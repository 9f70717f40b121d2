// The engine's log: info, warning and error lines handed to a sink (stderr by default; tests
// install a capturing sink). One instance is owned by the engine and passed to whoever logs.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

enum class LogLevel { Info, Warning, Error };

const char* toString(LogLevel level);

// Outside text made safe to echo in a one-line message: control bytes escaped (\n, \0, \x1b),
// and anything longer than `max` bytes cut with "..." (never inside a UTF-8 sequence).
std::string printable(std::string_view text, std::size_t max = 60);

class Log {
  public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    Log();  // writes to stderr
    explicit Log(Sink sink) : sink_(std::move(sink)) {}

    void setSink(Sink sink) { sink_ = std::move(sink); }
    void info(std::string_view message) const { write(LogLevel::Info, message); }
    void warning(std::string_view message) const { write(LogLevel::Warning, message); }
    void error(std::string_view message) const { write(LogLevel::Error, message); }
    void write(LogLevel level, std::string_view message) const;

  private:
    Sink sink_;
};

// A sink that keeps every line, for tests.
struct LogCapture {
    struct Line {
        LogLevel level;
        std::string text;
    };
    std::vector<Line> lines;

    Log::Sink sink() {
        return [this](LogLevel level, std::string_view text) {
            lines.push_back({level, std::string(text)});
        };
    }
    bool contains(std::string_view fragment) const;
    int count(LogLevel level) const;
};

}  // namespace bw
