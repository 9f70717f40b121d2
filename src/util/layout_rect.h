// Sizing and corner placement of a UI element's layout rectangle: set its size around the pivot,
// or put one of its corners at a point of the parent's space.
#pragma once

#include "engine/base/math.h"
#include "engine/core/rect_transform.h"

namespace bw {

struct LayoutRectExtensions {
    // Local scale (1, 1, 1).
    static void SetDefaultScale(RectTransform& trans);
    // Pivot, minimum and maximum anchor all at `aVec`.
    static void SetPivotAndAnchors(RectTransform& trans, Vec2 aVec);

    static Vec2 GetSize(const RectTransform& trans) { return trans.size(); }
    static float GetWidth(const RectTransform& trans) { return trans.size().x; }
    static float GetHeight(const RectTransform& trans) { return trans.size().y; }

    // Local position (x, y) of the pivot; z is kept.
    static void SetPositionOfPivot(RectTransform& trans, Vec2 newPos);
    // Puts the named corner at `newPos` in the parent's local space.
    static void SetLeftBottomPosition(RectTransform& trans, Vec2 newPos);
    static void SetLeftTopPosition(RectTransform& trans, Vec2 newPos);
    static void SetRightBottomPosition(RectTransform& trans, Vec2 newPos);
    static void SetRightTopPosition(RectTransform& trans, Vec2 newPos);

    // Grows or shrinks the rectangle around its pivot by moving both corner offsets.
    static void SetSize(RectTransform& trans, Vec2 newSize);
    static void SetWidth(RectTransform& trans, float newSize);
    static void SetHeight(RectTransform& trans, float newSize);
};

}  // namespace bw
