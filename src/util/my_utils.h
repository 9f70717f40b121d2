// List pickers (a uniformly random element, the audio-source pickers of the sound player),
// colour blends of a graphic towards grey, white or a colour, and booleans in the settings store.
#pragma once

#include <string_view>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/base/random.h"
#include "engine/core/ref.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/graphic.h"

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

    static constexpr Color kMidGrey{0.5f, 0.5f, 0.5f, 1};
    // The graphic's colour becomes `color` + (its colour - `color`) x t, with t = `time` limited
    // to 0..1: 0 gives `color`, 1 leaves it as it was. At once, not animated.
    static void ToColor(Graphic& img, Color color, float time);
    static void ToGray(Graphic& img, float time) { ToColor(img, kMidGrey, time); }
    static void ToWhite(Graphic& img, float time) { ToColor(img, Color::white(), time); }

    // Stored as the integer 1 or 0 under `name`.
    static void SaveBool(Prefs& prefs, std::string_view name, bool value);
    // True exactly when the stored integer is 1. A name never stored is stored as 0 and reads
    // false.
    static bool LoadBool(Prefs& prefs, std::string_view name);
};

}  // namespace bw
