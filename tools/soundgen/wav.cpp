/*
 * Writes mono float samples as a 16-bit PCM WAV file in one forward pass: sizes come from the
 * sample count, so the header needs no patching. Numbers go out low byte first, whatever the
 * host's byte order.
 */
#include "wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace soundgen {

namespace {

void put16(std::ofstream& out, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

void put32(std::ofstream& out, std::uint32_t v) {
    const char b[4] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                       static_cast<char>((v >> 16) & 0xff), static_cast<char>(v >> 24)};
    out.write(b, 4);
}

}  // namespace

bool writeWav(const std::string& path, const Buffer& samples) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const auto rate = static_cast<std::uint32_t>(kRate);
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // Counts the bytes after this field: 36 of header plus the data, so 100 samples give 236.
    put32(out, 36 + dataBytes);
    out.write("WAVE", 4);
    out.write("fmt ", 4);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, rate);
    put32(out, rate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    for (float s : samples) {
        // Clamping first keeps the product within 16 bits; -1.0 becomes -32767.
        const double v = std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0;
        put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v))));
    }
    // Flushing before the test lets a failure to write buffered bytes show in the result.
    return static_cast<bool>(out.flush());
}

}  // namespace soundgen
