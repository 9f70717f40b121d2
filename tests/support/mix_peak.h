// How the sound tests listen: the loudest sample of what a mixer gives next.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/audio/mixer.h"

namespace bw::test {

// The peak level (the largest absolute sample, 1 = full scale) of the next `frames` stereo
// frames of `mixer`'s output.
inline float mixPeak(Mixer& mixer, std::size_t frames) {
    std::vector<float> out(frames * 2);
    mixer.mix(out.data(), frames);
    float peak = 0;
    for (float s : out)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

}  // namespace bw::test
