/*
 * Pins down what happens within one engine frame and in which order: input hooks, Start, update
 * hooks, Update, routine steps, tweens, LateUpdate, render hooks, end-of-frame routines, destroys
 * and the closing hooks. Hooks, callbacks, routines and tweens all note themselves in one journal,
 * so a single string shows how they interleave. Further tests cover the clock, pausing, the
 * lifetime of routines and tweens, and hooks removed during shutdown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "recorder.h"

namespace bw::test {
namespace {

// Counts frames in a routine, as a splash hide or a machine loop would wait.
class Ticker : public Component {
    BW_COMPONENT(Ticker)
    int ticks = 0;
    // Kept from the latest begin(), so tests can ask whether that routine still runs.
    RoutineHandle handle;

    // Waits before it counts, so ticks is the number of frames that resumed the routine; starting
    // it adds nothing. It never returns and ends only when it is stopped.
    Routine tick() {
        for (;;) {
            co_await NextFrame{};
            ++ticks;
        }
    }
    void begin() { handle = startRoutine(tick()); }
};

class Frame : public ::testing::Test, public EngineFixture {};

TEST_F(Frame, PhasesRunInTheDocumentedOrder) {
    GameObject& host = make("host");
    Recorder& r = record(host, "c");
    Ticker& t = host.addComponent<Ticker>();
    // A coroutine lambda reads its captures through the closure object, so that object has to
    // outlive the routine. Calling an unnamed lambda inside startRoutine() would leave the
    // captures dangling at the first resume.
    auto routine = [&]() -> Routine {
        co_await NextFrame{};
        journal.note("routine");
        co_await EndOfFrame{};
        journal.note("endOfFrame");
    };
    // Start runs inside the first frame, so everything set up here meets a frame already under
    // way: the tween still fires in it, the routine has to wait, and the destroy takes effect at
    // its end.
    r.onStart = [&](Recorder&) {
        t.startRoutine(routine());
        engine.tweens().delayedCall(0, 0, [&] { journal.note("tween"); });
        engine.destroy(host);
    };
    engine.addFrameHook(FramePhase::Input, [&] { journal.note("input"); });
    engine.addFrameHook(FramePhase::Update, [&] { journal.note("update"); });
    engine.addFrameHook(FramePhase::Render, [&] { journal.note("render"); });
    engine.addFrameHook(FramePhase::FrameEnd, [&] { journal.note("end"); });
    journal.take();

    engine.frame(0.1f);  // the routine waits for the next frame; the tween starts now
    engine.frame(0.1f);
    // The second frame holds only the four hooks. Neither "routine" nor "endOfFrame" appears,
    // since the owner was destroyed before the routine's first resume.
    EXPECT_EQ(journal.take(),
              "input c.Start update c.Update tween c.LateUpdate render c.OnDisable c.OnDestroy "
              "end input update render end")
        << "a destroyed component's routine never resumes";
}

TEST_F(Frame, RoutineStepsAndTweensInterleaveWithUpdate) {
    GameObject& host = make("host");
    Recorder& r = record(host, "c");
    Ticker& t = host.addComponent<Ticker>();
    auto routine = [&]() -> Routine {
        for (int i = 0; i < 2; ++i) {
            co_await NextFrame{};
            journal.note("routine");
        }
        co_await EndOfFrame{};
        journal.note("endOfFrame");
    };
    // Started between frames, the routine resumes in the very next one. A routine started from
    // within a frame, as in the test above, would wait until the frame after.
    t.startRoutine(routine());
    float value = 0;
    // The tween lasts 0.15 s and the frames 0.1 s, so it is under way after the first frame and
    // past its end after the second, where the value must land on exactly 1.
    engine.tweens().to(
        host.id(), [&] { return value; },
        [&](float v) {
            value = v;
            journal.note("tween");
        },
        1.0f, 0.15f);
    engine.addFrameHook(FramePhase::Render, [&] { journal.note("render"); });
    (void)r;
    journal.take();
    engine.frame(0.1f);
    EXPECT_EQ(journal.take(), "c.Start c.Update routine tween c.LateUpdate render");
    engine.frame(0.1f);
    // The second loop pass finishes in this frame, and the wait for EndOfFrame that follows is met
    // in the same frame, after rendering.
    EXPECT_EQ(journal.take(), "c.Update routine tween c.LateUpdate render endOfFrame");
    EXPECT_EQ(value, 1.0f);
}

TEST_F(Frame, TimeIsTheFramesStartTime) {
    GameObject& host = make("host");
    std::vector<double> seen;
    record(host, "c").onUpdate = [&](Recorder& self) {
        seen.push_back(self.time().time);
        EXPECT_FLOAT_EQ(self.time().deltaTime, 0.25f);
    };
    engine.frame(0.25f);
    engine.frame(0.25f);
    // The clock moves before Update runs, so the first frame already reads 0.25. Quarters are
    // exact in binary, which allows the exact comparison.
    EXPECT_EQ(seen, (std::vector<double>{0.25, 0.5}));
    EXPECT_EQ(engine.time().frameCount, 2);
}

// A full-screen card's pause: what runs through it goes on, the rest of the game gets no time
// at all (no Start, Update, routine step or tween), and picks up where it was afterwards.
TEST_F(Frame, ACardPauseHoldsAllButWhatRunsThroughIt) {
    GameObject& scene = make("scene");
    Recorder& c = record(scene, "c");
    Ticker& ticker = scene.addComponent<Ticker>();
    ticker.begin();
    float value = 0;
    engine.tweens().to(
        scene.id(), [&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f);
    GameObject& card = make("card");
    // Set on the root only; the Recorder sits on a child, so the setting has to reach down the
    // tree.
    engine.setRunsWhilePaused(card);
    GameObject& cardPart = make("part", &card);
    record(cardPart, "card");
    std::vector<bool> heard;
    engine.addPauseListener([&](bool paused) { heard.push_back(paused); });
    engine.addFrameHook(FramePhase::Render, [&] { journal.note("render"); });
    // One normal frame first: it uses up the Start calls, gives the ticker its first tick and
    // moves the tween by 0.1 s.
    engine.frame(0.1f);
    (void)c;
    journal.take();
    const int ticks = ticker.ticks;
    const float tweened = value;

    engine.setPaused(PauseReason::Card, true);
    record(make("late"), "late");  // made under the card: it starts once the card is gone
    for (int i = 0; i < 3; ++i)
        engine.frame(0.1f);
    // Awake and OnEnable belong to adding the component, so they are not held back by the pause;
    // Start is. Render hooks go on in each paused frame.
    EXPECT_EQ(journal.take(),
              "late.Awake late.OnEnable card.Update card.LateUpdate render card.Update "
              "card.LateUpdate render card.Update card.LateUpdate render");
    EXPECT_EQ(ticker.ticks, ticks);
    EXPECT_EQ(value, tweened);
    // Game time stays at the one unpaused frame, while real time counts all four frames of 0.1 s.
    // Even the card's own parts read a deltaTime of 0.
    EXPECT_NEAR(engine.time().time, 0.1, 1e-6);
    EXPECT_EQ(engine.time().deltaTime, 0.0f);
    EXPECT_NEAR(engine.time().realTime, 0.4, 1e-6);

    engine.setPaused(PauseReason::Card, false);
    engine.frame(0.1f);
    // The delayed Start comes first, then the updates run in the order the components were made,
    // with the card's in its usual place among them.
    EXPECT_EQ(journal.take(),
              "late.Start c.Update card.Update late.Update c.LateUpdate card.LateUpdate "
              "late.LateUpdate render");
    EXPECT_EQ(ticker.ticks, ticks + 1);
    EXPECT_NEAR(value, 0.36f, 1e-4);  // out-quad at 0.2 of 1 s: the paused frames did not count
    EXPECT_NEAR(engine.time().time, 0.2, 1e-6);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

// The window's pause (minimised) stops every frame, the card's own too; the two reasons add up.
TEST_F(Frame, AWindowPauseStopsWholeFramesAndReasonsAddUp) {
    GameObject& card = make("card");
    engine.setRunsWhilePaused(card);
    record(card, "card");
    engine.addFrameHook(FramePhase::Input, [&] { journal.note("input"); });
    std::vector<bool> heard;
    engine.addPauseListener([&](bool paused) { heard.push_back(paused); });
    engine.frame(0.1f);
    journal.take();
    engine.setPaused(PauseReason::Card, true);
    engine.setPaused(PauseReason::Window, true);
    // With the window paused not even the input hook runs, and the frame is not counted.
    engine.frame(0.1f);
    EXPECT_EQ(journal.take(), "");
    EXPECT_EQ(engine.time().frameCount, 1);
    engine.setPaused(PauseReason::Window, false);
    // Lifting one reason leaves the other in force, so the engine goes back to the card's kind of
    // pause.
    EXPECT_TRUE(engine.paused());
    engine.frame(0.1f);
    EXPECT_EQ(journal.take(), "input card.Update card.LateUpdate");
    engine.setPaused(PauseReason::Card, false);
    // Listeners hear only the change between running and paused: true at the first reason, false
    // when the last one goes. Adding or lifting the window reason in between is silent.
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST_F(Frame, InvalidFrameTimeCountsAsZeroWithAWarning) {
    // Each bad value still makes a full frame that is counted and warned about, but it moves the
    // clock by nothing. A NaN or infinity added to the time would stay there for good.
    for (float bad : {std::nanf(""), -0.5f, std::numeric_limits<float>::infinity()}) {
        engine.frame(bad);
        EXPECT_EQ(engine.time().time, 0.0) << bad;
        EXPECT_EQ(engine.time().deltaTime, 0.0f) << bad;
    }
    EXPECT_EQ(capture.count(LogLevel::Warning), 3);
    EXPECT_EQ(engine.time().frameCount, 3);
    engine.frame(0.25f);
    EXPECT_EQ(engine.time().time, 0.25) << "the clock goes on";
}

TEST_F(Frame, DeactivationStopsRoutinesButDisablingDoesNot) {
    GameObject& parent = make("parent");
    GameObject& host = make("host", &parent);
    Ticker& t = host.addComponent<Ticker>();
    t.begin();
    engine.frame(0.1f);
    engine.frame(0.1f);
    EXPECT_EQ(t.ticks, 2);

    t.setEnabled(false);
    engine.frame(0.1f);
    EXPECT_EQ(t.ticks, 3) << "a disabled component's routines go on";

    // The object's own flag stays on; it is the loss of activity in the hierarchy that ends the
    // routine.
    parent.setActive(false);  // the parent, not the object itself
    EXPECT_FALSE(engine.routines().isRunning(t.handle));
    parent.setActive(true);
    engine.frame(0.1f);
    EXPECT_EQ(t.ticks, 3) << "reactivation does not bring them back";
}

TEST_F(Frame, DestroyStopsRoutinesAndStopAllStopsOnlyTheOwners) {
    GameObject& a = make("a");
    GameObject& b = make("b");
    Ticker& ta = a.addComponent<Ticker>();
    Ticker& tb = b.addComponent<Ticker>();
    ta.begin();
    tb.begin();
    // Copied out because the component that holds it is gone after the next frame.
    const RoutineHandle handle = ta.handle;
    engine.destroy(a);
    engine.frame(0.1f);
    EXPECT_FALSE(engine.routines().isRunning(handle));

    EXPECT_TRUE(engine.routines().isRunning(tb.handle));
    tb.stopAllRoutines();
    EXPECT_FALSE(engine.routines().isRunning(tb.handle));
    tb.begin();
    tb.stopRoutine(tb.handle);
    // Zero here covers all three routines: the one destroyed with its owner, the one ended by
    // stopAllRoutines() and the one stopped by its handle.
    EXPECT_EQ(engine.routines().activeCount(), 0u);
}

TEST_F(Frame, RoutineOnAnInactiveObjectIsRefusedWithOneError) {
    GameObject& host = make("sleepy");
    host.setActive(false);
    Ticker& t = host.addComponent<Ticker>();
    t.begin();
    // A refused start gives back an empty handle, and the error names the object so that it can be
    // found.
    EXPECT_FALSE(t.handle);
    EXPECT_EQ(capture.count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.contains("'sleepy'"));
}

TEST_F(Frame, RoutineCanWaitForATween) {
    GameObject& host = make("host");
    Ticker& t = host.addComponent<Ticker>();
    float value = 0;
    bool resumed = false;
    // 0.375 is three frames of 0.125 s, both exact in binary, so the tween ends precisely in the
    // third frame. Routines step before tweens, so the waiter notices the end one frame later, in
    // the fourth.
    TweenHandle tween = engine.tweens().to(
        host.id(), [&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.375f);
    auto waiter = [&]() -> Routine {
        co_await waitForTween(engine.tweens(), tween);
        resumed = true;
    };
    t.startRoutine(waiter());
    engine.frame(0.125f);
    engine.frame(0.125f);
    engine.frame(0.125f);  // the tween completes in this frame's tween phase, after routines
    EXPECT_FALSE(resumed);
    engine.frame(0.125f);
    EXPECT_TRUE(resumed);
    EXPECT_EQ(value, 1.0f);
}

TEST_F(Frame, TweensOfADestroyedObjectOrComponentDieQuietly) {
    GameObject& host = make("host");
    const ObjectId hostId = host.id();
    const ObjectId partId = host.addComponent<Ticker>().id();
    float a = 0, b = 0;
    // One tween is owned by the object and one by its component, each under its own id, so
    // destroying the object has to end both.
    engine.tweens().to(
        hostId, [&] { return a; }, [&](float v) { a = v; }, 1.0f, 1.0f);
    engine.tweens().to(
        partId, [&] { return b; }, [&](float v) { b = v; }, 1.0f, 1.0f);
    engine.frame(0.1f);
    engine.destroy(host);
    engine.frame(0.1f);
    // Sampled after the frame that destroyed the host, because the tweens still moved in that
    // frame before the destroy was carried out.
    const float aAtDeath = a, bAtDeath = b;
    EXPECT_FALSE(engine.tweens().isTweening(hostId));
    EXPECT_FALSE(engine.tweens().isTweening(partId));
    engine.frame(0.1f);
    EXPECT_EQ(a, aAtDeath) << "not completed, not moved";
    EXPECT_EQ(b, bAtDeath);
    EXPECT_LT(a, 1.0f);
    EXPECT_EQ(capture.lines.size(), 0u);
}

TEST_F(Frame, HooksCanBeRemovedAndNestedFramesAreRefused) {
    int inputs = 0;
    const Engine::HookId id = engine.addFrameHook(FramePhase::Input, [&] { ++inputs; });
    // Calls frame() from within a frame. Each of the two outer frames is refused one nested call,
    // hence two errors, and the frame count stays at 2.
    engine.addFrameHook(FramePhase::Render, [&] { engine.frame(0.1f); });
    engine.frame(0.1f);
    engine.removeFrameHook(id);
    engine.frame(0.1f);
    EXPECT_EQ(inputs, 1);
    EXPECT_EQ(capture.count(LogLevel::Error), 2);
    EXPECT_EQ(engine.time().frameCount, 2);
}

// A service that hooks into the frame and unhooks when it goes, as the UI system would.
struct HookedService {
    Engine& engine;
    Engine::HookId id;
    int* frames;
    HookedService(Engine& e, int* counter)
        : engine(e),
          id(e.addFrameHook(FramePhase::Render, [counter] { ++*counter; })),
          frames(counter) {}
    // Runs while the engine itself is being torn down, so the engine's hook list must still exist
    // at that point; services have to go before the hooks.
    ~HookedService() { engine.removeFrameHook(id); }
};

TEST(FrameShutdown, ServicesMayRemoveTheirHooksWhenTheEngineGoes) {
    Log log;
    int frames = 0;
    {
        // The inner scope ends the engine while the log and the counter, which it and the hook
        // refer to, are still alive.
        Engine engine(log);
        engine.services().emplace<HookedService>(engine, &frames);
        engine.frame(1.0f / 60);
    }  // ASan reports a use after free here if the hooks went first
    EXPECT_EQ(frames, 1);
}

}  // namespace
}  // namespace bw::test
