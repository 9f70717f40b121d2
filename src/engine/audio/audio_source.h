// Sound on scene objects: the AudioSource component, which plays one clip through a voice of the
// mixer registered in the engine's services, and the clip cache that loads the game's sounds by
// name (NAME.wav from the generated sounds folder, or made by a maker where a build ships no
// sound files) for it.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/audio/mixer.h"
#include "engine/base/data_folders.h"
#include "engine/base/log.h"
#include "engine/core/component.h"

namespace bw {

// Clips by name, each file read once. A clip that cannot be loaded is reported once (one error
// line naming the file) and stays missing.
class ClipCache {
  public:
    // Makes the clip NAME (none for a name it does not know), logging its own failures.
    using Maker = std::function<std::optional<AudioClip>(std::string_view name, Log& log)>;

    explicit ClipCache(Log& log, std::filesystem::path folder = generatedAssetFolder() / "sounds");
    // Clips made when first asked for instead of read from files; `names` are those it makes.
    ClipCache(Log& log, std::vector<std::string> names, Maker maker);

    // Null when the clip cannot be had (NAME.wav missing or unreadable, or a name the maker
    // does not know).
    std::shared_ptr<const AudioClip> get(std::string_view name);
    // The clip read or made afresh, not kept; failures are logged on `log`.
    std::optional<AudioClip> load(std::string_view name, Log& log) const;
    // Whether NAME can be had: its file exists, or the maker knows the name.
    bool has(std::string_view name) const;
    // Where NAME is (or would be) read from; for made clips, a name only.
    std::filesystem::path fileOf(std::string_view name) const;
    const std::filesystem::path& folder() const { return folder_; }
    bool makesClips() const { return static_cast<bool>(maker_); }

  private:
    Log& log_;
    std::filesystem::path folder_;
    std::vector<std::string> made_;
    Maker maker_;
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips_;
};

// One clip on one mixer voice, with loop, volume, pitch and a mute flag apart from the volume.
// The voice is taken from the Mixer service when first needed; without a mixer the source
// stays silent after one error line. Playing a playing source starts it again. The source stops
// when its object is deactivated or destroyed. Copies take the settings and the clip, not the
// sound that is playing.
class AudioSource final : public Component {
    BW_COMPONENT(AudioSource)

    AudioSource() = default;
    explicit AudioSource(std::string clipName) : clipName_(std::move(clipName)) {}
    AudioSource(const AudioSource& other);

    // By name, through the ClipCache service; a clip that cannot be had leaves no clip.
    void setClip(std::string_view name);
    void setClip(std::shared_ptr<const AudioClip> clip);
    std::shared_ptr<const AudioClip> clip() const;
    // The name of the clip set (also when it could not be loaded).
    const std::string& clipName() const { return clipName_; }

    void play();
    void stop();
    void pause();
    void unpause();
    bool isPlaying() const;
    // Plays a clip once over whatever this source plays, with its volume, pitch and mute.
    void playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);
    double time() const;

    bool loop() const { return loop_; }
    void setLoop(bool loop);
    float volume() const { return volume_; }
    void setVolume(float volume);
    float pitch() const { return pitch_; }
    void setPitch(float pitch);
    bool mute() const { return mute_; }
    void setMute(bool mute);
    // Starts playing when the component wakes.
    bool playOnAwake() const { return playOnAwake_; }
    void setPlayOnAwake(bool on) { playOnAwake_ = on; }

    void visit(FieldVisitor& v) override;

  protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    class ClipField;
    // The mixer voice, made on first use; null when there is no mixer.
    MixerChannel* voice();
    void applyToVoice();
    // False, with one error line, for NaN.
    bool isNumber(float value, const char* what) const;
    void loadNamedClip();

    std::string clipName_;
    std::shared_ptr<const AudioClip> clip_;
    bool clipLoaded_ = false;  // clipName_ has been looked up
    bool loop_ = false;
    float volume_ = 1;
    float pitch_ = 1;
    bool mute_ = false;
    bool playOnAwake_ = false;
    MixerChannel voice_;
    bool noMixerReported_ = false;
};

}  // namespace bw
