// Turns SDL events into the engine's input: the mouse is finger 0 (left button down, motion
// while held, up), touch fingers are numbered from 1 in the order they land, positions become
// drawable pixels with the origin at the bottom-left. Escape and the Android back key are
// Key::Escape. Window events drive the WindowState (mute, pause); a quit event or a closed
// window asks the game to quit.
#pragma once

#include <cstdint>
#include <map>

#include "engine/backend/window_state.h"
#include "engine/base/math.h"
#include "engine/ui/input_events.h"

union SDL_Event;

namespace bw {

class SdlInput {
  public:
    explicit SdlInput(WindowState& window) : window_(window) {}

    // The window's size in points (what mouse events use) and its drawable size in pixels.
    void setSizes(Vec2 windowPoints, Vec2 drawablePixels);

    void handle(const SDL_Event& event, InputQueue& queue);
    bool quitRequested() const { return quit_; }

  private:
    Vec2 toPixels(float x, float y) const;  // window points, y down -> pixels, y up
    void cancelPointers(InputQueue& queue);

    WindowState& window_;
    Vec2 points_{1, 1};
    Vec2 pixels_{1, 1};
    bool mouseDown_ = false;
    Vec2 lastMouse_;
    std::map<std::int64_t, int> fingers_;  // SDL finger id -> our number
    std::map<int, Vec2> fingerPositions_;
    bool quit_ = false;
};

}  // namespace bw
