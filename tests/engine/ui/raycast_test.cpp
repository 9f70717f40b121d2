/*
 * Checks which UI object lies under a point once stacking, activity, groups, transforms and canvas
 * order have had their say. A table of cases starts from the same two-image stack, changes it
 * through a setup function and compares the name of the topmost hit. Two separate tests cover the
 * full hit list, its order and the area outside the fitted canvas. Each test builds its own stack,
 * so changes never carry over.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ui_fixture.h"

namespace bw::test {
namespace {

// A big back image and a smaller front one over its centre, on one canvas.
struct Stack : UiFixture {
    // Members are initialised in declaration order: the root must exist before the images are
    // parented to it, and the front, created last, is the later sibling and so lies on top.
    GameObject& root = canvas();
    Image& back = image("Back", root, {0, 0}, {800, 800});
    Image& front = image("Front", root, {0, 0}, {200, 200});
};

struct RaycastCase {
    const char* name;
    std::function<void(Stack&)> setup;
    // In window pixels. The fake window and the canvas reference are both 1080x1920, so one canvas
    // unit is one pixel here: the back covers x 140..940 and y 560..1360, the front x 440..640 and
    // y 860..1060.
    Vec2 point;
    const char* expected;  // "" for no hit
};

class Raycast : public ::testing::TestWithParam<RaycastCase> {};

TEST_P(Raycast, FindsTheTopmostTarget) {
    const RaycastCase& c = GetParam();
    Stack s;
    c.setup(s);
    const auto hit = s.ui.raycast(c.point);
    // A miss becomes the empty string, so one comparison serves hits and misses alike.
    EXPECT_EQ(hit ? hit->object->name() : std::string(), c.expected) << c.name;
}

const Vec2 kCentre{540, 960};

INSTANTIATE_TEST_SUITE_P(
    Cases, Raycast,
    ::testing::Values(
        RaycastCase{"front over back", [](Stack&) {}, kCentre, "Front"},
        RaycastCase{"beside the front", [](Stack&) {}, {540 + 300, 960}, "Back"},
        RaycastCase{"outside both", [](Stack&) {}, {10, 10}, ""},
        RaycastCase{"later sibling is on top",
                    [](Stack& s) { s.back.gameObject().setAsLastSibling(); }, kCentre, "Back"},
        RaycastCase{"inactive front", [](Stack& s) { s.front.gameObject().setActive(false); },
                    kCentre, "Back"},
        RaycastCase{"front not a raycast target", [](Stack& s) { s.front.setRaycastTarget(false); },
                    kCentre, "Back"},
        RaycastCase{"transparent front still catches", [](Stack& s) { s.front.setAlpha(0); },
                    kCentre, "Front"},
        RaycastCase{"zero-alpha group still blocks",
                    [](Stack& s) { s.front.gameObject().addComponent<CanvasGroup>().setAlpha(0); },
                    kCentre, "Front"},
        RaycastCase{"group passes the pointer through",
                    [](Stack& s) {
                        s.front.gameObject().addComponent<CanvasGroup>().setBlocksRaycasts(false);
                    },
                    kCentre, "Back"},
        RaycastCase{"parent group passes through for its whole subtree",
                    [](Stack& s) { s.root.addComponent<CanvasGroup>().setBlocksRaycasts(false); },
                    kCentre, ""},
        RaycastCase{"a nested group that blocks cannot undo a parent that passes through",
                    [](Stack& s) {
                        // One group that passes the pointer through is enough to let it past
                        // everything below, whatever a nested group says.
                        s.root.addComponent<CanvasGroup>().setBlocksRaycasts(false);
                        s.front.gameObject().addComponent<CanvasGroup>().setBlocksRaycasts(true);
                    },
                    kCentre, ""},
        RaycastCase{"a group that ignores its parents blocks again",
                    [](Stack& s) {
                        s.root.addComponent<CanvasGroup>().setBlocksRaycasts(false);
                        // The front's own group now decides alone, so the root's setting no longer
                        // reaches it.
                        s.front.gameObject().addComponent<CanvasGroup>().setIgnoreParentGroups(
                            true);
                    },
                    kCentre, "Front"},
        RaycastCase{"scaled-to-zero front is missed",
                    [](Stack& s) {
                        // With no width or height left there is no area to hit, and the point
                        // falls to the back.
                        s.front.gameObject().setLocalScale({0, 0, 1});
                    },
                    kCentre, "Back"},
        RaycastCase{"rotated front is hit inside its turned rectangle",
                    [](Stack& s) {
                        // Half the diagonal of a 200 square is about 141, so a point 135 to the
                        // right is inside the turned shape, though the unturned edge is at 100.
                        s.front.gameObject().setLocalRotation({0, 0, 45});
                        s.back.setRaycastTarget(false);
                    },
                    {540 + 135, 960},
                    "Front"},
        RaycastCase{"canvas with a higher sorting order wins",
                    [](Stack& s) {
                        // Order 5 beats the default 0 of the first canvas. Hierarchy order alone
                        // would give the front.
                        GameObject& over = s.canvas("Over", 5);
                        over.setSiblingIndex(0);  // first in the hierarchy, drawn last
                        s.image("Popup", over, {0, 0}, {100, 100});
                    },
                    kCentre, "Popup"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "front over
        // back" becomes "front_over_back". Names must still differ after that.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(RaycastAll, ListsEveryTargetTopmostFirst) {
    Stack s;
    const auto hits = s.ui.raycastAll(kCentre);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].object->name(), "Front");
    EXPECT_EQ(hits[1].object->name(), "Back");
    // Compares the component itself, not just the name of its object.
    EXPECT_TRUE(hits[0].graphic == Ref<Graphic>(&s.front));
}

TEST(RaycastAll, TheLetterboxBarsHitNothing) {
    Stack s;
    s.backend.size = {1920, 1080};
    // Scaled by 1080 / 1920 the box is still about 2812 pixels wide, more than the window, so only
    // the bars can explain a miss at x = 100. The fitted canvas is 607.5 wide and starts at
    // 656.25.
    GameObject& wide = s.box("Wide", s.root, {0, 0}, {5000, 100});
    wide.addComponent<Image>();
    EXPECT_TRUE(s.ui.raycastAll({960, 540}).size() >= 1);
    EXPECT_TRUE(s.ui.raycastAll({100, 540}).empty()) << "left bar";
}

}  // namespace
}  // namespace bw::test
