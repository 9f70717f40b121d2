// The game's sounds as engine clips, synthesised when first asked for, for a build that ships
// no sound files (the browser's). Each clip is the one its WAV file would give.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/clip.h"
#include "engine/base/log.h"

namespace soundgen {

// Every sound there is a recipe for.
std::vector<std::string> soundNames();

// The clip NAME, or none (after one error line) for a name without a recipe.
std::optional<bw::AudioClip> makeClip(std::string_view name, bw::Log& log);

// A clip cache that synthesises every sound of the game when first needed.
inline bw::ClipCache synthesisingClipCache(bw::Log& log) {
    return bw::ClipCache(log, soundNames(), makeClip);
}

}  // namespace soundgen
