// Resumable routines: C++20 coroutines that components start for work that waits (a delay, the
// next frame, the end of the frame, a condition). The scheduler knows owners only as ids and is
// resumed by the frame loop at fixed points of the frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>
#include "engine/base/compat.h"

#include "engine/base/log.h"

namespace bw {

using OwnerId = std::uint64_t;  // 0 = no owner

class RoutineScheduler;

// Waits in scaled time, as the frame's Time::time counts it. Ends on the first frame whose start
// time lies at least `seconds` after the start time of the frame in which the wait began.
// Routines whose waits end in the same frame resume in the order their waits came due (to
// 1/128 s), then in the order they began waiting.
struct WaitForSeconds {
    float seconds = 0;
};

// Resumes in the next frame's resumeFrame, never in the frame in which the wait began.
struct NextFrame {};

// Resumes after this frame has been rendered.
struct EndOfFrame {};

// Tests `condition` once per frame, in resumeFrame; never inside the step that began the wait.
template <typename F>
struct WaitUntil {
    F condition;
};
template <typename F>
WaitUntil(F) -> WaitUntil<F>;

// The coroutine return type: `Routine f() { co_await NextFrame{}; }`. A Routine does nothing until
// it is started by a scheduler or awaited by another routine (which then runs it to its end).
class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    explicit operator bool() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }

  private:
    friend class RoutineScheduler;
    explicit Routine(Handle handle) : handle_(handle) {}
    void reset() {
        if (handle_) std::exchange(handle_, {}).destroy();
    }
    Handle release() { return std::exchange(handle_, {}); }

    // Every wait registers the suspended coroutine with the scheduler of its routine.
    struct TimeAwaiter {
        float seconds;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle h) const;  // inline, below the scheduler
        void await_resume() const noexcept {}
    };
    struct FrameAwaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle h) const;
        void await_resume() const noexcept {}
    };
    struct EndOfFrameAwaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle h) const;
        void await_resume() const noexcept {}
    };
    struct ConditionAwaiter {
        bool (*test)(void*);
        void* context;  // the WaitUntil, alive in the awaiting frame while it is suspended
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle h) const;
        void await_resume() const noexcept {}
    };
    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) const noexcept;
        void await_resume() const;
    };
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) const noexcept;
        void await_resume() const noexcept {}
    };

  public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        std::uint32_t slot = 0;
        std::coroutine_handle<> parent;  // the routine awaiting this one, if nested
        std::exception_ptr exception;

        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }

        // Frames come from a pool of size-classed free lists, so starts after warm-up do not
        // allocate.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

        TimeAwaiter await_transform(WaitForSeconds wait) const noexcept { return {wait.seconds}; }
        FrameAwaiter await_transform(NextFrame) const noexcept { return {}; }
        EndOfFrameAwaiter await_transform(EndOfFrame) const noexcept { return {}; }
        template <typename F>
        ConditionAwaiter await_transform(WaitUntil<F>& wait) const noexcept {
            return {&testCondition<F>, &wait};
        }
        template <typename F>
        ConditionAwaiter await_transform(WaitUntil<F>&& wait) const noexcept {
            return {&testCondition<F>, &wait};
        }
        NestedAwaiter await_transform(Routine& routine) const noexcept { return {routine.handle_}; }
        NestedAwaiter await_transform(Routine&& routine) const noexcept {
            return {routine.handle_};
        }

      private:
        template <typename F>
        static bool testCondition(void* context) {
            return static_cast<bool>(static_cast<WaitUntil<F>*>(context)->condition());
        }
    };

  private:
    Handle handle_;
};

// Names a started routine. Default-constructed handles name nothing; a handle of an ended
// routine stays true but isRunning() answers false (slots are reused under a new generation).
struct RoutineHandle {
    std::uint32_t index = 0, generation = 0;
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

class RoutineScheduler {
  public:
    explicit RoutineScheduler(Log& log);
    ~RoutineScheduler();  // destroys every suspended routine
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine at once up to its first wait, then keeps it until it ends or is stopped.
    RoutineHandle start(OwnerId owner, Routine routine);
    // Pending steps never run; a routine that stops itself runs on to its next wait and ends
    // there. No-op for ended routines and empty handles.
    void stop(RoutineHandle handle);
    // Stops every routine of `owner`. Routines without an owner (0) are stopped only by handle.
    void stopAll(OwnerId owner);
    bool isRunning(RoutineHandle handle) const;

    void beginFrame(double time, std::int64_t frame);  // the frame's start time and number
    void resumeFrame();       // after Update: next-frame, due time waits, conditions that hold
    void resumeEndOfFrame();  // after render

    std::size_t activeCount() const { return active_; }
    std::size_t activeCount(OwnerId owner) const;

  private:
    friend class Routine;
    static constexpr std::uint32_t kNone = 0xffffffffu;

    // A slot's state: waiting alone means suspended on a wait that may resume it. Running is set
    // while it is on the call stack (its destruction waits for the step to end), stopped once
    // it was stopped or ended.
    static constexpr std::uint32_t kWaiting = 1, kRunning = 2, kStopped = 4;
    // The fields every resume reads, kept apart from the rest so that they stay in cache.
    struct SlotState {
        std::coroutine_handle<> leaf;  // the innermost coroutine, suspended on a wait
        std::uint32_t generation = 1;
        std::uint32_t state = 0;
    };
    struct Slot {
        Routine::Handle root;
        OwnerId owner = 0;
        std::uint32_t prev = kNone, next = kNone;  // owner list, or the free list in `next`
    };
    struct Entry {
        std::uint32_t index, generation;
    };
    struct FrameEntry {
        std::uint32_t index, generation;
        std::int64_t frame;
    };
    struct TimeBucket;
    struct TimeEntry {
        double due;
        std::uint32_t index, generation;
        void* frame;  // the suspended coroutine, fetched ahead of its resume
    };
    // Time waits sit in a wheel of buckets, each a 1/kTicksPerSecond slice of due time (about
    // half a frame), so a frame looks only at the slices it passed: a waiting routine costs nothing
    // until it is due. A wait longer than one turn of the wheel stays in its bucket and is passed
    // over once a turn.
    static constexpr double kTicksPerSecond = 128;
    static constexpr std::size_t kWheelSize = 512;  // four seconds a turn; a power of two
    static_assert((kWheelSize & (kWheelSize - 1)) == 0);
    static constexpr double kFarTicks = 4e15;  // far beyond any game's run, in slices
    struct ConditionEntry {
        std::uint32_t index, generation;
        bool (*test)(void*);
        void* context;
    };

    // Called by the waits of a routine that is suspending.
    bool beginWait(std::uint32_t index, std::coroutine_handle<> leaf);
    void waitTime(std::uint32_t index, std::coroutine_handle<> leaf, float seconds);
    static std::int64_t tickOf(double time);  // the wheel slice a time falls in
    // A wait of NaN seconds, or one whose due time lies far beyond any game's run.
    [[gnu::cold, gnu::noinline]] void waitOdd(std::uint32_t index, std::coroutine_handle<> leaf,
                                              float seconds);
    void pushTime(std::uint32_t index, std::coroutine_handle<> leaf, double due, std::int64_t tick);
    [[gnu::noinline]] void growAndPush(TimeBucket& bucket, std::uint32_t index,
                                       std::coroutine_handle<> leaf, double due);
    void waitFrame(std::uint32_t index, std::coroutine_handle<> leaf);
    void waitEndOfFrame(std::uint32_t index, std::coroutine_handle<> leaf);
    void waitCondition(std::uint32_t index, std::coroutine_handle<> leaf, bool (*test)(void*),
                       void* context);

    // False, after one error line, when a resume pass is already running.
    bool enterResume(const char* call);
    struct ResumeGuard {
        bool& flag;
        ~ResumeGuard() { flag = false; }
    };
    bool isWaiting(std::uint32_t index, std::uint32_t generation) const;
    void resume(std::uint32_t index);
    void resumeTimeWaits();
    [[gnu::noinline]] void endStep(std::uint32_t index);
    void release(std::uint32_t index);
    void linkOwner(std::uint32_t index);
    void unlinkOwner(std::uint32_t index);
    void reportException(std::uint32_t index, const std::exception_ptr& exception);

    Log& log_;
    std::vector<Slot> slots_;
    std::vector<SlotState> states_;  // one per slot
    std::uint32_t freeHead_ = kNone;
    std::size_t active_ = 0;
    double time_ = 0;
    std::int64_t frame_ = 0;
    bool destroying_ = false;

    std::unordered_map<OwnerId, std::uint32_t> owners_;  // owner -> first slot of its list
    std::vector<std::unordered_map<OwnerId, std::uint32_t>::node_type> spareOwnerNodes_;

    std::vector<FrameEntry> frameWaits_, frameScratch_;
    std::vector<Entry> endWaits_, endScratch_;
    // A bucket of the wheel. Not a std::vector: its growth stays out of line, so that the push
    // on every resume is a compare and a store.
    struct TimeBucket {
        std::unique_ptr<TimeEntry[]> entries;
        std::uint32_t size = 0, capacity = 0;
    };
    std::vector<TimeBucket> wheel_;
    std::vector<std::uint32_t> marks_;  // each bucket's size when the frame began resuming it
    std::int64_t cursor_ = 0;           // first tick not yet fully passed
    bool resuming_ = false;             // inside resumeFrame or resumeEndOfFrame
    std::vector<ConditionEntry> conditions_, conditionScratch_;
    std::vector<RoutineHandle> stopScratch_;
};

// Inline, down to the bucket push: the wait most routines use, on the path of every resume.
inline void Routine::TimeAwaiter::await_suspend(Handle h) const {
    h.promise().scheduler->waitTime(h.promise().slot, h, seconds);
}

// Every resume of a waiting routine ends here, so this is kept short: one look at the slot,
// one bucket push, inlined into the routine. The rare cases leave by a tail call.
inline void RoutineScheduler::waitTime(std::uint32_t index, std::coroutine_handle<> leaf,
                                       float seconds) {
    const double due = time_ + static_cast<double>(seconds);
    const double ticks = due * kTicksPerSecond;  // exact: a power of two
    // The usual case, kept to one conversion: truncation is floor() here. Below zero, NaN and
    // beyond any game's run (or infinite) go the long way.
    if (!(ticks >= 0 && ticks < kFarTicks)) [[unlikely]]
        return waitOdd(index, leaf, seconds);
    const auto tick = static_cast<std::int64_t>(ticks);
    pushTime(index, leaf, due, tick);
}

inline void RoutineScheduler::pushTime(std::uint32_t index, std::coroutine_handle<> leaf,
                                       double due, std::int64_t tick) {
    SlotState& hot = states_[index];
    if (hot.state & kStopped) return;    // ends when this step returns
    if (tick < cursor_) tick = cursor_;  // a past time is due at once
    TimeBucket& bucket = wheel_[static_cast<std::size_t>(tick) & (kWheelSize - 1)];
    if (bucket.size == bucket.capacity) [[unlikely]]
        return growAndPush(bucket, index, leaf, due);
    TimeEntry& e = bucket.entries[bucket.size++];
    e.due = due;
    e.index = index;
    e.generation = hot.generation;
    e.frame = leaf.address();
    hot.leaf = leaf;
    hot.state = kWaiting;  // last: a step that threw on the way has not begun its wait
}

}  // namespace bw
