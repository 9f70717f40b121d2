// The game's sound recipes: every clip the game plays by name, synthesised from scratch.
#pragma once

#include <string>
#include <vector>

#include "dsp.h"

namespace soundgen {

struct Sound {
    std::string name;  // the clip's name; written as NAME.wav
    Buffer samples;    // mono, at kRate, peak normalised
    bool loop = false;
};

// Renders every sound, finished: filtered, faded (or joined, for loops) and normalised.
std::vector<Sound> renderAll();

}  // namespace soundgen
