// Pointer callbacks. A component that implements one of these interfaces receives that event
// when a pointer hits its object or a descendant that has no handler of its own: the event goes
// to the nearest object up the parents with an active, enabled component implementing it (every
// such component on that object is called). Each finger is followed on its own; the mouse is
// finger 0.
#pragma once

#include "engine/base/math.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace bw {

struct PointerEventData {
    int finger = 0;
    Vec2 position;       // screen pixels, origin bottom-left
    Vec2 pressPosition;  // where the finger went down
    Vec2 delta;          // since the previous event of this finger
    bool dragging = false;
    bool eligibleForClick = false;  // still a click if released now
    double pressTime = 0;           // the engine's time of the press
    Ref<GameObject> pressed;        // what the press hit (null: nothing)
    Ref<GameObject> hovered;        // what lies under the pointer at this event
};

class PointerDownHandler {
  public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(const PointerEventData& event) = 0;
};
// The release of a press that went to this object, wherever the pointer is by then.
class PointerUpHandler {
  public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(const PointerEventData& event) = 0;
};
// Press and release on the same handler without the pointer having moved past the drag
// threshold in between.
class PointerClickHandler {
  public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(const PointerEventData& event) = 0;
};
// Drags go to the nearest object with any of the three drag interfaces, chosen at the press.
class BeginDragHandler {
  public:
    virtual ~BeginDragHandler() = default;
    virtual void onBeginDrag(const PointerEventData& event) = 0;
};
class DragHandler {
  public:
    virtual ~DragHandler() = default;
    virtual void onDrag(const PointerEventData& event) = 0;
};
class EndDragHandler {
  public:
    virtual ~EndDragHandler() = default;
    virtual void onEndDrag(const PointerEventData& event) = 0;
};

}  // namespace bw
