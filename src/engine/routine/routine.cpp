#include "engine/routine/routine.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

namespace bw {

namespace {

// Coroutine frames are recycled through per-thread, size-classed free lists, so starting a
// routine after warm-up does not touch the heap. This is an allocator detail only: no routine
// or scheduler state lives here, and a frame may be freed on any thread.
class FramePool {
  public:
    static constexpr std::size_t kStep = 64;
    static constexpr std::size_t kSmallLimit = 1024;                  // 64-byte classes
    static constexpr std::size_t kClasses = kSmallLimit / kStep + 3;  // + 2, 4 and 8 KiB

    ~FramePool();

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
        return ::operator new(classSize(sizeClass));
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
    Block* free_[kClasses] = {};
};

thread_local FramePool framePool;
thread_local bool framePoolGone = false;  // frames freed during thread exit go to the heap

FramePool::~FramePool() {
    framePoolGone = true;
    for (Block*& head : free_) {
        while (head)
            ::operator delete(std::exchange(head, head->next));
    }
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const int sizeClass = FramePool::classOf(size);
    if (sizeClass < 0 || framePoolGone) return ::operator new(size);
    return framePool.take(sizeClass);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const int sizeClass = FramePool::classOf(size);
    if (sizeClass < 0 || framePoolGone) {
        ::operator delete(frame);
        return;
    }
    framePool.give(frame, sizeClass);
}

// --- awaiters ------------------------------------------------------------------------------

void Routine::TimeAwaiter::await_suspend(Handle h) const {
    h.promise().scheduler->waitTime(h.promise().slot, h, seconds);
}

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

RoutineScheduler::RoutineScheduler(Log& log) : log_(log), wheel_(kWheelSize) {}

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
    }
    Slot& slot = slots_[index];
    slot.root = routine.release();
    slot.leaf = slot.root;
    slot.owner = owner;
    slot.running = slot.stopped = slot.waiting = false;
    slot.root.promise().scheduler = this;
    slot.root.promise().slot = index;
    linkOwner(index);
    ++active_;

    const RoutineHandle handle{index, slot.generation};
    resume(index);
    return handle;
}

void RoutineScheduler::stop(RoutineHandle handle) {
    if (!isRunning(handle)) return;
    Slot& slot = slots_[handle.index];
    slot.stopped = true;
    --active_;
    // A routine on the call stack (it stopped itself, or the routine it started stopped it)
    // is destroyed when its step ends.
    if (!slot.running) release(handle.index);
}

void RoutineScheduler::stopAll(OwnerId owner) {
    if (owner == 0) return;
    const auto it = owners_.find(owner);
    if (it == owners_.end()) return;
    // Collected first: destroying a frame may start or stop routines and change the list.
    // Nested calls (from such destructors) work above `base` and shrink back to it.
    const std::size_t base = stopScratch_.size();
    for (std::uint32_t i = it->second; i != kNone; i = slots_[i].next) {
        stopScratch_.push_back({i, slots_[i].generation});
    }
    const std::size_t end = stopScratch_.size();
    for (std::size_t k = base; k < end; ++k)
        stop(stopScratch_[k]);
    stopScratch_.resize(base);
}

bool RoutineScheduler::isRunning(RoutineHandle handle) const {
    if (!handle || handle.index >= slots_.size()) return false;
    const Slot& slot = slots_[handle.index];
    return slot.generation == handle.generation && slot.root && !slot.stopped;
}

std::size_t RoutineScheduler::activeCount(OwnerId owner) const {
    if (owner == 0) return 0;
    const auto it = owners_.find(owner);
    if (it == owners_.end()) return 0;
    std::size_t count = 0;
    for (std::uint32_t i = it->second; i != kNone; i = slots_[i].next) {
        if (!slots_[i].stopped) ++count;
    }
    return count;
}

void RoutineScheduler::beginFrame(double time, std::int64_t frame) {
    time_ = time;
    frame_ = frame;
}

void RoutineScheduler::resumeFrame() {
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

    // Time waits that are due: the buckets from the first slice not yet passed up to now. The
    // slack absorbs float frame steps (a 0.3 s wait at 1/60 s ends after exactly 18 steps).
    // Waits begun while these resume are left for later frames.
    constexpr double kSlack = 1e-5;
    const double limit = time_ + kSlack;
    const std::int64_t last = tickOf(limit);
    if (last < cursor_) cursor_ = last;  // time went back: start again from here
    const std::int64_t first =
        std::max(cursor_, last - static_cast<std::int64_t>(kWheelSize) + 1);  // one turn at most
    dueScratch_.clear();
    for (std::int64_t tick = first; tick <= last; ++tick) {
        std::vector<TimeEntry>& bucket = wheel_[static_cast<std::size_t>(tick) % kWheelSize];
        std::size_t kept = 0;
        for (const TimeEntry& e : bucket) {
            if (e.due <= limit) {
                dueScratch_.push_back(e);
            } else {
                bucket[kept++] = e;  // later in this slice, or a turn or more away
            }
        }
        bucket.resize(kept);
    }
    cursor_ = last;  // the last slice may still hold waits due later in it
    constexpr std::size_t kAhead = 8;
    for (std::size_t k = 0; k < dueScratch_.size(); ++k) {
        if (k + kAhead < dueScratch_.size()) {
            __builtin_prefetch(&slots_[dueScratch_[k + kAhead].index]);
            __builtin_prefetch(dueScratch_[k + kAhead].frame);
        }
        const TimeEntry& e = dueScratch_[k];
        if (isWaiting(e.index, e.generation)) resume(e.index);
    }

    // Conditions, each tested once. The test runs with its routine marked as on the stack,
    // since it lives in the routine's frame.
    conditionScratch_.swap(conditions_);
    for (const ConditionEntry& e : conditionScratch_) {
        if (!isWaiting(e.index, e.generation)) continue;
        bool holds = false;
        slots_[e.index].running = true;
        try {
            holds = e.test(e.context);
        } catch (...) {
            slots_[e.index].running = false;
            reportException(e.index, std::current_exception());
            if (!slots_[e.index].stopped) {
                slots_[e.index].stopped = true;
                --active_;
            }
            release(e.index);
            continue;
        }
        slots_[e.index].running = false;
        if (slots_[e.index].stopped) {
            release(e.index);
        } else if (holds) {
            resume(e.index);
        } else {
            conditions_.push_back(e);
        }
    }
    conditionScratch_.clear();
}

void RoutineScheduler::resumeEndOfFrame() {
    endScratch_.swap(endWaits_);
    for (const Entry& e : endScratch_) {
        if (isWaiting(e.index, e.generation)) resume(e.index);
    }
    endScratch_.clear();
}

bool RoutineScheduler::beginWait(std::uint32_t index, std::coroutine_handle<> leaf) {
    Slot& slot = slots_[index];
    if (slot.stopped) return false;  // ends when this step returns
    slot.leaf = leaf;
    slot.waiting = true;
    return true;
}

void RoutineScheduler::waitTime(std::uint32_t index, std::coroutine_handle<> leaf, float seconds) {
    if (!beginWait(index, leaf)) return;
    if (std::isnan(seconds)) {
        log_.error("A routine of owner " + std::to_string(slots_[index].owner) +
                   " asked to wait NaN seconds; it waits none.");
        seconds = 0;
    }
    const double due = time_ + static_cast<double>(seconds);
    const std::int64_t tick = std::max(cursor_, tickOf(due));  // a past time is due at once
    wheel_[static_cast<std::size_t>(tick) % kWheelSize].push_back(
        {due, index, slots_[index].generation, leaf.address()});
}

std::int64_t RoutineScheduler::tickOf(double time) {
    const double ticks = std::floor(time * kTicksPerSecond);
    // Far beyond any game's run (or infinite): any bucket will do, the due time decides.
    constexpr double kFar = 4e15;
    if (!(ticks < kFar)) return static_cast<std::int64_t>(kFar);
    if (!(ticks > -kFar)) return static_cast<std::int64_t>(-kFar);
    return static_cast<std::int64_t>(ticks);
}

void RoutineScheduler::waitFrame(std::uint32_t index, std::coroutine_handle<> leaf) {
    if (!beginWait(index, leaf)) return;
    frameWaits_.push_back({index, slots_[index].generation, frame_});
}

void RoutineScheduler::waitEndOfFrame(std::uint32_t index, std::coroutine_handle<> leaf) {
    if (!beginWait(index, leaf)) return;
    endWaits_.push_back({index, slots_[index].generation});
}

void RoutineScheduler::waitCondition(std::uint32_t index, std::coroutine_handle<> leaf,
                                     bool (*test)(void*), void* context) {
    if (!beginWait(index, leaf)) return;
    conditions_.push_back({index, slots_[index].generation, test, context});
}

bool RoutineScheduler::isWaiting(std::uint32_t index, std::uint32_t generation) const {
    const Slot& slot = slots_[index];
    return slot.generation == generation && slot.waiting && !slot.stopped && !slot.running;
}

void RoutineScheduler::resume(std::uint32_t index) {
    Slot& slot = slots_[index];
    slot.waiting = false;
    slot.running = true;
    const std::coroutine_handle<> leaf = slot.leaf;
    leaf.resume();  // may start routines: `slot` is not used past this line
    endStep(index);
}

void RoutineScheduler::endStep(std::uint32_t index) {
    Slot& slot = slots_[index];
    slot.running = false;
    if (slot.root.done()) {
        if (slot.root.promise().exception) reportException(index, slot.root.promise().exception);
        if (!slot.stopped) --active_;
        slot.stopped = true;
        release(index);
    } else if (slot.stopped) {
        release(index);
    }
}

void RoutineScheduler::release(std::uint32_t index) {
    Slot& slot = slots_[index];
    if (!slot.stopped) --active_;
    const Routine::Handle root = std::exchange(slot.root, {});
    unlinkOwner(index);
    slot.leaf = {};
    slot.waiting = slot.running = slot.stopped = false;
    if (++slot.generation == 0) slot.generation = 1;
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
