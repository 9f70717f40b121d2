/*
 * Checks how local position, rotation and scale combine through parents, and how rects are laid
 * out on top of that. Tests set local values and read back world values, or the reverse, without
 * running a frame. Exact comparison is used for turns about Z alone and for rect arithmetic, and
 * expectNear where general rotations or divisions leave rounding. Rects are measured from the
 * parent's pivot, so the 400 x 800 canvas spans -200 to 200 and -400 to 400.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "recorder.h"

namespace bw::test {
namespace {

class Transform : public ::testing::Test, public EngineFixture {};

// The tolerance applies to each axis on its own, not to the distance between the points.
void expectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(Transform, WorldPlacementComposesThroughParents) {
    GameObject& parent = make("parent");
    parent.setLocalPosition({10, 0, 0});
    parent.setLocalRotation({0, 0, 90});
    parent.setLocalScale({2, 2, 1});
    GameObject& child = make("child", &parent);
    child.setLocalPosition({1, 0, 0});
    child.setLocalScale({3, 0.5f, 1});

    // Scale, then rotation, then translation: (1, 0, 0) doubles to (2, 0, 0), turns to (0, 2, 0)
    // and moves by 10 to (10, 2, 0).
    EXPECT_EQ(child.position(), Vec3(10, 2, 0)) << "quarter turns are exact";
    EXPECT_EQ(child.lossyScale(), Vec3(6, 1, 1));
    // The child's scale makes (0, 1, 0) and its position (1, 1, 0); the parent doubles that to (2,
    // 2, 0), turns it to (-2, 2, 0) and adds 10 to x.
    EXPECT_EQ(child.transformPoint({0, 2, 0}), Vec3(8, 2, 0));
    EXPECT_EQ(child.inverseTransformPoint({8, 2, 0}), Vec3(0, 2, 0));
    EXPECT_EQ(parent.transformVector({1, 0, 0}), Vec3(0, 2, 0)) << "no translation";
    EXPECT_EQ(parent.inverseTransformVector({0, 2, 0}), Vec3(1, 0, 0));
}

TEST_F(Transform, ZOnlyRotationsAddUpExactly) {
    struct Case {
        float parent, child, world;
    };
    // World angles are wrapped into 0 to 360: 350 + 20 gives 10, and -45 + 0 gives 315.
    const Case cases[] = {
        {30, 60, 90}, {90, -90, 0}, {350, 20, 10}, {-45, 0, 315}, {12.5f, 0.25f, 12.75f},
    };
    for (const Case& c : cases) {
        GameObject& parent = make("p");
        parent.setLocalRotation({0, 0, c.parent});
        GameObject& child = make("c", &parent);
        child.setLocalRotation({0, 0, c.child});
        EXPECT_EQ(child.rotation(), Vec3(0, 0, c.world)) << c.parent << " + " << c.child;

        child.setRotation({0, 0, 100});
        // The local angle is the plain difference and is not wrapped: under a parent at 350 it
        // reads -250.
        EXPECT_EQ(child.localRotation().z, 100 - c.parent);
        engine.destroyImmediate(parent);
    }
}

TEST_F(Transform, GeneralRotationsRoundTrip) {
    GameObject& parent = make("parent");
    parent.setLocalPosition({1, 2, 3});
    parent.setLocalRotation({20, 40, 60});
    // Uniform on purpose for the test: unequal scales under a rotated child would shear it, which
    // no position, rotation and scale can express.
    parent.setLocalScale({1.5f, 1.5f, 1.5f});
    GameObject& child = make("child", &parent);
    child.setLocalPosition({-2, 0.5f, 4});
    child.setLocalRotation({10, 0, 30});

    const Vec3 world = child.position();
    expectNear(child.inverseTransformPoint(child.transformPoint({3, -1, 2})), {3, -1, 2});
    // A child's world position is its local position taken through the parent.
    expectNear(parent.transformPoint(child.localPosition()), world);

    child.setPosition({5, 5, 5});
    expectNear(child.position(), {5, 5, 5});
    child.setRotation({15, 25, 35});
    // Angles have to be recovered from the combined rotation, hence the wider tolerance.
    expectNear(child.rotation(), {15, 25, 35}, 1e-3f);
    expectNear(child.lossyScale(), {1.5f, 1.5f, 1.5f});
}

TEST_F(Transform, ReparentingKeepsWorldOrLocalPlacement) {
    for (const bool worldStays : {true, false}) {
        GameObject& from = make("from");
        from.setLocalPosition({5, 0, 0});
        GameObject& to = make("to");
        to.setLocalPosition({0, 10, 0});
        to.setLocalRotation({0, 0, 90});
        to.setLocalScale({2, 2, 2});
        GameObject& item = make("item", &from);
        item.setLocalPosition({1, 1, 0});
        item.setLocalRotation({0, 0, 30});

        // This is (5, 0, 0) + (1, 1, 0) = (6, 1, 0). To stay there under the new parent, the local
        // position becomes (-4.5, -3, 0): subtract (0, 10, 0), turn back 90 degrees, halve.
        const Vec3 worldBefore = item.position();
        item.setParent(&to, worldStays);
        EXPECT_EQ(item.parent(), &to);
        if (worldStays) {
            expectNear(item.position(), worldBefore);
            EXPECT_EQ(item.rotation(), Vec3(0, 0, 30));
            expectNear(item.lossyScale(), {1, 1, 1});
            expectNear(item.localScale(), {0.5f, 0.5f, 0.5f});
        } else {
            EXPECT_EQ(item.localPosition(), Vec3(1, 1, 0));
            EXPECT_EQ(item.localRotation(), Vec3(0, 0, 30));
            // The kept local 30 now adds to the new parent's 90.
            EXPECT_EQ(item.rotation(), Vec3(0, 0, 120));
            EXPECT_EQ(item.localScale(), Vec3(1, 1, 1));
        }
        engine.destroyImmediate(from);
        // item hangs below this object by now, so it goes too and the next round starts clean.
        engine.destroyImmediate(to);
    }
}

TEST_F(Transform, ZeroScaleParentDoesNotBreakInverse) {
    GameObject& flat = make("flat");
    flat.setLocalScale({0, 1, 1});
    // A zero scale on x cannot be undone, and the whole result is zero, including y and z.
    EXPECT_EQ(flat.inverseTransformPoint({3, 3, 3}), Vec3());
}

class RectLayout : public Transform {
  protected:
    // A 400 x 800 root, as the canvas gives it.
    GameObject& canvas() {
        GameObject& root = make("canvas");
        RectTransform& r = root.addRectTransform();
        // With both anchors at one point nothing is stretched, so the size delta is the size
        // itself.
        r.setAnchors({0, 0}, {0, 0});
        r.setSizeDelta({400, 800});
        return root;
    }
};

TEST_F(RectLayout, AnchorsAndPivotPlaceTheRectInItsParent) {
    GameObject& root = canvas();
    struct Case {
        Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
        Rect inParent;
    };
    // Size is the anchor span plus the size delta: the stretched case gives 400 - 20 = 380. In the
    // corner case the anchor lies at (200, 400), the offset moves the pivot to (170, 370), and a
    // pivot of (1, 1) puts the lower-left corner 50 further back, at (120, 320).
    const Case cases[] = {
        // centred 100 x 50
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {-50, -25, 100, 50}},
        // full stretch with a 10 px margin all round
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}, {-190, -390, 380, 780}},
        // bottom strip, pivot at its lower edge, 60 high
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, 60}, {0, 0}, {-200, -400, 400, 60}},
        // top-right corner, 30 px in
        {{1, 1}, {1, 1}, {1, 1}, {50, 50}, {-30, -30}, {120, 320, 50, 50}},
    };
    for (const Case& c : cases) {
        GameObject& item = make("item", &root);
        RectTransform& r = item.addRectTransform();
        r.setAnchors(c.anchorMin, c.anchorMax);
        r.setPivot(c.pivot);
        r.setSizeDelta(c.sizeDelta);
        r.setAnchoredPosition(c.anchoredPosition);
        EXPECT_EQ(r.rectInParent(), c.inParent);
        EXPECT_EQ(r.size(), Vec2(c.inParent.w, c.inParent.h));
        engine.destroyImmediate(item);
    }
}

TEST_F(RectLayout, StretchedChildFollowsItsParentsSize) {
    GameObject& root = canvas();
    GameObject& item = make("item", &root);
    RectTransform& r = item.addRectTransform();
    r.setAnchors({0, 0}, {1, 0.5f});
    r.setOffsetMin({10, 0});
    r.setOffsetMax({-10, 0});
    // 400 less 10 on each side is 380; half of 800 is 400.
    EXPECT_EQ(r.size(), Vec2(380, 400));
    EXPECT_EQ(r.offsetMin(), Vec2(10, 0));
    EXPECT_EQ(r.offsetMax(), Vec2(-10, 0));

    // No layout call is needed before reading: 600 - 20 = 580 wide, starting at -300 + 10 = -290.
    root.rectTransform()->setSizeDelta({600, 1000});
    EXPECT_EQ(r.size(), Vec2(580, 500));
    EXPECT_EQ(r.rectInParent(), (Rect{-290, -500, 580, 500}));
}

TEST_F(RectLayout, SetSizeGrowsAroundThePivot) {
    GameObject& root = canvas();
    RectTransform& r = make("item", &root).addRectTransform();
    r.setSizeDelta({100, 40});
    const Vec2 min = r.offsetMin(), max = r.offsetMax();
    r.setSize({200, 40});
    // The extra 100 splits evenly about a centred pivot, so the anchored position does not move.
    EXPECT_EQ(r.offsetMin().x, min.x - 50);
    EXPECT_EQ(r.offsetMax().x, max.x + 50);
    EXPECT_EQ(r.anchoredPosition(), Vec2(0, 0));
}

TEST_F(RectLayout, LocalPositionAndWorldCornersAgreeWithTheRect) {
    GameObject& root = canvas();
    root.setLocalPosition({200, 400, 0});  // canvas centred on a 400 x 800 screen
    GameObject& item = make("item", &root);
    item.setLocalPosition({30, 40, 0});  // before the rect exists: kept when it is added
    RectTransform& r = item.addRectTransform();
    EXPECT_EQ(item.localPosition(), Vec3(30, 40, 0));
    EXPECT_EQ(r.anchoredPosition(), Vec2(30, 40));

    r.setSizeDelta({20, 10});
    item.setLocalScale({2, 2, 1});
    // The order is bottom-left, top-left, top-right, bottom-right. The centre is (200 + 30, 400 +
    // 40) = (230, 440), and the 20 x 10 rect at scale 2 reaches 20 sideways and 10 up and down.
    const auto corners = r.worldCorners();
    EXPECT_EQ(corners[0], Vec3(210, 430, 0));
    EXPECT_EQ(corners[1], Vec3(210, 450, 0));
    EXPECT_EQ(corners[2], Vec3(250, 450, 0));
    EXPECT_EQ(corners[3], Vec3(250, 430, 0));

    // The world origin lies 200 left of and 400 below the canvas centre.
    item.setPosition({0, 0, 0});
    EXPECT_EQ(r.anchoredPosition(), Vec2(-200, -400));
}

TEST_F(RectLayout, ReparentingARectKeepsItsPlaceOnScreen) {
    GameObject& root = canvas();
    GameObject& panel = make("panel", &root);
    RectTransform& p = panel.addRectTransform();
    // Anchors and pivot at the lower-left corner put the panel's origin at (-200 + 50, -400 + 60)
    // = (-150, -340).
    p.setAnchors({0, 0}, {0, 0});
    p.setPivot({0, 0});
    p.setSizeDelta({100, 100});
    p.setAnchoredPosition({50, 60});
    GameObject& item = make("item", &root);
    item.addRectTransform().setAnchoredPosition({10, 20});
    const Vec3 world = item.position();

    item.setParent(&panel);
    EXPECT_EQ(item.position(), world);
    // (160, 360) inside the panel, measured from the panel's centre (50, 50)
    EXPECT_EQ(item.rectTransform()->anchoredPosition(), Vec2(110, 310));
    item.setParent(&root, false);
    EXPECT_EQ(item.rectTransform()->anchoredPosition(), Vec2(110, 310)) << "local values kept";
}

}  // namespace
}  // namespace bw::test
