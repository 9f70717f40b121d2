/*
 * Loads clips by name and plays them through mixer voices. A source keeps its own copy of the clip
 * and settings and takes a voice only when something is first played; from then on each setter
 * also passes its change to the voice. Names are resolved through the ClipCache service, which
 * shares one loaded clip among all who ask for it. Stopping, pausing and querying never create a
 * voice.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

namespace bw {

// maker_ stays empty here, and that is what makes has() and load() go to the files.
ClipCache::ClipCache(Log& log, std::filesystem::path folder)
    : log_(log), folder_(std::move(folder)) {}

ClipCache::ClipCache(Log& log, std::vector<std::string> names, Maker maker)
    : log_(log), made_(std::move(names)), maker_(std::move(maker)) {}

std::filesystem::path ClipCache::fileOf(std::string_view name) const {
    return folder_ / (std::string(name) + ".wav");
}

// The made names decide alone when there is a maker. The error_code form turns a file system
// failure into false instead of an exception.
bool ClipCache::has(std::string_view name) const {
    if (maker_) return std::find(made_.begin(), made_.end(), name) != made_.end();
    std::error_code ec;
    return std::filesystem::is_regular_file(fileOf(name), ec);
}

std::optional<AudioClip> ClipCache::load(std::string_view name, Log& log) const {
    std::optional<AudioClip> clip;
    if (!maker_) {
        clip = loadWav(fileOf(name), log);  // logs its own error line
    } else if (has(name)) {
        clip = maker_(name, log);
    } else {
        log.error("There is no sound '" + std::string(name) + "' to make.");
    }
    // The clip carries the name it was asked for, which AudioSource::setClip later reads back as
    // its clipName_.
    if (clip) clip->name = std::string(name);
    return clip;
}

std::shared_ptr<const AudioClip> ClipCache::get(std::string_view name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    std::shared_ptr<const AudioClip> clip;
    if (name.empty()) {
        log_.error("A sound was asked for without a name.");
    } else if (auto loaded = load(name, log_)) {
        clip = std::make_shared<const AudioClip>(std::move(*loaded));
    }
    // A null result is stored too, so a missing or empty name logs its error on the first request
    // and later requests return null quietly.
    clips_.emplace(std::string(name), clip);
    return clip;
}

// voice_ and noMixerReported_ are left at their defaults: the copy takes its own voice when first
// played and can report a missing mixer itself.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clipName_(other.clipName_),
      clip_(other.clip_),
      clipLoaded_(other.clipLoaded_),
      loop_(other.loop_),
      volume_(other.volume_),
      pitch_(other.pitch_),
      mute_(other.mute_),
      playOnAwake_(other.playOnAwake_) {}

void AudioSource::loadNamedClip() {
    if (clipLoaded_) return;
    // Set before the lookup so that a failure is not retried on each use; setting a clip by name
    // clears it again.
    clipLoaded_ = true;
    if (clipName_.empty()) return;
    ClipCache* cache = engine().services().get<ClipCache>();
    if (!cache) {
        log().error("No sound can be loaded for '" + clipName_ + "' on '" + gameObject().name() +
                    "': there are no sounds.");
        return;
    }
    clip_ = cache->get(clipName_);
}

// A missing mixer is reported once per source, but the service is looked up again on each call, so
// a mixer registered later is still picked up.
MixerChannel* AudioSource::voice() {
    if (voice_.valid()) return &voice_;
    Mixer* mixer = engine().services().get<Mixer>();
    if (!mixer) {
        if (!noMixerReported_)
            log().error("The sound on '" + gameObject().name() + "' stays silent: no mixer.");
        noMixerReported_ = true;
        return nullptr;
    }
    loadNamedClip();
    voice_ = mixer->createSource();
    voice_.setClip(clip_);
    // Setters called before the voice existed changed only the members, so all settings are handed
    // over now.
    applyToVoice();
    return &voice_;
}

void AudioSource::applyToVoice() {
    voice_.setLoop(loop_);
    voice_.setVolume(volume_);
    voice_.setPitch(pitch_);
    voice_.setMute(mute_);
}

// std::clamp lets NaN through, since every comparison with it is false, so the setters test for it
// first.
bool AudioSource::isNumber(float value, const char* what) const {
    if (!std::isnan(value)) return true;
    log().error("The sound on '" + gameObject().name() + "' was given a " + what +
                " that is not a number; it is ignored.");
    return false;
}

void AudioSource::setClip(std::string_view name) {
    clipName_ = std::string(name);
    clip_.reset();
    clipLoaded_ = false;
    // Without a voice the lookup waits until voice() needs it, so clip() returns null until then
    // even for a valid name.
    if (voice_.valid()) {
        loadNamedClip();
        voice_.setClip(clip_);
    }
}

void AudioSource::setClip(std::shared_ptr<const AudioClip> clip) {
    clip_ = std::move(clip);
    clipName_ = clip_ ? clip_->name : std::string();
    // The clip is already at hand, so its name must not be looked up in the cache, which could
    // replace it or find nothing.
    clipLoaded_ = true;
    if (voice_.valid()) voice_.setClip(clip_);
}

std::shared_ptr<const AudioClip> AudioSource::clip() const {
    return clip_;
}

void AudioSource::play() {
    if (auto* v = voice()) v->play();  // a playing voice starts again from the beginning
}

void AudioSource::stop() {
    if (voice_.valid()) voice_.stop();
}

void AudioSource::pause() {
    if (voice_.valid()) voice_.pause();
}

void AudioSource::unpause() {
    if (voice_.valid()) voice_.unpause();
}

bool AudioSource::isPlaying() const {
    return voice_.valid() && voice_.isPlaying();
}

void AudioSource::playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    // Going through voice() also loads this source's own clip if it is still pending.
    if (auto* v = voice()) v->playOneShot(std::move(clip), volumeScale);
}

double AudioSource::time() const {
    return voice_.valid() ? voice_.time() : 0.0;
}

void AudioSource::setLoop(bool loop) {
    loop_ = loop;
    if (voice_.valid()) voice_.setLoop(loop);
}

void AudioSource::setVolume(float volume) {
    if (!isNumber(volume, "volume")) return;
    // Out-of-range values are pulled to the nearest end: 1.5 becomes 1 and -0.2 becomes 0.
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (voice_.valid()) voice_.setVolume(volume_);
}

void AudioSource::setPitch(float pitch) {
    if (!isNumber(pitch, "pitch")) return;
    pitch_ = std::clamp(pitch, MixerChannel::kMinPitch, MixerChannel::kMaxPitch);
    if (voice_.valid()) voice_.setPitch(pitch_);
}

void AudioSource::setMute(bool mute) {
    mute_ = mute;
    if (voice_.valid()) voice_.setMute(mute);
}

void AudioSource::Awake() {
    if (playOnAwake_) play();
}

void AudioSource::OnDisable() {
    stop();
}

void AudioSource::OnDestroy() {
    stop();
    voice_ = MixerChannel();  // frees the mixer voice
}

// The clip shown and set by its name.
class AudioSource::ClipField final : public TextField {
  public:
    explicit ClipField(AudioSource& source) : source_(source) {}
    std::string get() const override { return source_.clipName_; }
    // Takes any text and returns true even when no such clip can be loaded; the name is kept
    // either way.
    bool set(std::string_view text) override {
        source_.setClip(text);
        return true;
    }

  private:
    AudioSource& source_;
};

void AudioSource::visit(FieldVisitor& v) {
    // Kept from before the visitor runs, to restore a setting that comes back as NaN.
    const float volume = volume_;
    const float pitch = pitch_;
    ClipField clip(*this);
    v.field("clip", clip);
    v.field("loop", loop_);
    v.field("volume", volume_);
    v.field("pitch", pitch_);
    v.field("mute", mute_);
    v.field("playOnAwake", playOnAwake_);
    bool playing = isPlaying();  // shown, not settable
    v.field("isPlaying", playing);
    // A visitor may have written any value: keep the settings in range and the voice in step.
    volume_ = std::isnan(volume_) ? volume : std::clamp(volume_, 0.0f, 1.0f);
    pitch_ = std::isnan(pitch_)
                 ? pitch
                 : std::clamp(pitch_, MixerChannel::kMinPitch, MixerChannel::kMaxPitch);
    // The visitor wrote to the members directly, past the setters; only the clip has already
    // reached the voice, through setClip.
    if (voice_.valid()) applyToVoice();
}

}  // namespace bw
