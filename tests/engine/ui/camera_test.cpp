/*
 * Checks how a camera converts between screen, viewport and world points, which camera counts as
 * the main one, and in what order a frame draws. The fixture's backend stands in for the screen:
 * tests set its size and pictures, and the drawing test reads the vertices it received last.
 */
#include <gtest/gtest.h>

#include "engine/ui/camera.h"
#include "engine/ui/sprite_renderer.h"
#include "ui_fixture.h"

namespace bw::test {
namespace {

class CameraTest : public ::testing::Test, public UiFixture {
  protected:
    // The engine belongs to a base class, so it already exists when this initializer creates the
    // camera's object.
    Camera& camera = engine.createObject("Main Camera").addComponent<Camera>();
};

// The picture is centred: (1920 - 608) / 2 = 656. Orthographic size is half the visible height, so
// a camera at y = 2 with size 5 sees up to y = 7, the top of the screen.
TEST_F(CameraTest, ConversionsOnALetterboxedScreen) {
    backend.size = {1920, 1080};  // screen x 656..1264, 608 x 1080
    camera.setOrthographicSize(5);
    camera.gameObject().setPosition({1, 2, -10});
    EXPECT_EQ(camera.pixelRect(), (Rect{656, 0, 608, 1080}));

    const Vec3 centre = camera.worldToScreenPoint({1, 2, 0});
    EXPECT_NEAR(centre.x, 960, 1e-3f);
    EXPECT_NEAR(centre.y, 540, 1e-3f);
    EXPECT_NEAR(centre.z, 10, 1e-3f);
    const Vec3 top = camera.worldToScreenPoint({1, 7, 0});
    EXPECT_NEAR(top.y, 1080, 1e-3f);

    // Viewport units are fractions of the pixel rect, not of the screen: 304 / 608 = 0.5 and 108 /
    // 1080 = 0.1.
    const Vec3 v = camera.screenToViewportPoint({656 + 304, 108, 0});
    EXPECT_NEAR(v.x, 0.5f, 1e-5f);
    EXPECT_NEAR(v.y, 0.1f, 1e-5f);
    const Vec3 back = camera.viewportToScreenPoint(v);
    EXPECT_NEAR(back.x, 960, 1e-3f);
    EXPECT_NEAR(back.y, 108, 1e-3f);

    // z is the distance from the camera, so 10 in front of z = -10 gives world z = 0.
    const Vec3 w = camera.viewportToWorldPoint({0, 0, 10});
    EXPECT_NEAR(w.x, 1 - 5 * 608.0f / 1080, 1e-3f);
    EXPECT_NEAR(w.y, -3, 1e-3f);
    EXPECT_NEAR(w.z, 0, 1e-3f);
    const Vec3 s = camera.screenToWorldPoint(camera.worldToScreenPoint({2.5f, -1, 0}));
    EXPECT_NEAR(s.x, 2.5f, 1e-3f);
    EXPECT_NEAR(s.y, -1, 1e-3f);
}

TEST_F(CameraTest, PullOfThreePercentOfTheHeightInViewportUnits) {
    backend.size = {540, 960};
    const Vec3 d = camera.screenToViewportPoint({0, -0.03f * 960, 0});
    EXPECT_NEAR(d.y, -0.03f, 1e-6f);
}

TEST_F(CameraTest, MainIsTheFirstActiveCamera) {
    EXPECT_EQ(Camera::main(engine), &camera);
    camera.gameObject().setActive(false);
    EXPECT_EQ(Camera::main(engine), nullptr);
}

TEST_F(CameraTest, SpritesDrawBeforeTheCanvasInSortingOrder) {
    backend.pictures["world/bg.svg"] = {200, 100};
    backend.pictures["world/cow.svg"] = {100, 100};
    camera.setBackgroundColor({0, 1, 0, 1});
    GameObject& root = canvas();
    image("Ui", root, {0, 0}, {10, 10}).setColor({0, 0, 1, 1});
    // The cow is created before the background, so creation order alone would draw them the wrong
    // way round.
    SpriteRenderer& cow = engine.createObject("Cow").addComponent<SpriteRenderer>("world/cow.svg");
    cow.setSortingOrder(2);
    SpriteRenderer& bg = engine.createObject("Bg").addComponent<SpriteRenderer>("world/bg.svg");
    bg.setColor({1, 0, 0, 1});
    bg.gameObject().setLocalScale({2, 2, 1});
    frame();

    const auto& l = backend.last;
    // Four quads of four vertices: background colour from 0, bg from 4, cow from 8, canvas image
    // from 12.
    ASSERT_EQ(l.vertices.size(), 16u);
    EXPECT_EQ(l.vertices[0].color, Color(0, 1, 0, 1)) << "the camera's background first";
    EXPECT_EQ(l.vertices[4].color, Color(1, 0, 0, 1)) << "sorting order 0 before 2";
    EXPECT_EQ(l.vertices[12].color, Color(0, 0, 1, 1)) << "the canvas last";
    // 2 x 1 world units, doubled, on a screen of 192 pixels per unit.
    EXPECT_NEAR(l.vertices[5].position.x - l.vertices[4].position.x, 4 * 192, 1e-2f);
    EXPECT_NEAR(l.vertices[7].position.y - l.vertices[4].position.y, 2 * 192, 1e-2f);

    // Bounds are in world units and include the object's scale, so 2 x 1 becomes 4 x 2.
    const Bounds b = bg.bounds();
    EXPECT_NEAR(b.size.x, 4, 1e-4f);
    EXPECT_NEAR(b.size.y, 2, 1e-4f);
    EXPECT_NEAR(b.size.z, 0, 1e-6f) << "a flat picture";
}

}  // namespace
}  // namespace bw::test
