#include "scenes/scene_kit.h"

#include <gtest/gtest.h>

#include "support/game_fixture.h"

namespace bw {
namespace {

// The box an object covers within its parent, in reference units from the parent's top-left
// corner, y down.
kit::Box coveredBox(const GameObject& o, const GameObject& parent) {
    const auto p = parent.rectTransform()->worldCorners();  // lower-left first, y up
    const auto c = o.rectTransform()->worldCorners();
    return {c[0].x - p[0].x, p[2].y - c[2].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

void expectBox(const kit::Box& actual, const kit::Box& expected, const std::string& where) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << where;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << where;
    EXPECT_NEAR(actual.w, expected.w, 1e-3f) << where;
    EXPECT_NEAR(actual.h, expected.h, 1e-3f) << where;
}

// A box drawn where the tables say, whatever the pivot and the pin, when the parent has the size
// the tables were drawn for.
TEST(SceneKit, PlaceCoversTheBoxForEveryPivotAndPin) {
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
        for (const kit::Pin pin : {kit::Pin::Top, kit::Pin::Middle, kit::Pin::Bottom}) {
            test::GameFixture f;
            GameObject& parent = f.engine.createObject("parent");
            kit::place(parent, {0, 0, c.parent.w, c.parent.h}, {0, 0, c.parent.w, c.parent.h});
            GameObject& o = kit::object(f.engine, &parent, "o", c.box, c.parent, c.pivot, pin);
            const RectTransform& rt = *o.rectTransform();
            EXPECT_EQ(rt.pivot(), c.pivot);
            EXPECT_EQ(rt.sizeDelta(), Vec2(c.box.w, c.box.h));
            expectBox(coveredBox(o, parent),
                      {c.box.x - c.parent.x, c.box.y - c.parent.y, c.box.w, c.box.h},
                      "pin " + std::to_string(static_cast<int>(pin)));
        }
    }
}

// On a screen of another shape the box stays in the reference frame's column, centred, and
// keeps its distance from the edge it is pinned to.
TEST(SceneKit, PinnedBoxesKeepTheirEdgeOnTallerAndWiderScreens) {
    const kit::Box box{100, 200, 300, 400};  // 200 from the top, 1320 from the bottom
    struct Case {
        Vec2 parent;
        kit::Pin pin;
        kit::Box expected;
    };
    const Case cases[] = {
        {{1080, 2340}, kit::Pin::Top, {100, 200, 300, 400}},
        {{1080, 2340}, kit::Pin::Middle, {100, 410, 300, 400}},
        {{1080, 2340}, kit::Pin::Bottom, {100, 620, 300, 400}},
        {{1440, 1920}, kit::Pin::Top, {280, 200, 300, 400}},
        {{1440, 1920}, kit::Pin::Bottom, {280, 200, 300, 400}},
        {{1080, 2340}, kit::Pin::OverBanner, {100, 620 - kit::kBannerLift, 300, 400}},
        {{1440, 1920}, kit::Pin::OverBanner, {280, 200 - kit::kBannerLift, 300, 400}},
    };
    for (const Case& c : cases) {
        test::GameFixture f;
        GameObject& parent = f.engine.createObject("parent");
        kit::place(parent, {0, 0, c.parent.x, c.parent.y}, {0, 0, c.parent.x, c.parent.y});
        GameObject& o = kit::pinned(f.engine, &parent, "o", box, c.pin);
        expectBox(coveredBox(o, parent), c.expected,
                  std::to_string(c.parent.x) + "x" + std::to_string(c.parent.y) + " pin " +
                      std::to_string(static_cast<int>(c.pin)));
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
