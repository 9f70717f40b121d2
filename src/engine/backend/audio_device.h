// Sound output: whatever takes the mixer's samples. The SDL device pulls them from its own
// thread (engine/sdl/audio_device.h); the headless one pulls a frame's worth at each step.
#pragma once

namespace bw {

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    // True while something takes the mixer's output.
    virtual bool active() const = 0;
    virtual int sampleRate() const = 0;
};

}  // namespace bw
