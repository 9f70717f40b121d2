// Writes 16-bit PCM mono WAV files.
#pragma once

#include <string>

#include "soundgen/dsp.h"

namespace soundgen {

// The whole file in memory.
std::string wavBytes(const Buffer& samples);

// Returns false when the file cannot be written.
bool writeWav(const std::string& path, const Buffer& samples);

}  // namespace soundgen
