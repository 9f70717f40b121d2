/*
 * Formats log lines for a sink, stderr unless another is set, searches the lines a test captured,
 * and escapes outside text for one-line messages.
 */
#include "engine/base/log.h"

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
    return "?";
}

Log::Log()
    : sink_([](LogLevel level, std::string_view text) {
          // The precision gives the length, since a string_view need not end in a null byte.
          std::fprintf(stderr, "[%s] %.*s\n", toString(level), static_cast<int>(text.size()),
                       text.data());
      }) {}

void Log::write(LogLevel level, std::string_view message) const {
    // An empty sink drops the line; calling an empty std::function would throw.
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

std::string printable(std::string_view text, std::size_t max) {
    bool cut = false;
    if (text.size() > max) {
        // Never split a UTF-8 sequence: back up over continuation bytes.
        std::size_t end = max;
        // text[end] is the first byte left out. With "aé" (3 bytes) and max 2 it is the second
        // byte of é, so end goes back to 1 and é is dropped whole.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        text = text.substr(0, end);
        cut = true;
    }
    std::string out;
    out.reserve(text.size() + 3);
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\0') {
            out += "\\0";
        } else if (b < 0x20 || b == 0x7F) {
            // Byte 0x1b becomes \x1b: b >> 4 is 1 and b & 15 is 11, the digit b. Bytes from 0x80
            // up pass unchanged, which keeps UTF-8 readable.
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += c;
        }
    }
    if (cut) out += "...";
    return out;
}

}  // namespace bw
