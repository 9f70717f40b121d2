#include "audio/sound_controller.h"

#include "util/instances.h"

namespace bw {

SoundController* SoundController::Instance(Engine& engine) {
    return registeredInstance<SoundController>(engine);
}
void SoundController::Play(std::string_view, bool) {}
void SoundController::PlayNotPlaying(std::string_view, bool) {}
void SoundController::Stop(std::string_view) {}
void SoundController::StopAllSrc() {}
void SoundController::SetMute(bool) {}
bool SoundController::IsPlaying(std::string_view) const {
    return false;
}
void SoundController::visit(FieldVisitor&) {}
void SoundController::Awake() {}
void SoundController::init() {}
AudioSource* SoundController::find(std::string_view) {
    return nullptr;
}

}  // namespace bw
