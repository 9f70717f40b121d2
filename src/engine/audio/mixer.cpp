/*
 * Mixes playing voices into interleaved stereo floats. Mixer and its MixerChannels share one
 * MixerState, whose mutex guards the voices: the setters change a Voice under the lock, and mix
 * takes the same lock for each block and runs mixBlock. There each voice is either rendered into
 * the sum or just moved on in silence, and the sum then passes through softLimit. One-shots live
 * in a separate fixed pool and may point back to an owning source by slot number. Clips are
 * swapped out under the lock but released after it, so freeing memory does not hold up the sound
 * thread.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace bw {

namespace {

// Positions are clip frames in 32.32 fixed point, so stepping is exact and repeatable.
constexpr int kFractionBits = 32;
constexpr double kOne = 4294967296.0;
constexpr std::uint64_t kFractionMask = 0xffffffffu;
// Keeps a clip's end below 2^63 in 32.32 fixed point. At the highest pitch of 16 and the lowest
// device rate of 8000, a block of 256 frames adds about 2^62 even for the largest int clip rate,
// so position plus advance still fits in 64 bits.
constexpr std::size_t kMaxClipFrames = std::size_t{1} << 31;
// The lock is taken per block, so a long mix() call never holds the game off for long.
constexpr std::size_t kBlockFrames = 256;
constexpr int kMinDeviceRate = 8000;
constexpr int kMaxDeviceRate = 192000;
constexpr std::int32_t kNoOwner = -1;

std::string describe(float value) {
    return std::to_string(value);
}

}  // namespace

namespace detail {

// Playback state of one source or one-shot. The fields from samples to clipRate are copies of clip
// properties that spare the mix loop a lookup; change them only through assign, so that they keep
// matching the clip.
struct Voice {
    std::shared_ptr<const AudioClip> clip;
    const float* samples = nullptr;
    std::uint64_t frames = 0;
    std::uint64_t end = 0;  // frames in fixed point
    int channels = 0;
    int clipRate = 0;

    std::uint64_t pos = 0;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;
    // Set only when the voice has frames, which advance and render need: they divide by `end` and
    // subtract one from `frames`. It is never true together with `paused`.
    bool playing = false;
    bool paused = false;

    std::int32_t owner = kNoOwner;  // one-shots of a source follow its volume, pitch and mute
    std::uint64_t serial = 0;       // one-shot start order, to take the oldest voice when full

    // Swaps the clips, so the caller is left holding the previous one and decides when it is
    // freed. Playback is reset, but volume, pitch, loop, mute and owner stay as they were.
    void assign(std::shared_ptr<const AudioClip>& incoming) {
        std::swap(clip, incoming);
        samples = clip ? clip->samples.data() : nullptr;
        frames = clip ? clip->frames() : 0;
        end = frames << kFractionBits;
        channels = clip ? clip->channels : 0;
        clipRate = clip ? clip->sampleRate : 0;
        pos = 0;
        playing = false;
        paused = false;
    }
};

// Held through shared_ptr by the mixer and by each source bound to it, so it lives until the last
// of them is gone.
struct MixerState {
    MixerState(int rate, Log& log, std::size_t oneShotVoices)
        : sampleRate(rate), log(log), oneShots(oneShotVoices) {}

    mutable std::mutex mutex;
    const int sampleRate;
    // Kept by reference, so the log must outlive the mixer and all of its sources.
    Log& log;
    float masterGain = 1.0f;
    bool suspended = false;
    // Grows when a source is created, which may move the voices. Sources therefore keep a slot
    // number, and a Voice reference is good only while the lock is held.
    std::vector<Voice> sources;
    std::vector<std::uint32_t> freeSlots;
    std::vector<Voice> oneShots;
    std::uint64_t oneShotSerial = 0;

    // Checks a clip before a voice takes it; logs why one cannot play.
    bool playable(const AudioClip& clip) const {
        std::string why;
        if (clip.channels != 1 && clip.channels != 2) {
            why = "has " + std::to_string(clip.channels) + " channels; only mono and stereo play";
        } else if (clip.sampleRate <= 0) {
            why = "has no valid sample rate (" + std::to_string(clip.sampleRate) + ")";
        } else if (clip.samples.size() % static_cast<std::size_t>(clip.channels) != 0) {
            why = "holds a partial frame";
        } else if (clip.frames() >= kMaxClipFrames) {
            why = "is too long to play";
        }
        if (why.empty()) return true;
        log.error("Audio clip '" + clip.name + "' " + why + ".");
        return false;
    }

    // Needs the lock. The stopped voices keep their clips until they are reused, so nothing is
    // freed here.
    void stopOneShotsOf(std::uint32_t slot) {
        for (Voice& v : oneShots)
            if (v.owner == static_cast<std::int32_t>(slot)) {
                v.playing = false;
                v.owner = kNoOwner;
            }
    }

    // Puts `clip` on a spare one-shot voice (or the oldest one) and starts it. Returns the
    // clip that the voice held before, to be released outside the lock.
    std::shared_ptr<const AudioClip> startOneShot(std::shared_ptr<const AudioClip> clip,
                                                  float volume, float pitch, std::int32_t owner) {
        // With no one-shot voices at all, the sound is dropped and the clip goes straight back to
        // the caller.
        if (oneShots.empty()) return clip;
        Voice* target = nullptr;
        for (Voice& v : oneShots) {
            if (!v.playing) {
                target = &v;
                break;
            }
            // While every voice so far is busy, this tracks the lowest serial, the one started
            // first; an idle voice found later still wins.
            if (!target || v.serial < target->serial) target = &v;
        }
        target->assign(clip);
        target->volume = volume;
        target->pitch = pitch;
        target->loop = false;
        target->mute = false;
        target->owner = owner;
        target->serial = ++oneShotSerial;
        // A clip without frames leaves the voice idle instead of starting something that has no
        // end to reach.
        target->playing = target->frames > 0;
        return clip;
    }

    // Clip frames to move per output frame, in fixed point. A 24000 Hz clip at pitch 1 on a 48000
    // Hz device gives 0.5, so the step is 2147483648 and each clip frame spans two output frames.
    // The minimum of 1 makes sure the position always moves.
    std::uint64_t stepFor(const Voice& v, float pitch) const {
        const double ratio = static_cast<double>(v.clipRate) * pitch / sampleRate;
        // Rounded up, so a resampled clip never lasts a frame longer than its length.
        return std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::ceil(ratio * kOne)));
    }

    void mixBlock(float* out, std::size_t frames);
};

namespace {

// Moves a voice on by `frames` without producing sound: the same end and wrap as rendering.
void advance(Voice& v, std::uint64_t step, std::size_t frames) {
    const std::uint64_t total = step * frames;
    if (v.loop) {
        // One modulo for the whole block lands where wrapping frame by frame would: in a 10-frame
        // loop, position 8 and three steps of 2 give 14, which wraps to 4.
        v.pos = (v.pos + total) % v.end;
    } else if (v.pos + total >= v.end) {
        v.playing = false;
        v.pos = 0;
    } else {
        v.pos += total;
    }
}

// Adds a voice into `out`, reading the clip at the fixed-point rate `step` and interpolating
// linearly between neighbouring frames. Past the last frame a loop reads on from the first.
template <int Channels>
void render(Voice& v, float gain, std::uint64_t step, float* out, std::size_t frames) {
    const float* s = v.samples;
    const std::uint64_t last = v.frames - 1;
    const std::uint64_t end = v.end;
    std::uint64_t pos = v.pos;
    for (std::size_t i = 0; i < frames; ++i) {
        const std::uint64_t at = pos >> kFractionBits;
        const float frac = static_cast<float>(pos & kFractionMask) * static_cast<float>(1.0 / kOne);
        const float* a = s + at * Channels;
        float l1 = 0.0f;
        float r1 = 0.0f;
        // A clip that does not loop has no neighbour after its last frame, so it blends towards
        // zero there instead of reading past the samples.
        if (at < last || v.loop) {
            const float* b = at < last ? a + Channels : s;
            l1 = b[0];
            // For mono, Channels - 1 is 0, so left and right read the same sample and one loop
            // serves both layouts.
            r1 = b[Channels - 1];
        }
        const float l0 = a[0];
        const float r0 = a[Channels - 1];
        // Linear blend: frames of 0.4 and 0.8 at fraction 0.25 give 0.5. It is added, not stored,
        // because other voices may already be in `out`.
        out[2 * i] += (l0 + (l1 - l0) * frac) * gain;
        out[2 * i + 1] += (r0 + (r1 - r0) * frac) * gain;
        pos += step;
        if (pos >= end) {
            if (v.loop) {
                // A remainder rather than one subtraction, because at high pitch a single step can
                // be longer than a short clip.
                pos %= end;
            } else {
                v.playing = false;
                pos = 0;
                // The rest of the block keeps what other voices have put there.
                break;
            }
        }
    }
    v.pos = pos;
}

// Zero gain takes the cheap path: nothing is added, yet the voice moves on and ends exactly as if
// it were heard.
void play(Voice& v, float gain, std::uint64_t step, float* out, std::size_t frames) {
    if (gain <= 0.0f)
        advance(v, step, frames);
    else if (v.channels == 1)
        render<1>(v, gain, step, out, frames);
    else
        render<2>(v, gain, step, out, frames);
}

}  // namespace

// Needs the lock held and `out` zeroed, since the voices add to it. Sources and one-shots are
// summed first and limited once at the end, so the limiter sees the full mix.
void MixerState::mixBlock(float* out, std::size_t frames) {
    if (suspended) return;  // silence, and every voice keeps its place
    for (Voice& v : sources) {
        if (!v.playing || v.paused) continue;
        const float gain = v.mute ? 0.0f : v.volume * masterGain;
        play(v, gain, stepFor(v, v.pitch), out, frames);
    }
    for (Voice& v : oneShots) {
        if (!v.playing) continue;
        float volume = v.volume;
        float pitch = v.pitch;
        bool mute = false;
        if (v.owner != kNoOwner) {
            const Voice& owner = sources[static_cast<std::size_t>(v.owner)];
            // One-shots of a paused source wait with it. A source that has merely stopped at its
            // clip's end does not hold them back.
            if (owner.paused) continue;
            volume *= owner.volume;
            // Replaces the voice's own pitch, while the volume above is multiplied: a one-shot at
            // 0.5 from a source at 0.5 plays at 0.25.
            pitch = owner.pitch;
            mute = owner.mute;
        }
        play(v, mute ? 0.0f : volume * masterGain, stepFor(v, pitch), out, frames);
    }
    // Shapes the finished sum: two samples adding up to 1.0 leave as about 0.976, and sums up to
    // 0.9 pass unchanged.
    for (std::size_t i = 0; i < 2 * frames; ++i)
        out[i] = softLimit(out[i]);
}

}  // namespace detail

// --- MixerChannel --------------------------------------------------------------------------

MixerChannel::MixerChannel(MixerChannel&& other) noexcept
    : state_(std::move(other.state_)), slot_(other.slot_) {}

MixerChannel& MixerChannel::operator=(MixerChannel&& other) noexcept {
    if (this != &other) {
        // The slot held so far must be given back before it is overwritten, or its voice would
        // stay taken and might play on. The self-assignment test keeps a source from releasing its
        // own slot.
        release();
        state_ = std::move(other.state_);
        slot_ = other.slot_;
    }
    return *this;
}

MixerChannel::~MixerChannel() {
    release();
}

void MixerChannel::release() {
    if (!state_) return;
    // Declared outside the locked scope so that the clip, if this was its last user, is freed
    // after unlocking.
    std::shared_ptr<const AudioClip> old;
    {
        std::lock_guard lock(state_->mutex);
        detail::Voice& v = state_->sources[slot_];
        // Takes the clip out first; resetting the voice on the next line would otherwise drop it
        // under the lock.
        v.assign(old);
        v = detail::Voice{};
        // Must come before the slot can be handed out again, or leftover one-shots would follow
        // the volume and pitch of a new source.
        state_->stopOneShotsOf(slot_);
        state_->freeSlots.push_back(slot_);
    }
    // Done after the lock is gone, because this may be the last reference and would destroy the
    // mutex.
    state_.reset();
}

void MixerChannel::setClip(std::shared_ptr<const AudioClip> clip) {
    if (!state_) return;
    // A refused clip is treated as null, so the source ends up empty instead of keeping its old
    // clip. One-shots already started by the source are left running.
    if (clip && !state_->playable(*clip)) clip.reset();
    std::lock_guard lock(state_->mutex);
    // `clip` takes the previous clip, which is released after the lock: frees stay off the mix.
    state_->sources[slot_].assign(clip);
}

std::shared_ptr<const AudioClip> MixerChannel::clip() const {
    if (!state_) return nullptr;
    std::lock_guard lock(state_->mutex);
    return state_->sources[slot_].clip;
}

void MixerChannel::play() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    detail::Voice& v = state_->sources[slot_];
    // Refuses an empty voice, which keeps the mix code from ever meeting a playing voice with no
    // frames.
    if (!v.clip || v.frames == 0) return;
    if (v.playing || v.paused) v.pos = 0;
    v.playing = true;
    v.paused = false;
}

void MixerChannel::stop() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    detail::Voice& v = state_->sources[slot_];
    v.playing = false;
    v.paused = false;
    v.pos = 0;
    state_->stopOneShotsOf(slot_);
}

void MixerChannel::pause() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    detail::Voice& v = state_->sources[slot_];
    // Pausing a stopped source does nothing, so a later unpause cannot start it.
    if (!v.playing) return;
    v.playing = false;
    v.paused = true;
}

void MixerChannel::unpause() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    detail::Voice& v = state_->sources[slot_];
    if (!v.paused) return;
    v.paused = false;
    v.playing = true;
}

bool MixerChannel::isPlaying() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return state_->sources[slot_].playing;
}

bool MixerChannel::isPaused() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return state_->sources[slot_].paused;
}

void MixerChannel::setLoop(bool loop) {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    state_->sources[slot_].loop = loop;
}

bool MixerChannel::loop() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return state_->sources[slot_].loop;
}

void MixerChannel::setVolume(float volume) {
    if (!state_) return;
    // std::clamp would pass a NaN through, and it would then reach every mixed sample. Infinities
    // need no test, as they clamp to the limits.
    if (std::isnan(volume)) {
        state_->log.error("Audio source volume " + describe(volume) +
                          " is not a number; it is ignored.");
        return;
    }
    std::lock_guard lock(state_->mutex);
    state_->sources[slot_].volume = std::clamp(volume, 0.0f, 1.0f);
}

float MixerChannel::volume() const {
    if (!state_) return 1.0f;
    std::lock_guard lock(state_->mutex);
    return state_->sources[slot_].volume;
}

void MixerChannel::setPitch(float pitch) {
    if (!state_) return;
    if (std::isnan(pitch)) {
        state_->log.error("Audio source pitch " + describe(pitch) +
                          " is not a number; it is ignored.");
        return;
    }
    std::lock_guard lock(state_->mutex);
    state_->sources[slot_].pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
}

float MixerChannel::pitch() const {
    if (!state_) return 1.0f;
    std::lock_guard lock(state_->mutex);
    return state_->sources[slot_].pitch;
}

void MixerChannel::setMute(bool mute) {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    state_->sources[slot_].mute = mute;
}

bool MixerChannel::mute() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return state_->sources[slot_].mute;
}

double MixerChannel::time() const {
    if (!state_) return 0.0;
    std::lock_guard lock(state_->mutex);
    const detail::Voice& v = state_->sources[slot_];
    // The rate is 0 while there is no clip, which would make the division meaningless.
    if (v.clipRate <= 0) return 0.0;
    return static_cast<double>(v.pos) / kOne / v.clipRate;
}

void MixerChannel::setTime(double seconds) {
    if (!state_) return;
    if (!std::isfinite(seconds)) {
        state_->log.error("Audio source time " + std::to_string(seconds) +
                          " is not a finite number of seconds; it is ignored.");
        return;
    }
    std::lock_guard lock(state_->mutex);
    detail::Voice& v = state_->sources[slot_];
    if (v.frames == 0) return;
    // Negative times count as 0. Half a second into a 44100 Hz clip becomes frame 22050, scaled to
    // fixed point.
    const double at = std::max(0.0, seconds) * v.clipRate * kOne;
    const double last = static_cast<double>(v.end - 1);
    v.pos = static_cast<std::uint64_t>(std::min(at, last));
}

void MixerChannel::playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!state_) return;
    if (!clip) {
        state_->log.error("A one-shot sound was asked for without a clip.");
        return;
    }
    if (std::isnan(volumeScale)) {
        state_->log.error("One-shot of '" + clip->name + "' has volume scale " +
                          describe(volumeScale) + ", which is not a number.");
        return;
    }
    if (!state_->playable(*clip)) return;
    std::lock_guard lock(state_->mutex);
    // The pitch of 1 is a placeholder, since mixBlock uses the owner's. `clip` gets back what the
    // voice held before, and as a parameter it outlives the lock guard.
    clip = state_->startOneShot(std::move(clip), std::clamp(volumeScale, 0.0f, 1.0f), 1.0f,
                                static_cast<std::int32_t>(slot_));
}

// --- Mixer --------------------------------------------------------------------------------

Mixer::Mixer(int sampleRate, Log& log, std::size_t oneShotVoices) {
    if (sampleRate < kMinDeviceRate || sampleRate > kMaxDeviceRate) {
        log.error("Mixer sample rate " + std::to_string(sampleRate) + " Hz is out of range (" +
                  std::to_string(kMinDeviceRate) + " to " + std::to_string(kMaxDeviceRate) +
                  "); using " + std::to_string(kDefaultSampleRate) + " Hz.");
        sampleRate = kDefaultSampleRate;
    }
    // The one-shot pool gets its full size here and does not grow later, so starting a one-shot
    // needs no allocation for voices.
    state_ = std::make_shared<detail::MixerState>(sampleRate, log, oneShotVoices);
    state_->sources.reserve(64);
    state_->freeSlots.reserve(64);
}

// Drops only the mixer's own reference; sources that still exist keep the state alive.
Mixer::~Mixer() = default;

int Mixer::sampleRate() const {
    return state_->sampleRate;
}

MixerChannel Mixer::createSource() {
    std::lock_guard lock(state_->mutex);
    std::uint32_t slot;
    if (!state_->freeSlots.empty()) {
        // A returned slot was reset by release, so it starts with the same defaults as a new one.
        slot = state_->freeSlots.back();
        state_->freeSlots.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(state_->sources.size());
        state_->sources.emplace_back();
    }
    return MixerChannel(state_, slot);
}

void Mixer::playOneShot(std::shared_ptr<const AudioClip> clip, float volume, float pitch) {
    if (!clip) {
        state_->log.error("A one-shot sound was asked for without a clip.");
        return;
    }
    if (std::isnan(volume) || std::isnan(pitch)) {
        state_->log.error("One-shot of '" + clip->name + "' has volume " + describe(volume) +
                          " and pitch " + describe(pitch) + "; both must be numbers.");
        return;
    }
    if (!state_->playable(*clip)) return;
    std::lock_guard lock(state_->mutex);
    clip = state_->startOneShot(std::move(clip), std::clamp(volume, 0.0f, 1.0f),
                                std::clamp(pitch, MixerChannel::kMinPitch, MixerChannel::kMaxPitch),
                                kNoOwner);
}

void Mixer::stopAll() {
    std::lock_guard lock(state_->mutex);
    for (detail::Voice& v : state_->sources) {
        v.playing = false;
        v.paused = false;
        v.pos = 0;
    }
    // Positions are not rewound here, because assign does that when a voice is reused.
    for (detail::Voice& v : state_->oneShots) {
        v.playing = false;
        v.owner = kNoOwner;
    }
}

void Mixer::setMasterGain(float gain) {
    if (std::isnan(gain)) {
        state_->log.error("Master gain " + describe(gain) + " is not a number; it is ignored.");
        return;
    }
    std::lock_guard lock(state_->mutex);
    state_->masterGain = std::clamp(gain, 0.0f, 1.0f);
}

float Mixer::masterGain() const {
    std::lock_guard lock(state_->mutex);
    return state_->masterGain;
}

// Only sets a flag that mixBlock tests at the start of each block, so playing and paused states
// need no saving or restoring.
void Mixer::setSuspended(bool suspended) {
    std::lock_guard lock(state_->mutex);
    state_->suspended = suspended;
}

bool Mixer::suspended() const {
    std::lock_guard lock(state_->mutex);
    return state_->suspended;
}

// Works in blocks: 600 frames become 256, 256 and 88. Changes from the game take effect between
// blocks, about 5.3 ms apart in sound time at 48000 Hz.
void Mixer::mix(float* out, std::size_t frames) {
    // Voices add to the buffer, and a suspended mixer leaves it untouched, so it has to start as
    // silence.
    std::fill(out, out + 2 * frames, 0.0f);
    while (frames > 0) {
        const std::size_t n = std::min(frames, kBlockFrames);
        {
            std::lock_guard lock(state_->mutex);
            state_->mixBlock(out, n);
        }
        out += 2 * n;
        frames -= n;
    }
}

// Mixes through a small stack buffer, so a request of any length needs no allocation.
void Mixer::mixInt16(std::int16_t* out, std::size_t frames) {
    float block[2 * kBlockFrames];
    while (frames > 0) {
        const std::size_t n = std::min(frames, kBlockFrames);
        mix(block, n);
        for (std::size_t i = 0; i < 2 * n; ++i) {
            // Scaling by 32767 on both sides keeps the range symmetric: -1 gives -32767 and 1
            // gives 32767.
            const float v = std::clamp(block[i], -1.0f, 1.0f) * 32767.0f;
            out[i] = static_cast<std::int16_t>(std::lrint(v));
        }
        out += 2 * n;
        frames -= n;
    }
}

// Counts playing flags, so muted voices and one-shots waiting on a paused source are included,
// while paused sources are not.
std::size_t Mixer::activeVoices() const {
    std::lock_guard lock(state_->mutex);
    std::size_t n = 0;
    for (const detail::Voice& v : state_->sources)
        n += v.playing;
    for (const detail::Voice& v : state_->oneShots)
        n += v.playing;
    return n;
}

}  // namespace bw
