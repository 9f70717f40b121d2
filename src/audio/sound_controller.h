// The one sound player of the game: audio sources addressed by the name of the clip each holds,
// played, stopped and muted by name. It survives scene loads, so a sound playing when a scene
// changes goes on until someone stops it; a second controller that arrives with a reloaded scene
// destroys its own object.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"

namespace bw {

class SoundController final : public Component {
    BW_COMPONENT(SoundController)

    // The live controller of this engine, or null before the first one started.
    static SoundController* Instance(Engine& engine);

    // Sources placed by the scene come first; those made from `clip` follow, in its order.
    std::vector<Ref<AudioSource>> src;
    // Clip names (NAME.wav of the game's sounds) for which the controller makes its own
    // sources; empty entries are skipped.
    std::vector<std::string> clip;

    // Loop flag set, volume 1, started (a playing source starts again).
    void Play(std::string_view name, bool isloop);
    // As Play, but a playing source is left where it is.
    void PlayNotPlaying(std::string_view name, bool isloop);
    void Stop(std::string_view name);
    void StopAllSrc();
    // Every source's own mute flag; playing sources go on silently.
    void SetMute(bool mute);
    bool IsPlaying(std::string_view name) const;

    void visit(FieldVisitor& v) override;

  protected:
    void Awake() override;

  private:
    void init();
    // Null, after one log line per name, when no source holds the name.
    AudioSource* find(std::string_view name);

    std::set<std::string, std::less<>> reportedMissing_;
};

// The click every button of the game makes, through the registered sound player if there is one.
void playClick(Engine& engine);

}  // namespace bw
