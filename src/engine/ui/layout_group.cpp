/*
 * Positions the children of a layout object in a row, a column or a grid. Both layouts collect the
 * participating children, measure the padded inner area, work out how much of it the content uses,
 * and align that block before handing each child a box to place. Boxes are computed from the
 * top-left corner with y running down, and place alone converts them to the y-up rectangle space.
 * Content that does not fit is not shrunk; it runs over the inner area.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

namespace bw {

std::vector<GameObject*> LayoutGroup::layoutChildrenList() const {
    std::vector<GameObject*> out;
    for (GameObject* child : gameObject().children()) {
        if (!child->activeSelf()) continue;
        // A disabled LayoutElement cannot opt its child out.
        if (const auto* e = child->getComponent<LayoutElement>();
            e && e->enabled() && e->ignoreLayout)
            continue;
        out.push_back(child);
    }
    return out;
}

void LayoutGroup::place(GameObject& child, float x, float y, float w, float h) const {
    RectTransform& rt = child.addRectTransform();
    // Both anchors sit on the parent's top-left corner, so the position below is an offset from
    // there and does not depend on the parent's size.
    rt.setAnchors({0, 1}, {0, 1});
    rt.setSizeDelta({w, h});
    const Vec2 p = rt.pivot();
    // The anchored position is that of the pivot, hence the pivot terms. A 100x40 box at x = 10, y
    // = 20 with a centred pivot gives (60, -40).
    rt.setAnchoredPosition({x + w * p.x, -(y + h * (1 - p.y))});
}

// Reads the alignment as a 3x3 table in row order: the remainder picks left, centre or right and
// the quotient top, middle or bottom. Value 5 gives factor 1 across and 0.5 down. When used
// exceeds available the offset is zero or negative, so centred content spills out evenly on both
// sides.
float LayoutGroup::alignOffset(int axis, float available, float used) const {
    const int a = static_cast<int>(childAlignment);
    const float factor =
        axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
    return (available - used) * factor;
}

namespace {

Vec2 ownSize(GameObject& child) {
    return child.addRectTransform().size();
}

}  // namespace

void StackLayoutGroup::layoutChildren() {
    const std::vector<GameObject*> children = layoutChildrenList();
    if (children.empty()) return;
    const Rect r = gameObject().addRectTransform().rect();
    const Vec2 inner{r.w - padding.left - padding.right, r.h - padding.top - padding.bottom};
    const int main = vertical_ ? 1 : 0;
    const int cross = 1 - main;
    const bool control[2] = {childControlWidth, childControlHeight};
    const bool expand[2] = {childForceExpandWidth, childForceExpandHeight};
    const auto comp = [](Vec2 v, int axis) { return axis == 0 ? v.x : v.y; };
    const float innerMain = comp(inner, main);
    const float innerCross = comp(inner, cross);

    struct Item {
        float pref[2];
        float flex[2];
    };
    std::vector<Item> items;
    float total = 0, sumFlex = 0;
    for (GameObject* child : children) {
        const Vec2 own = ownSize(*child);
        const auto* e = child->getComponent<LayoutElement>();
        if (e && !e->enabled()) e = nullptr;
        Item it{};
        for (int axis = 0; axis < 2; ++axis) {
            const float lePref = e ? (axis == 0 ? e->preferredWidth : e->preferredHeight) : -1;
            const float leFlex = e ? (axis == 0 ? e->flexibleWidth : e->flexibleHeight) : -1;
            // A negative preference means unset and leaves the child's own size. A preferred size
            // also needs the group to control that axis.
            it.pref[axis] = control[axis] && lePref >= 0 ? lePref : comp(own, axis);
            // An explicit flexible value wins over the expand flag, so 0 keeps one child from
            // growing in a group that expands the rest.
            it.flex[axis] = leFlex >= 0 ? leFlex : (expand[axis] ? 1.0f : 0.0f);
        }
        total += it.pref[main];
        sumFlex += it.flex[main];
        items.push_back(it);
    }
    total += spacing * static_cast<float>(children.size() - 1);
    const float extra = innerMain - total;
    // Growth needs spare room and at least some weight; the second test also guards the division
    // by sumFlex.
    const bool grow = extra > 0 && sumFlex > 0;
    // When the children grow they take up the whole inner length, which makes the alignment offset
    // zero.
    const float used = grow ? innerMain : total;
    float pos = alignOffset(main, innerMain, used);

    for (std::size_t i = 0; i < children.size(); ++i) {
        const Item& it = items[i];
        // Spare room is shared by weight. With 300 inside, preferred sizes 50 and 100 and spacing
        // 10, extra is 140, and equal weights give slots of 120 and 170.
        const float slot = it.pref[main] + (grow ? extra * it.flex[main] / sumFlex : 0);
        // Without size control the child keeps its size and is aligned inside its larger slot, so
        // expanding spreads the children apart instead of stretching them.
        const float sizeMain = control[main] ? slot : it.pref[main];
        const float atMain = pos + alignOffset(main, slot, sizeMain);
        pos += slot + spacing;

        float sizeCross = it.pref[cross];
        // Across the stack a weight acts as a switch: any positive value stretches the child to
        // the full inner size.
        if (control[cross] && it.flex[cross] > 0) sizeCross = innerCross;
        const float atCross = alignOffset(cross, innerCross, sizeCross);

        if (vertical_)
            place(*children[i], padding.left + atCross, padding.top + atMain, sizeCross, sizeMain);
        else
            place(*children[i], padding.left + atMain, padding.top + atCross, sizeMain, sizeCross);
    }
}

void StackLayoutGroup::visit(FieldVisitor& v) {
    LayoutGroup::visit(v);
    v.field("spacing", spacing);
    v.field("childControlWidth", childControlWidth);
    v.field("childControlHeight", childControlHeight);
    v.field("childForceExpandWidth", childForceExpandWidth);
    v.field("childForceExpandHeight", childForceExpandHeight);
}

void GridLayoutGroup::layoutChildren() {
    const std::vector<GameObject*> children = layoutChildrenList();
    const int n = static_cast<int>(children.size());
    if (n == 0) return;
    const Rect r = gameObject().addRectTransform().rect();
    const Vec2 inner{r.w - padding.left - padding.right, r.h - padding.top - padding.bottom};
    const int count = std::max(1, constraintCount);

    int columns = 1, rows = 1;
    if (constraint == Constraint::FixedColumnCount) {
        columns = count;
        // Integer division rounded up: 7 children in 3 columns need 3 rows.
        rows = (n + columns - 1) / columns;
    } else if (constraint == Constraint::FixedRowCount) {
        rows = count;
        columns = (n + rows - 1) / rows;
    } else {
        // N cells have N - 1 gaps, so one gap is added to the room before dividing: 320 with cells
        // of 100 and gaps of 10 gives 330 / 110 = 3. The small constant keeps an exact fit from
        // losing a cell to float rounding, and the result is at least 1 even when nothing fits.
        const auto fit = [](float room, float cell, float gap) {
            return cell + gap > 0
                       ? std::max(
                             1, static_cast<int>(std::floor((room + gap + 0.001f) / (cell + gap))))
                       : 1;
        };
        columns = fit(inner.x, cellSize.x, spacing.x);
        rows = fit(inner.y, cellSize.y, spacing.y);
        // The fitted count is kept along the start axis; the other count follows from the number
        // of children, even if that overflows.
        if (startAxis == Axis::Horizontal)
            rows = (n + columns - 1) / columns;
        else
            columns = (n + rows - 1) / rows;
    }
    const bool horizontal = startAxis == Axis::Horizontal;
    const int perLine = std::max(1, horizontal ? columns : rows);
    const int lines = (n + perLine - 1) / perLine;
    // Counts the columns really occupied, so alignment ignores empty ones. Five children in 4
    // fixed columns, filled vertically, make 2 rows and only 3 lines, hence 3 columns.
    const int shownColumns = horizontal ? std::min(columns, n) : std::min(columns, lines);
    const int shownRows = horizontal ? std::min(rows, lines) : std::min(rows, n);
    const float usedW = static_cast<float>(shownColumns) * cellSize.x +
                        static_cast<float>(shownColumns - 1) * spacing.x;
    const float usedH =
        static_cast<float>(shownRows) * cellSize.y + static_cast<float>(shownRows - 1) * spacing.y;
    const float startX = padding.left + alignOffset(0, inner.x, usedW);
    const float startY = padding.top + alignOffset(1, inner.y, usedH);
    const bool right = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    const bool lower = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;

    for (int i = 0; i < n; ++i) {
        int col = horizontal ? i % perLine : i / perLine;
        int row = horizontal ? i / perLine : i % perLine;
        // Mirroring within the occupied block moves the first child to the chosen corner without
        // changing the block's place. A short last line then gathers at that corner's side.
        if (right) col = shownColumns - 1 - col;
        if (lower) row = shownRows - 1 - row;
        place(*children[static_cast<std::size_t>(i)],
              startX + static_cast<float>(col) * (cellSize.x + spacing.x),
              startY + static_cast<float>(row) * (cellSize.y + spacing.y), cellSize.x, cellSize.y);
    }
}

void GridLayoutGroup::visit(FieldVisitor& v) {
    LayoutGroup::visit(v);
    v.field("cellSize", cellSize);
    v.field("spacing", spacing);
    v.field("startCorner", startCorner, {"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"});
    v.field("startAxis", startAxis, {"Horizontal", "Vertical"});
    v.field("constraint", constraint, {"Flexible", "FixedColumnCount", "FixedRowCount"});
    v.field("constraintCount", constraintCount);
}

}  // namespace bw
