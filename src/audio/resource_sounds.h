// The self-loading sound player: a sound is read from the game's sound folder the first time its
// name is asked for ("Sounds/click" is click.wav there), gets its own root object named with the
// prefix (s_click) and is kept for later calls. Every sound shares one pitch and one mute switch.
// Unlike SoundController it needs no list of clips and belongs to its scene: it goes, with the
// objects it made, when another scene loads.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"

namespace bw {

class SoundManager final : public Component {
    BW_COMPONENT(SoundManager)

    // Resource paths of the sounds start with this; the rest is the file's stem.
    static constexpr std::string_view kResourceFolder = "Sounds/";

    // The manager created last in this engine, or null once it is gone.
    static SoundManager* instance(Engine& engine);

    float pitch = 1;                       // given to every sound when it is played
    std::string prefix = "s_";             // names of the sound objects: prefix + sound name
    bool isMute = false;                   // while true, sounds start at volume 0
    std::vector<Ref<AudioSource>> sounds;  // the sources made so far, in their making's order
    // Where "Sounds/NAME" is read from (NAME.wav); empty: the folder of the ClipCache service,
    // else the game's generated sounds.
    std::string soundFolder;

    // Finds the first source whose object's name contains prefix + name, or loads and makes it;
    // switches loop on (false leaves the flag), sets volume (0 while muted) and pitch, and starts
    // it unless it plays and `restartIfPlaying` is false. A name that cannot be loaded plays
    // nothing and is tried again next time (its failure is logged once).
    void Play(std::string_view name, bool loop, bool restartIfPlaying);
    // Matching is a case-sensitive substring test of prefix + name on the object's name, so
    // "pop" also covers s_popOn.
    bool IsPlaying(std::string_view name) const;
    void Stop(std::string_view name);
    void StopAll();
    // Applies at once to every sound made so far, and to those made later.
    void SetPitch(float value);
    // Sets each source's own mute flag; the volume stays as the last Play left it.
    void SetMute(bool mute);

    // The file behind "Sounds/" + name.
    std::filesystem::path fileOf(std::string_view name) const;

    void visit(FieldVisitor& v) override;

  protected:
    void Awake() override;

  private:
    AudioSource* firstMatching(std::string_view name) const;
    // The new source, or null (logged the first time for this name) when the clip cannot be read.
    AudioSource* load(std::string_view name);

    std::set<std::string, std::less<>> reportedFailures_;
};

}  // namespace bw
