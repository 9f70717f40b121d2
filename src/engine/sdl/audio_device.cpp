/*
 * Opens SDL's default output and feeds it with the mixer's samples. open() hands back a device
 * object even where no sound can be had; device_ then stays 0 and active() answers false. Once
 * playback is unpaused, SDL calls callback() on its own thread, which mixes into buffer_ and
 * copies from there to SDL's stream.
 */
#include "engine/sdl/audio_device.h"

#include <SDL.h>

#include "engine/sdl/library_noise.h"

#include <cstring>
#include <string>

namespace bw {

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(Mixer& mixer, Log& log) {
    std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice(mixer));
    // ALSA prints its own lines when there is no sound card; ours below says it once.
    LibraryNoiseHold hold;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        hold.release();
        log.warning(std::string("No sound device (") + SDL_GetError() +
                    "); the game goes on silent.");
        return device;
    }
    // Set only after a successful init, so the destructor's quit pairs with it, also on the early
    // returns below.
    device->subsystem_ = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && std::strcmp(driver, "dummy") == 0) {
        hold.release();
        log.info("No sound device (the dummy audio driver is chosen); the game goes on silent.");
        return device;
    }
    SDL_AudioSpec want{};
    want.freq = mixer.sampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioDevice::callback;
    want.userdata = device.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    hold.release();
    if (id == 0) {
        log.warning(std::string("No sound device (") + SDL_GetError() +
                    "); the game goes on silent.");
        return device;
    }
    // SDL opens devices paused, so buffer_ has its full size before the first callback: 1024
    // frames need 2048 floats.
    device->buffer_.resize(static_cast<std::size_t>(have.samples) * 2);
    device->device_ = id;
    SDL_PauseAudioDevice(id, 0);
    return device;
}

SdlAudioDevice::~SdlAudioDevice() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::callback(void* self, unsigned char* stream, int bytes) {
    auto& device = *static_cast<SdlAudioDevice*>(self);
    std::size_t frames = static_cast<std::size_t>(bytes) / (2 * sizeof(float));
    // Counted in frames: a request of 8192 bytes is 1024 stereo frames, one pass with a buffer of
    // 2048 floats; a larger one takes several.
    const std::size_t chunk = device.buffer_.size() / 2;
    while (frames > 0 && chunk > 0) {
        const std::size_t n = frames < chunk ? frames : chunk;
        device.mixer_.mix(device.buffer_.data(), n);
        std::memcpy(stream, device.buffer_.data(), n * 2 * sizeof(float));
        stream += n * 2 * sizeof(float);
        frames -= n;
    }
}

}  // namespace bw
