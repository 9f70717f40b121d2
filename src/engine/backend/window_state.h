// What the window's state means for the game: while it is minimised or has lost the focus the
// sound is muted through the mixer's master gain (the sources' own mute flags stay the game's),
// and while it is minimised the game is paused (paused() is what the app hands the engine as
// its window pause). Both come back on restore and focus.
#pragma once

#include "engine/audio/mixer.h"

namespace bw {

class WindowState {
  public:
    explicit WindowState(Mixer& mixer) : mixer_(mixer) {}

    void setMinimised(bool minimised);
    void setFocused(bool focused);

    bool minimised() const { return minimised_; }
    bool focused() const { return focused_; }
    bool paused() const { return minimised_; }
    bool muted() const { return muted_; }

  private:
    void apply();

    Mixer& mixer_;
    bool minimised_ = false;
    bool focused_ = true;
    bool muted_ = false;
    float savedGain_ = 1.0f;  // the gain to give back on restore
};

}  // namespace bw
