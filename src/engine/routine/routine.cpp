#include "engine/routine/routine.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>
#include <string>

namespace bw {

namespace {

// Coroutine frames are recycled through per-thread, size-classed free lists, so starting a
// routine after warm-up does not touch the heap. New frames are cut from slabs that grow
// geometrically, so that frames started together lie together and many frames span few pages.
// This is an allocator detail only: no routine or scheduler state lives here, and a frame may
// be freed on any thread (slabs are kept until the process ends, so that is safe).
class FramePool {
  public:
    static constexpr std::size_t kStep = 64;
    static constexpr std::size_t kSmallLimit = 1024;                  // 64-byte classes
    static constexpr std::size_t kClasses = kSmallLimit / kStep + 3;  // + 2, 4 and 8 KiB
    static constexpr std::size_t kFirstSlab = 16 * 1024, kLargestSlab = 2 * 1024 * 1024;

    static int classOf(std::size_t size) {
        if (size <= kSmallLimit) return static_cast<int>((size + kStep - 1) / kStep) - 1;
        if (size <= 2048) return kSmallLimit / kStep;
        if (size <= 4096) return kSmallLimit / kStep + 1;
        if (size <= 8192) return kSmallLimit / kStep + 2;
        return -1;
    }
    static std::size_t classSize(int sizeClass) {
        const auto c = static_cast<std::size_t>(sizeClass);
        if (c < kSmallLimit / kStep) return (c + 1) * kStep;
        return std::size_t{2048} << (c - kSmallLimit / kStep);
    }

    void* take(int sizeClass) {
        if (Block* block = free_[sizeClass]) {
            free_[sizeClass] = block->next;
            return block;
        }
        return cut(sizeClass);
    }
    void give(void* frame, int sizeClass) {
        auto* block = static_cast<Block*>(frame);
        block->next = free_[sizeClass];
        free_[sizeClass] = block;
    }

  private:
    struct Block {
        Block* next;
    };
    struct Slab {
        char* next = nullptr;
        char* end = nullptr;
        std::size_t size = 0;  // of the last slab
    };
    [[gnu::noinline]] void* cut(int sizeClass);

    Block* free_[kClasses] = {};
    Slab slabs_[kClasses];
};

// Every slab of every thread. Never released: a frame may be freed after every other
// destructor has run (by a static object's own destructor).
class SlabStore {
  public:
    char* add(std::size_t bytes) {
        auto slab = makeUniqueForOverwrite<char[]>(bytes);
        char* const memory = slab.get();
        const std::lock_guard lock(mutex_);
        slabs_.push_back(std::move(slab));
        return memory;
    }

  private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<char[]>> slabs_;
};

SlabStore& slabStore() {
    static union Kept {
        SlabStore store;
        Kept() : store() {}
        ~Kept() {}
    } kept;
    return kept.store;
}

void* FramePool::cut(int sizeClass) {
    const std::size_t size = classSize(sizeClass);
    Slab& slab = slabs_[sizeClass];
    if (static_cast<std::size_t>(slab.end - slab.next) < size) {
        slab.size = std::min(kLargestSlab, std::max({slab.size * 2, kFirstSlab, size}));
        slab.next = slabStore().add(slab.size);
        slab.end = slab.next + slab.size;
    }
    void* const frame = slab.next;
    slab.next += size;
    return frame;
}

thread_local FramePool framePool;

// Under the sanitizers every frame is a heap block of its own, so that a write past a frame's
// end or a resume after its destruction is caught.
#ifdef BW_CHECKED_HEAP
constexpr bool kPooledFrames = false;
#else
constexpr bool kPooledFrames = true;
#endif

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const int sizeClass = FramePool::classOf(size);
    if (!kPooledFrames || sizeClass < 0) return ::operator new(size);
    return framePool.take(sizeClass);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const int sizeClass = FramePool::classOf(size);
    if (!kPooledFrames || sizeClass < 0) {
        ::operator delete(frame);
        return;
    }
    framePool.give(frame, sizeClass);
}

// --- awaiters ------------------------------------------------------------------------------

void Routine::FrameAwaiter::await_suspend(Handle h) const {
    h.promise().scheduler->waitFrame(h.promise().slot, h);
}

void Routine::EndOfFrameAwaiter::await_suspend(Handle h) const {
    h.promise().scheduler->waitEndOfFrame(h.promise().slot, h);
}

void Routine::ConditionAwaiter::await_suspend(Handle h) const {
    h.promise().scheduler->waitCondition(h.promise().slot, h, test, context);
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) const noexcept {
    promise_type& inner = child.promise();
    inner.scheduler = parent.promise().scheduler;
    inner.slot = parent.promise().slot;
    inner.parent = parent;
    return child;
}

void Routine::NestedAwaiter::await_resume() const {
    if (child && child.promise().exception) {
        std::rethrow_exception(std::exchange(child.promise().exception, nullptr));
    }
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) const noexcept {
    if (h.promise().parent) return h.promise().parent;
    return std::noop_coroutine();
}

// --- scheduler -----------------------------------------------------------------------------

RoutineScheduler::RoutineScheduler(Log& log)
    : log_(log), wheel_(kWheelSize), marks_(kWheelSize, 0) {}

RoutineScheduler::~RoutineScheduler() {
    destroying_ = true;
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].root) release(i);
    }
}

RoutineHandle RoutineScheduler::start(OwnerId owner, Routine routine) {
    if (!routine) {
        log_.error("A routine could not start: it is empty.");
        return {};
    }
    if (routine.handle_.done() || routine.handle_.promise().scheduler) {
        log_.error("A routine could not start: it has already run.");
        return {};
    }
    if (destroying_) return {};  // the routine is destroyed with its Routine

    std::uint32_t index;
    if (freeHead_ != kNone) {
        index = freeHead_;
        freeHead_ = slots_[index].next;
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
        states_.emplace_back();
    }
    Slot& slot = slots_[index];
    SlotState& hot = states_[index];
    slot.root = routine.release();
    hot.leaf = slot.root;
    slot.owner = owner;
    hot.state = 0;
    slot.root.promise().scheduler = this;
    slot.root.promise().slot = index;
    linkOwner(index);
    ++active_;

    const RoutineHandle handle{index, hot.generation};
    resume(index);
    return handle;
}

void RoutineScheduler::stop(RoutineHandle handle) {
    if (!isRunning(handle)) return;
    SlotState& hot = states_[handle.index];
    hot.state |= kStopped;
    --active_;
    // A routine on the call stack (it stopped itself, or the routine it started stopped it)
    // is destroyed when its step ends.
    if (!(hot.state & kRunning)) release(handle.index);
}

void RoutineScheduler::stopAll(OwnerId owner) {
    if (owner == 0) return;
    const auto it = owners_.find(owner);
    if (it == owners_.end()) return;
    // Collected first: destroying a frame may start or stop routines and change the list.
    // Nested calls (from such destructors) work above `base` and shrink back to it.
    const std::size_t base = stopScratch_.size();
    for (std::uint32_t i = it->second; i != kNone; i = slots_[i].next) {
        stopScratch_.push_back({i, states_[i].generation});
    }
    const std::size_t end = stopScratch_.size();
    for (std::size_t k = base; k < end; ++k)
        stop(stopScratch_[k]);
    stopScratch_.resize(base);
}

bool RoutineScheduler::isRunning(RoutineHandle handle) const {
    if (!handle || handle.index >= slots_.size()) return false;
    const Slot& slot = slots_[handle.index];
    const SlotState& hot = states_[handle.index];
    return hot.generation == handle.generation && slot.root && !(hot.state & kStopped);
}

std::size_t RoutineScheduler::activeCount(OwnerId owner) const {
    if (owner == 0) return 0;
    const auto it = owners_.find(owner);
    if (it == owners_.end()) return 0;
    std::size_t count = 0;
    for (std::uint32_t i = it->second; i != kNone; i = slots_[i].next) {
        if (!(states_[i].state & kStopped)) ++count;
    }
    return count;
}

void RoutineScheduler::beginFrame(double time, std::int64_t frame) {
    time_ = time;
    frame_ = frame;
    // A clock that went back, or starts below zero: waits begun from here on must not be filed
    // at the slice the wheel had reached, which lies in their future.
    const std::int64_t now = tickOf(time);
    if (now < cursor_) cursor_ = now;
}

// Both resume passes walk lists that a nested pass would swap and refill under them.
bool RoutineScheduler::enterResume(const char* call) {
    if (!resuming_) return resuming_ = true;
    log_.error(std::string(call) +
               " was called from inside a routine while routines were resuming; the inner call "
               "resumes nothing.");
    return false;
}

void RoutineScheduler::resumeFrame() {
    if (!enterResume("resumeFrame")) return;
    const ResumeGuard guard{resuming_};
    // Next-frame waits begun in an earlier frame. Waits begun while this runs land in the live
    // list and keep for the next frame.
    frameScratch_.swap(frameWaits_);
    for (const FrameEntry& e : frameScratch_) {
        if (e.frame < frame_) {
            if (isWaiting(e.index, e.generation)) resume(e.index);
        } else {
            frameWaits_.push_back(e);
        }
    }
    frameScratch_.clear();

    resumeTimeWaits();

    // Conditions, each tested once. The test runs with its routine marked as on the stack,
    // since it lives in the routine's frame.
    conditionScratch_.swap(conditions_);
    for (const ConditionEntry& e : conditionScratch_) {
        if (!isWaiting(e.index, e.generation)) continue;
        bool holds = false;
        states_[e.index].state |= kRunning;
        try {
            holds = e.test(e.context);
        } catch (...) {
            states_[e.index].state &= ~kRunning;
            reportException(e.index, std::current_exception());
            if (!(states_[e.index].state & kStopped)) {
                states_[e.index].state |= kStopped;
                --active_;
            }
            release(e.index);
            continue;
        }
        states_[e.index].state &= ~kRunning;
        if (states_[e.index].state & kStopped) {
            release(e.index);
        } else if (holds) {
            resume(e.index);
        } else {
            conditions_.push_back(e);
        }
    }
    conditionScratch_.clear();
}

// Time waits that are due: the buckets from the first slice not yet passed up to now, resumed
// where they lie. The slack absorbs float frame steps (a 0.3 s wait at 1/60 s ends after exactly
// 18 steps).
void RoutineScheduler::resumeTimeWaits() {
    constexpr double kSlack = 1e-5;
    const double limit = time_ + kSlack;
    const std::int64_t last = tickOf(limit);
    const std::int64_t first =
        std::max(cursor_, last - static_cast<std::int64_t>(kWheelSize) + 1);  // one turn at most
    // Waits begun while these resume land past each bucket's mark and are left for later frames.
    for (std::int64_t tick = first; tick <= last; ++tick) {
        const std::size_t at = static_cast<std::size_t>(tick) & (kWheelSize - 1);
        marks_[at] = wheel_[at].size;
    }
    cursor_ = last;  // the last slice may still hold waits due later in it
    // Slot states are fetched well ahead of their resume, frames a little less.
    constexpr std::uint32_t kSlotAhead = 16, kFrameAhead = 8;
    for (std::int64_t tick = first; tick <= last; ++tick) {
        const std::size_t at = static_cast<std::size_t>(tick) & (kWheelSize - 1);
        TimeBucket& bucket = wheel_[at];
        const std::uint32_t end = marks_[at];
        std::uint32_t kept = 0;
        for (std::uint32_t k = 0; k < end; ++k) {
            TimeEntry* const entries = bucket.entries.get();  // a resume may grow the bucket
            if (k + kSlotAhead < end) __builtin_prefetch(&states_[entries[k + kSlotAhead].index]);
            if (k + kFrameAhead < end) {
                // The frame's first two lines: its resume pointer, promise and a small body.
                char* const frame = static_cast<char*>(entries[k + kFrameAhead].frame);
                __builtin_prefetch(frame);
                __builtin_prefetch(frame + 64);
            }
            const TimeEntry e = entries[k];
            if (e.due > limit) {
                entries[kept++] = e;  // later in this slice, or a turn or more away
            } else if (isWaiting(e.index, e.generation)) {
                resume(e.index);
            }
        }
        // Waits begun since go behind those kept, in the order they began.
        TimeEntry* const entries = bucket.entries.get();
        const std::uint32_t added = bucket.size - end;
        if (added != 0 && kept != end)
            std::copy(entries + end, entries + bucket.size, entries + kept);
        bucket.size = kept + added;
    }
}

void RoutineScheduler::resumeEndOfFrame() {
    if (!enterResume("resumeEndOfFrame")) return;
    const ResumeGuard guard{resuming_};
    endScratch_.swap(endWaits_);
    for (const Entry& e : endScratch_) {
        if (isWaiting(e.index, e.generation)) resume(e.index);
    }
    endScratch_.clear();
}

bool RoutineScheduler::beginWait(std::uint32_t index, std::coroutine_handle<> leaf) {
    SlotState& hot = states_[index];
    if (hot.state & kStopped) return false;  // ends when this step returns
    hot.leaf = leaf;
    return true;
}

void RoutineScheduler::waitOdd(std::uint32_t index, std::coroutine_handle<> leaf, float seconds) {
    if (std::isnan(seconds)) {
        if (!(states_[index].state & kStopped)) {
            log_.error("A routine of owner " + std::to_string(slots_[index].owner) +
                       " asked to wait NaN seconds; it waits none.");
        }
        seconds = 0;
    }
    const double due = time_ + static_cast<double>(seconds);
    pushTime(index, leaf, due, tickOf(due));
}

void RoutineScheduler::growAndPush(TimeBucket& bucket, std::uint32_t index,
                                   std::coroutine_handle<> leaf, double due) {
    const std::uint32_t larger = bucket.capacity < 16 ? 16 : bucket.capacity * 2;
    auto moved = makeUniqueForOverwrite<TimeEntry[]>(larger);
    std::copy(bucket.entries.get(), bucket.entries.get() + bucket.size, moved.get());
    bucket.entries = std::move(moved);
    bucket.capacity = larger;
    SlotState& hot = states_[index];
    bucket.entries[bucket.size++] = {due, index, hot.generation, leaf.address()};
    hot.leaf = leaf;
    hot.state = kWaiting;
}

std::int64_t RoutineScheduler::tickOf(double time) {
    const double ticks = time * kTicksPerSecond;  // exact: a power of two
    // Far beyond any game's run (or infinite): any bucket will do, the due time decides.
    if (!(std::fabs(ticks) < kFarTicks)) [[unlikely]]  // NaN too
        return static_cast<std::int64_t>(ticks < 0 ? -kFarTicks : kFarTicks);
    // floor() without a library call: truncate, then step down for negative fractions. Exact,
    // since both sides stay well inside a double's integers.
    const auto whole = static_cast<std::int64_t>(ticks);
    return whole - (static_cast<double>(whole) > ticks ? 1 : 0);
}

// The waiting state is set after the push: a push that threw has begun no wait.
void RoutineScheduler::waitFrame(std::uint32_t index, std::coroutine_handle<> leaf) {
    if (!beginWait(index, leaf)) return;
    frameWaits_.push_back({index, states_[index].generation, frame_});
    states_[index].state = kWaiting;
}

void RoutineScheduler::waitEndOfFrame(std::uint32_t index, std::coroutine_handle<> leaf) {
    if (!beginWait(index, leaf)) return;
    endWaits_.push_back({index, states_[index].generation});
    states_[index].state = kWaiting;
}

void RoutineScheduler::waitCondition(std::uint32_t index, std::coroutine_handle<> leaf,
                                     bool (*test)(void*), void* context) {
    if (!beginWait(index, leaf)) return;
    conditions_.push_back({index, states_[index].generation, test, context});
    states_[index].state = kWaiting;
}

bool RoutineScheduler::isWaiting(std::uint32_t index, std::uint32_t generation) const {
    const SlotState& hot = states_[index];
    return hot.generation == generation && hot.state == kWaiting;
}

void RoutineScheduler::resume(std::uint32_t index) {
    SlotState& hot = states_[index];
    hot.state = kRunning;
    hot.leaf.resume();  // may start routines: `hot` is not used past this line
    // A step that began a wait leaves nothing to do; one that ended or was stopped does.
    if (states_[index].state != kWaiting) [[unlikely]]
        endStep(index);
}

void RoutineScheduler::endStep(std::uint32_t index) {
    Slot& slot = slots_[index];
    SlotState& hot = states_[index];
    hot.state &= ~kRunning;
    if (slot.root.done()) {
        if (slot.root.promise().exception) reportException(index, slot.root.promise().exception);
        if (!(hot.state & kStopped)) --active_;
        hot.state |= kStopped;
        release(index);
    } else if (hot.state & kStopped) {
        release(index);
    }
}

void RoutineScheduler::release(std::uint32_t index) {
    Slot& slot = slots_[index];
    SlotState& hot = states_[index];
    if (!(hot.state & kStopped)) --active_;
    const Routine::Handle root = std::exchange(slot.root, {});
    unlinkOwner(index);
    hot.leaf = {};
    hot.state = 0;
    if (++hot.generation == 0) hot.generation = 1;
    slot.next = freeHead_;
    freeHead_ = index;
    // Last, since destructors in the frame may call back into the scheduler.
    root.destroy();
}

void RoutineScheduler::linkOwner(std::uint32_t index) {
    Slot& slot = slots_[index];
    slot.prev = slot.next = kNone;
    if (slot.owner == 0) return;
    auto it = owners_.find(slot.owner);
    if (it != owners_.end()) {
        slot.next = it->second;
        slots_[it->second].prev = index;
        it->second = index;
        return;
    }
    // Map nodes are recycled so that new owners do not allocate after warm-up.
    if (!spareOwnerNodes_.empty()) {
        auto node = std::move(spareOwnerNodes_.back());
        spareOwnerNodes_.pop_back();
        node.key() = slot.owner;
        node.mapped() = index;
        owners_.insert(std::move(node));
    } else {
        owners_.emplace(slot.owner, index);
    }
}

void RoutineScheduler::unlinkOwner(std::uint32_t index) {
    Slot& slot = slots_[index];
    if (slot.owner == 0) return;
    if (slot.prev != kNone) {
        slots_[slot.prev].next = slot.next;
    } else {
        const auto it = owners_.find(slot.owner);
        if (slot.next != kNone) {
            it->second = slot.next;
        } else {
            spareOwnerNodes_.push_back(owners_.extract(it));
        }
    }
    if (slot.next != kNone) slots_[slot.next].prev = slot.prev;
    slot.prev = slot.next = kNone;
    slot.owner = 0;
}

void RoutineScheduler::reportException(std::uint32_t index, const std::exception_ptr& exception) {
    std::string what = "an unknown exception";
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    log_.error("A routine of owner " + std::to_string(slots_[index].owner) +
               " ended with an exception: " + what);
}

}  // namespace bw
