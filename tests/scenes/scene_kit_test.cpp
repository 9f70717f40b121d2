#include "scenes/scene_kit.h"

#include <gtest/gtest.h>

#include "support/game_fixture.h"

namespace bw {
namespace {

// A box drawn where the tables say, whatever the pivot: its corners in canvas units from the
// parent's top-left corner, y down.
TEST(SceneKit, PlaceCoversTheBoxForEveryPivot) {
    struct Case {
        kit::Box box, parent;
        Vec2 pivot;
    };
    const Case cases[] = {
        {{100, 200, 300, 400}, kit::Box::screen(), kit::kCenter},
        {{100, 200, 300, 400}, kit::Box::screen(), kit::kTopCenter},
        {{0, 0, 1080, 1920}, kit::Box::screen(), {0, 0}},
        {{368, 1160, 88, 190}, {250, 900, 580, 320}, kit::kTopCenter},  // a teat in its udder
        {{-84, 390, 200, 716}, kit::Box::screen(), {1, 1}},
    };
    for (const Case& c : cases) {
        test::GameFixture f;
        GameObject& parent = f.engine.createObject("parent");
        kit::place(parent, {0, 0, c.parent.w, c.parent.h}, {0, 0, c.parent.w, c.parent.h});
        GameObject& o = kit::object(f.engine, &parent, "o", c.box, c.parent, c.pivot);
        const RectTransform& rt = *o.rectTransform();
        EXPECT_EQ(rt.pivot(), c.pivot);
        EXPECT_EQ(rt.sizeDelta(), Vec2(c.box.w, c.box.h));
        // Anchored at the parent's top-left corner: offsets are the box's corners, y up.
        EXPECT_EQ(rt.anchorMin(), Vec2(0, 1));
        EXPECT_EQ(rt.anchorMax(), Vec2(0, 1));
        const Vec2 lowerLeft = rt.offsetMin(), upperRight = rt.offsetMax();
        EXPECT_FLOAT_EQ(lowerLeft.x, c.box.x - c.parent.x);
        EXPECT_FLOAT_EQ(upperRight.x, c.box.right() - c.parent.x);
        EXPECT_FLOAT_EQ(upperRight.y, -(c.box.y - c.parent.y));
        EXPECT_FLOAT_EQ(lowerLeft.y, -(c.box.bottom() - c.parent.y));
    }
}

TEST(SceneKit, ButtonsAreTargetsAndLabelsAreNot) {
    test::GameFixture f;
    GameObject& o = kit::object(f.engine, nullptr, "b", {0, 0, 160, 160});
    Button& b = kit::button(o, "ui/btn_back.svg");
    Image* face = o.getComponent<Image>();
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->raycastTarget());
    EXPECT_EQ(b.targetGraphic(), face);
    Text& t = kit::label(kit::filler(f.engine, o, "caption"), "Yes", 52, Color::white());
    EXPECT_FALSE(t.raycastTarget());
    EXPECT_FALSE(kit::image(kit::filler(f.engine, o, "deco"), "ui/dot.svg").raycastTarget());
}

}  // namespace
}  // namespace bw
