/*
 * Checks where the vertical and grid layout groups put their children, and that pending layout is
 * done before a raycast. Each test adds a layout group to the shared 400 x 600 list, fills it with
 * boxes, lets the layout run and measures the children from the list's upper-left corner.
 */
#include <gtest/gtest.h>

#include "engine/ui/layout_group.h"
#include "ui_fixture.h"

namespace bw::test {
namespace {

class LayoutGroups : public ::testing::Test, public UiFixture {
  protected:
    // Must be declared before the group, which is created under it; members are initialized in
    // this order.
    GameObject& root = canvas();
    // 400 x 600 in the middle of a 1080x1920 screen: x 340..740, y 660..1260.
    GameObject& group = box("List", root, {0, 0}, {400, 600});

    // Creates n children at a far-off position, so a child the layout fails to place cannot pass
    // by accident.
    std::vector<GameObject*> kids(int n, Vec2 size) {
        std::vector<GameObject*> out;
        for (int i = 0; i < n; ++i)
            out.push_back(&box("Item" + std::to_string(i), group, {999, 999}, size));
        return out;
    }
    // Left and top edge of a child, as distances from the group's left and top edges.
    static Vec2 fromTopLeft(const GameObject& o) {
        const auto c = o.rectTransform()->worldCorners();  // [1] is the upper-left corner
        // 340 and 1260 are the list's left and top edges on the screen, so the results hold just
        // for the default window and an unmoved list. Screen y grows upwards, hence the
        // subtraction the other way round for a distance downwards.
        return {c[1].x - 340, 1260 - c[1].y};
    }
};

TEST_F(LayoutGroups, VerticalStacksFromTheTopWithPaddingAndSpacing) {
    auto& v = group.addComponent<VerticalLayoutGroup>();
    v.padding = {10, 10, 10, 10};
    v.spacing = 5;
    // With expansion on, the slots would share the full height and the children would not sit
    // right below each other.
    v.childForceExpandHeight = false;
    auto items = kids(3, {100, 50});
    ui.updateLayout();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(fromTopLeft(*items[i]).x, 10, 1e-3f);
        // Each step is 50 high plus 5 spacing, so the tops lie at 10, 65 and 120.
        EXPECT_NEAR(fromTopLeft(*items[i]).y, 10 + 55.0f * i, 1e-3f);
        EXPECT_EQ(items[i]->rectTransform()->size(), Vec2(100, 50));
    }
}

TEST_F(LayoutGroups, VerticalOptions) {
    struct Case {
        const char* name;
        bool controlWidth, expandHeight;
        TextAnchor align;
        Vec2 first;   // first child's top-left from the group's
        float step;   // between tops
        float width;  // of each child
    };
    // Padding leaves 380 x 580. Expanded slots share 580 - 2 * 5 = 570, so each is 190 high and
    // the tops are 195 apart; a centred child starts (190 - 50) / 2 = 70 into its slot. Without
    // expansion the block is 3 * 50 + 2 * 5 = 160 high and starts (580 - 160) / 2 = 210 below the
    // padding. Centred across, a child starts at 10 + (380 - 100) / 2 = 150.
    const Case cases[] = {
        {"control width stretches across", true, false, TextAnchor::UpperLeft, {10, 10}, 55, 380},
        {"force expand spreads the slots", false, true, TextAnchor::UpperLeft, {10, 10}, 195, 100},
        // Each child sits in the middle of its 190-pixel slot.
        {"expanded slots centre their child",
         false,
         true,
         TextAnchor::MiddleCenter,
         {150, 10 + 70},
         195,
         100},
        {"middle centre without expanding",
         false,
         false,
         TextAnchor::MiddleCenter,
         {150, 10 + 210},
         55,
         100},
    };
    for (const Case& c : cases) {
        auto& v = group.addComponent<VerticalLayoutGroup>();
        v.padding = {10, 10, 10, 10};
        v.spacing = 5;
        v.childControlWidth = c.controlWidth;
        v.childForceExpandWidth = true;
        v.childForceExpandHeight = c.expandHeight;
        v.childAlignment = c.align;
        auto items = kids(3, {100, 50});
        ui.updateLayout();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(fromTopLeft(*items[i]).x, c.first.x, 1e-3f) << c.name;
            EXPECT_NEAR(fromTopLeft(*items[i]).y, c.first.y + c.step * i, 1e-3f) << c.name;
            EXPECT_NEAR(items[i]->rectTransform()->size().x, c.width, 1e-3f) << c.name;
        }
        // The list is shared by the cases, so both the children and the layout group have to go
        // before the next round; otherwise old items would still take up slots.
        for (GameObject* item : items)
            engine.destroyImmediate(*item);
        engine.destroyImmediate(v);
    }
}

TEST_F(LayoutGroups, InactiveAndIgnoredChildrenTakeNoPlace) {
    auto& v = group.addComponent<VerticalLayoutGroup>();
    v.childForceExpandHeight = false;
    auto items = kids(3, {100, 50});
    items[0]->setActive(false);
    items[1]->addComponent<LayoutElement>().ignoreLayout = true;
    ui.updateLayout();
    // The third child moves up to the very top, as neither of the other two leaves a gap or a
    // spacing behind.
    EXPECT_NEAR(fromTopLeft(*items[2]).y, 0, 1e-3f);
}

TEST_F(LayoutGroups, GridFillsRowsFromTheUpperLeft) {
    struct Case {
        const char* name;
        GridLayoutGroup::Constraint constraint;
        TextAnchor align;
        Vec2 fourth;  // top-left of the fourth child
        Vec2 fifth;
    };
    // Three columns need 3 * 100 + 2 * 10 = 320 of the 400 units, and a fourth would need 430. The
    // fourth child therefore starts row two, 110 down. With two columns it is the second in row
    // two, and the fifth starts row three at 220. Centring moves the block right by (400 - 320) /
    // 2 = 40.
    const Case cases[] = {
        {"flexible: three columns fit",
         GridLayoutGroup::Constraint::Flexible,
         TextAnchor::UpperLeft,
         {0, 110},
         {110, 110}},
        {"two fixed columns",
         GridLayoutGroup::Constraint::FixedColumnCount,
         TextAnchor::UpperLeft,
         {110, 110},
         {0, 220}},
        {"centred block",
         GridLayoutGroup::Constraint::Flexible,
         TextAnchor::UpperCenter,
         {40, 110},
         {150, 110}},
    };
    for (const Case& c : cases) {
        auto& g = group.addComponent<GridLayoutGroup>();
        g.cellSize = {100, 100};
        g.spacing = {10, 10};
        g.constraint = c.constraint;
        // Set in each case, but the flexible ones must ignore it and still get three columns.
        g.constraintCount = 2;
        g.childAlignment = c.align;
        auto items = kids(5, {30, 30});
        ui.updateLayout();
        EXPECT_NEAR(fromTopLeft(*items[3]).x, c.fourth.x, 1e-3f) << c.name;
        EXPECT_NEAR(fromTopLeft(*items[3]).y, c.fourth.y, 1e-3f) << c.name;
        EXPECT_NEAR(fromTopLeft(*items[4]).x, c.fifth.x, 1e-3f) << c.name;
        EXPECT_NEAR(fromTopLeft(*items[4]).y, c.fifth.y, 1e-3f) << c.name;
        // The grid also sizes its children: they were created 30 x 30 and take the cell size.
        EXPECT_EQ(items[4]->rectTransform()->size(), Vec2(100, 100)) << c.name;
        for (GameObject* item : items)
            engine.destroyImmediate(*item);
        engine.destroyImmediate(g);
    }
}

TEST_F(LayoutGroups, CopiesAddedAtRunTimeAreLaidOutBeforeTheNextRaycast) {
    auto& v = group.addComponent<VerticalLayoutGroup>();
    v.childForceExpandHeight = false;
    GameObject& templ = box("Template", root, {0, 0}, {400, 100});
    templ.addComponent<Image>();
    templ.setActive(false);
    GameObject& first = engine.instantiate(templ, &group);
    first.setActive(true);
    GameObject& second = engine.instantiate(templ, &group);
    second.setActive(true);
    // The second copy lies 100..200 below the group's top edge (y 1160..1060).
    const auto hit = ui.raycast({540, 1110});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object.get(), &second);
}

}  // namespace
}  // namespace bw::test
