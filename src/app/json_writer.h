// A small JSON writer for the inspector's dumps and the text forms of lists and records: nested
// objects and arrays, written indented or on one line, with strings quoted and escaped.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace bw::app {

// A JSON string literal, quotes included.
std::string jsonQuote(std::string_view text);

// Writes JSON either indented (the dump) or on one line (text forms of lists and records). The
// caller pairs each begin with its end and gives every member of an object its key first.
class JsonWriter {
  public:
    JsonWriter(std::ostream& out, bool pretty) : out_(out), pretty_(pretty) {}

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    void key(std::string_view name);
    // Text that is JSON already.
    void raw(std::string_view text);
    void string(std::string_view text) { raw(jsonQuote(text)); }
    // Up to 7 significant digits, as the runner prints numbers; NaN and infinities as null.
    void number(double value);
    void boolean(bool value);
    // A short vector on one line, even in an indented dump.
    void floats(const float* values, int count);

  private:
    void separate();
    void open(char c);
    void close(char c);
    void newline();

    std::ostream& out_;
    bool pretty_;
    std::vector<bool> first_;  // per open level: nothing written in it yet
    bool afterKey_ = false;
};

}  // namespace bw::app
