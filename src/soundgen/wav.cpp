/*
 * Builds a complete mono WAV in memory, a 44-byte header followed by 16-bit samples, then writes
 * it to disk in one call. Multi-byte values go through put16 and put32, which emit the low byte
 * first by shifting, so the output doesn't depend on the host's byte order.
 */
#include "soundgen/wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace soundgen {

namespace {

void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xffff));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

std::string wavBytes(const Buffer& samples) {
    const auto rate = static_cast<std::uint32_t>(kRate);
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: two samples give 4 data bytes, 40 here and a
    // 48-byte file.
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, rate);
    put32(out, rate * 2);
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    for (float s : samples) {
        // Clamping first keeps the rounded value inside int16 range; -1.0 becomes -32767, so
        // -32768 is never produced.
        const double v = std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0;
        put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v))));
    }
    return out;
}

bool writeWav(const std::string& path, const Buffer& samples) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const std::string bytes = wavBytes(samples);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing before the test lets a failure in the buffered write reach the caller.
    return static_cast<bool>(out.flush());
}

}  // namespace soundgen
