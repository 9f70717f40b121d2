/*
 * Pulls stereo sound from the mixer into a growing buffer, trimmed from the front. advance() turns
 * elapsed time into whole frames and hands them to pull().
 */
#include "engine/headless/headless_audio.h"

#include <algorithm>
#include <cmath>

namespace bw {

HeadlessAudioDevice::HeadlessAudioDevice(Mixer& mixer, double keepSeconds)
    : mixer_(mixer),
      keepFrames_(static_cast<std::size_t>(std::max(0.0, keepSeconds) * mixer.sampleRate())) {}

void HeadlessAudioDevice::pull(std::size_t frames) {
    if (frames == 0) return;
    const std::size_t start = samples_.size();
    samples_.resize(start + frames * 2);
    mixer_.mix(samples_.data() + start, frames);
    pulled_ += frames;
    if (samples_.size() > keepFrames_ * 2) {
        const std::size_t drop = samples_.size() - keepFrames_ * 2;
        samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(drop));
    }
}

void HeadlessAudioDevice::advance(double seconds) {
    // Written as a negation so that NaN is turned away as well.
    if (!(seconds > 0)) return;
    // At 1000 frames per second, two calls of 0.0255 s pull 25 and then 26 frames, so no time is
    // lost.
    const double exact = seconds * mixer_.sampleRate() + carry_;
    const double whole = std::floor(exact);
    carry_ = exact - whole;
    pull(static_cast<std::size_t>(whole));
}

std::vector<float> HeadlessAudioDevice::take() {
    std::vector<float> out;
    out.swap(samples_);
    return out;
}

}  // namespace bw
