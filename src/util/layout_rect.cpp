/*
 * Places and sizes a layout rectangle through its pivot. The corner setters turn a wanted corner
 * into a pivot position using the pivot and size at the time of the call, so both must be final
 * before a corner is placed. Width and height changes go through the one resize, which moves the
 * two corner offsets in proportion to the pivot.
 */
#include "util/layout_rect.h"

#include "engine/core/game_object.h"

namespace bw {

void LayoutRectExtensions::SetDefaultScale(RectTransform& trans) {
    trans.owner().setLocalScale({1, 1, 1});
}

void LayoutRectExtensions::SetPivotAndAnchors(RectTransform& trans, Vec2 aVec) {
    trans.setPivot(aVec);
    // The anchors now coincide, so SFun::getSizeObject, which measures the anchor span, gives (0,
    // 0) for this element.
    trans.setAnchors(aVec, aVec);
}

void LayoutRectExtensions::SetPositionOfPivot(RectTransform& trans, Vec2 newPos) {
    trans.setLocalPositionXY(newPos);
}

void LayoutRectExtensions::SetLeftBottomPosition(RectTransform& trans, Vec2 newPos) {
    const Vec2 p = trans.pivot(), s = trans.size();
    // With pivot (0.5, 0.5) and size (100, 40), a corner wanted at (10, 20) puts the pivot at (60,
    // 40).
    trans.setLocalPositionXY({newPos.x + p.x * s.x, newPos.y + p.y * s.y});
}

void LayoutRectExtensions::SetLeftTopPosition(RectTransform& trans, Vec2 newPos) {
    const Vec2 p = trans.pivot(), s = trans.size();
    // The pivot lies below the top edge by the rest of the height: 30 for a pivot y of 0.25 and a
    // height of 40.
    trans.setLocalPositionXY({newPos.x + p.x * s.x, newPos.y - (1 - p.y) * s.y});
}

void LayoutRectExtensions::SetRightBottomPosition(RectTransform& trans, Vec2 newPos) {
    const Vec2 p = trans.pivot(), s = trans.size();
    trans.setLocalPositionXY({newPos.x - (1 - p.x) * s.x, newPos.y + p.y * s.y});
}

void LayoutRectExtensions::SetRightTopPosition(RectTransform& trans, Vec2 newPos) {
    const Vec2 p = trans.pivot(), s = trans.size();
    trans.setLocalPositionXY({newPos.x - (1 - p.x) * s.x, newPos.y - (1 - p.y) * s.y});
}

void LayoutRectExtensions::SetSize(RectTransform& trans, Vec2 newSize) {
    // Growing the width by 40 with a pivot x of 0.25 moves the left edge 10 left and the right
    // edge 30 right.
    const Vec2 d = newSize - trans.size();
    const Vec2 p = trans.pivot();
    // Both offsets are taken before either moves: setting one corner shifts the position the
    // other is measured from.
    const Vec2 min = trans.offsetMin() - Vec2(d.x * p.x, d.y * p.y);
    const Vec2 max = trans.offsetMax() + Vec2(d.x * (1 - p.x), d.y * (1 - p.y));
    trans.setOffsetMin(min);
    trans.setOffsetMax(max);
}

void LayoutRectExtensions::SetWidth(RectTransform& trans, float newSize) {
    SetSize(trans, {newSize, trans.size().y});
}

void LayoutRectExtensions::SetHeight(RectTransform& trans, float newSize) {
    SetSize(trans, {trans.size().x, newSize});
}

}  // namespace bw
