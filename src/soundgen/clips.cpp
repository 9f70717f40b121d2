#include "soundgen/clips.h"

#include <cstdint>
#include <span>

#include "soundgen/sounds.h"
#include "soundgen/wav.h"

namespace soundgen {

std::vector<std::string> soundNames() {
    std::vector<std::string> names;
    for (const Recipe& recipe : recipes())
        names.push_back(recipe.name);
    return names;
}

std::optional<bw::AudioClip> makeClip(std::string_view name, bw::Log& log) {
    std::optional<Sound> sound = render(name);
    if (!sound) {
        log.error("There is no recipe for the sound '" + std::string(name) + "'.");
        return std::nullopt;
    }
    // Through the WAV reader, so that the samples are those of the file, 16-bit steps and all.
    const std::string bytes = wavBytes(sound->samples);
    return bw::loadWavFromMemory(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        std::string(name), log);
}

}  // namespace soundgen
