// This frame's keys, mouse and touches as polling code reads them (the back key, the swipe
// detector). The UI system fills it in the frame's input phase from the raw InputQueue.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "engine/base/math.h"
#include "engine/ui/input_events.h"

namespace bw {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;  // the backend's finger number (1 and up)
    Vec2 position;
    Vec2 deltaPosition;  // since the last frame
    TouchPhase phase = TouchPhase::Began;
};

class InputState {
  public:
    // True in the frame the key went down / up; getKey while it is held.
    bool getKeyDown(Key key) const { return bit(down_, key); }
    bool getKeyUp(Key key) const { return bit(up_, key); }
    bool getKey(Key key) const { return bit(held_, key); }

    // The mouse is finger 0; button 0 is the only button.
    Vec2 mousePosition() const { return mousePosition_; }
    bool getMouseButtonDown(int button) const { return button == 0 && mouseDown_; }
    bool getMouseButtonUp(int button) const { return button == 0 && mouseUp_; }
    bool getMouseButton(int button) const { return button == 0 && mouseHeld_; }

    // Touches (not the mouse) on the screen this frame, in the order they began; ended and
    // cancelled ones are listed in the frame they ended.
    std::size_t touchCount() const { return touches_.size(); }
    const Touch& touch(std::size_t index) const { return touches_.at(index); }
    const std::vector<Touch>& touches() const { return touches_; }

    // The frame loop's side: a new frame, then that frame's events in order.
    void beginFrame();
    void apply(const KeyEvent& event);
    void apply(const PointerEvent& event);
    // This frame's key events as they came, for whatever covers the game; swallowKeys() leaves
    // them.
    const std::vector<KeyEvent>& keyEvents() const { return keyEvents_; }
    // Keys go to whatever covers the game (a full-screen ad): this frame's presses and releases
    // and the held keys are forgotten, so a key pressed under a cover is not let go in the game.
    void swallowKeys() {
        down_.fill(false);
        up_.fill(false);
        held_.fill(false);
    }

  private:
    static constexpr std::size_t kKeys = 64;  // room for keys added later
    static_assert(static_cast<std::size_t>(Key::F12) < kKeys);
    static bool bit(const std::array<bool, kKeys>& a, Key k) {
        const auto i = static_cast<std::size_t>(k);
        return i < kKeys && a[i];
    }
    std::array<bool, kKeys> down_{}, up_{}, held_{};
    Vec2 mousePosition_;
    bool mouseDown_ = false, mouseUp_ = false, mouseHeld_ = false;
    std::vector<KeyEvent> keyEvents_;
    std::vector<Touch> touches_;
    std::vector<Vec2> frameStart_;  // each touch's position when the frame began
};

}  // namespace bw
