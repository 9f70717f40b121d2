#include <gtest/gtest.h>

#include "engine/ui/world_floor.h"
#include "ui_fixture.h"

namespace bw::test {
namespace {

// A box at 300..500 screen pixels up a 1080x1920 screen, its floor 320 up: world height 0 lies
// there, while the box draws, takes taps and is reported where it always was.
TEST(WorldFloor, PutsWorldHeightZeroAtItsObjectAndLeavesTheScreenAsItWas) {
    UiFixture f;
    GameObject& root = f.canvas();
    Image& pail = f.image("pail", root, {0, 400 - 960}, {200, 200});
    pail.setRaycastTarget(true);
    GameObject& floor = f.box("floor", pail.gameObject(), {0, -80}, {0, 0});
    floor.addComponent<WorldFloor>();
    f.frame();

    EXPECT_FLOAT_EQ(f.ui.worldFloor(), 320);
    EXPECT_NEAR(floor.position().y, 0, 1e-3f);
    EXPECT_NEAR(pail.gameObject().position().y, 80, 1e-3f);
    EXPECT_EQ(f.ui.worldToScreen({5, 0}), Vec2(5, 320));
    EXPECT_EQ(f.ui.screenToWorld({5, 320}), Vec2(5, 0));
    const auto& v = f.backend.last.vertices;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v[0].position.y, 300, 1e-3f);
    EXPECT_NEAR(v[2].position.y, 500, 1e-3f);
    EXPECT_EQ(screenCenterOf(pail.gameObject()), Vec2(540, 400));
    EXPECT_NEAR(screenBoundsOf(pail.rectTransform()).y, 300, 1e-3f);
    ASSERT_TRUE(f.ui.raycast({540, 310}));
    EXPECT_EQ(f.ui.raycast({540, 310})->object.get(), &pail.gameObject());
    EXPECT_FALSE(f.ui.raycast({540, 290}));

    // Moved with its object; gone with it.
    pail.rectTransform().setAnchoredPosition({0, 600 - 960});
    f.frame();
    EXPECT_FLOAT_EQ(f.ui.worldFloor(), 520);
    EXPECT_NEAR(floor.position().y, 0, 1e-3f);
    floor.setActive(false);
    f.frame();
    EXPECT_FLOAT_EQ(f.ui.worldFloor(), 0);
    EXPECT_NEAR(pail.gameObject().position().y, 600, 1e-3f);
}

}  // namespace
}  // namespace bw::test
