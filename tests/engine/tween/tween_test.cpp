/*
 * Drives a TweenManager frame by frame and checks the values it writes, the callbacks it runs and
 * the number of tweens it still holds. Tests start tweens on the fixture's x and p or on locals,
 * through getter and setter lambdas or a plain float pointer, then advance time with run(),
 * runOut() or direct update() calls. Times passed to run() are rounded to whole frames of 1/64 s,
 * so 0.5 s is exactly 32 frames, while direct updates serve tests that need one frame to end a
 * tween or a step of their own. Intermediate values are mostly compared with a tolerance, final
 * ones mostly for equality, because a tween has to land on its end value itself.
 */
#include <gtest/gtest.h>
#include <functional>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tween_fixture.h"

namespace bw::test {
namespace {

// Ids that kill() and isTweening() select by. They are not 0, which isTweening() reports as idle
// and which a dead handle returns as its target.
constexpr TargetId kTarget = 42;
constexpr TargetId kOther = 43;

TEST_F(TweenTest, MovesWithTheDefaultCurveAndEndsExactly) {
    x = 2;
    // No setEase() here, so the default curve applies: at half time 1 - 0.5 * 0.5 = 0.75 of the
    // way from 2 to 6, which is 5.
    tweens.to(kTarget, getX(), setX(), 6.0f, 1.0f);
    EXPECT_EQ(x, 2);  // nothing moves before the first update
    run(0.5f);
    EXPECT_NEAR(x, 2 + 4 * 0.75f, 1e-4);  // out-quad at half time
    run(0.5f);
    EXPECT_EQ(x, 6);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

// The start value is read once the delay is over. run(0.3) rounds to 19 frames and run(0.2) to 13,
// together the 32 frames of the 0.5 s delay. Half of the way from 6 to 10 is then 8; a start read
// at creation would give 5, and one read at the first update 7.
TEST_F(TweenTest, ReadsItsStartWhenItStarts) {
    auto h = tweens.to(kTarget, getX(), setX(), 10.0f, 1.0f).setEase(Ease::Linear).setDelay(0.5f);
    x = 4;  // changed after the tween was made, before it runs
    run(0.3f);
    EXPECT_EQ(x, 4);
    x = 6;  // still inside the delay
    run(0.2f);
    run(0.5f);
    EXPECT_NEAR(x, 8, 1e-4);
    EXPECT_TRUE(h.isActive());
}

// One end value moves all the components of a vector or colour together, each over its own
// distance: at half time p.z is half of 6 and c.g half of 0.5.
TEST_F(TweenTest, TweensVectorsAndColours) {
    Color c{0, 0, 0, 0};
    tweens.to(kTarget, getP(), setP(), Vec3{2, 4, 6}, 1.0f).setEase(Ease::Linear);
    tweens
        .to(
            kTarget, [&] { return c; }, [&](Color v) { c = v; }, Color{1, 0.5f, 0, 1}, 1.0f)
        .setEase(Ease::Linear);
    run(0.5f);
    EXPECT_NEAR(p.x, 1, 1e-4);
    EXPECT_NEAR(p.z, 3, 1e-4);
    EXPECT_NEAR(c.g, 0.25f, 1e-4);
    EXPECT_NEAR(c.a, 0.5f, 1e-4);
    run(0.5f);
    EXPECT_EQ(p, (Vec3{2, 4, 6}));
    EXPECT_EQ(c, (Color{1, 0.5f, 0, 1}));
}

// A plain kill stops the tween where it stands and runs onKill but not onComplete. The return
// value counts the tweens stopped, so a second kill of the same target gives 0.
TEST_F(TweenTest, KillLeavesTheValueAndSkipsOnComplete) {
    int completed = 0, killed = 0;
    tweens.to(kTarget, getX(), setX(), 10.0f, 1.0f).onComplete([&] { ++completed; }).onKill([&] {
        ++killed;
    });
    tweens.to(kOther, getP(), setP(), Vec3{1, 1, 1}, 1.0f);
    run(0.5f);
    const float halfway = x;
    EXPECT_EQ(tweens.kill(kTarget), 1);
    run(1.0f);
    EXPECT_EQ(x, halfway);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
    EXPECT_FALSE(tweens.isTweening(kTarget));
    EXPECT_EQ(p, (Vec3{1, 1, 1}));  // the other target went on
    EXPECT_EQ(tweens.kill(kTarget), 0);
}

// Completing reaches a tween that is still inside its delay as well: at 0.2 s of a 0.5 s delay x
// jumps straight to 10. Such a tween runs both onComplete and onKill.
TEST_F(TweenTest, KillWithCompletionJumpsToTheEndAndRunsOnComplete) {
    int completed = 0, killed = 0;
    tweens.to(kTarget, getX(), setX(), 10.0f, 1.0f)
        .setDelay(0.5f)
        .onComplete([&] { ++completed; })
        .onKill([&] { ++killed; });
    tweens.to(kTarget, getP(), setP(), Vec3{3, 0, 0}, 2.0f).setLoops(-1, LoopType::Yoyo);
    run(0.2f);
    EXPECT_EQ(tweens.kill(kTarget, true), 2);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(p, (Vec3{3, 0, 0}));  // an endless tween ends with its current loop
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(killed, 1);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, TargetIsTweeningWhilePlayingOrPaused) {
    EXPECT_FALSE(tweens.isTweening(kTarget));
    auto h = tweens.to(kTarget, getX(), setX(), 1.0f, 1.0f).setEase(Ease::Linear);
    EXPECT_TRUE(tweens.isTweening(kTarget));
    EXPECT_FALSE(tweens.isTweening(kOther));
    EXPECT_FALSE(tweens.isTweening(0));
    run(0.25f);
    // 16 of the 64 frames have run. The pause keeps that progress, so the 48 frames after play()
    // finish the tween exactly.
    h.pause();
    EXPECT_FALSE(h.isPlaying());
    run(0.5f);
    EXPECT_TRUE(tweens.isTweening(kTarget));
    EXPECT_NEAR(x, 0.25f, 1e-4);  // paused: did not move
    h.play();
    run(0.75f);
    EXPECT_EQ(x, 1);
    EXPECT_FALSE(tweens.isTweening(kTarget));
}

TEST_F(TweenTest, OnCompleteChainsTheNextTweenFromTheNextFrame) {
    std::vector<float> ends;
    // The callback runs after the end value has been written, which is why it can record 1 from x.
    tweens.to(kTarget, getX(), setX(), 1.0f, 0.1f).onComplete([&] {
        ends.push_back(x);
        tweens.to(kTarget, getX(), setX(), 0.0f, 0.1f).onComplete([&] { ends.push_back(x); });
    });
    tweens.update(0.1f);
    EXPECT_EQ(ends, std::vector<float>{1});
    EXPECT_EQ(x, 1);  // the chained tween has not moved yet
    EXPECT_TRUE(tweens.isTweening(kTarget));
    // Half of the second tween's 0.1 s: the default curve has covered 0.75 of the way from 1 to 0,
    // leaving 0.25.
    tweens.update(0.05f);
    EXPECT_NEAR(x, 0.25f, 1e-4);
    tweens.update(0.05f);
    EXPECT_EQ(ends, (std::vector<float>{1, 0}));
}

struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    float at;        // seconds after start, one loop lasting 1 s, linear 0 -> 10
    float expected;  // value then
};

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class TweenLoops : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

// The whole part of the time picks the loop and the rest the place in it. At 2.5 s an incremental
// tween has two full loops behind it, 20, plus half of the third, 5, giving 25. At 101.25 s a yoyo
// is in loop 101, an odd one that runs backwards, so it shows 10 - 2.5 = 7.5.
TEST_P(TweenLoops, ValueAtTime) {
    const LoopCase c = GetParam();
    tweens.to(kTarget, getX(), setX(), 10.0f, 1.0f).setEase(Ease::Linear).setLoops(c.loops, c.type);
    run(c.at);
    EXPECT_NEAR(x, c.expected, 1e-3) << c.name;
}

// Test names come from the index because gtest accepts only letters, digits and underscores there;
// the readable name is printed when a check fails.
INSTANTIATE_TEST_SUITE_P(
    Loops, TweenLoops,
    ::testing::Values(LoopCase{"restart, second loop", 3, LoopType::Restart, 1.25f, 2.5f},
                      LoopCase{"restart, after the last", 3, LoopType::Restart, 5.0f, 10},
                      LoopCase{"yoyo, on the way back", 2, LoopType::Yoyo, 1.25f, 7.5f},
                      LoopCase{"yoyo, two loops end at the start", 2, LoopType::Yoyo, 3.0f, 0},
                      LoopCase{"incremental, third loop", 3, LoopType::Incremental, 2.5f, 25},
                      LoopCase{"endless, long after", -1, LoopType::Restart, 100.5f, 5},
                      LoopCase{"endless yoyo", -1, LoopType::Yoyo, 101.25f, 7.5f}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Three loops of 0.2 s last 0.6 s. The first check comes at 0.5 s, inside the third loop, and the
// second at about 0.7 s, so onComplete belongs to the end of the last loop and not to each one.
TEST_F(TweenTest, CountedLoopsCompleteOnceEndlessNever) {
    int counted = 0, endless = 0;
    tweens.to(kTarget, getX(), setX(), 1.0f, 0.2f).setLoops(3).onComplete([&] { ++counted; });
    tweens.to(kOther, getP(), setP(), Vec3{1, 0, 0}, 0.2f).setLoops(-1).onComplete([&] {
        ++endless;
    });
    run(0.5f);
    EXPECT_EQ(counted, 0);
    run(0.2f);
    EXPECT_EQ(counted, 1);
    run(10.0f);
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(endless, 0);
    EXPECT_TRUE(tweens.isTweening(kOther));
}

// from() makes the value found at the call the end of the tween and writes the given one
// immediately.
TEST_F(TweenTest, FromTweenJumpsAtOnceAndReturns) {
    x = 0.8f;
    tweens.from(kTarget, getX(), setX(), 0.0f, 0.5f);
    EXPECT_EQ(x, 0);  // set at once, before any update
    run(0.5f);
    EXPECT_EQ(x, 0.8f);

    p = {5, 5, 0};
    // With true the given vector is an offset from the current value: {5, 5, 0} plus {0, 20, 0}
    // puts p at {5, 25, 0} before it returns.
    tweens.to(kTarget, getP(), setP(), Vec3{0, 20, 0}, 0.5f).from(true);
    EXPECT_EQ(p, (Vec3{5, 25, 0}));
    run(0.5f);
    EXPECT_EQ(p, (Vec3{5, 5, 0}));
}

// Two relative moves that overlap on one value must each add their own change instead of writing a
// position, or the later would wipe out the earlier. Both together give 1 + 10 + 10 = 21 in x and
// 1 + 5 = 6 in y.
TEST_F(TweenTest, RelativeMovesAddUp) {
    p = {1, 1, 0};
    tweens.by(kTarget, getP(), setP(), Vec3{10, 0, 0}, 0.5f);
    tweens.by(kTarget, getP(), setP(), Vec3{10, 5, 0}, 0.8f).setEase(Ease::InOutSine);
    run(0.3f);
    EXPECT_GT(p.x, 1);
    run(0.6f);
    EXPECT_NEAR(p.x, 21, 1e-4);
    EXPECT_NEAR(p.y, 6, 1e-4);
}

// Each from() displaces the value at once, the second on top of the first, and the two
// displacements then shrink to nothing side by side.
TEST_F(TweenTest, RelativeFromMoveStartsDisplacedAndSettles) {
    p = {0, 0, 0};
    tweens.by(kTarget, getP(), setP(), Vec3{-100, 0, 0}, 0.5f).from();
    tweens.by(kTarget, getP(), setP(), Vec3{0, 20, 0}, 0.5f).from();
    EXPECT_EQ(p, (Vec3{-100, 20, 0}));
    run(0.5f);
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_NEAR(p.y, 0, 1e-4);
}

TEST_F(TweenTest, SetRelativeAddsTheEndToTheStart) {
    x = 3;
    // The end is worked out from the start value read when the tween begins to run, so the later x
    // = 4 counts: 4 + 2 = 6, not 3 + 2 = 5.
    tweens.to(kTarget, getX(), setX(), 2.0f, 0.2f).setRelative();
    x = 4;
    run(0.2f);
    EXPECT_EQ(x, 6);
}

struct RotationCase {
    Vec3 start, end;
    float halfway_z;  // linear, at half time
};

class ShortestRotation : public TweenTest, public ::testing::WithParamInterface<RotationCase> {};

// From 350 to 10 the short way is 20 degrees forward, so the value passes 360 at half time and
// heads for 370, yet the last frame has to write 10 as it was given.
TEST_P(ShortestRotation, TurnsTheShortWayAndEndsExactly) {
    const RotationCase c = GetParam();
    p = c.start;
    tweens.rotate(kTarget, getP(), setP(), c.end, 1.0f).setEase(Ease::Linear);
    run(0.5f);
    EXPECT_NEAR(p.z, c.halfway_z, 1e-3);
    run(0.5f);
    EXPECT_EQ(p, c.end);
}

// From 10 to 350 the turn goes down through 0. From -170 to 170 it goes down to -190, so half time
// shows -180. Whole turns are no distance at all: towards 720 the angle rests at 0 and takes the
// value 720 only at the end.
INSTANTIATE_TEST_SUITE_P(Angles, ShortestRotation,
                         ::testing::Values(RotationCase{{0, 0, 350}, {0, 0, 10}, 360},
                                           RotationCase{{0, 0, 10}, {0, 0, 350}, 0},
                                           RotationCase{{0, 0, 30}, {0, 0, 0}, 15},
                                           RotationCase{{90, 0, -170}, {-90, 0, 170}, -180},
                                           RotationCase{{0, 0, 0}, {0, 0, 720}, 0}));

TEST_F(TweenTest, ShortestRotationOfASingleAngle) {
    x = 350;
    tweens.rotate(kTarget, getX(), setX(), 10.0f, 1.0f).setEase(Ease::Linear);
    // A quarter of the 20 degrees from 350 to 370 is 5.
    run(0.25f);
    EXPECT_NEAR(x, 355, 1e-3);
    run(0.75f);
    EXPECT_EQ(x, 10);
}

// The sign of the strength does not matter for the limit, so the offset is checked by its size.
// Axes with zero strength must keep their value exactly, which is why x and z are compared without
// a tolerance.
TEST_F(TweenTest, ShakeStaysWithinItsStrengthAndEndsAtItsStart) {
    const Vec3 rest{1, 1, 1};
    const Vec3 strength{0, -0.2f, 0};
    p = rest;
    tweens.shake(kTarget, getP(), setP(), 0.6f, strength, 10, 90, true);
    float largest = 0;
    int frames = 0;
    // The frame limit keeps a shake that fails to end from hanging the test.
    while (tweens.isTweening(kTarget) && frames < 1000) {
        tweens.update(0.01f);
        ++frames;
        EXPECT_EQ(p.x, 1);
        EXPECT_EQ(p.z, 1);
        EXPECT_LE(std::abs(p.y - 1), 0.2f + 1e-5f);
        largest = std::max(largest, std::abs(p.y - 1));
    }
    // 0.6 s in steps of 0.01 s is 60 frames; summing rounded steps may shift the end by one.
    EXPECT_NEAR(frames, 60, 1);
    EXPECT_GT(largest, 0.1f);  // it does shake
    EXPECT_EQ(p, rest);
}

TEST_F(TweenTest, ShakeInThreeAxesAndLoopingShakeReturnsEachLoop) {
    p = {0, 0, 0};
    const Vec3 strength{1, 2, 3};
    tweens.shake(kTarget, getP(), setP(), 1.0f, strength, 20, 180, false).setLoops(-1);
    // 300 steps of 0.01 s span three loops of the 1 s shake, each axis held to its own strength
    // throughout.
    for (int i = 0; i < 300; ++i) {
        tweens.update(0.01f);
        EXPECT_LE(std::abs(p.x), 1 + 1e-5f);
        EXPECT_LE(std::abs(p.y), 2 + 1e-5f);
        EXPECT_LE(std::abs(p.z), 3 + 1e-5f);
    }
    EXPECT_TRUE(tweens.isTweening(kTarget));
    // Completing an endless shake has to put the value back at its start, not leave it at the last
    // offset.
    EXPECT_EQ(tweens.kill(kTarget, true), 1);
    EXPECT_EQ(p, (Vec3{0, 0, 0}));
}

// Compares the largest offset of the first 50 frames, a quarter of the 2 s, with the largest of
// the remaining 150. The fixture seeds its Random with 7, so the offsets do not depend on chance
// from run to run.
TEST_F(TweenTest, FadingShakeCalmsDown) {
    p = {};
    tweens.shake(kTarget, getP(), setP(), 2.0f, Vec3{1, 1, 0}, 10, 90, true).setEase(Ease::Linear);
    float early = 0, late = 0;
    for (int i = 0; i < 200; ++i) {
        tweens.update(0.01f);
        (i < 50 ? early : late) = std::max(i < 50 ? early : late, p.length());
    }
    EXPECT_GT(early, 0.5f);
    EXPECT_LT(late, early * 0.8f);
}

// With a linear curve x grows evenly, so p.x / end.x is the progress and the rest of y is the arc.
// Frame 32 of 64 falls on the middle, where y is 20 on the straight line plus the full 50.
TEST_F(TweenTest, JumpEndsAtItsEndAndPeaksAtItsHeight) {
    p = {0, 0, 0};
    const Vec3 end{100, 40, 0};
    tweens.jump(kTarget, getP(), setP(), end, 50, 1, 1.0f).setEase(Ease::Linear);
    float peak = -1e9f;
    while (tweens.isTweening(kTarget)) {
        tweens.update(1.0f / 64);
        const float straight = end.y * (p.x / end.x);  // the path without the arc
        peak = std::max(peak, p.y - straight);
    }
    EXPECT_NEAR(peak, 50, 0.01f);
    EXPECT_EQ(p, end);
}

TEST_F(TweenTest, JumpOfA2DPosition) {
    Vec2 q{10, 10};
    tweens
        .jump(
            kTarget, [&] { return q; }, [&](Vec2 v) { q = v; }, Vec2{30, 10}, 5, 2, 1.0f)
        .setEase(Ease::Linear);
    // Each of the two arcs takes 0.5 s. At 0.25 s x is 10 + 20 / 4 = 15 and y is 10 + 5; at 0.5 s
    // y is back on the line between the arcs.
    run(0.25f);
    EXPECT_NEAR(q.x, 15, 1e-3);
    EXPECT_NEAR(q.y, 15, 1e-3);  // top of the first of two arcs
    run(0.25f);
    EXPECT_NEAR(q.y, 10, 1e-3);
    run(0.5f);
    EXPECT_EQ(q, (Vec2{30, 10}));
}

// A callback may kill tweens of the target it belongs to while the frame is being walked. Its own
// tween must be off the books before onComplete runs, otherwise kill() would return 2.
TEST_F(TweenTest, CallbackThatKillsItsOwnTarget) {
    float y = 0;
    int killedCalls = 0;
    tweens.to(kTarget, getX(), setX(), 1.0f, 0.1f).onComplete([&] {
        EXPECT_EQ(tweens.kill(kTarget), 1);  // the other one; the finished one is gone already
    });
    tweens
        .to(
            kTarget, [&] { return y; }, [&](float v) { y = v; }, 1.0f, 1.0f)
        .onKill([&] { ++killedCalls; });
    tweens.update(0.1f);
    // Whatever y was when it was killed must hold for the next second.
    const float stopped = y;
    run(1.0f);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, stopped);
    EXPECT_EQ(killedCalls, 1);
    EXPECT_FALSE(tweens.isTweening(kTarget));
    EXPECT_EQ(tweens.activeCount(), 0u);
}

// The tween on x started first, so its callback runs before the frame reaches the one on y. y
// staying at 0 shows that the walk notices the kill; x staying at 1 shows that a tween started by
// a callback does not join the current frame.
TEST_F(TweenTest, KilledLaterInTheSameFrameDoesNotMove) {
    float y = 0;
    tweens.to(kTarget, getX(), setX(), 1.0f, 0.1f).onComplete([&] {
        tweens.kill(kOther);
        tweens.to(kTarget, getX(), setX(), 5.0f, 0.1f);  // runs from the next frame
    });
    tweens.to(
        kOther, [&] { return y; }, [&](float v) { y = v; }, 1.0f, 1.0f);
    tweens.update(0.1f);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(x, 1);
    tweens.update(0.1f);
    EXPECT_EQ(x, 5);
}

// Each round of 0.3 s needs 20 frames, so three rounds take 60 of the 64 frames and a fourth is
// under way. Completing it starts a fifth, which the same kill must leave alone: chasing every new
// tween would never end.
TEST_F(TweenTest, CompletingWithCallbacksThatStartTweensEnds) {
    // An alpha pulse that restarts itself from its own onComplete.
    struct Pulse {
        // The lambdas hold this pointer and the references, so the Pulse has to outlive its
        // tweens; the last kill ends the chain before it goes out of scope.
        TweenManager& tweens;
        float& v;
        int rounds = 0;
        void start() {
            tweens
                .to(
                    kTarget, [this] { return v; }, [this](float a) { v = a; }, 1.0f, 0.3f)
                .onComplete([this] {
                    ++rounds;
                    start();
                });
        }
    } pulse{tweens, x};
    pulse.start();
    run(1.0f);
    EXPECT_EQ(pulse.rounds, 3);
    EXPECT_EQ(tweens.kill(kTarget, true), 1);
    EXPECT_EQ(pulse.rounds, 4);
    EXPECT_TRUE(tweens.isTweening(kTarget));  // the one it started; the chain is not run down
    EXPECT_EQ(tweens.kill(kTarget), 1);
    EXPECT_FALSE(tweens.isTweening(kTarget));
}

// Completing the first of three tweens runs a callback that kills the target while the outer kill
// is still working through it. The outer call counts only the one it completed itself, and onKill
// must run once for each of the three, neither skipped nor doubled.
TEST_F(TweenTest, CompletingATargetWhoseCallbackKillsItAgain) {
    // Like an object destroyed by its own tween's onComplete: the destroy kills its tweens.
    int completions = 0, kills = 0;
    for (int i = 0; i < 3; ++i) {
        tweens.to(kTarget, getX(), setX(), 1.0f, 1.0f)
            .onComplete([&] {
                ++completions;
                tweens.kill(kTarget);
            })
            .onKill([&] { ++kills; });
    }
    run(0.25f);
    EXPECT_EQ(tweens.kill(kTarget, true), 1);  // the first completes; its callback kills the rest
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(kills, 3);
    EXPECT_EQ(x, 1);
    EXPECT_FALSE(tweens.isTweening(kTarget));
    EXPECT_EQ(tweens.activeCount(), 0u);
}

// The roles are swapped, but the turn is still the short one: from 350 up through 360 towards 370,
// written as 10 at the end.
TEST_F(TweenTest, FromRotationTurnsBackTheShortWay) {
    x = 10;
    tweens.rotate(kTarget, getX(), setX(), 350.0f, 1.0f).setEase(Ease::Linear).from();
    EXPECT_EQ(x, 350);
    run(0.5f);
    EXPECT_NEAR(x, 360, 1e-3);
    run(0.5f);
    EXPECT_EQ(x, 10);
}

TEST_F(TweenTest, DeadHandlesAreInert) {
    int completed = 0;
    TweenHandle old = tweens.to(kTarget, getX(), setX(), 1.0f, 0.1f);
    tweens.update(0.1f);
    EXPECT_FALSE(old.isActive());
    EXPECT_FALSE(tweens.isActive(old));
    // The slot is reused; the old handle must not reach the new tween.
    TweenHandle fresh = tweens.to(kTarget, getX(), setX(), 2.0f, 0.2f).setEase(Ease::Linear);
    // The same index with a different outcome for isActive() shows that a handle is told apart by
    // more than its slot.
    EXPECT_EQ(fresh.index(), old.index());
    // Setters on a dead handle still return a handle, so chains keep working, but they change
    // nothing. Had one of them reached the new tween, the pause or the other curve would spoil the
    // 1.5 expected halfway from 1 to 2.
    old.setEase(Ease::InExpo).setLoops(5).pause().onComplete([&] { ++completed; });
    old.complete();
    old.kill();
    EXPECT_FALSE(old.isPlaying());
    EXPECT_EQ(old.target(), 0u);
    EXPECT_TRUE(fresh.isActive());
    tweens.update(0.1f);
    EXPECT_NEAR(x, 1.5f, 1e-4);
    tweens.update(0.1f);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(completed, 0);
    // A handle that never belonged to a tween behaves like a dead one.
    TweenHandle none;
    none.kill();
    none.complete();
    EXPECT_FALSE(none.isActive());
    EXPECT_EQ(tweens.activeCount(), 0u);
}

// complete() writes the end value and runs onComplete before it returns, with no update needed;
// kill() leaves p where the last frame put it.
TEST_F(TweenTest, HandleCompleteAndKill) {
    int completed = 0;
    auto a = tweens.to(kTarget, getX(), setX(), 3.0f, 1.0f).onComplete([&] { ++completed; });
    auto b = tweens.to(kOther, getP(), setP(), Vec3{1, 2, 3}, 1.0f);
    run(0.1f);
    a.complete();
    EXPECT_EQ(x, 3);
    EXPECT_EQ(completed, 1);
    const Vec3 where = p;
    b.kill();
    run(1.0f);
    EXPECT_EQ(p, where);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, DelayedCallRunsOnce) {
    int calls = 0;
    tweens.delayedCall(kTarget, 0.3f, [&] { ++calls; });
    // 19 frames are about 0.297 s, just short of the delay; the one frame of the next run()
    // reaches 0.3125 s.
    run(0.29f);
    EXPECT_EQ(calls, 0);
    run(0.02f);
    EXPECT_EQ(calls, 1);
    run(1.0f);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, BadTimesAreReportedAndTreatedAsZero) {
    // The log has to name the bad value. Taken as zero, the duration lets the tween finish in its
    // first update.
    tweens.to(kTarget, getX(), setX(), 1.0f, -2.0f);
    EXPECT_TRUE(capture.contains("-2"));
    tweens.update(0.01f);
    EXPECT_EQ(x, 1);
    tweens.to(kTarget, getX(), setX(), 0.0f, 1.0f);
    // A step that is not a number must not advance or damage anything: x keeps its 1 although a
    // tween towards 0 is running.
    tweens.update(std::nanf(""));
    EXPECT_TRUE(capture.contains("nan"));
    EXPECT_EQ(x, 1);
    tweens.shake(kTarget, getP(), setP(), 1.0f, Vec3{1, 1, 1}, 10, 400);
    EXPECT_TRUE(capture.contains("400"));
}

TEST_F(TweenTest, ManyTweensReuseTheirSlots) {
    std::vector<float> values(300, 0);
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            float* v = &values[i];
            // The tweens keep pointers into values, so the vector must not be resized while they
            // run. Ids start at 1 to stay clear of 0.
            tweens.to(
                i + 1, [v] { return *v; }, [v](float a) { *v = a; }, static_cast<float>(round + 1),
                0.1f);
        }
        EXPECT_EQ(tweens.activeCount(), values.size());
        // 8 frames, enough for the 0.1 s tweens to finish and free their slots before the next
        // round.
        run(0.125f);
        EXPECT_EQ(tweens.activeCount(), 0u);
        for (float v : values)
            EXPECT_EQ(v, round + 1);
    }
}

// The frame walks tweens in the order they started, not in the order of their slots, so the
// later of two tweens on one value wins even when it got a slot before the earlier one's.
TEST_F(TweenTest, TheLaterOfTwoTweensOnOneValueWinsWhicheverSlotsTheyGot) {
    std::vector<float> others(255, 0);
    std::vector<TweenHandle> fill;
    for (std::size_t i = 0; i < others.size(); ++i) {
        float* v = &others[i];
        // Ids from 100 up cannot collide with kTarget or kOther, and 5 s keeps these tweens alive
        // to the end of the test.
        fill.push_back(tweens.to(
            i + 100, [v] { return *v; }, [v](float a) { *v = a; }, 1.0f, 5.0f));
    }
    TweenHandle first = tweens.to(kTarget, getX(), setX(), 10.0f, 1.0f).setEase(Ease::Linear);
    for (std::size_t i = 0; i < 100; ++i)
        fill[i].kill();
    TweenHandle second = tweens.to(kTarget, getX(), setX(), -10.0f, 1.0f).setEase(Ease::Linear);
    ASSERT_LT(second.index(), first.index());  // the premise: slot order is not start order
    // Both tweens write x in each frame. At half time the first writes 5 and the second about -5,
    // so a value below -4 means the second wrote last.
    run(0.5f);
    EXPECT_LT(x, -4.0f);
    EXPECT_EQ(tweens.activeCount(), 155u + 2u);
}

// Curves that pass their end value on the way: a tween follows them past the end and lands on
// it exactly when its time is up, whether it plays alone or inside a sequence.
struct OvershootCase {
    Ease ease;
    float at;        // seconds into a 1 s tween from 0 to 10
    float expected;  // value then
};

class Overshoot : public TweenTest, public ::testing::WithParamInterface<OvershootCase> {};

// The times are whole numbers of frames, 0.9375 s being 60 of 64, so the expected values need no
// allowance for rounding the time. A value cut off at the end would stop at 10 where OutBack
// should show 10.877.
TEST_P(Overshoot, PassesTheEndAndLandsOnIt) {
    const OvershootCase c = GetParam();
    for (const bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "in a sequence" : "alone");
        // The first pass leaves x at 10, so the second needs a fresh start.
        x = 0;
        TweenHandle h = tweens.to(kTarget, getX(), setX(), 10.0f, 1.0f).setEase(c.ease);
        if (nested) tweens.sequence().append(h);
        run(c.at);
        EXPECT_NEAR(x, c.expected, 2e-3);
        // Run until nothing is active, so the landing is checked without relying on a frame count.
        runOut();
        EXPECT_EQ(x, 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Eases, Overshoot,
                         ::testing::Values(OvershootCase{Ease::OutBack, 0.5f, 10.877f},
                                           OvershootCase{Ease::OutBack, 0.625f, 10.9682f},
                                           OvershootCase{Ease::OutBack, 0.9375f, 10.0599f},
                                           OvershootCase{Ease::InOutBack, 0.75f, 10.9968f},
                                           OvershootCase{Ease::InOutBack, 0.25f, -0.9968f},
                                           OvershootCase{Ease::OutElastic, 0.5f, 10.1562f},
                                           OvershootCase{Ease::OutElastic, 0.75f, 10.0552f},
                                           OvershootCase{Ease::InOutElastic, 0.625f, 10.8306f},
                                           OvershootCase{Ease::InOutElastic, 0.875f, 10.0138f}),
                         [](const auto& info) {
                             // The index is needed because a curve appears in several cases and
                             // test names must differ.
                             return std::string(toString(info.param.ease)) + "_" +
                                    std::to_string(info.index);
                         });

// The way back replays the curve in reverse: at 1.5 s it shows the same 10.877 as at 0.5 s. A
// fresh curve from 10 to 0 would instead dip to -0.877.
TEST_F(TweenTest, YoyoOfAnOvershootingCurvePassesTheEndOnItsWayBack) {
    tweens.to(kTarget, getX(), setX(), 10.0f, 1.0f)
        .setEase(Ease::OutBack)
        .setLoops(2, LoopType::Yoyo);
    run(1.5f);
    EXPECT_NEAR(x, 10.877f, 2e-3);
    run(0.5f);
    EXPECT_EQ(x, 0);
}

// A plain float, written in place, moves exactly as the same tween through a setter does,
// on every curve and kind of loop, and lands on the same end.
TEST_F(TweenTest, PlainFloatsMoveAsTweensThroughSettersDo) {
    // Each pair runs three loops of 0.3 s, 0.9 s in all, and 70 frames cover about 1.09 s, so the
    // comparison includes the landing and the frames after it.
    for (int c = 0; c < kEaseCount; ++c) {
        for (LoopType loop : {LoopType::Restart, LoopType::Yoyo, LoopType::Incremental}) {
            const Ease curve = static_cast<Ease>(c);
            float plain = 2;
            x = 2;
            tweens.to(kTarget, getX(), setX(), 7.0f, 0.3f).setEase(curve).setLoops(3, loop);
            tweens.to(kOther, &plain, 7.0f, 0.3f).setEase(curve).setLoops(3, loop);
            for (int frame = 0; frame < 70; ++frame) {
                tweens.update(1.0f / 64);
                ASSERT_FLOAT_EQ(plain, x) << toString(curve) << " frame " << frame;
            }
            // The tween holds the address of plain, so it must be finished before this pass ends
            // and the float goes away.
            EXPECT_EQ(tweens.activeCount(), 0u) << toString(curve);
        }
    }
}

TEST_F(TweenTest, PlainFloatsRunFromAndByTweens) {
    float from = 3, by = 1;
    tweens.from(kTarget, &from, 10.0f, 0.5f);
    EXPECT_EQ(from, 10);
    // The two relative tweens share one float and add up: 1 + 2 + 1 = 4.
    tweens.by(kTarget, &by, 2.0f, 0.5f);
    tweens.by(kTarget, &by, 1.0f, 0.5f);
    run(0.25f);
    EXPECT_GT(from, 3);
    EXPECT_LT(from, 10);
    runOut();
    EXPECT_EQ(from, 3);
    EXPECT_FLOAT_EQ(by, 4);
}

// A plain float's tween changed while it runs (its curve, its loops, a pause, a kill whose slot
// a new tween takes at once) goes on exactly as the same tween through a setter does.
TEST_F(TweenTest, PlainFloatsFollowChangesWhileRunning) {
    const std::function<void(TweenHandle)> changes[] = {
        [](TweenHandle h) { h.setEase(Ease::InOutBounce); },
        [](TweenHandle h) { h.setLoops(4, LoopType::Yoyo); },
        [](TweenHandle h) { h.pause(); },
    };
    for (std::size_t c = 0; c < std::size(changes); ++c) {
        float plain = 2;
        x = 2;
        TweenHandle viaSetter =
            tweens.to(kTarget, getX(), setX(), 7.0f, 0.3f).setEase(Ease::Linear);
        TweenHandle inPlace = tweens.to(kOther, &plain, 7.0f, 0.3f).setEase(Ease::Linear);
        for (int frame = 0; frame < 90; ++frame) {
            // Frame 6 is about 0.09 s into the 0.3 s, so the change hits a tween in mid-flight,
            // and both handles get it between the same two updates.
            if (frame == 6) {
                changes[c](viaSetter);
                changes[c](inPlace);
            }
            // This resumes the paused pair. The pair with the new curve has ended by now and its
            // dead handles ignore the call; the looping pair is already playing.
            if (frame == 30) {
                viaSetter.play();
                inPlace.play();
            }
            tweens.update(1.0f / 64);
            ASSERT_FLOAT_EQ(plain, x) << "change " << c << " frame " << frame;
        }
        // No tween may keep the address of plain beyond this pass.
        tweens.killAll();
    }
    float plain = 2;
    float other = 0;
    tweens.to(kOther, &plain, 7.0f, 1.0f);
    tweens.update(0.1f);
    tweens.kill(kOther);
    // The slot must forget the old address along with the old tween, or the new one would go on
    // moving plain.
    tweens.to(kOther, &other, 5.0f, 1.0f).setEase(Ease::Linear);  // takes the freed slot
    const float left = plain;
    tweens.update(0.1f);
    EXPECT_EQ(plain, left);
    EXPECT_GT(other, 0);
}

// A callback that kills a plain float's tween later in the frame it was already reached in: the
// float is not written after the kill (its owner may be gone).
TEST_F(TweenTest, APlainFloatKilledLaterInTheFrameIsNotWritten) {
    // This tween starts first and so is reached first; the other one's callback then kills it in
    // the same frame. The tween runs between 0 and 1, so 42 can survive only if nothing is written
    // after the kill.
    float y = 0;
    tweens.to(kOther, &y, 1.0f, 1.0f).setEase(Ease::InOutSine);
    tweens.to(kTarget, getX(), setX(), 1.0f, 0.1f).onComplete([&] {
        tweens.kill(kOther);
        y = 42;
    });
    tweens.update(0.05f);  // both running: the next frame reaches y's in its plain pass
    EXPECT_GT(y, 0);
    tweens.update(0.05f);
    EXPECT_EQ(y, 42);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

}  // namespace
}  // namespace bw::test
