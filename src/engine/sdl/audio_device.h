// The SDL sound device: pulls the mixer's samples from its own
// thread (48000 Hz stereo float by default, the mixer's rate); when there is no device, or the
// dummy audio driver is chosen, one line says so and the game runs silent.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/backend/audio_device.h"
#include "engine/base/log.h"

namespace bw {

class SdlAudioDevice final : public AudioDevice {
  public:
    // Opens the system's default device at the mixer's rate (SDL converts when the hardware
    // differs) and starts pulling. The mixer must outlive the device.
    static std::unique_ptr<SdlAudioDevice> open(Mixer& mixer, Log& log);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    bool active() const override { return device_ != 0; }
    int sampleRate() const override { return mixer_.sampleRate(); }

  private:
    explicit SdlAudioDevice(Mixer& mixer) : mixer_(mixer) {}
    static void callback(void* self, unsigned char* stream, int bytes);

    Mixer& mixer_;
    bool subsystem_ = false;
    unsigned device_ = 0;
    std::vector<float> buffer_;  // sized at open, so the callback never allocates
};

}  // namespace bw
