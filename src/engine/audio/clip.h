// Sound clips: immutable float PCM that sources share, and the WAV reader that makes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/base/log.h"

namespace bw {

struct AudioClip {
    std::string name;            // how the game addresses the sound ("click")
    int sampleRate = 0;          // frames per second
    int channels = 0;            // 1 (mono) or 2 (stereo)
    std::vector<float> samples;  // interleaved left/right for stereo, nominally in [-1, 1]

    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    double length() const {
        return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0;
    }
};

// Reads a RIFF/WAVE file: PCM 8/16/24/32-bit integer or 32/64-bit float, mono or stereo, plain
// or extensible format header. The clip is named after the file's stem ("Sounds/click.wav" is
// "click"). A missing, malformed or truncated file logs one error line and yields no clip.
std::optional<AudioClip> loadWav(const std::filesystem::path& path, Log& log);

// The same for a file already in memory; `name` names the clip and the error lines.
std::optional<AudioClip> loadWavFromMemory(std::span<const std::uint8_t> bytes, std::string name,
                                           Log& log);

}  // namespace bw
