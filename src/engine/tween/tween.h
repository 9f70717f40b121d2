// The tween engine: values that move over time through a getter and a setter (floats, 2D and
// 3D vectors, colours), shakes, jumps, shortest-way rotations, and sequences that place tweens
// and callbacks on a timeline. It knows nothing of scene objects: a tween may belong to a
// target, a plain 64-bit id, by which its tweens are found, killed or completed together.
//
// Rules the rest of the engine relies on:
// - A tween reads its start value when it starts playing (after its delay, or when its sequence
//   reaches it), so tweens appended one after another chain from where the previous one ended.
//   A from-tween is the exception: it sets its start value at once and goes back to the value
//   the element had.
// - Tweens made during update() (in a callback) run from the next update(); tweens made between
//   updates get the whole next frame's time.
// - kill(target) and isTweening(target) see every live tween with that target, including tweens
//   inside sequences and sequences given a target of their own. A killed tween inside a sequence
//   is skipped by its sequence from then on; the sequence goes on.
// - A tween added to a sequence is driven by it, not by the manager, and can be nested once; a
//   second nesting has no effect and logs a warning. Sequences can't change once they (or the
//   sequence they are nested in) started.
// - onComplete runs when a tween reaches its end (also when it is completed early); onKill runs
//   whenever it dies, after onComplete when it completed. Handles stay safe after the tween died:
//   every operation on a dead handle does nothing.
// - A nested tween's pause, delay and loops are its sequence's business: pause has no effect,
//   delay and loops are fixed when it is added (endless loops become one). Sequences play their
//   timeline linearly; ease the tweens inside. Incremental loops apply to value tweens; shakes,
//   jumps and sequences restart instead. kill(0) does nothing: 0 is no target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/math.h"
#include "engine/base/random.h"
#include "engine/tween/ease.h"
#include "engine/tween/inline_function.h"

namespace bw {

using TargetId = std::uint64_t;  // 0 = no target

enum class LoopType : std::uint8_t {
    Restart,      // every loop starts again from the start value
    Yoyo,         // every other loop runs backwards
    Incremental,  // every loop goes on from where the last ended (value tweens only)
};

inline constexpr std::size_t kTweenCallableCapacity = 48;

class TweenManager;
class TweenHandle;
class SequenceHandle;

namespace tween_detail {

template <class T>
struct Traits;
template <>
struct Traits<float> {
    static constexpr int dims = 1;
    static void store(float v, float* out) { out[0] = v; }
    static float load(const float* in) { return in[0]; }
};
template <>
struct Traits<Vec2> {
    static constexpr int dims = 2;
    static void store(Vec2 v, float* out) {
        out[0] = v.x;
        out[1] = v.y;
    }
    static Vec2 load(const float* in) { return {in[0], in[1]}; }
};
template <>
struct Traits<Vec3> {
    static constexpr int dims = 3;
    static void store(Vec3 v, float* out) {
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.z;
    }
    static Vec3 load(const float* in) { return {in[0], in[1], in[2]}; }
};
template <>
struct Traits<Color> {
    static constexpr int dims = 4;
    static void store(Color v, float* out) {
        out[0] = v.r;
        out[1] = v.g;
        out[2] = v.b;
        out[3] = v.a;
    }
    static Color load(const float* in) { return {in[0], in[1], in[2], in[3]}; }
};

template <class T>
concept Tweenable = requires {
    Traits<T>::dims;
};

// Tweens keep values as up to four floats; these wrap the typed getter and setter around that.
using Getter = InlineFunction<void(float*), kTweenCallableCapacity>;
using Setter = InlineFunction<void(const float*), kTweenCallableCapacity>;
using Callback = InlineFunction<void(), kTweenCallableCapacity>;

template <class T, class G>
Getter makeGetter(G&& getter) {
    static_assert(std::is_invocable_v<std::remove_cvref_t<G>&>, "a getter takes no arguments");
    return Getter([g = std::forward<G>(getter)](float* out) mutable {
        Traits<T>::store(static_cast<T>(g()), out);
    });
}

template <class T, class S>
Setter makeSetter(S&& setter) {
    static_assert(std::is_invocable_v<std::remove_cvref_t<S>&, const T&>,
                  "a setter takes the tweened value");
    return Setter(
        [s = std::forward<S>(setter)](const float* in) mutable { s(Traits<T>::load(in)); });
}

}  // namespace tween_detail

// What tweens and sequences share: fluent modifiers and control. A default handle, and the
// handle of a tween that died, is inert.
template <class Self>
class TweenControl {
  public:
    bool isActive() const;   // not yet completed or killed
    bool isPlaying() const;  // active and not paused
    bool isNested() const;   // driven by a sequence
    TargetId target() const;
    // One loop's length; with includeLoops, the whole run (-1 when it loops for ever).
    float duration(bool includeLoops = false) const;

    Self& setEase(Ease curve);
    Self& setDelay(float seconds);                                 // before it starts
    Self& setLoops(int count, LoopType type = LoopType::Restart);  // -1 loops for ever
    Self& setTarget(TargetId target);
    Self& pause();
    Self& play();
    template <class F>
    Self& onComplete(F&& callback);
    template <class F>
    Self& onKill(F&& callback);

    void complete();  // jumps to the end and runs onComplete
    void kill();      // stops where it is, no onComplete

    std::uint32_t index() const { return index_; }
    std::uint32_t generation() const { return generation_; }
    bool operator==(const TweenControl& o) const {
        return manager_ == o.manager_ && index_ == o.index_ && generation_ == o.generation_;
    }

  protected:
    TweenControl() = default;
    TweenControl(TweenManager* manager, std::uint32_t index, std::uint32_t generation)
        : manager_(manager), index_(index), generation_(generation) {}
    Self& self() { return static_cast<Self&>(*this); }

    TweenManager* manager_ = nullptr;  // not owned; the manager outlives its handles
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;

    friend class TweenManager;
};

class TweenHandle : public TweenControl<TweenHandle> {
  public:
    TweenHandle() = default;

    // End = start + end, the start read when the tween starts. Before it starts only.
    TweenHandle& setRelative(bool relative = true);
    // Turns the tween round at once: the value jumps to the tween's end (or to the current value
    // plus it, when relative) and animates back to the value it has now.
    TweenHandle& from(bool relative = false);

  private:
    using TweenControl::TweenControl;
    friend class TweenManager;
    friend class SequenceHandle;
};

class SequenceHandle : public TweenControl<SequenceHandle> {
  public:
    SequenceHandle() = default;
    operator TweenHandle() const { return TweenHandle(manager_, index_, generation_); }  // NOLINT

    SequenceHandle& append(TweenHandle tween);  // after everything so far
    SequenceHandle& join(TweenHandle tween);    // with the last one added
    SequenceHandle& insert(float atTime, TweenHandle tween);
    SequenceHandle& appendInterval(float seconds);
    template <class F>
    SequenceHandle& appendCallback(F&& callback);
    template <class F>
    SequenceHandle& insertCallback(float atTime, F&& callback);

  private:
    using TweenControl::TweenControl;
    friend class TweenManager;
};

class TweenManager {
  public:
    explicit TweenManager(Log& log, Random& random);  // random drives shake randomness
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    void update(float dt);  // once per frame, after routines (dt is the scaled frame time)
    int kill(TargetId target, bool complete = false);  // returns how many were killed
    int killAll(bool complete = false);
    bool isTweening(TargetId target) const;             // playing or paused
    bool isActive(TweenHandle handle) const;            // not yet completed or killed
    std::size_t activeCount() const { return alive_; }  // live tweens and sequences, nested too

    // Tween of a value from where it is when the tween starts to `end`.
    template <class T, class G, class S>
    TweenHandle to(TargetId target, G&& getter, S&& setter, T end, float duration);
    // The same for a plain float of the caller's, read and written in place without a getter
    // or a setter; it must outlive the tween (kill the target's tweens before it goes). Inside
    // a loop, those on curves other than linear and out-quad are written together once the
    // frame's walk is done, one pass per curve, so two of them on one float should not run at
    // once; a loop's end, a delay, a blend and a sequence take the general way, in turn.
    TweenHandle to(TargetId target, float* value, float end, float duration);
    TweenHandle from(TargetId target, float* value, float start, float duration);
    TweenHandle by(TargetId target, float* value, float delta, float duration);
    // From `start` (set at once) back to the value it has now.
    template <class T, class G, class S>
    TweenHandle from(TargetId target, G&& getter, S&& setter, T start, float duration);
    // Moves the value by `delta`, adding each frame's share to whatever the value is, so several
    // of these on one value add up.
    template <class T, class G, class S>
    TweenHandle by(TargetId target, G&& getter, S&& setter, T delta, float duration);
    // Euler angles in degrees (one float or a Vec3), turning each the shortest way; the value
    // ends exactly at `end`.
    template <class T, class G, class S>
    TweenHandle rotate(TargetId target, G&& getter, S&& setter, T end, float duration);
    // Shakes round the value it has when the shake starts and ends exactly there. Strength is
    // the largest offset per axis, vibrato the shakes per second, randomness (0..180 degrees)
    // how far each shake's direction may stray from the reverse of the last one.
    template <class G, class S>
    TweenHandle shake(TargetId target, G&& getter, S&& setter, float duration, Vec3 strength,
                      int vibrato = 10, float randomness = 90, bool fadeOut = true);
    // Jumps (Vec2 or Vec3; y is up) to `end` in `jumps` arcs whose peaks lie `power` above the
    // straight path; ends exactly at `end`.
    template <class T, class G, class S>
    TweenHandle jump(TargetId target, G&& getter, S&& setter, T end, float power, int jumps,
                     float duration);
    // Runs `callback` once `delay` seconds from now.
    template <class F>
    TweenHandle delayedCall(TargetId target, float delay, F&& callback);

    // An empty sequence; it plays from the next update, as tweens do.
    SequenceHandle sequence(TargetId target = 0);

  private:
    struct Node;
    struct Cold;
    struct Chunk;
    struct SequenceData;
    // A node the manager drives. While `out` is set and `stamp` still matches the slot's, the
    // entry is a plain float's tween inside a loop and holds what a frame of it needs, its
    // position included (the node's is stale until a loop ends or the tween changes), so the
    // walk streams through these entries without touching the node.
    struct ActiveEntry {
        std::uint32_t index = 0;
        std::uint32_t generation = 0;
        float* out = nullptr;
        float a = 0, b = 0;  // start and end
        float pos = 0, duration = 0;
        float k = 0;  // whole loops added (incremental loops)
        std::uint32_t stamp = 0;
        Ease ease = kDefaultEase;
        bool back = false;  // a yoyo's backward loop
    };
    enum class Kind : std::uint8_t { Value, Shake, Jump, Call, Sequence };
    class BusyScope;

    template <class Self>
    friend class TweenControl;
    friend class TweenHandle;
    friend class SequenceHandle;

    // Creation: a new live node in the pool, queued to run from the next update.
    std::uint32_t takeSlot();
    std::uint32_t create(Kind kind, TargetId target, int dims, float duration,
                         tween_detail::Getter getter, tween_detail::Setter set, const float* value);
    std::uint32_t createPlain(TargetId target, float* value, float end, float duration);
    TweenHandle handleOf(std::uint32_t index);
    void setShortest(std::uint32_t index);
    void setBlend(std::uint32_t index);
    void setShake(std::uint32_t index, int vibrato, float randomness, bool fadeOut);
    void setJump(std::uint32_t index, float power, int jumps);
    float checkedDuration(float duration, const char* what) const;

    // Handle operations, all ignoring dead handles.
    Node* live(std::uint32_t index, std::uint32_t generation);
    const Node* live(std::uint32_t index, std::uint32_t generation) const;
    void setEase(std::uint32_t i, std::uint32_t g, Ease curve);
    void setDelay(std::uint32_t i, std::uint32_t g, float seconds);
    void setLoops(std::uint32_t i, std::uint32_t g, int count, LoopType type);
    void setTarget(std::uint32_t i, std::uint32_t g, TargetId target);
    void setPaused(std::uint32_t i, std::uint32_t g, bool paused);
    void setRelative(std::uint32_t i, std::uint32_t g, bool relative);
    void makeFrom(std::uint32_t i, std::uint32_t g, bool relative);
    void setOnComplete(std::uint32_t i, std::uint32_t g, tween_detail::Callback callback);
    void setOnKill(std::uint32_t i, std::uint32_t g, tween_detail::Callback callback);
    void completeHandle(std::uint32_t i, std::uint32_t g);
    void killHandle(std::uint32_t i, std::uint32_t g);
    float durationOf(std::uint32_t i, std::uint32_t g, bool includeLoops) const;
    bool isPaused(std::uint32_t i, std::uint32_t g) const;
    bool isNested(std::uint32_t i, std::uint32_t g) const;
    TargetId targetOf(std::uint32_t i, std::uint32_t g) const;

    // Sequence building.
    void seqInsert(std::uint32_t s, std::uint32_t sg, float at, std::uint32_t child,
                   std::uint32_t childGen, bool remember, const char* what);
    void seqJoin(std::uint32_t s, std::uint32_t sg, std::uint32_t child, std::uint32_t childGen);
    void seqAppend(std::uint32_t s, std::uint32_t sg, std::uint32_t child, std::uint32_t childGen);
    void seqInterval(std::uint32_t s, std::uint32_t sg, float seconds);
    void seqCallback(std::uint32_t s, std::uint32_t sg, float at, bool atEnd,
                     tween_detail::Callback cb);
    bool seqEditable(std::uint32_t s, std::uint32_t sg, const char* what);

    // Playback.
    Node& node(std::uint32_t index);
    const Node& node(std::uint32_t index) const;
    Cold& cold(const Node& n);
    const Cold& cold(const Node& n) const;
    tween_detail::Setter& setter(const Node& n);
    SequenceData& seqOf(const Node& n);
    void startup(Node& n);
    void render(Node& n, std::int32_t loop, float fraction);
    void renderFinal(Node& n);
    void advanceTop(Node& n, std::uint32_t index, float dt);
    bool advanceSequence(Node& n, std::uint32_t index, float dt);
    bool rewindSequence(Node& n, float amount);
    bool moveItems(Node& n, float from, float to, bool inclusive);
    bool seekChild(std::uint32_t child, std::uint32_t generation, float local);
    void restartLoopChildren(Node& n);
    void childrenToEnd(Node& n);
    void finish(Node& n, std::uint32_t index);
    void runOnComplete(std::uint32_t index);
    void completeNode(std::uint32_t index);
    void killNode(std::uint32_t index);
    bool ancestorHasTarget(const Node& n, TargetId target, std::uint64_t serial) const;
    bool chainAlive(const Node& n) const;
    float spanOf(const Node& n) const;
    void retire(std::uint32_t index);
    void release(std::uint32_t index);
    void flush();
    // A plain float's write of this frame on a curve other than linear and out-quad, waiting
    // for its curve's pass after the walk.
    struct PlainWrite {
        float* out;
        std::uint32_t index, stamp;
        float a, b, t, k;
    };
    void queueCurved(const ActiveEntry& m, float t);
    template <Ease Curve>
    void writePlain(std::vector<PlainWrite>& writes);
    void writePlainBatches();
    void prefetchAhead(std::size_t i, std::size_t count);
    void restamp(std::uint32_t index) { ++stamps_[index]; }
    void shakeOffset(const Node& n, std::int32_t loop, float e, float* out) const;

    Log& log_;
    Random& random_;
    std::vector<std::unique_ptr<Chunk>> chunks_;  // fixed-size chunks: nodes never move
    std::uint32_t slotCount_ = 0;                 // slots in the chunks, free or not
    std::vector<std::uint64_t> freeBits_;         // one bit per slot, set when free
    std::uint32_t freeCount_ = 0;
    std::uint32_t cursor_ = 0;         // where the search for the next free slot begins
    std::vector<ActiveEntry> active_;  // nodes the manager drives, in start order
    // Per slot, changed whenever its tween dies or changes in a way that a mirrored entry of it
    // in active_ would miss (curve, loops, pause): such an entry goes back to the node.
    std::vector<std::uint32_t> stamps_;
    std::vector<PlainWrite> plainWrites_[kEaseCount];  // by curve, emptied every frame
    std::vector<std::uint32_t> pendingFree_;
    std::vector<std::unique_ptr<SequenceData>> sequences_;
    std::vector<std::uint32_t> freeSequences_;
    std::size_t alive_ = 0;
    std::uint64_t serial_ = 0;
    std::uint64_t deaths_ = 0;  // tweens retired so far: a walk that saw none needs no re-check
    int busy_ = 0;
    bool updating_ = false;
};

// --- templates -------------------------------------------------------------------------------

template <class T, class G, class S>
TweenHandle TweenManager::to(TargetId target, G&& getter, S&& setter, T end, float duration) {
    static_assert(tween_detail::Tweenable<T>, "tweens move float, Vec2, Vec3 or Color values");
    float v[4] = {};
    tween_detail::Traits<T>::store(end, v);
    return handleOf(create(Kind::Value, target, tween_detail::Traits<T>::dims,
                           checkedDuration(duration, "tween"),
                           tween_detail::makeGetter<T>(std::forward<G>(getter)),
                           tween_detail::makeSetter<T>(std::forward<S>(setter)), v));
}

template <class T, class G, class S>
TweenHandle TweenManager::from(TargetId target, G&& getter, S&& setter, T start, float duration) {
    return to(target, std::forward<G>(getter), std::forward<S>(setter), start, duration).from();
}

template <class T, class G, class S>
TweenHandle TweenManager::by(TargetId target, G&& getter, S&& setter, T delta, float duration) {
    TweenHandle h = to(target, std::forward<G>(getter), std::forward<S>(setter), delta, duration);
    setBlend(h.index_);
    return h;
}

template <class T, class G, class S>
TweenHandle TweenManager::rotate(TargetId target, G&& getter, S&& setter, T end, float duration) {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, Vec3>,
                  "rotations are Euler angles: a float or a Vec3");
    TweenHandle h = to(target, std::forward<G>(getter), std::forward<S>(setter), end, duration);
    setShortest(h.index_);
    return h;
}

template <class G, class S>
TweenHandle TweenManager::shake(TargetId target, G&& getter, S&& setter, float duration,
                                Vec3 strength, int vibrato, float randomness, bool fadeOut) {
    float v[4] = {};
    tween_detail::Traits<Vec3>::store(strength, v);
    const std::uint32_t i = create(Kind::Shake, target, 3, checkedDuration(duration, "shake"),
                                   tween_detail::makeGetter<Vec3>(std::forward<G>(getter)),
                                   tween_detail::makeSetter<Vec3>(std::forward<S>(setter)), v);
    setShake(i, vibrato, randomness, fadeOut);
    return handleOf(i);
}

template <class T, class G, class S>
TweenHandle TweenManager::jump(TargetId target, G&& getter, S&& setter, T end, float power,
                               int jumps, float duration) {
    static_assert(std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3>,
                  "jumps move a Vec2 or a Vec3 position");
    float v[4] = {};
    tween_detail::Traits<T>::store(end, v);
    const std::uint32_t i =
        create(Kind::Jump, target, tween_detail::Traits<T>::dims, checkedDuration(duration, "jump"),
               tween_detail::makeGetter<T>(std::forward<G>(getter)),
               tween_detail::makeSetter<T>(std::forward<S>(setter)), v);
    setJump(i, power, jumps);
    return handleOf(i);
}

template <class F>
TweenHandle TweenManager::delayedCall(TargetId target, float delay, F&& callback) {
    const std::uint32_t i =
        create(Kind::Call, target, 0, checkedDuration(delay, "delayed call"), {}, {}, nullptr);
    TweenHandle h = handleOf(i);
    h.onComplete(std::forward<F>(callback));
    return h;
}

template <class Self>
bool TweenControl<Self>::isActive() const {
    return manager_ && manager_->live(index_, generation_) != nullptr;
}
template <class Self>
bool TweenControl<Self>::isPlaying() const {
    return isActive() && !manager_->isPaused(index_, generation_);
}
template <class Self>
bool TweenControl<Self>::isNested() const {
    return manager_ && manager_->isNested(index_, generation_);
}
template <class Self>
TargetId TweenControl<Self>::target() const {
    return manager_ ? manager_->targetOf(index_, generation_) : 0;
}
template <class Self>
float TweenControl<Self>::duration(bool includeLoops) const {
    return manager_ ? manager_->durationOf(index_, generation_, includeLoops) : 0;
}
template <class Self>
Self& TweenControl<Self>::setEase(Ease curve) {
    if (manager_) manager_->setEase(index_, generation_, curve);
    return self();
}
template <class Self>
Self& TweenControl<Self>::setDelay(float seconds) {
    if (manager_) manager_->setDelay(index_, generation_, seconds);
    return self();
}
template <class Self>
Self& TweenControl<Self>::setLoops(int count, LoopType type) {
    if (manager_) manager_->setLoops(index_, generation_, count, type);
    return self();
}
template <class Self>
Self& TweenControl<Self>::setTarget(TargetId target) {
    if (manager_) manager_->setTarget(index_, generation_, target);
    return self();
}
template <class Self>
Self& TweenControl<Self>::pause() {
    if (manager_) manager_->setPaused(index_, generation_, true);
    return self();
}
template <class Self>
Self& TweenControl<Self>::play() {
    if (manager_) manager_->setPaused(index_, generation_, false);
    return self();
}
template <class Self>
template <class F>
Self& TweenControl<Self>::onComplete(F&& callback) {
    if (manager_) {
        manager_->setOnComplete(index_, generation_,
                                tween_detail::Callback(std::forward<F>(callback)));
    }
    return self();
}
template <class Self>
template <class F>
Self& TweenControl<Self>::onKill(F&& callback) {
    if (manager_) {
        manager_->setOnKill(index_, generation_, tween_detail::Callback(std::forward<F>(callback)));
    }
    return self();
}
template <class Self>
void TweenControl<Self>::complete() {
    if (manager_) manager_->completeHandle(index_, generation_);
}
template <class Self>
void TweenControl<Self>::kill() {
    if (manager_) manager_->killHandle(index_, generation_);
}

inline TweenHandle& TweenHandle::setRelative(bool relative) {
    if (manager_) manager_->setRelative(index_, generation_, relative);
    return *this;
}
inline TweenHandle& TweenHandle::from(bool relative) {
    if (manager_) manager_->makeFrom(index_, generation_, relative);
    return *this;
}

inline SequenceHandle& SequenceHandle::append(TweenHandle tween) {
    if (manager_) manager_->seqAppend(index_, generation_, tween.index_, tween.generation_);
    return *this;
}
inline SequenceHandle& SequenceHandle::join(TweenHandle tween) {
    if (manager_) manager_->seqJoin(index_, generation_, tween.index_, tween.generation_);
    return *this;
}
inline SequenceHandle& SequenceHandle::insert(float atTime, TweenHandle tween) {
    if (manager_) {
        manager_->seqInsert(index_, generation_, atTime, tween.index_, tween.generation_, true,
                            "insert");
    }
    return *this;
}
inline SequenceHandle& SequenceHandle::appendInterval(float seconds) {
    if (manager_) manager_->seqInterval(index_, generation_, seconds);
    return *this;
}
template <class F>
SequenceHandle& SequenceHandle::appendCallback(F&& callback) {
    if (manager_) {
        manager_->seqCallback(index_, generation_, 0, true,
                              tween_detail::Callback(std::forward<F>(callback)));
    }
    return *this;
}
template <class F>
SequenceHandle& SequenceHandle::insertCallback(float atTime, F&& callback) {
    if (manager_) {
        manager_->seqCallback(index_, generation_, atTime, false,
                              tween_detail::Callback(std::forward<F>(callback)));
    }
    return *this;
}

}  // namespace bw
