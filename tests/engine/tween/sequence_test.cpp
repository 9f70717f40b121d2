/*
 * Plays sequences on a hand-stepped clock and checks the tweened values, the callbacks and what is
 * still active. A typical test places tweens, intervals, callbacks or other sequences on a time
 * line, steps time with run() and compares x, p or events with values worked out by hand. The
 * values, the clock and the manager come from the fixture, so positions and callback times belong
 * to the same frames. Building comes before the first update, because a sequence that has started
 * takes no more entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tween_fixture.h"

namespace bw::test {
namespace {

constexpr TargetId kTarget = 7;
constexpr TargetId kOther = 8;

class SequenceTest : public TweenTest {
  protected:
    std::vector<std::pair<std::string, float>> events;
    // The name is copied into the callback, but `now` is read when the callback runs. run()
    // advances `now` before it updates, so the stamp is the time at the end of that frame.
    auto record(std::string name) {
        return [this, name] { events.emplace_back(name, now); };
    }
    // Linear easing keeps expected values simple fractions of the way. `end` is absolute, and the
    // start is whatever x holds when this tween's turn comes.
    TweenHandle linearX(float end, float duration) {
        return tweens.to(kTarget, getX(), setX(), end, duration).setEase(Ease::Linear);
    }
};

// The second tween starts from 10, where the first left x, not from the 0 x had at building time.
// At 1.25 s it is halfway through its 0.5 s, so x is 5.
TEST_F(SequenceTest, AppendChainsFromWhereThePreviousEnded) {
    auto s = tweens.sequence();
    s.append(linearX(10, 1.0f)).append(linearX(0, 0.5f));
    EXPECT_FLOAT_EQ(s.duration(), 1.5f);
    run(0.5f);
    EXPECT_NEAR(x, 5, 1e-4);
    run(0.5f);
    EXPECT_EQ(x, 10);
    run(0.25f);
    EXPECT_NEAR(x, 5, 1e-4);
    run(0.25f);
    EXPECT_EQ(x, 0);
    EXPECT_FALSE(s.isActive());
    EXPECT_EQ(tweens.activeCount(), 0u);
}

// A joined tween shares the start of the last appended one and leaves the append point alone: the
// third tween still begins at 1.0 s. At 0.25 s p.x is halfway to 2, and at 1.25 s x is halfway
// from 1 to 3.
TEST_F(SequenceTest, JoinRunsWithTheLastAppended) {
    auto s = tweens.sequence();
    s.append(linearX(1, 1.0f))
        .join(tweens.to(kTarget, getP(), setP(), Vec3{2, 0, 0}, 0.5f).setEase(Ease::Linear))
        .append(linearX(3, 0.5f));
    EXPECT_FLOAT_EQ(s.duration(), 1.5f);
    run(0.25f);
    EXPECT_NEAR(x, 0.25f, 1e-4);
    EXPECT_NEAR(p.x, 1, 1e-4);
    run(0.75f);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(p.x, 2);
    run(0.25f);
    EXPECT_NEAR(x, 2, 1e-4);
}

// Entries are added out of order but run by time. The callback at 1.0 s sets the end so far, the
// interval moves it to 1.5 s, and the appended callback lands there.
TEST_F(SequenceTest, InsertsAndCallbacksAtAbsoluteTimes) {
    auto s = tweens.sequence();
    s.insertCallback(0, record("zero"))
        .insert(0.5f, linearX(1, 0.25f))
        .insertCallback(1.0f, record("one"))
        .insertCallback(0.25f, record("quarter"))
        .appendInterval(0.5f)
        .appendCallback(record("end"));
    EXPECT_FLOAT_EQ(s.duration(), 1.5f);
    // Set after building, so the inserted tween must read 0.5 as its start. At 0.625 s it is
    // halfway from 0.5 to 1, which gives 0.75.
    x = 0.5f;
    EXPECT_TRUE(events.empty());
    run(1.0f / 64);  // callbacks at 0 fire on the first update
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "zero");
    run(0.5f - 1.0f / 64);
    EXPECT_EQ(x, 0.5f);  // the tween at 0.5 s has not started
    run(0.125f);
    EXPECT_NEAR(x, 0.75f, 1e-4);
    run(1.0f);
    // Comparing floats exactly works here because sums of 1/64 have no rounding at these sizes.
    // "zero" is stamped 1/64, the end of the first frame.
    const std::vector<std::pair<std::string, float>> expected = {
        {"zero", 1.0f / 64}, {"quarter", 0.25f}, {"one", 1.0f}, {"end", 1.5f}};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(x, 1);
}

// The delay counts towards the length: 0.25 + 0.5 = 0.75 s. At 0.5 s the tween has run for 0.25 s
// and stands at half.
TEST_F(SequenceTest, NestedTweenDelayMovesItsPlace) {
    auto s = tweens.sequence();
    s.append(linearX(1, 0.5f).setDelay(0.25f));
    EXPECT_FLOAT_EQ(s.duration(), 0.75f);
    run(0.25f);
    EXPECT_EQ(x, 0);
    run(0.25f);
    EXPECT_NEAR(x, 0.5f, 1e-4);
}

TEST_F(SequenceTest, NestedSequencePlaysWhereItWasPlaced) {
    // A glass that grows and turns for 0.9 s, then drops that fly, each with a callback.
    float scale = 1;
    auto glass = tweens.sequence();
    glass
        .insert(0, tweens.from(
                       kTarget, [&] { return scale; }, [&](float v) { scale = v; }, 0.0f, 0.6f))
        .insert(0, tweens.rotate(kTarget, getX(), setX(), 0.0f, 0.9f).setEase(Ease::InExpo));
    // The rotation has not started yet, so it will turn from 30 to 0, although x was 0 when it was
    // made.
    x = 30;
    EXPECT_EQ(scale, 0);  // from-tweens take their start at once
    auto drops = tweens.sequence();
    drops.insertCallback(0, record("fly"))
        .insert(0, tweens.jump(kOther, getP(), setP(), Vec3{10, 0, 0}, 3, 1, 0.5f))
        .insertCallback(0.5f, record("land"));
    // The longest entry so far ends at 0.9 s, so the drops start there and the whole lasts 0.9 +
    // 0.5 = 1.4 s.
    glass.append(drops);
    EXPECT_FLOAT_EQ(glass.duration(), 1.4f);
    EXPECT_TRUE(drops.isNested());
    runOut();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].first, "fly");
    // 0.9 s falls between two frames of 1/64 s, hence a tolerance of one frame.
    EXPECT_NEAR(events[0].second, 0.9f, 1.0f / 64);
    EXPECT_NEAR(events[1].second, 1.4f, 1.0f / 64);
    EXPECT_EQ(scale, 1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(p, (Vec3{10, 0, 0}));
}

TEST_F(SequenceTest, ASequenceNestsOnlyOnce) {
    x = 1;
    auto pulse = tweens.sequence();
    pulse.append(tweens.by(kTarget, getX(), setX(), 0.5f, 0.25f).setEase(Ease::Linear))
        .append(tweens.by(kTarget, getX(), setX(), -0.5f, 0.25f).setEase(Ease::Linear));
    auto d = tweens.sequence();
    // The first placement holds: the pulse runs from 1.0 to 1.5 s. Had the second insert moved it
    // to 0.5 s, x would already be off 1 at 0.75 s.
    d.insert(1.0f, pulse);
    d.insert(0.5f, pulse);  // a second drop lands earlier: no effect
    EXPECT_TRUE(capture.contains("only once"));
    EXPECT_FLOAT_EQ(d.duration(), 1.5f);
    run(0.75f);
    EXPECT_EQ(x, 1);
    run(0.5f);
    EXPECT_NEAR(x, 1.5f, 1e-4);
    run(0.25f);
    EXPECT_NEAR(x, 1, 1e-4);
}

// Without a parent the same pulse starts with the next update. The second relative tween starts
// from 1.5, so -0.5 brings x back to 1.
TEST_F(SequenceTest, AnUnnestedSequenceRunsOnItsOwn) {
    x = 1;
    auto pulse = tweens.sequence();
    pulse.append(tweens.by(kTarget, getX(), setX(), 0.5f, 0.25f).setEase(Ease::Linear))
        .append(tweens.by(kTarget, getX(), setX(), -0.5f, 0.25f).setEase(Ease::Linear));
    run(0.25f);
    EXPECT_NEAR(x, 1.5f, 1e-4);
    run(0.25f);
    EXPECT_NEAR(x, 1, 1e-4);
}

// duration(true) counts the loops, 3 x 0.5 s. At 0.625 s the second loop is 0.125 s in, so x is
// 0.25. The inner onComplete runs once per loop, the sequence's own just once at the end.
TEST_F(SequenceTest, RestartLoopsRewindAndFireCallbacksEachLoop) {
    int completed = 0, innerCompleted = 0;
    auto s = tweens.sequence();
    s.append(linearX(1, 0.5f).onComplete([&] { ++innerCompleted; }))
        .insertCallback(0.25f, record("mid"))
        .setLoops(3)
        .onComplete([&] { ++completed; });
    EXPECT_EQ(s.duration(true), 1.5f);
    run(0.625f);
    EXPECT_NEAR(x, 0.25f, 1e-4);
    run(1.0f);
    EXPECT_EQ(events.size(), 3u);
    EXPECT_EQ(innerCompleted, 3);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(x, 1);
}

TEST_F(SequenceTest, YoyoLoopsPlayBackwards) {
    auto s = tweens.sequence();
    s.append(linearX(1, 0.5f)).insertCallback(0.25f, record("mid")).setLoops(2, LoopType::Yoyo);
    run(0.75f);
    EXPECT_NEAR(x, 0.5f, 1e-4);
    run(0.25f);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(events.size(), 2u);  // passed once each way
    EXPECT_FALSE(s.isActive());
}

// 10.25 s hold 20 full laps of 0.5 s and half of the next one.
TEST_F(SequenceTest, EndlessSequenceKeepsLooping) {
    auto s = tweens.sequence();
    s.append(linearX(1, 0.5f)).appendCallback(record("lap")).setLoops(-1);
    run(10.25f);
    EXPECT_EQ(events.size(), 20u);
    EXPECT_NEAR(x, 0.5f, 1e-4);
    EXPECT_TRUE(s.isActive());
}

// A kill counts a sequence as one, without adding the tweens inside it. By the second kill the p
// tween has gone with `owned`, so kOther matches just the x tween in `plain`.
TEST_F(SequenceTest, KillByTargetReachesSequencesAndTheTweensInside) {
    auto owned = tweens.sequence(kTarget);
    owned.append(tweens.to(kOther, getP(), setP(), Vec3{1, 0, 0}, 1.0f));
    auto plain = tweens.sequence();
    plain.append(tweens.to(kOther, getX(), setX(), 1.0f, 1.0f))
        .appendCallback(record("plain done"));
    run(0.25f);
    EXPECT_TRUE(tweens.isTweening(kTarget));
    EXPECT_TRUE(tweens.isTweening(kOther));

    EXPECT_EQ(tweens.kill(kTarget), 1);  // the sequence, with the tween inside it
    EXPECT_FALSE(owned.isActive());
    const Vec3 stopped = p;
    EXPECT_EQ(tweens.kill(kOther), 1);  // the tween inside the plain sequence
    const float xStopped = x;
    EXPECT_TRUE(plain.isActive());
    runOut();
    EXPECT_EQ(p, stopped);
    EXPECT_EQ(x, xStopped);
    EXPECT_EQ(events.size(), 1u);  // the plain sequence went on without it
    EXPECT_EQ(tweens.activeCount(), 0u);
}

// Completing runs what is left of the time line: the callback at 0.75 s and the second tween,
// which starts at 1.0 s and has target 0.
TEST_F(SequenceTest, KillWithCompletionFinishesTheSequence) {
    int completed = 0;
    auto s = tweens.sequence(kTarget);
    s.append(linearX(2, 1.0f))
        .insertCallback(0.75f, record("late"))
        .append(tweens.to(0, getP(), setP(), Vec3{0, 3, 0}, 1.0f))
        .onComplete([&] { ++completed; });
    run(0.25f);
    EXPECT_EQ(tweens.kill(kTarget, true), 1);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(p, (Vec3{0, 3, 0}));
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

// On the frame at 0.5 s the tween moves x before the callbacks run, so x stays at half. Of two
// callbacks at one time the first added runs first, and its kill stops the other.
TEST_F(SequenceTest, CallbackThatKillsItsOwnSequence) {
    auto s = tweens.sequence(kTarget);
    s.append(linearX(1, 1.0f))
        .insertCallback(0.5f, [this] { tweens.kill(kTarget); })
        .insertCallback(0.5f, record("same time, later"))
        .insertCallback(0.75f, record("later"));
    run(2.0f);
    EXPECT_TRUE(events.empty());
    EXPECT_NEAR(x, 0.5f, 1e-4);
    EXPECT_FALSE(s.isActive());
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(SequenceTest, NestedTweensAreDrivenByTheirSequence) {
    auto s = tweens.sequence();
    auto t = linearX(1, 0.5f);
    s.append(t).pause();
    t.play();  // has no say of its own any more
    run(0.25f);
    EXPECT_EQ(x, 0);
    EXPECT_TRUE(t.isNested());
    s.play();
    run(0.25f);
    EXPECT_NEAR(x, 0.5f, 1e-4);
}

// Both calls come too late: `running` has started, so it can't be nested, and `s` has started, so
// it takes no callback. `running` goes on alone to its end.
TEST_F(SequenceTest, RunningTweensAndSequencesStayAsTheyAre) {
    auto running = linearX(1, 1.0f);
    auto s = tweens.sequence();
    s.append(tweens.to(0, getP(), setP(), Vec3{1, 1, 1}, 0.5f));
    run(0.25f);
    s.append(running);
    EXPECT_TRUE(capture.contains("already started"));
    EXPECT_FALSE(running.isNested());
    EXPECT_FLOAT_EQ(s.duration(), 0.5f);
    s.insertCallback(0, record("late"));
    run(1.0f);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(x, 1);
}

TEST_F(SequenceTest, NestedSequencesAndCallbacksCantChangeThings) {
    auto inner = tweens.sequence();
    inner.append(linearX(1, 0.5f));
    auto outer = tweens.sequence();
    outer.append(inner);
    inner.appendInterval(1.0f);  // nested: refused
    EXPECT_TRUE(capture.contains("nested in another can't change"));
    EXPECT_FLOAT_EQ(outer.duration(), 0.5f);
    // An update from inside a callback is refused and logged, so frames can't nest.
    outer.insertCallback(0.25f, [this] { tweens.update(1.0f); });
    run(0.5f);
    EXPECT_TRUE(capture.contains("can't be updated from inside a tween callback"));
    EXPECT_EQ(x, 1);
}

// A sequence of zero length still needs an update to run its callbacks, and ends in that same
// update.
TEST_F(SequenceTest, CallbacksOnlyAtZeroRunOnTheFirstUpdate) {
    int calls = 0;
    auto s = tweens.sequence();
    s.insertCallback(0, [&] { ++calls; }).insertCallback(0, [&] { ++calls; });
    EXPECT_EQ(s.duration(), 0);
    tweens.update(0.01f);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(s.isActive());
}

// No update has run yet, so complete() has to start the tween, finish it and run the callback
// within the call.
TEST_F(SequenceTest, CompleteRunsEverythingLeft) {
    auto s = tweens.sequence();
    s.append(linearX(5, 1.0f)).appendCallback(record("end"));
    s.complete();
    EXPECT_EQ(x, 5);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_FALSE(s.isActive());
}

// On the way back the tweens run in reverse order and keep the starts they read going forward. At
// 1.25 s x is halfway from 3 to 1, and at 1.75 s halfway from 1 to 0.
TEST_F(SequenceTest, SequenceInsideAYoyoSequenceRewinds) {
    auto inner = tweens.sequence();
    inner.append(linearX(1, 0.5f)).append(linearX(3, 0.5f));
    auto outer = tweens.sequence();
    outer.append(inner).setLoops(2, LoopType::Yoyo);
    run(1.0f);
    EXPECT_EQ(x, 3);
    run(0.25f);
    EXPECT_NEAR(x, 2, 1e-4);
    run(0.5f);
    EXPECT_NEAR(x, 0.5f, 1e-4);
    run(0.25f);
    EXPECT_EQ(x, 0);
}

}  // namespace
}  // namespace bw::test
