// The game's sound recipes: every clip the game plays by name, synthesised from scratch.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "soundgen/dsp.h"

namespace soundgen {

struct Sound {
    std::string name;  // the clip's name; written as NAME.wav
    Buffer samples;    // mono, at kRate, peak normalised
    bool loop = false;
};

// One sound's recipe; each depends on its name alone, so a sound renders the same on its own
// as among all the others.
struct Recipe {
    std::string name;
    std::function<Buffer()> make;
    bool loop = false;
};
const std::vector<Recipe>& recipes();

// Renders one sound, finished: filtered, faded (or joined, for loops) and normalised. None for
// a name no recipe has.
std::optional<Sound> render(std::string_view name);

// Every sound, in the order of recipes().
std::vector<Sound> renderAll();

}  // namespace soundgen
