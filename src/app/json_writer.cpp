/*
 * Builds JSON text straight into a stream and works out commas, line breaks and indentation from
 * the nesting. Keys, values and opening brackets first pass through separate(), which reads one
 * flag per open level in first_, pushed by open() and popped by close(). A key sets afterKey_, so
 * the value behind it gets neither a comma nor a new line.
 */
#include "app/json_writer.h"

#include <cmath>
#include <cstdio>

#include "app/inspect.h"

namespace bw::app {

std::string jsonQuote(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // The cast keeps bytes from 0x80 up, negative where char is signed, from counting
                // as control characters, so UTF-8 text passes unchanged.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

void JsonWriter::key(std::string_view name) {
    separate();
    out_ << jsonQuote(name) << (pretty_ ? ": " : ":");
    afterKey_ = true;
}

void JsonWriter::raw(std::string_view text) {
    separate();
    out_ << text;
}

void JsonWriter::number(double value) {
    raw(std::isfinite(value) ? formatFloat(value) : std::string("null"));
}

void JsonWriter::boolean(bool value) {
    raw(formatBool(value));
}

void JsonWriter::floats(const float* values, int count) {
    beginArray();
    const bool pretty = pretty_;
    // Switched off only after beginArray(), so the opening bracket is placed as usual, and
    // restored after endArray(), so the closing one stays on the same line.
    pretty_ = false;
    for (int i = 0; i < count; ++i)
        number(values[i]);
    endArray();
    pretty_ = pretty;
}

void JsonWriter::separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) out_ << ',';
        first_.back() = false;
        newline();
    }
}

void JsonWriter::open(char c) {
    separate();
    out_ << c;
    first_.push_back(true);
}

void JsonWriter::close(char c) {
    const bool empty = first_.back();
    first_.pop_back();
    // The level is already popped here, so the bracket lines up with the line that opened it; an
    // empty level stays {} or [].
    if (!empty) newline();
    out_ << c;
}

void JsonWriter::newline() {
    if (!pretty_) return;
    out_ << '\n';
    for (std::size_t i = 0; i < first_.size(); ++i)
        out_ << "  ";
}

}  // namespace bw::app
