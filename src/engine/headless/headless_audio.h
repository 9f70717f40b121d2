// A sound device without hardware: the frame loop asks it for as much of the mixer's output as
// the frame lasted, and the samples collect in a buffer that tests and recordings read.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/backend/audio_device.h"

namespace bw {

class HeadlessAudioDevice final : public AudioDevice {
  public:
    // Keeps at most `keepSeconds` of sound; older samples are dropped first.
    explicit HeadlessAudioDevice(Mixer& mixer, double keepSeconds = 30.0);

    bool active() const override { return true; }
    int sampleRate() const override { return mixer_.sampleRate(); }

    // Mixes `frames` frames into the buffer.
    void pull(std::size_t frames);
    // Mixes `seconds` worth of frames, carrying the fraction of a frame over to the next call.
    void advance(double seconds);

    // Interleaved stereo (left, right), oldest first.
    const std::vector<float>& samples() const { return samples_; }
    std::vector<float> take();  // the samples, leaving the buffer empty
    void clear() { samples_.clear(); }
    std::size_t framesPulled() const { return pulled_; }  // since creation

  private:
    Mixer& mixer_;
    std::size_t keepFrames_;
    std::vector<float> samples_;
    double carry_ = 0;
    std::size_t pulled_ = 0;
};

}  // namespace bw
