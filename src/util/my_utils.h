// List pickers: a uniformly random element, and the audio-source pickers of the sound player.
#pragma once

#include <string_view>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/core/ref.h"

namespace bw {

struct MyUtils {
    // Null for an empty list; else the element at random.range(0, size).
    template <class T>
    static const T* RandomElement(Random& random, const std::vector<T>& list) {
        if (list.empty()) return nullptr;
        return &list[static_cast<std::size_t>(random.range(0, static_cast<int>(list.size())))];
    }
    // The first source whose clip name equals `name` exactly (sources without a clip never
    // match), or null.
    static AudioSource* GetElementAtName(const std::vector<Ref<AudioSource>>& list,
                                         std::string_view name);
    // The first source that holds no clip, or null.
    static AudioSource* GetEmptySrc(const std::vector<Ref<AudioSource>>& list);
    // The first source that is not playing, or null.
    static AudioSource* GetNotPlaying(const std::vector<Ref<AudioSource>>& list);
};

}  // namespace bw
