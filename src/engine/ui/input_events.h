// Raw input as a backend (or the automation runner) delivers it, before the UI's event system
// turns it into raycasts, clicks and drags. Positions are window pixels, origin bottom-left,
// y up. The mouse is finger 0; touch fingers are numbered from 1 by the backend.
#pragma once

#include <vector>

#include "engine/base/math.h"

namespace bw {

struct PointerEvent {
    enum class Type { Down, Move, Up, Cancel };
    Type type = Type::Down;
    int finger = 0;
    Vec2 position;
};

// The keys the game reads. Escape is the device back key.
enum class Key { Escape, Enter, Space, Left, Right, Up, Down, F1, F2, F12 };

struct KeyEvent {
    Key key = Key::Escape;
    bool down = true;
};

// Filled between frames, drained by the UI in the frame's input phase.
struct InputQueue {
    std::vector<PointerEvent> pointers;
    std::vector<KeyEvent> keys;

    void clear() {
        pointers.clear();
        keys.clear();
    }
    bool empty() const { return pointers.empty() && keys.empty(); }
};

}  // namespace bw
