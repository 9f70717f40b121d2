/*
 * Folds both window flags into one mute decision and passes only its changes to the mixer.
 */
#include "engine/backend/window_state.h"

namespace bw {

void WindowState::setMinimised(bool minimised) {
    minimised_ = minimised;
    apply();
}

void WindowState::setFocused(bool focused) {
    focused_ = focused;
    apply();
}

void WindowState::apply() {
    const bool mute = minimised_ || !focused_;
    // Without this return, a second muting event would save the gain of 0 as the one to restore.
    if (mute == muted_) return;
    muted_ = mute;
    if (mute) {
        savedGain_ = mixer_.masterGain();
        mixer_.setMasterGain(0.0f);
    } else {
        mixer_.setMasterGain(savedGain_);
    }
}

}  // namespace bw
