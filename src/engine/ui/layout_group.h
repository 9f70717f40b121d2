// Layout groups place their active children inside their own rectangle, each frame before the
// canvas is drawn or hit: a vertical (or horizontal) stack, or a grid of equal cells. Children
// are anchored to the group's top-left corner; their pivots are kept. A LayoutElement on a child
// can leave it out or give it a preferred size.
#pragma once

#include <vector>

#include "engine/base/math.h"
#include "engine/core/component.h"
#include "engine/ui/text_layout.h"

namespace bw {

class GameObject;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    void visit(FieldVisitor& v) {
        v.field("left", left);
        v.field("right", right);
        v.field("top", top);
        v.field("bottom", bottom);
    }
};

class LayoutElement final : public Component {
    BW_COMPONENT(LayoutElement)
    bool ignoreLayout = false;
    float preferredWidth = -1;  // -1: the child's own size
    float preferredHeight = -1;
    float flexibleWidth = -1;  // -1: the group's force-expand setting decides
    float flexibleHeight = -1;

    void visit(FieldVisitor& v) override {
        v.field("ignoreLayout", ignoreLayout);
        v.field("preferredWidth", preferredWidth);
        v.field("preferredHeight", preferredHeight);
        v.field("flexibleWidth", flexibleWidth);
        v.field("flexibleHeight", flexibleHeight);
    }
};

class LayoutGroup : public Component {
    BW_ABSTRACT_COMPONENT(LayoutGroup)

    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Places the children now (the UI system calls this top-down every frame).
    virtual void layoutChildren() = 0;

    void visit(FieldVisitor& v) override {
        v.field("padding", padding);
        visitAnchor(v, "childAlignment", childAlignment);
    }

  protected:
    LayoutGroup() = default;
    LayoutGroup(const LayoutGroup&) = default;
    // Active children that take part.
    std::vector<GameObject*> layoutChildrenList() const;
    // Puts a child's rectangle at (x, y) from the group's left and top edges, size w x h.
    void place(GameObject& child, float x, float y, float w, float h) const;
    // Offset of a block of `used` within `available` along one axis for the alignment
    // (axis 0: horizontal, 1: vertical, measured from the top).
    float alignOffset(int axis, float available, float used) const;
};

// A stack along one axis; the vertical one runs top to bottom, the horizontal one left to right.
class StackLayoutGroup : public LayoutGroup {
    BW_ABSTRACT_COMPONENT(StackLayoutGroup)

    float spacing = 0;
    // Control: the group sets the child's size on that axis (its preferred size, grown by the
    // spare room when force-expanded). Force expand without control spreads the slots only.
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;

    void layoutChildren() override;
    void visit(FieldVisitor& v) override;

  protected:
    explicit StackLayoutGroup(bool vertical) : vertical_(vertical) {}
    StackLayoutGroup(const StackLayoutGroup&) = default;

  private:
    bool vertical_;
};

class VerticalLayoutGroup final : public StackLayoutGroup {
    BW_COMPONENT(VerticalLayoutGroup)
    VerticalLayoutGroup() : StackLayoutGroup(true) {}
};

class HorizontalLayoutGroup final : public StackLayoutGroup {
    BW_COMPONENT(HorizontalLayoutGroup)
    HorizontalLayoutGroup() : StackLayoutGroup(false) {}
};

class GridLayoutGroup final : public LayoutGroup {
    BW_COMPONENT(GridLayoutGroup)

    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void layoutChildren() override;
    void visit(FieldVisitor& v) override;
};

}  // namespace bw
