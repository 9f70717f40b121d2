// The WAV reader on any bytes: a clip it yields is whole (mono or stereo, a rate above zero, a
// sample count that fills its frames, every sample finite); anything else is an error line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/audio/clip.h"
#include "fuzz_support.h"

using namespace bw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog quiet;
    const std::optional<AudioClip> clip =
        loadWavFromMemory(std::span<const std::uint8_t>(data, size), "fuzz", quiet.log);
    if (!clip) {
        BW_FUZZ_CHECK(quiet.errors == 1);
        return 0;
    }
    BW_FUZZ_CHECK(quiet.errors == 0);
    BW_FUZZ_CHECK(clip->channels == 1 || clip->channels == 2);
    BW_FUZZ_CHECK(clip->sampleRate > 0);
    BW_FUZZ_CHECK(clip->samples.size() % static_cast<std::size_t>(clip->channels) == 0);
    BW_FUZZ_CHECK(clip->samples.size() <= size);  // one byte per sample at the least
    for (float s : clip->samples)
        BW_FUZZ_CHECK(std::isfinite(s));
    return 0;
}
