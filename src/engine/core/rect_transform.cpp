/*
 * Nothing derived is stored: each query recomputes from the anchors, pivot, size delta and
 * anchored position, reading the parent's rectangle afresh. size() feeds rect(), which feeds the
 * parent-space and world-space forms. setSize() and setLocalPositionXY() solve the same equations
 * backwards, so anchors and pivot must be set before them.
 */
#include "engine/core/rect_transform.h"

#include "engine/core/game_object.h"

namespace bw {

Rect RectTransform::parentRect() const {
    const GameObject* parent = owner_->parent();
    if (parent && parent->rectTransform()) return parent->rectTransform()->rect();
    return {};
}

// With a parent 200 wide and centred (x = -100), anchors 0.25 to 0.75 and pivot 0 give -100 + 200
// * 0.25 = -50.
Vec2 RectTransform::anchorReference() const {
    const Rect p = parentRect();
    return {p.x + p.w * lerp(anchorMin_.x, anchorMax_.x, pivot_.x),
            p.y + p.h * lerp(anchorMin_.y, anchorMax_.y, pivot_.y)};
}

Vec2 RectTransform::size() const {
    const Rect p = parentRect();
    return {p.w * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
            p.h * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
}

// Under a 200 wide parent with anchors spanning half of it, asking for 150 stores a delta of 50.
void RectTransform::setSize(Vec2 size) {
    const Rect p = parentRect();
    sizeDelta_ = {size.x - p.w * (anchorMax_.x - anchorMin_.x),
                  size.y - p.h * (anchorMax_.y - anchorMin_.y)};
}

Rect RectTransform::rect() const {
    const Vec2 s = size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Rect RectTransform::rectInParent() const {
    const Vec2 at = localPositionXY();
    const Rect r = rect();
    return {at.x + r.x, at.y + r.y, r.w, r.h};
}

// Shifting the position by the pivot's share holds the upper-right corner still. With width 100,
// pivot 0.5 and position 0, moving the minimum from -50 to -30 gives width 80 and position 10, so
// the maximum stays 50.
void RectTransform::setOffsetMin(Vec2 v) {
    const Vec2 offset = v - offsetMin();
    sizeDelta_ -= offset;
    anchoredPosition_ += Vec2(offset.x * (1 - pivot_.x), offset.y * (1 - pivot_.y));
}

void RectTransform::setOffsetMax(Vec2 v) {
    const Vec2 offset = v - offsetMax();
    sizeDelta_ += offset;
    anchoredPosition_ += Vec2(offset.x * pivot_.x, offset.y * pivot_.y);
}

std::array<Vec3, 4> RectTransform::worldCorners() const {
    const Rect r = rect();
    return {owner_->transformPoint({r.x, r.y, 0}), owner_->transformPoint({r.x, r.y + r.h, 0}),
            owner_->transformPoint({r.x + r.w, r.y + r.h, 0}),
            owner_->transformPoint({r.x + r.w, r.y, 0})};
}

Rect RectTransform::worldBounds() const {
    const auto corners = worldCorners();
    // Starting from a real corner, not zero, keeps the origin out of boxes that lie away from it.
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec3& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Vec2 RectTransform::localPositionXY() const {
    return anchorReference() + anchoredPosition_;
}

void RectTransform::setLocalPositionXY(Vec2 position) {
    anchoredPosition_ = position - anchorReference();
}

}  // namespace bw
