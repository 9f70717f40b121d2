// The one seeded random source. Same seed, same sequence, on every machine: the generator and
// the range mappings are our own rather than the standard library's distributions.
#pragma once

#include <cstdint>

namespace bw {

class Random {
  public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }

    void reseed(std::uint64_t seed);
    std::uint64_t next();  // raw 64 random bits

    // Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive);
    // Float in [minInclusive, maxInclusive].
    float range(float minInclusive, float maxInclusive);
    // Float in [0, 1], both ends included.
    float value();

  private:
    std::uint64_t s_[4] = {};
};

}  // namespace bw
