/*
 * Plays sounds by clip name through audio sources that all sit in one list. Awake first settles
 * which controller stays; only that one is kept across scene loads and goes on to init, which adds
 * a source for each clip name behind those already listed. The playing and stopping calls look
 * their source up through find, which logs a missing name once, while StopAllSrc and SetMute walk
 * the whole list and skip references that have become null.
 */
#include "audio/sound_controller.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "util/instances.h"
#include "util/my_utils.h"

namespace bw {

SoundController* SoundController::Instance(Engine& engine) {
    return registeredInstance<SoundController>(engine);
}

void SoundController::Awake() {
    // The controller of an earlier scene keeps playing; the newcomer goes with all its sources.
    if (!claimInstance(*this)) {
        engine().destroy(gameObject());
        return;
    }
    engine().dontDestroyOnLoad(gameObject());
    init();
}

void SoundController::init() {
    for (const std::string& name : clip) {
        if (name.empty()) continue;
        // The sources are components of the controller's own object, so the dontDestroyOnLoad call
        // in Awake covers them too.
        AudioSource& source = gameObject().addComponent<AudioSource>();
        source.setClip(name);
        src.emplace_back(&source);
    }
}

AudioSource* SoundController::find(std::string_view name) {
    AudioSource* source = MyUtils::GetElementAtName(src, name);
    if (!source && reportedMissing_.insert(std::string(name)).second)
        log().warning("SoundController: no source holds the sound '" + std::string(name) + "'.");
    return source;
}

void SoundController::Play(std::string_view name, bool isloop) {
    AudioSource* source = find(name);
    if (!source) return;
    source->setLoop(isloop);
    source->setVolume(1);
    source->play();
}

void SoundController::PlayNotPlaying(std::string_view name, bool isloop) {
    AudioSource* source = find(name);
    if (!source) return;
    source->setLoop(isloop);
    source->setVolume(1);
    if (!source->isPlaying()) source->play();
}

void SoundController::Stop(std::string_view name) {
    if (AudioSource* source = find(name)) source->stop();
}

void SoundController::StopAllSrc() {
    for (const Ref<AudioSource>& ref : src)
        if (AudioSource* source = ref.get(); source && source->isPlaying()) source->stop();
}

void SoundController::SetMute(bool mute) {
    for (const Ref<AudioSource>& ref : src)
        if (AudioSource* source = ref.get()) source->setMute(mute);
}

bool SoundController::IsPlaying(std::string_view name) const {
    // This looks the name up directly and not through find, so asking about a name no source holds
    // gives false without a log line.
    const AudioSource* source = MyUtils::GetElementAtName(src, name);
    return source && source->isPlaying();
}

void SoundController::visit(FieldVisitor& v) {
    v.field("src", src);
    v.field("clip", clip);
}

void playClick(Engine& engine) {
    // Without a registered controller the click is simply left out, so callers need no check of
    // their own.
    if (auto* sounds = SoundController::Instance(engine)) sounds->Play("click", false);
}

}  // namespace bw
