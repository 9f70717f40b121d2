/*
 * Drives a coroutine scheduler through simulated frames and checks which routine resumes in which
 * frame, in what order, and when its coroutine frame is destroyed. A test starts routines under an
 * owner number, then steps the clock; the routines write frame numbers, ids or counters through
 * references, and the test compares those with the expected values. One frame is beginFrame with
 * the new time, then the update code, then resumeFrame, then resumeEndOfFrame, and many
 * expectations depend on that order. Errors are checked through a captured log, since the
 * scheduler reports them there. The last tests cover the scheduler's destruction and coroutine
 * frames that move between threads.
 */
#include "engine/routine/routine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/time.h"

namespace bw {
namespace {

// Runs frames the way the engine loop does, with a fixed step of 1/60 s.
class RoutineTest : public ::testing::Test {
  protected:
    // Declaration order matters here: log is built on capture's sink and scheduler on log.
    // Destruction runs in reverse, so the scheduler goes while its log still exists.
    LogCapture capture;
    Log log{capture.sink()};
    RoutineScheduler scheduler{log};
    Time time;

    // Opens frame 0, so a test may start routines before its first frame() call. That first call
    // is then frame 1, which is why so many expected values begin at 1.
    RoutineTest() { scheduler.beginFrame(time.time, time.frameCount); }

    // Starts the next frame; `update` stands for the components' Update.
    template <typename F>
    void frame(F&& update) {
        // The clock moves before beginFrame, so a wait begun in update counts from this frame's
        // time and not from the previous one.
        time.advance(1.0f / 60.0f);
        scheduler.beginFrame(time.time, time.frameCount);
        update();
        scheduler.resumeFrame();
        scheduler.resumeEndOfFrame();
    }
    void frame() {
        frame([] {});
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
};

// Notes its frame's destruction, so tests see that a stopped frame is really gone.
struct Alive {
    int* count;
    explicit Alive(int* c) : count(c) { ++*count; }
    ~Alive() { --*count; }
};

// Leaves waits + 1 entries: one from inside start and one after each wait. The coroutine keeps
// references, not copies, so time and seen must outlive it.
Routine recordFrames(const Time& time, std::vector<std::int64_t>& seen, int waits) {
    seen.push_back(time.frameCount);
    for (int i = 0; i < waits; ++i) {
        co_await NextFrame{};
        seen.push_back(time.frameCount);
    }
}

TEST_F(RoutineTest, StartRunsToTheFirstWaitAndNextFrameResumesInTheFollowingFrame) {
    std::vector<std::int64_t> seen;
    // Started in frame 1's update, the routine notes 1 at once. The resumeFrame that follows in
    // the same frame must not end its NextFrame wait, or 1 would appear twice.
    frame([&] { scheduler.start(7, recordFrames(time, seen, 2)); });  // frame 1
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1}));
    EXPECT_EQ(scheduler.activeCount(), 1u);
    // Runs frames 2 to 4. Two waits need only frames 2 and 3, so frame 4 shows that nothing is
    // added after the end.
    frames(3);
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(scheduler.activeCount(), 0u);
}

TEST_F(RoutineTest, RoutineStartedDuringResumeFrameWaitsForTheNextFrameToo) {
    std::vector<std::int64_t> inner;
    // The routine gets what it needs as parameters, which live in the coroutine frame. Captures
    // would stay in the lambda object, and that would have to outlive each suspension.
    auto outer = [](RoutineScheduler& s, const Time& t,
                    std::vector<std::int64_t>& seen) -> Routine {
        co_await NextFrame{};
        s.start(0, recordFrames(t, seen, 1));
    };
    scheduler.start(0, outer(scheduler, time, inner));
    frame();  // frame 1: outer resumes and starts inner, which waits
    EXPECT_EQ(inner, (std::vector<std::int64_t>{1}));
    frame();
    EXPECT_EQ(inner, (std::vector<std::int64_t>{1, 2}));
}

TEST_F(RoutineTest, RoutineWithoutWaitsEndsInsideStart) {
    auto done = [](bool& flag) -> Routine {
        flag = true;
        co_return;
    };
    bool ran = false;
    const RoutineHandle h = scheduler.start(1, done(ran));
    EXPECT_TRUE(ran);
    // A true handle says that the routine was started, not that it still runs; isRunning answers
    // the second question.
    EXPECT_TRUE(static_cast<bool>(h));
    EXPECT_FALSE(scheduler.isRunning(h));
    EXPECT_EQ(scheduler.activeCount(), 0u);
}

// Writes resumedAt only once the wait is over, so callers set it to -1 first and read -1 as still
// waiting.
Routine waitSeconds(float seconds, const Time& time, std::int64_t& resumedAt) {
    co_await WaitForSeconds{seconds};
    resumedAt = time.frameCount;
}

TEST_F(RoutineTest, WaitForSecondsEndsOnTheFirstFrameWithEnoughTimePassed) {
    struct Case {
        float seconds;
        int startFrame;  // frame in whose Update the wait begins
        std::int64_t resumeFrame;
        // The default applies to the rows that give only three values.
        float step = 1.0f / 60.0f;
    };
    // In {0.3f, 5, 23}, 0.3 s is 18 steps of 1/60 s, so a wait begun in frame 5 ends in frame 23.
    // In {0.5f, 1, 6, 0.1f} it takes five steps of 0.1 s, from frame 1 to frame 6.
    const Case cases[] = {
        {0.3f, 0, 18},
        {0.3f, 5, 23},
        {1.0f, 0, 60},
        {1.0f / 60, 0, 1},
        {0.25f, 3, 18},
        {0.01f, 0, 1},  // 0.01 s: the next frame
        {0.0f, 2, 2},
        {-1.0f, 2, 2},  // nothing to wait: this frame's resumeFrame
        // Three steps of 0.1 s add up to a hair under 0.3 s in floating point: still enough.
        {0.3f, 0, 3, 0.1f},
        {0.3f, 2, 5, 0.1f},
        {0.5f, 1, 6, 0.1f},
    };
    for (const Case& c : cases) {
        RoutineScheduler s(log);
        Time t;
        s.beginFrame(t.time, t.frameCount);
        std::int64_t resumedAt = -1;
        // The longest row needs frame 60. The bound of 80 makes a wait that fails to end leave -1
        // and fail the check instead of looping forever.
        for (int f = 0; f <= 80 && resumedAt < 0; ++f) {
            // Frame 0 keeps the starting time, so frame f stands at f steps.
            if (f > 0) t.advance(c.step);
            s.beginFrame(t.time, t.frameCount);
            // Starting before resumeFrame lets a wait of zero or less end in the frame that began
            // it, as the rows {0.0f, 2, 2} and {-1.0f, 2, 2} expect.
            if (f == c.startFrame) s.start(1, waitSeconds(c.seconds, t, resumedAt));
            s.resumeFrame();
            s.resumeEndOfFrame();
        }
        EXPECT_EQ(resumedAt, c.resumeFrame)
            << c.seconds << " s from frame " << c.startFrame << " in steps of " << c.step;
    }
}

TEST_F(RoutineTest, NaNWaitIsReportedAndWaitsNone) {
    std::int64_t resumedAt = -1;
    frame([&] { scheduler.start(5, waitSeconds(std::nanf(""), time, resumedAt)); });
    // The NaN wait acts like a zero wait: begun in frame 1's update, it ends in frame 1's
    // resumeFrame. A comparison with NaN is false, so without special handling such a wait might
    // never come due.
    EXPECT_EQ(resumedAt, 1);
    EXPECT_EQ(capture.count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.contains("NaN"));
}

TEST_F(RoutineTest, RepeatedWaitsCountFromTheFrameTheyBegin) {
    auto tick = [](const Time& t, std::vector<std::int64_t>& seen) -> Routine {
        for (;;) {
            co_await WaitForSeconds{0.3f};
            seen.push_back(t.frameCount);
        }
    };
    std::vector<std::int64_t> seen;
    scheduler.start(1, tick(time, seen));
    frames(60);
    // Each new wait begins in the frame that ended the last one: 18, then 18 + 18 = 36, then 54.
    // The fourth would end in frame 72, after the 60 frames run here.
    EXPECT_EQ(seen, (std::vector<std::int64_t>{18, 36, 54}));
}

TEST_F(RoutineTest, WaitForSecondsFollowsScaledTime) {
    std::int64_t resumedAt = -1;
    // At half scale a 1/60 s step moves the clock by 1/120 s, so 0.5 s takes 60 frames instead of
    // 30. Checking after 59 frames catches a wait that ends one frame early.
    time.timeScale = 0.5f;
    scheduler.start(1, waitSeconds(0.5f, time, resumedAt));
    frames(59);
    EXPECT_EQ(resumedAt, -1);
    frame();
    EXPECT_EQ(resumedAt, 60);
}

// Waits longer than a turn of the time wheel, frames longer than a turn, and waits that never end.
TEST_F(RoutineTest, LongWaitsAndLongFramesEndOnTheirFrame) {
    struct Case {
        float seconds;
        float step;  // every frame's length
        std::int64_t resumeFrame;
    };
    // With long frames the wait ends on the first frame at or past its due time: 9.5 s in 10 s
    // frames ends in frame 1, and 25 s in frame 3, when the clock reads 30 s.
    const Case cases[] = {
        {10.0f, 1.0f / 60, 600}, {100.0f, 1.0f / 60, 6000}, {4.0f, 1.0f / 60, 240},
        {9.5f, 10.0f, 1},        {25.0f, 10.0f, 3},         {4.5f, 0.5f, 9},
        {3600.0f, 60.0f, 60},
    };
    for (const Case& c : cases) {
        RoutineScheduler s(log);
        Time t;
        s.beginFrame(t.time, t.frameCount);
        std::int64_t resumedAt = -1;
        s.start(1, waitSeconds(c.seconds, t, resumedAt));
        // Frame numbers here are f + 1, because the clock advances before the first pass. The
        // bound of 7000 leaves room for the 6000 frames of the 100 s row.
        for (int f = 0; f < 7000 && resumedAt < 0; ++f) {
            t.advance(c.step);
            s.beginFrame(t.time, t.frameCount);
            s.resumeFrame();
        }
        EXPECT_EQ(resumedAt, c.resumeFrame) << c.seconds << " s in frames of " << c.step << " s";
    }

    std::int64_t never = -1;
    // An infinite wait has no due time to reach. The routine must stay active and suspended,
    // neither resumed nor dropped.
    scheduler.start(1, waitSeconds(INFINITY, time, never));
    frames(300);
    EXPECT_EQ(never, -1);
    EXPECT_EQ(scheduler.activeCount(), 1u);
}

// A clock may start anywhere: waits across zero and on slice edges end as anywhere else.
TEST_F(RoutineTest, WaitsEndOnTheirFrameWhereverTheClockStands) {
    struct Case {
        double start;  // the clock at frame 0
        float seconds;
        std::int64_t resumeFrame;
    };
    // From -0.25 a wait of 0.5 s crosses zero and ends at 0.25, still 30 frames later. From -1/128
    // a wait of 1/128 s is due exactly at zero, and the first 1/60 s step already passes that.
    const Case cases[] = {
        {-1.0, 0.5f, 30},       {-0.25, 0.5f, 30},     {-1.0 / 128, 1.0f / 128, 1},
        {-100.0, 150.0f, 9000}, {1.0 / 128, 0.5f, 30}, {1e6, 0.25f, 15},
    };
    for (const Case& c : cases) {
        RoutineScheduler s(log);
        std::int64_t resumedAt = -1;
        Time t;
        s.beginFrame(c.start, 0);
        s.start(1, waitSeconds(c.seconds, t, resumedAt));
        for (std::int64_t f = 1; f <= 10000 && resumedAt < 0; ++f) {
            t.frameCount = f;
            // The time is computed from f instead of being summed step by step, so rounding errors
            // do not pile up over the 9000 frames of the longest row. t supplies only the frame
            // number that the routine records.
            s.beginFrame(c.start + static_cast<double>(f) / 60.0, f);
            s.resumeFrame();
        }
        EXPECT_EQ(resumedAt, c.resumeFrame) << c.seconds << " s from " << c.start;
    }
}

// A clock set back (a restarted level, a tool rewinding time): later waits count from there.
TEST_F(RoutineTest, WaitsBegunAfterTheClockWentBackCountFromTheNewTime) {
    Time t;
    std::int64_t resumedAt = -1;
    scheduler.beginFrame(10.0, 1);
    scheduler.resumeFrame();
    // The clock falls from 10 s to 5 s between two frames, and the wait begins at the new time.
    scheduler.beginFrame(5.0, 2);
    scheduler.start(1, waitSeconds(0.5f, t, resumedAt));
    for (std::int64_t f = 3; f < 400 && resumedAt < 0; ++f) {
        t.frameCount = f;
        scheduler.beginFrame(5.0 + static_cast<double>(f - 2) / 60.0, f);
        scheduler.resumeFrame();
    }
    // The wait is due at 5.5 s, 30 frames after frame 2. Counted from the old time it would be due
    // at 10.5 s, in frame 332; the loop runs to 399, so that mistake would show as 332 and not as
    // -1.
    EXPECT_EQ(resumedAt, 32);
}

// Hundreds of waits in one slice of the wheel still resume in the order they began.
TEST_F(RoutineTest, ManyWaitsInOneSliceResumeInTheOrderTheyBegan) {
    std::vector<int> order;
    auto wait = [](int id, std::vector<int>& seen) -> Routine {
        co_await WaitForSeconds{0.5f};
        seen.push_back(id);
    };
    for (int i = 0; i < 300; ++i)
        scheduler.start(1, wait(i, order));
    // 0.5 s is 30 frames, so after 29 nothing may have resumed, and the next frame must release
    // all 300 together.
    frames(29);
    EXPECT_TRUE(order.empty());
    frame();
    std::vector<int> expected(300);
    for (int i = 0; i < 300; ++i)
        expected[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(order, expected);
}

TEST_F(RoutineTest, WaitsEndingInOneFrameResumeInTheOrderTheyCameDue) {
    std::vector<int> order;
    auto wait = [](float seconds, int id, std::vector<int>& seen) -> Routine {
        co_await WaitForSeconds{seconds};
        seen.push_back(id);
    };
    scheduler.start(1, wait(0.30f, 1, order));
    scheduler.start(1, wait(0.25f, 2, order));
    scheduler.start(1, wait(0.25f, 3, order));
    scheduler.start(1, wait(0.01f, 4, order));
    // The clock is advanced by hand because frame() moves it only 1/60 s, too little to bring
    // these waits due together.
    time.advance(0.5f);  // one long frame passes them all
    scheduler.beginFrame(time.time, time.frameCount);
    scheduler.resumeFrame();
    // Due time decides first: 0.01 s, then 0.25 s, then 0.30 s. Routines 2 and 3 share a due time
    // and keep the order in which they began.
    EXPECT_EQ(order, (std::vector<int>{4, 2, 3, 1}));
}

// Zero waits fall in the very slice being resumed, and enough of them to make it grow there.
TEST_F(RoutineTest, WaitsBegunWhileTimeWaitsResumeKeepForALaterFrame) {
    using Seen = std::vector<std::pair<int, std::int64_t>>;  // routine, frame
    auto once = [](int id, const Time& t, Seen& seen) -> Routine {
        co_await WaitForSeconds{0};
        seen.push_back({id, t.frameCount});
    };
    // This lambda captures by reference, and its coroutines reach scheduler and once through it
    // after each resume. It must therefore stay a named local that outlives the frames() call; a
    // temporary would leave them a dangling closure.
    auto loop = [&](int id, const Time& t, Seen& seen) -> Routine {
        for (;;) {
            co_await WaitForSeconds{0};
            seen.push_back({id, t.frameCount});
            // Only routine 0 does this, and only in frame 1, so the 30 new waits enter while 39 of
            // the older ones are still to be resumed in the same pass.
            if (id == 0 && t.frameCount == 1) {
                for (int k = 100; k < 130; ++k)
                    scheduler.start(1, once(k, t, seen));
            }
        }
    };
    Seen seen;
    for (int i = 0; i < 40; ++i)
        scheduler.start(1, loop(i, time, seen));
    // No resume pass has run in frame 0, so the 40 loops resume for the first time in frame 1. A
    // zero wait begun during a pass is kept for the next frame; otherwise the loops would spin
    // inside a single pass.
    frames(3);
    Seen expected;
    for (int i = 0; i < 40; ++i)
        expected.push_back({i, 1});
    for (int k = 100; k < 130; ++k)
        expected.push_back({k, 2});  // began inside routine 0's step, before it waited again
    for (std::int64_t f = 2; f <= 3; ++f) {
        for (int i = 0; i < 40; ++i)
            expected.push_back({i, f});
    }
    EXPECT_EQ(seen, expected);
}

// A resume pass called from a routine that one of them resumed would swap and refill the list
// being walked: refused with one line, whatever the routine waited on, and everyone still
// resumes once a frame.
TEST_F(RoutineTest, ResumePassesFromInsideARoutineAreReportedAndResumeNothingTwice) {
    enum class Kind { Seconds, NextFrame, Condition, EndOfFrame };
    for (const Kind kind : {Kind::Seconds, Kind::NextFrame, Kind::Condition, Kind::EndOfFrame}) {
        // A fresh log and scheduler for each kind let the error count start from zero.
        LogCapture seen;
        Log quietLog(seen.sink());
        RoutineScheduler local(quietLog);
        int resumes = 0;
        auto waitOnce = [kind]() -> Routine {
            switch (kind) {
                case Kind::Seconds:
                    co_await WaitForSeconds{0};
                    break;
                case Kind::NextFrame:
                    co_await NextFrame{};
                    break;
                case Kind::Condition:
                    co_await WaitUntil{[] { return true; }};
                    break;
                case Kind::EndOfFrame:
                    co_await EndOfFrame{};
                    break;
            }
        };
        auto waiter = [&](bool nested) -> Routine {
            for (;;) {
                // The wait sits in a nested routine, so each round also passes through the end of
                // an awaited routine before resumes is raised.
                co_await waitOnce();
                ++resumes;
                if (nested) {
                    local.resumeFrame();
                    local.resumeEndOfFrame();
                }
            }
        };
        // The nested caller starts first, so its calls come while the other 100 routines are still
        // waiting in the pass being walked.
        local.start(1, waiter(true));
        for (int i = 0; i < 100; ++i)
            local.start(1, waiter(false));
        for (int frame = 1; frame <= 2; ++frame) {
            local.beginFrame(frame / 60.0, frame);
            local.resumeFrame();
            local.resumeEndOfFrame();
        }
        const int k = static_cast<int>(kind);
        // 101 routines resume once in each of two frames, 202 in all. A nested pass that did run
        // would raise the number.
        EXPECT_EQ(resumes, 2 * 101) << "kind " << k;
        // The one nested caller makes two refused calls per frame, one to each pass, which gives 4
        // lines in two frames.
        EXPECT_EQ(seen.count(LogLevel::Error), 4) << "kind " << k;
        EXPECT_TRUE(seen.contains("resumeFrame was called from inside a routine")) << k;
        EXPECT_TRUE(seen.contains("resumeEndOfFrame was called from inside a routine")) << k;
    }
}

TEST_F(RoutineTest, WaitUntilTestsOncePerFrameAndNeverInsideStart) {
    auto waiter = [](int& tests, bool& open, bool& resumed) -> Routine {
        // The condition captures the coroutine's own parameters, which stay in its frame while it
        // is suspended, so the references hold between tests.
        co_await WaitUntil{[&] {
            ++tests;
            return open;
        }};
        resumed = true;
    };
    int tests = 0;
    bool open = true, resumed = false;
    scheduler.start(1, waiter(tests, open, resumed));
    // Although open is already true, start does not call the condition; the first test belongs to
    // resumeFrame.
    EXPECT_EQ(tests, 0);
    EXPECT_FALSE(resumed);
    scheduler.resumeFrame();  // the same frame's resumeFrame: the condition already holds
    EXPECT_EQ(tests, 1);
    EXPECT_TRUE(resumed);

    tests = 0;
    open = resumed = false;
    scheduler.start(1, waiter(tests, open, resumed));
    frames(4);
    EXPECT_EQ(tests, 4);
    EXPECT_FALSE(resumed);
    open = true;
    frame();
    EXPECT_EQ(tests, 5);
    EXPECT_TRUE(resumed);
    // Once the condition has held it is not called again, so the count stays at 5.
    frames(2);
    EXPECT_EQ(tests, 5);
}

TEST_F(RoutineTest, EndOfFrameResumesAfterResumeFrameOfTheSameFrame) {
    auto atEnd = [](std::vector<std::string>& events) -> Routine {
        co_await EndOfFrame{};
        events.push_back("end");
        co_await EndOfFrame{};
        events.push_back("end2");
    };
    std::vector<std::string> events;
    scheduler.start(1, atEnd(events));
    scheduler.resumeFrame();
    EXPECT_TRUE(events.empty());
    scheduler.resumeEndOfFrame();
    EXPECT_EQ(events, (std::vector<std::string>{"end"}));  // its next wait is the next frame's
    frame();
    EXPECT_EQ(events, (std::vector<std::string>{"end", "end2"}));
}

Routine child(std::vector<std::string>& events, int& alive) {
    Alive a(&alive);
    events.push_back("child begins");
    co_await NextFrame{};
    events.push_back("child ends");
}

Routine parent(std::vector<std::string>& events, int& alive) {
    Alive a(&alive);
    events.push_back("parent begins");
    // The parent stays suspended until the child has ended, and then goes on in the same step,
    // without losing a frame.
    co_await child(events, alive);
    events.push_back("parent ends");
    co_await NextFrame{};
    events.push_back("parent after");
}

TEST_F(RoutineTest, AwaitedRoutineRunsToItsEndFirst) {
    std::vector<std::string> events;
    int alive = 0;
    scheduler.start(1, parent(events, alive));
    EXPECT_EQ(events, (std::vector<std::string>{"parent begins", "child begins"}));
    EXPECT_EQ(alive, 2);
    frame();
    EXPECT_EQ(events, (std::vector<std::string>{"parent begins", "child begins", "child ends",
                                                "parent ends"}));
    // The child's frame is destroyed as soon as its await is over, while the parent still waits on
    // its own NextFrame.
    EXPECT_EQ(alive, 1);
    frame();
    EXPECT_EQ(events.back(), "parent after");
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(scheduler.activeCount(), 0u);
}

TEST_F(RoutineTest, StoppingARoutineInsideANestedRoutineStopsBoth) {
    std::vector<std::string> events;
    int alive = 0;
    const RoutineHandle h = scheduler.start(1, parent(events, alive));
    EXPECT_EQ(alive, 2);
    // The handle names the outer routine, but the suspended one is the child inside it. Stopping
    // has to destroy both frames, which alive shows by falling from 2 to 0 at once.
    scheduler.stop(h);
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(scheduler.isRunning(h));
    frames(3);
    EXPECT_EQ(events, (std::vector<std::string>{"parent begins", "child begins"}));
}

// Never ends by itself. steps counts resumes and not the start, so it equals the number of frames
// the routine has lived through.
Routine counter(int& steps, int& alive) {
    Alive a(&alive);
    for (;;) {
        co_await NextFrame{};
        ++steps;
    }
}

TEST_F(RoutineTest, StoppedRoutineNeverRunsAgainAndStaleHandlesAreHarmless) {
    int steps = 0, alive = 0;
    const RoutineHandle first = scheduler.start(1, counter(steps, alive));
    frames(2);
    EXPECT_EQ(steps, 2);
    scheduler.stop(first);
    EXPECT_EQ(alive, 0);
    frames(2);
    EXPECT_EQ(steps, 2);
    scheduler.stop(first);  // already ended

    int otherSteps = 0;
    const RoutineHandle second = scheduler.start(1, counter(otherSteps, alive));  // reuses the slot
    // The same index is what gives the next checks their meaning: the old handle points at a slot
    // now in use, and must still be told apart from the new one.
    EXPECT_EQ(second.index, first.index);
    scheduler.stop(first);
    EXPECT_TRUE(scheduler.isRunning(second));
    EXPECT_FALSE(scheduler.isRunning(first));
    // A default handle names no routine, and stopping it must do nothing.
    scheduler.stop(RoutineHandle{});
    frame();
    EXPECT_EQ(otherSteps, 1);
}

TEST_F(RoutineTest, StopAllStopsOnlyThatOwnersRoutines) {
    int a = 0, b = 0, c = 0, alive = 0;
    scheduler.start(1, counter(a, alive));
    scheduler.start(2, counter(b, alive));
    scheduler.start(1, counter(a, alive));
    const RoutineHandle unowned = scheduler.start(0, counter(c, alive));
    EXPECT_EQ(scheduler.activeCount(1), 2u);
    scheduler.stopAll(1);
    scheduler.stopAll(0);  // routines without an owner go only by handle
    scheduler.stopAll(99);
    EXPECT_EQ(scheduler.activeCount(), 2u);
    EXPECT_EQ(scheduler.activeCount(1), 0u);
    EXPECT_TRUE(scheduler.isRunning(unowned));
    frame();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 1);
}

// self is a reference because the handle exists only after start returns. The body reads it after
// its first wait, when the caller has already assigned it.
Routine stopsItself(RoutineScheduler& s, const RoutineHandle& self,
                    std::vector<std::string>& events, int& alive) {
    Alive a(&alive);
    co_await NextFrame{};
    // The routine is executing at this point, so its frame cannot be destroyed yet. The stop takes
    // effect when the routine suspends at its next co_await.
    s.stop(self);
    events.push_back("after stop");  // the rest of this step still runs
    co_await NextFrame{};
    events.push_back("never");
}

TEST_F(RoutineTest, RoutineStoppingItselfEndsAtItsNextWait) {
    std::vector<std::string> events;
    int alive = 0;
    RoutineHandle self;
    self = scheduler.start(1, stopsItself(scheduler, self, events, alive));
    frame();
    EXPECT_EQ(events, (std::vector<std::string>{"after stop"}));
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(scheduler.isRunning(self));
    frames(2);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(RoutineTest, RoutineMayStopAllOfItsOwnerAndStartMoreWhileResumed) {
    int steps = 0, alive = 0, spawned = 0;
    auto boss = [](RoutineScheduler& s, int& steps, int& alive, int& spawned) -> Routine {
        Alive a(&alive);
        co_await NextFrame{};
        // Many starts from inside a step: the slot table grows under the running routine.
        for (int i = 0; i < 200; ++i)
            s.start(2, counter(spawned, alive));
        // Stops three routines in different states: one already resumed in this pass, the running
        // one, and one whose turn has not come and which must now be skipped.
        s.stopAll(1);  // itself and its siblings
        ++steps;
        co_await NextFrame{};
        ++steps;
    };
    scheduler.start(1, counter(steps, alive));
    scheduler.start(1, boss(scheduler, steps, alive, spawned));
    scheduler.start(1, counter(steps, alive));
    frame();
    EXPECT_EQ(scheduler.activeCount(1), 0u);
    // The 200 counters began during the resume pass, so they take their first step only in the
    // next frame, which brings spawned to 200.
    EXPECT_EQ(scheduler.activeCount(), 200u);
    frame();
    EXPECT_EQ(spawned, 200);
    EXPECT_EQ(alive, 200);
    scheduler.stopAll(2);
    EXPECT_EQ(alive, 0);
}

Routine stopper(RoutineScheduler& s, const RoutineHandle& h, int& alive) {
    Alive a(&alive);
    s.stop(h);  // runs inside start, while the starter is still on the stack
    co_await NextFrame{};
}

TEST_F(RoutineTest, RoutineStartedByAnotherMayStopItsStarter) {
    int alive = 0;
    RoutineHandle starter;
    auto starts = [](RoutineScheduler& s, const RoutineHandle& h, int& alive) -> Routine {
        Alive a(&alive);
        co_await NextFrame{};
        // The starter is in the middle of its step when stopper stops it. It must survive the
        // return from start and end at the wait below.
        s.start(2, stopper(s, h, alive));
        co_await NextFrame{};
        ADD_FAILURE() << "a stopped routine resumed";
    };
    starter = scheduler.start(1, starts(scheduler, starter, alive));
    frame();
    EXPECT_FALSE(scheduler.isRunning(starter));
    EXPECT_EQ(alive, 1);  // the stopper waits on
    // In its next frame the stopper finishes its single wait, and its frame goes as well.
    frames(2);
    EXPECT_EQ(alive, 0);
}

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutineWithOneErrorLine) {
    auto throws = [](int& alive) -> Routine {
        Alive a(&alive);
        co_await NextFrame{};
        throw std::runtime_error("bucket overflow");
    };
    int alive = 0, steps = 0;
    const RoutineHandle bad = scheduler.start(42, throws(alive));
    // A healthy routine with the same owner shows that the failure ends one routine and not its
    // owner's others: it reaches 2 steps in two frames.
    scheduler.start(42, counter(steps, alive));
    frame();
    EXPECT_FALSE(scheduler.isRunning(bad));
    EXPECT_EQ(capture.count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.contains("42"));
    EXPECT_TRUE(capture.contains("bucket overflow"));
    frame();
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(alive, 1);
}

TEST_F(RoutineTest, ExceptionOfANestedRoutineReachesItsAwaiter) {
    auto inner = []() -> Routine {
        co_await NextFrame{};
        throw std::runtime_error("inner");
    };
    auto outer = [](Routine (*make)(), std::string& caught) -> Routine {
        try {
            // The inner routine throws a frame later, when it is resumed, yet the exception still
            // surfaces at this co_await, inside the try block. Being caught there, it leaves no
            // error line.
            co_await make();
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
    };
    std::string caught;
    // The plus sign turns the captureless lambda into the plain function pointer that outer takes.
    scheduler.start(1, outer(+inner, caught));
    frame();
    EXPECT_EQ(caught, "inner");
    EXPECT_EQ(capture.count(LogLevel::Error), 0);
    EXPECT_EQ(scheduler.activeCount(), 0u);
}

TEST_F(RoutineTest, ExceptionInAConditionEndsItsRoutine) {
    auto waiter = [](int& alive) -> Routine {
        Alive a(&alive);
        // The exception comes from the condition during the resume pass, not from the routine's
        // body, but it has to end the routine and give one error line just the same.
        co_await WaitUntil{[]() -> bool { throw std::logic_error("no teat"); }};
    };
    int alive = 0;
    scheduler.start(3, waiter(alive));
    frame();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(scheduler.activeCount(), 0u);
    EXPECT_EQ(capture.count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.contains("no teat"));
}

TEST_F(RoutineTest, EmptyRoutineDoesNotStart) {
    // A default-made Routine holds no coroutine. start answers with a false handle and one error
    // line, and takes up no place in the active count.
    Routine empty;
    EXPECT_FALSE(static_cast<bool>(scheduler.start(1, std::move(empty))));
    EXPECT_EQ(capture.count(LogLevel::Error), 1);
    EXPECT_EQ(scheduler.activeCount(), 0u);
}

TEST(RoutineSchedulerLifetime, DestroyingTheSchedulerDestroysSuspendedFrames) {
    LogCapture capture;
    Log log(capture.sink());
    int alive = 0, steps = 0;
    std::vector<std::string> events;
    Time time;
    std::int64_t resumedAt = -1;
    {
        // The inner block ends the scheduler while alive and events still exist, so the
        // destructors of the suspended frames have valid counters to write to.
        RoutineScheduler scheduler(log);
        scheduler.start(1, counter(steps, alive));
        scheduler.start(2, parent(events, alive));
        scheduler.start(0, waitSeconds(5.0f, time, resumedAt));
        // One for counter, one for parent and one for the child it awaits; waitSeconds holds no
        // Alive.
        EXPECT_EQ(alive, 3);
    }
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(capture.count(LogLevel::Error), 0);
}

// Frames come from per-thread pools: one made on a thread that has ended must still be safe to
// run, free and reuse on another (the sanitizer run would see a freed slab).
TEST(RoutineFrames, AFrameMadeOnAnEndedThreadRunsAndIsFreedOnAnother) {
    LogCapture capture;
    Log log(capture.sink());
    Time time;
    std::vector<Routine> made;
    std::vector<std::int64_t> seen;
    // join returns only after the thread has ended, so the frames are used from here on by this
    // thread alone, and made needs no lock.
    std::thread([&] {
        for (int i = 0; i < 100; ++i)
            made.push_back(recordFrames(time, seen, 1));
    }).join();
    {
        RoutineScheduler scheduler(log);
        for (Routine& routine : made)
            scheduler.start(1, std::move(routine));
        time.advance(1.0f / 60.0f);
        scheduler.beginFrame(time.time, time.frameCount);
        scheduler.resumeFrame();
        EXPECT_EQ(scheduler.activeCount(), 0u);
        for (int i = 0; i < 100; ++i)  // on the blocks just freed
            scheduler.start(1, recordFrames(time, seen, 1));
        // These are left suspended on purpose, so the end of the block frees them through the
        // scheduler's destructor.
        EXPECT_EQ(scheduler.activeCount(), 100u);
    }
    // The first 100 routines add two entries each, and the second 100 only the one from start: 200
    // + 100 = 300.
    EXPECT_EQ(seen.size(), 300u);
    EXPECT_EQ(capture.count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace bw
