// The layout rectangle of a UI object: anchors as fractions of the parent's rectangle, a pivot as
// a fraction of its own, a size delta and an anchored position. An object that has one takes
// its local x/y position from it, so a parent that changes size moves and stretches its
// children the way a 2D UI expects. A parent without a rectangle counts as an empty one at its
// origin (the canvas gives the root its size).
#pragma once

#include <array>

#include "engine/base/math.h"

namespace bw {

class GameObject;

class RectTransform {
  public:
    explicit RectTransform(GameObject& owner) : owner_(&owner) {}

    // The object whose rectangle this is (its scale and z live there).
    GameObject& owner() const { return *owner_; }

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    Vec2 anchoredPosition() const { return anchoredPosition_; }
    void setAnchorMin(Vec2 v) { anchorMin_ = v; }
    void setAnchorMax(Vec2 v) { anchorMax_ = v; }
    void setAnchors(Vec2 min, Vec2 max) { anchorMin_ = min, anchorMax_ = max; }
    void setPivot(Vec2 v) { pivot_ = v; }
    void setSizeDelta(Vec2 v) { sizeDelta_ = v; }
    void setAnchoredPosition(Vec2 v) { anchoredPosition_ = v; }

    // Corners relative to the anchors: lower-left and upper-right.
    Vec2 offsetMin() const {
        return anchoredPosition_ - Vec2(sizeDelta_.x * pivot_.x, sizeDelta_.y * pivot_.y);
    }
    Vec2 offsetMax() const {
        return anchoredPosition_ +
               Vec2(sizeDelta_.x * (1 - pivot_.x), sizeDelta_.y * (1 - pivot_.y));
    }
    // Moves one corner, leaving the other where it is.
    void setOffsetMin(Vec2 v);
    void setOffsetMax(Vec2 v);

    // Width and height: the parent's size over the anchor span plus the size delta.
    Vec2 size() const;
    // Sets the size by changing the size delta, around the pivot.
    void setSize(Vec2 size);
    // The rectangle in its own local space (the pivot is the origin).
    Rect rect() const;
    // The same rectangle in the parent's local space.
    Rect rectInParent() const;
    // Corners in world space: lower-left, upper-left, upper-right, lower-right.
    std::array<Vec3, 4> worldCorners() const;
    // The world-space box around those corners (x and y), however the object is turned.
    Rect worldBounds() const;
    // The local x/y of the pivot that the anchors and anchored position give.
    Vec2 localPositionXY() const;
    void setLocalPositionXY(Vec2 position);

  private:
    friend class Engine;
    friend class GameObject;
    Rect parentRect() const;
    Vec2 anchorReference() const;  // where anchoredPosition (0, 0) puts the pivot

    GameObject* owner_;
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    Vec2 anchoredPosition_{};
};

}  // namespace bw
