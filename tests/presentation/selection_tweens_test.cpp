/*
 * Checks the timing of the selection screen's entrance: top buttons drop into place, rows slide in
 * from both sides in turn, and mode buttons fade without moving. The fixture lays out plain boxes,
 * hands them to the tweens component and notes their resting places before the first frame moves
 * them. Tests then step time and compare each element's offset from rest and its alpha with the
 * schedule.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/text.h"
#include "presentation/selection_tweens.h"
#include "support/game_fixture.h"

namespace bw::test {
namespace {

// A selection screen of plain boxes: each element has an image, the rows a label under it too.
struct Entrance : GameFixture {
    GameObject& root = canvas();
    std::vector<GameObject*> top, left, right, modes;
    SelectionTweens& tweens = engine.createObject("tweens").addComponent<SelectionTweens>();

    // The name doubles as the label text. The label is the element's first child, which labelAlpha
    // relies on.
    GameObject& element(const std::string& name, Vec2 at, bool withLabel) {
        GameObject& o = box(name, root, at, {200, 200});
        o.addComponent<Image>();
        if (withLabel) box("label", o, {}, {100, 40}).addComponent<Text>(name);
        return o;
    }

    // Three rows stand at heights 500, 200 and -100, and zero rows leave both side lists empty. No
    // frame runs here, so the entrance has not yet begun when the resting places are recorded.
    explicit Entrance(int rows) {
        top.push_back(&element("back", {-400, 800}, false));
        for (int i = 0; i < rows; ++i) {
            left.push_back(&element("left" + std::to_string(i), {-200, 500.0f - 300 * i}, true));
            right.push_back(&element("right" + std::to_string(i), {200, 500.0f - 300 * i}, true));
        }
        modes.push_back(&element("free", {-200, -600}, true));
        for (GameObject* o : top)
            tweens.topButtons.emplace_back(*o);
        for (GameObject* o : left)
            tweens.leftOptions.emplace_back(*o);
        for (GameObject* o : right)
            tweens.rightOptions.emplace_back(*o);
        for (GameObject* o : modes)
            tweens.bottomModes.emplace_back(*o);
        // The order of these lists must match the one in restOf, which finds an entry by counting
        // through them.
        for (auto* list : {&top, &left, &right, &modes})
            for (GameObject* o : *list)
                rest.push_back(o->localPosition());
    }

    std::vector<Vec3> rest;  // resting places, in the order top, left, right, modes
    Vec3 restOf(const GameObject& o) const {
        std::size_t i = 0;
        for (const auto* list : {&top, &left, &right, &modes})
            for (const GameObject* x : *list) {
                // The index runs on across all four lists. With three rows, the first right row
                // follows one top button and three left rows, so its place is rest[4].
                if (x == &o) return rest[i];
                ++i;
            }
        return {};
    }
    Vec3 offset(const GameObject& o) const {
        const Vec3 p = o.localPosition(), r = restOf(o);
        return {p.x - r.x, p.y - r.y, p.z - r.z};
    }
    static float alpha(const GameObject& o) { return o.getComponent<Image>()->alpha(); }
    // Valid for rows and mode buttons only, since the top button is built without a label.
    static float labelAlpha(const GameObject& o) {
        return o.children().front()->getComponent<Text>()->alpha();
    }
};

constexpr float kNear = 1e-3f;

TEST(SelectionTweens, TopButtonsDropTwentyUnitsAndFadeInOverHalfASecond) {
    Entrance s(3);
    s.frame();                                // the entrance starts
    // One frame has already passed, so the offset is a little under the full 20 units.
    EXPECT_GT(s.offset(*s.top[0]).y, 15.0f);  // above its place, falling
    EXPECT_NEAR(s.offset(*s.top[0]).x, 0, kNear);
    EXPECT_LT(s.alpha(*s.top[0]), 0.2f);
    s.wait(0.25f);
    EXPECT_GT(s.offset(*s.top[0]).y, 0.0f);
    EXPECT_LT(s.offset(*s.top[0]).y, 20.0f);
    s.wait(0.25f);
    EXPECT_NEAR(s.offset(*s.top[0]).y, 0, kNear);
    EXPECT_EQ(s.alpha(*s.top[0]), 1.0f);
}

TEST(SelectionTweens, RowsArriveAtHalfASecondThenEveryThreeTenthsLeftAndRightTogether) {
    Entrance s(3);
    s.frame();
    // Waiting rows stay off to their side and unseen until their turn.
    for (int i : {1, 2}) {
        EXPECT_NEAR(s.offset(*s.left[i]).x, -100, kNear) << i;
        EXPECT_NEAR(s.offset(*s.right[i]).x, 100, kNear) << i;
        EXPECT_EQ(s.alpha(*s.left[i]), 0.0f) << i;
        EXPECT_EQ(s.labelAlpha(*s.right[i]), 0.0f) << i;
    }
    const float arrivals[] = {0.5f, 0.8f, 1.1f};
    // The frame above has already used up 1/60 second. The first wait is thus 0.5 - 1/60 - 1/60,
    // which stops at about 0.483, and the single frame after it lands on 0.5.
    float elapsed = 1.0f / 60;
    for (int i = 0; i < 3; ++i) {
        // A frame before its arrival the row is still on its way; at its arrival it rests.
        s.wait(arrivals[i] - elapsed - 1.0f / 60);
        EXPECT_LT(s.offset(*s.left[i]).x, -kNear) << "row " << i;
        EXPECT_GT(s.offset(*s.right[i]).x, kNear) << "row " << i;
        EXPECT_LT(s.alpha(*s.left[i]), 1.0f) << "row " << i;
        s.frame();
        // Set to the planned time instead of being summed up, so the second wait is 0.8 - 0.5 -
        // 1/60, about 0.283 seconds.
        elapsed = arrivals[i];
        for (GameObject* row : {s.left[i], s.right[i]}) {
            EXPECT_NEAR(s.offset(*row).x, 0, kNear) << row->name();
            EXPECT_NEAR(s.offset(*row).y, 0, kNear) << row->name();
            EXPECT_EQ(s.alpha(*row), 1.0f) << row->name();
            EXPECT_EQ(s.labelAlpha(*row), 1.0f) << row->name();
        }
    }
}

TEST(SelectionTweens, ModeButtonsFadeInWithoutMoving) {
    Entrance s(3);
    s.frame();
    GameObject& free = *s.modes[0];
    EXPECT_LT(s.alpha(free), 0.2f);
    EXPECT_LT(s.labelAlpha(free), 0.2f);
    // Position is checked in mid-fade, because a button that moved and came back would look right
    // at the end.
    s.wait(0.2f);
    EXPECT_NEAR(s.offset(free).x, 0, kNear);
    EXPECT_NEAR(s.offset(free).y, 0, kNear);
    s.wait(0.3f);
    EXPECT_EQ(s.alpha(free), 1.0f);
    EXPECT_EQ(s.labelAlpha(free), 1.0f);
}

TEST(SelectionTweens, WithoutRowsOnlyTheTopButtonsAndModesAnimate) {
    Entrance s(0);
    s.frame();
    EXPECT_GT(s.offset(*s.top[0]).y, 15.0f);
    EXPECT_LT(s.alpha(*s.modes[0]), 0.2f);
    s.wait(0.5f);
    EXPECT_NEAR(s.offset(*s.top[0]).y, 0, kNear);
    EXPECT_EQ(s.alpha(*s.modes[0]), 1.0f);
    // Shows that the empty row lists left no tween running once the other elements had arrived.
    EXPECT_EQ(s.engine.tweens().activeCount(), 0u);
}

}  // namespace
}  // namespace bw::test
