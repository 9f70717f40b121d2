// The software mixer: audio sources that play shared clips, summed into interleaved stereo at
// the device rate. The sound device's thread calls mix() while the game drives the sources from
// the main thread; every call takes a short lock, and mixing itself never allocates.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/audio/clip.h"
#include "engine/base/log.h"

namespace bw {

namespace detail {
struct MixerState;
}

// Output shaping: identity up to the knee, then bends smoothly towards full scale, so a loud sum
// saturates instead of wrapping. Odd and monotonic; |result| <= 1 for every finite input.
constexpr float kLimiterKnee = 0.9f;
inline float softLimit(float x) {
    const float a = std::fabs(x);
    if (a <= kLimiterKnee) return x;
    const float range = 1.0f - kLimiterKnee;
    const float bent = kLimiterKnee + range * std::tanh((a - kLimiterKnee) / range);
    return std::copysign(bent, x);
}

// One voice of the mixer, handed out by Mixer::createSource(). Move-only; destroying it frees
// the voice and silences it. A default-constructed source is unbound and ignores every call.
// It may outlive its mixer (calls then only change its own state).
class MixerChannel {
  public:
    static constexpr float kMinPitch = 0.01f;
    static constexpr float kMaxPitch = 16.0f;

    MixerChannel() = default;
    MixerChannel(MixerChannel&& other) noexcept;
    MixerChannel& operator=(MixerChannel&& other) noexcept;
    MixerChannel(const MixerChannel&) = delete;
    MixerChannel& operator=(const MixerChannel&) = delete;
    ~MixerChannel();

    bool valid() const { return state_ != nullptr; }

    // Changing the clip stops the source. A clip that is neither mono nor stereo, or has no
    // sample rate, is refused with an error line and the source is left without a clip.
    void setClip(std::shared_ptr<const AudioClip> clip);
    std::shared_ptr<const AudioClip> clip() const;

    // Starts the clip. A playing or paused source starts again from the beginning; a stopped
    // one starts from its position (0 unless setTime moved it). Without a clip it does nothing.
    void play();
    // Stops and rewinds to the start, and ends this source's one-shots.
    void stop();
    void pause();            // keeps the position; isPlaying() is false while paused
    void unpause();          // resumes a paused source where it was
    bool isPlaying() const;  // true while running, also when muted or at volume 0
    bool isPaused() const;

    void setLoop(bool loop);
    bool loop() const;
    void setVolume(float volume);  // clamped to [0, 1]
    float volume() const;
    // Playback rate: 2 plays twice as fast, an octave up. Clamped to [kMinPitch, kMaxPitch].
    void setPitch(float pitch);
    float pitch() const;
    // Silent but still advancing: a muted source stays playing and ends when it would have.
    void setMute(bool mute);
    bool mute() const;

    // Position in the clip, in seconds of the clip's own time.
    double time() const;
    void setTime(double seconds);  // clamped into the clip

    // Plays `clip` once on a spare voice, overlapping whatever this source plays. It follows
    // this source's volume, pitch and mute, and ends with stop() or the source's destruction.
    void playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);

  private:
    friend class Mixer;
    MixerChannel(std::shared_ptr<detail::MixerState> state, std::uint32_t slot)
        : state_(std::move(state)), slot_(slot) {}
    void release();

    std::shared_ptr<detail::MixerState> state_;
    std::uint32_t slot_ = 0;
};

class Mixer {
  public:
    static constexpr int kDefaultSampleRate = 48000;
    static constexpr std::size_t kDefaultOneShotVoices = 32;

    // `sampleRate` is the device's (48000 or 44100 usually); a rate outside 8000..192000 Hz is
    // logged and replaced by 48000. One-shots beyond `oneShotVoices` take the oldest one's voice.
    Mixer(int sampleRate, Log& log, std::size_t oneShotVoices = kDefaultOneShotVoices);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int sampleRate() const;

    // A new source with no clip, loop off, volume 1, pitch 1, not muted. Sources are unlimited.
    MixerChannel createSource();

    // Fire and forget: plays `clip` once on a spare voice at `volume` (0..1) and `pitch`.
    void playOneShot(std::shared_ptr<const AudioClip> clip, float volume = 1.0f,
                     float pitch = 1.0f);

    // Stops every source and every one-shot.
    void stopAll();

    // Scales the whole output (0..1) without touching any source; the backend turns it to 0
    // while the window is minimised or unfocused.
    void setMasterGain(float gain);
    float masterGain() const;

    // Pauses the whole output, as a phone pauses an app's sound: while suspended the mixer gives
    // silence and no source or one-shot advances, so each goes on where it was. The sources'
    // own state (playing, paused, their positions as set) is left as the game made it.
    void setSuspended(bool suspended);
    bool suspended() const;

    // Writes `frames` frames of interleaved stereo (left, right) and advances every voice.
    void mix(float* out, std::size_t frames);
    // The same as signed 16-bit samples.
    void mixInt16(std::int16_t* out, std::size_t frames);

    // Voices that are producing sound right now: playing sources and one-shots.
    std::size_t activeVoices() const;

  private:
    std::shared_ptr<detail::MixerState> state_;
};

}  // namespace bw
