#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/platform/device.h"
#include "presentation/swipe.h"
#include "support/game_fixture.h"

namespace bw::test {
namespace {

constexpr int kMouse = 0;
constexpr float kNear = 1e-4f;

// A swipe detector on a screen 1000 pixels high, fed strokes a frame at a time.
struct Swipes : GameFixture {
    FakeScreen screen{600, 1000};
    SwipeManager& manager;

    // The component is added first but starts in the frame() below, by which time the screen
    // service is in place.
    Swipes() : manager(engine.createObject("swipes").addComponent<SwipeManager>()) {
        engine.services().provide<Screen>(screen);
        frame();  // the manager starts
    }
    SwipeResult& result() { return SwipeResult::of(engine); }
    Swipe direction() { return result().swipeDirection; }

    // Down at `from`, `frames` frames later up at `to` (passing through the midpoint).
    void stroke(int finger, Vec2 from, Vec2 to, int frames = 6) {
        // With six frames the press is read in the first frame and the release in the seventh, six
        // frames or 0.1 s apart, and the move to the midpoint comes at i = 3.
        down(finger, from);
        frame();
        for (int i = 1; i < frames; ++i) {
            if (i == frames / 2) move(finger, (from + to) * 0.5f);
            frame();
        }
        up(finger, to);
        frame();
    }
    void touchStroke(Vec2 from, Vec2 to, int frames = 6) { stroke(1, from, to, frames); }
};

TEST(SwipeManager, AnUpwardTouchStrokeGivesUpItsLengthUnitVectorAndSpeed) {
    Swipes s;
    // Y grows upwards, so 100 to 300 is a stroke up. The speed works out as 0.2 / 0.1 * 5 = 10.
    s.touchStroke({100, 100}, {100, 300});
    EXPECT_EQ(s.direction(), Swipe::Up);
    EXPECT_NEAR(s.result().swipeLength, 200, kNear);
    EXPECT_NEAR(s.result().currentSwipe.x, 0, kNear);
    EXPECT_NEAR(s.result().currentSwipe.y, 1, kNear);
    // 200 of 1000 pixels in six frames (0.1 s), times 5.
    EXPECT_NEAR(s.result().swipeSpeed, 0.2f / 0.1f * 5, 1e-3f);
    EXPECT_TRUE(s.manager.swipedThisFrame());
}

TEST(SwipeManager, ATouchDirectionStandsWhileAFingerIsDownAndAFrameWithoutOneClearsIt) {
    Swipes s;
    s.down(1, {500, 500});
    s.frame();
    s.down(2, {100, 100});
    s.frame();
    s.up(1, {200, 520});
    s.frame();
    EXPECT_EQ(s.direction(), Swipe::Left);
    s.frames(5);  // the second finger, now the first on the screen, stays down
    EXPECT_EQ(s.direction(), Swipe::Left);
    EXPECT_FALSE(s.manager.swipedThisFrame());
    // Its end is judged from where the first finger began: down-left, in no band.
    s.up(2, {100, 100});
    // The way is (100 - 500, 100 - 500) = (-400, -400), or about (-0.707, -0.707) as a unit
    // vector. currentSwipe takes it although no band matches and the direction stays Left.
    s.frame();
    EXPECT_EQ(s.direction(), Swipe::Left);
    EXPECT_NEAR(s.result().currentSwipe.x, -std::sqrt(0.5f), kNear);
    s.frame();  // no finger: the mouse's rule, and its button did not go down
    EXPECT_EQ(s.direction(), Swipe::None);
}

TEST(SwipeManager, StrokesFallIntoTheBandsOrKeepTheLastDirection) {
    struct Case {
        Vec2 way;
        std::optional<Swipe> band;  // nothing: no band, the previous direction stays
    };
    // Each way is a unit vector to about three decimals. The upward band is wide, taking an x of
    // 0.7 but not 0.85, while the downward one takes 0.45 but not 0.6. Left and right take a y of
    // 0.436 in size.
    const Case cases[] = {
        {{0, 1}, Swipe::Up},
        {{0, -1}, Swipe::Down},
        {{-1, 0}, Swipe::Left},
        {{1, 0}, Swipe::Right},
        {{0.7f, 0.714f}, Swipe::Up},  // the wider upward band
        {{-0.7f, 0.714f}, Swipe::Up},
        {{0.85f, 0.527f}, std::nullopt},
        {{0.6f, -0.8f}, std::nullopt},  // down and to the right: between the bands
        {{-0.6f, -0.8f}, std::nullopt},
        {{0.45f, -0.893f}, Swipe::Down},
        {{-0.9f, 0.436f}, Swipe::Left},
        {{0.9f, -0.436f}, Swipe::Right},
    };
    for (const Case& c : cases) {
        // A new fixture for each case starts from None, so a stroke in no band leaves None here
        // and Down in the second round.
        Swipes s;
        s.touchStroke({300, 300}, {300 + 150 * c.way.x, 300 + 150 * c.way.y});
        EXPECT_EQ(s.direction(), c.band.value_or(Swipe::None)) << c.way.x << ", " << c.way.y;
        // A stroke outside the bands leaves a direction set before it in place.
        s.touchStroke({300, 300}, {300, 100});
        ASSERT_EQ(s.direction(), Swipe::Down);
        s.touchStroke({300, 300}, {300 + 150 * c.way.x, 300 + 150 * c.way.y});
        EXPECT_EQ(s.direction(), c.band.value_or(Swipe::Down)) << c.way.x << ", " << c.way.y;
        EXPECT_EQ(s.manager.swipedThisFrame(), c.band.has_value());
        EXPECT_NEAR(s.result().swipeLength, 150, 0.1f);  // set even outside the bands
    }
}

// The limits are strict: an x of 0.8 misses the upward band and 0.79 hits it. bandOf is called
// directly because a real stroke would first be scaled to unit length, and rounding could move it
// off the edge.
TEST(SwipeManager, StrokesExactlyOnABandsEdgeMatchNone) {
    EXPECT_EQ(SwipeManager::bandOf({0.8f, 0.6f}), std::nullopt);
    EXPECT_EQ(SwipeManager::bandOf({-0.8f, 0.6f}), std::nullopt);
    EXPECT_EQ(SwipeManager::bandOf({0.5f, -0.866f}), std::nullopt);
    EXPECT_EQ(SwipeManager::bandOf({-0.866f, 0.5f}), std::nullopt);
    EXPECT_EQ(SwipeManager::bandOf({0.866f, -0.5f}), std::nullopt);
    EXPECT_EQ(SwipeManager::bandOf({0, 0}), std::nullopt);
    EXPECT_EQ(SwipeManager::bandOf({0.79f, 0.613f}), Swipe::Up);
}

TEST(SwipeManager, AStrokeShorterThanTheMinimumSetsNoneAndOnlyItsSpeed) {
    Swipes s;
    s.touchStroke({100, 100}, {100, 300});
    ASSERT_EQ(s.direction(), Swipe::Up);
    // Four pixels are under the minimum, which resets the direction. The speed is still worked
    // out: 0.004 / 0.1 * 5 = 0.2.
    s.touchStroke({100, 100}, {104, 100});
    EXPECT_EQ(s.direction(), Swipe::None);
    EXPECT_NEAR(s.result().swipeLength, 200, kNear);   // the last long enough stroke's
    EXPECT_NEAR(s.result().currentSwipe.x, 4, kNear);  // not scaled
    EXPECT_NEAR(s.result().swipeSpeed, 0.004f / 0.1f * 5, 1e-4f);
}

TEST(SwipeManager, TheSceneMaySetTheMinimumLength) {
    Swipes s;
    s.manager.minSwipeLength = 100;
    s.touchStroke({100, 100}, {180, 100});
    EXPECT_EQ(s.direction(), Swipe::None);
    s.touchStroke({100, 100}, {220, 100});
    EXPECT_EQ(s.direction(), Swipe::Right);
}

// Only a stroke shorter than the minimum is too short: one of exactly the minimum counts.
TEST(SwipeManager, AStrokeOfExactlyTheMinimumLengthCounts) {
    struct Case {
        std::optional<float> minimum;  // nothing: the default, 5 pixels
        float length;
        Swipe direction;
    };
    const Case cases[] = {
        {std::nullopt, 5, Swipe::Right},
        {std::nullopt, 4.9f, Swipe::None},
        {100, 100, Swipe::Right},
        {100, 99.9f, Swipe::None},
    };
    for (const Case& c : cases) {
        Swipes s;
        if (c.minimum) s.manager.minSwipeLength = *c.minimum;
        s.touchStroke({100, 100}, {100 + c.length, 100});
        EXPECT_EQ(s.direction(), c.direction) << c.length;
        EXPECT_EQ(s.manager.swipedThisFrame(), c.direction != Swipe::None) << c.length;
    }
}

TEST(SwipeManager, ACancelledTouchIsNeverEvaluated) {
    Swipes s;
    s.down(1, {100, 100});
    s.frame();
    // This finger stays down after the first one lifts, so the touch rule holds and Up is not
    // cleared before the cancel.
    s.down(2, {300, 300});
    s.frame();
    s.up(1, {100, 300});
    s.frame();
    ASSERT_EQ(s.direction(), Swipe::Up);
    // Judged, it would be a stroke to the right from where the first finger began.
    s.queue.pointers.push_back({PointerEvent::Type::Cancel, 2, {300, 100}});
    s.frame();
    EXPECT_EQ(s.direction(), Swipe::Up);
    EXPECT_NEAR(s.result().currentSwipe.y, 1, kNear);
    EXPECT_NEAR(s.result().swipeLength, 200, kNear);
}

TEST(SwipeManager, WithTwoFingersOnlyTheFirstIsFollowed) {
    Swipes s;
    s.down(1, {300, 300});
    s.frame();
    // The second finger's whole stroke, rightwards, while the first stays down.
    s.down(2, {100, 600});
    s.frame();
    s.move(2, {400, 600});
    s.frame();
    // Its 400 pixels to the right would give Right if this finger were followed.
    s.up(2, {500, 600});
    s.frame();
    EXPECT_EQ(s.direction(), Swipe::None);
    s.up(1, {300, 100});
    s.frame();
    EXPECT_EQ(s.direction(), Swipe::Down);
    EXPECT_NEAR(s.result().swipeLength, 200, kNear);
}

TEST(SwipeManager, TheMouseSwipesWhereNoFingerIsOnTheScreen) {
    Swipes s;
    s.stroke(kMouse, {400, 400}, {100, 420});
    EXPECT_EQ(s.direction(), Swipe::Left);  // stands in the release frame
    EXPECT_TRUE(s.manager.swipedThisFrame());
    EXPECT_NEAR(s.result().swipeLength, std::sqrt(300.0f * 300 + 20 * 20), 1e-3f);
    EXPECT_NEAR(s.result().swipeSpeed, s.result().swipeLength / 1000 / 0.1f * 5, 1e-3f);
    s.frame();
    EXPECT_EQ(s.direction(), Swipe::None);  // and is gone in the next
    EXPECT_NEAR(s.result().swipeLength, 300.67f, 0.01f);
}

TEST(SwipeManager, TheMouseDirectionIsNoneWhileTheButtonIsHeld) {
    Swipes s;
    s.touchStroke({100, 100}, {100, 300});
    ASSERT_EQ(s.direction(), Swipe::Up);
    s.down(kMouse, {100, 100});
    s.frame();
    EXPECT_EQ(s.direction(), Swipe::Up);  // the press frame leaves it
    s.move(kMouse, {300, 100});
    s.frame();
    EXPECT_EQ(s.direction(), Swipe::None);
}

TEST(SwipeManager, TheMouseIsIgnoredWhileAFingerIsDown) {
    Swipes s;
    s.down(1, {300, 300});
    s.frame();
    s.stroke(kMouse, {100, 100}, {400, 100});
    EXPECT_EQ(s.direction(), Swipe::None);
    EXPECT_FALSE(s.manager.swipedThisFrame());
}

TEST(SwipeManager, AClickInOneFrameEvaluatesAtOnceWithNoElapsedTime) {
    Swipes s;
    // Press and release fall in the same frame, so zero pixels are divided by zero seconds and the
    // speed is not a finite number. The length is under the minimum, so the direction is None.
    s.down(kMouse, {200, 200});
    s.up(kMouse, {200, 200});
    s.frame();
    EXPECT_EQ(s.direction(), Swipe::None);
    EXPECT_FALSE(std::isfinite(s.result().swipeSpeed));
    s.frame();
    EXPECT_EQ(s.direction(), Swipe::None);
}

TEST(SwipeManager, EveryManagerSharesTheResultAndItOutlastsTheObjects) {
    Swipes s;
    SwipeManager& other = s.engine.createObject("other").addComponent<SwipeManager>();
    s.touchStroke({100, 100}, {100, 300});
    EXPECT_EQ(&other.result(), &s.manager.result());
    EXPECT_EQ(other.result().swipeDirection, Swipe::Up);
    // Destroying every root from the back removes both managers; the result is then read through
    // the engine, which keeps it.
    while (!s.engine.sceneRoots().empty())
        s.engine.destroyImmediate(*s.engine.sceneRoots().back());
    EXPECT_EQ(SwipeResult::of(s.engine).swipeDirection, Swipe::Up);
    EXPECT_NEAR(SwipeResult::of(s.engine).swipeLength, 200, kNear);
}

TEST(SwipeManager, WithoutAScreenServiceTheWindowGivesTheHeight) {
    // No Screen is provided here, so the height is the window's 1920: 384 / 1920 = 0.2 of it in
    // 0.1 s, the same speed of 10 as in the first test.
    UiFixture f;
    SwipeManager& m = f.engine.createObject("swipes").addComponent<SwipeManager>();
    f.frame();
    f.down(1, {100, 100});
    for (int i = 0; i < 6; ++i)
        f.frame();
    f.up(1, {100, 484});
    f.frame();
    EXPECT_EQ(m.result().swipeDirection, Swipe::Up);
    EXPECT_NEAR(m.result().swipeSpeed, 384.0f / 1920 / 0.1f * 5, 1e-3f);
}

TEST(SwipeManager, ListsEveryFieldByName) {
    // Joins the names in the order they are visited, so the expected string fixes the order as
    // well as the set of fields.
    struct Names final : FieldVisitor {
        std::string all;
        void onFloat(std::string_view n, float&) override { add(n); }
        void onVec2(std::string_view n, Vec2&) override { add(n); }
        void onText(std::string_view n, TextField& t) override {
            add(std::string(n) + "=" + t.get());
        }
        void add(std::string_view n) { all += std::string(n) + " "; }
    } names;
    Swipes s;
    s.touchStroke({100, 100}, {400, 100});
    s.manager.visit(names);
    EXPECT_EQ(names.all,
              "minSwipeLength firstPressPos secondPressPos firstClickPos secondClickPos "
              "startTime swipeDirection=Right swipeSpeed swipeLength currentSwipe ");
}

}  // namespace
}  // namespace bw::test
