// The tween engine (tween.h). Sections, in order:
//   helpers          shake paths (a seeded generator replayed from its seed), vector bits
//   storage          Node (the hot cache line a frame touches), Cold (getters, callbacks,
//                    links), Chunk (slots of 256 of each), SequenceData (a timeline's items),
//                    BusyScope (frees dead slots once no callback is running)
//   creation         create(), takeSlot(), the kind-specific set-up (shortest, blend, shake, jump)
//   handle operations
//                    ease, delay, loops, target, pause, relative, from; complete and kill by handle
//   sequence building
//                    insert, append, join, intervals and callbacks on a timeline
//   playback         startup() reads start values; render() writes a value at a fraction of a
//                    loop (the general path); advanceTop() and the sequence walk move time on;
//                    finishing, completing, killing and releasing slots
//   the frame        update(): plain floats inside a loop run from their walk entries alone,
//                    the one-loop fast path for other value tweens, else advanceTop(); the
//                    other curves' pass; kill, killAll and isTweening by target
// The render path and update()'s fast path must write the same values: an eased value follows
// its curve (past the end for the overshooting ones) and lands on the end when the time is up.
#include "engine/tween/tween.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace bw {

// --- helpers ---------------------------------------------------------------------------------

namespace {

// Means "no index" wherever a slot or sequence index is stored: parent, seq and an item's node.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
// A chunk must hold a multiple of 64 nodes, because takeSlot() adds whole 64-bit words of free
// bits for it.
constexpr std::uint32_t kChunkBits = 8;
constexpr std::uint32_t kChunkSize = 1u << kChunkBits;

enum Flag : std::uint16_t {
    kAlive = 1 << 0,
    kPaused = 1 << 1,
    kStarted = 1 << 2,   // start values read
    kRunning = 1 << 3,   // has been advanced at least once
    kRelative = 1 << 4,  // end = start + end
    kBlend = 1 << 5,     // applies per-frame deltas on top of the current value
    kShortest = 1 << 6,  // Euler angles, each the shortest way
    kFadeOut = 1 << 7,   // shakes calm down towards the end
    kDone = 1 << 8,      // nested: reached its end in the current pass of its sequence
    kNested = 1 << 9,    // driven by a sequence
    kDelayed = 1 << 10,  // has a delay left, kept in the cold part
};

std::string number(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
    return buffer;
}

// Brings an angle into -180..180, the shortest way round: 270 becomes -90 and -190 becomes 170.
// Both 180 and -180 stay as they are.
float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

// Small generator for shake paths: a shake keeps a seed and replays its path from it, so a
// sequence can seek a shake to any time without storing the path.
struct PathRandom {
    std::uint64_t state;
    // Steps the state by a fixed amount and returns a scrambled copy of it, so the numbers depend
    // on the starting state alone. Changing anything here changes the path of every shake.
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float range(float lo, float hi) {
        // Keeps the top 24 bits, as many as a float holds exactly, and turns them into a fraction
        // below 1.
        return lo + (hi - lo) * static_cast<float>(next() >> 40) / static_cast<float>(1u << 24);
    }
};

Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Zeroes the components whose axis is switched off.
Vec3 masked(Vec3 v, const bool* axes) {
    return {axes[0] ? v.x : 0, axes[1] ? v.y : 0, axes[2] ? v.z : 0};
}

Vec3 randomDirection(PathRandom& rng, const bool* axes) {
    // Draws points in a cube and keeps the first one inside the unit ball, since normalising any
    // point of the cube would favour its corners. Very short vectors are rejected too, because
    // dividing by their length is inaccurate. Three numbers are drawn per attempt, whichever axes
    // are on.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const Vec3 v = masked({rng.range(-1, 1), rng.range(-1, 1), rng.range(-1, 1)}, axes);
        const float len = v.length();
        if (len > 0.01f && len <= 1) return v / len;
    }
    // After 16 misses the diagonal of the enabled axes has to do. The lower bound on the length
    // avoids a division by zero when no axis is enabled.
    return masked({1, 1, 1}, axes) / std::max(1e-6f, masked({1, 1, 1}, axes).length());
}

// Roughly the reverse of the last direction, turned by up to `randomness` degrees.
Vec3 nextDirection(PathRandom& rng, Vec3 last, const bool* axes, int axisCount, float randomness) {
    const Vec3 v = -last;
    const float angle = rng.range(-randomness, randomness) * kDeg2Rad;
    // On a single axis there is nothing to turn around, so the angle only decides the sign: beyond
    // 90 degrees either way the shake keeps its direction, otherwise it reverses.
    if (axisCount == 1) return std::cos(angle) < 0 ? last : v;
    Vec3 axis;
    if (axisCount == 2) {
        // With two axes the turn must stay in their plane, so it goes around the third one: x and
        // y enabled gives {0, 0, 1}.
        axis = {axes[0] ? 0.f : 1.f, axes[1] ? 0.f : 1.f, axes[2] ? 0.f : 1.f};
    } else {
        // The cross product with a random direction gives a random axis at right angles to v. It
        // vanishes when the two are nearly parallel, and z stands in then.
        axis = cross(v, randomDirection(rng, axes));
        const float len = axis.length();
        axis = len > 1e-4f ? axis / len : Vec3{0, 0, 1};
    }
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const Vec3 turned = masked(v * c + cross(axis, v) * s + axis * (dot(axis, v) * (1 - c)), axes);
    const float len = turned.length();
    return len > 1e-4f ? turned / len : v;
}

}  // namespace

// --- storage ---------------------------------------------------------------------------------

// A tween is split by how often its parts are touched. The hot part (64 bytes, one cache line)
// holds what a frame of a running tween reads and writes; the setters lie in an array of their
// own beside it, and everything else (getters, callbacks, sequence links, targets) in a cold
// array. A frame thus streams through two dense arrays instead of hopping over whole nodes.
struct alignas(64) TweenManager::Node {
    std::uint32_t generation = 1;
    std::uint32_t self = 0;  // the slot, to find the cold part and the setter
    std::uint16_t flags = 0;
    Kind kind = Kind::Value;
    std::uint8_t dims = 0;
    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    std::int32_t loops = 1;
    std::int32_t loopsDone = 0;
    float pos = 0;  // within the current loop
    float duration = 0;
    float a[4] = {};  // start
    float b[4] = {};  // end; the delta of a blended tween; a shake's strength
};

struct TweenManager::Cold {
    float delayLeft = 0;  // only before the tween runs: a running tween has none left
    float c[4] = {};  // blended: applied so far; rotation: exact end; shake: vibrato, randomness;
                      // jump: power, jumps
    std::uint32_t parent = kNone;  // the sequence that drives it
    std::uint32_t seq = kNone;
    TargetId target = 0;
    std::uint64_t serial = 0;
    std::uint64_t seed = 0;
    tween_detail::Getter get;
    tween_detail::Callback onComplete;
    tween_detail::Callback onKill;
};

struct TweenManager::Chunk {
    Node nodes[kChunkSize];
    tween_detail::Setter setters[kChunkSize];
    float* plain[kChunkSize] = {};  // a plain float written in place, else null
    Cold cold[kChunkSize];
};

// The timeline of one sequence, kept apart from Node so that plain tweens don't carry it.
// release() empties it and create() hands it out again.
struct TweenManager::SequenceData {
    // The span is measured once, when the tween is added. That is why the loops and the delay of a
    // nested tween can't change afterwards. The generation tells whether the child is still the
    // tween that was added.
    struct Item {
        float start = 0;
        float span = 0;
        std::uint32_t node = kNone;  // kNone for a callback
        std::uint32_t generation = 0;
        tween_detail::Callback callback;
    };
    std::vector<Item> items;  // by start; equal starts keep the order they were added in
    float lastStart = 0;      // where join() places the next one
    bool inclusive = true;    // the next move also fires what sits exactly at its start
};

// Held while user code may run. Without it a callback that kills its own tween would free the
// slot, and the callable stored there, while that code is still in use. Scopes nest, and only the
// outermost one releases the waiting slots.
class TweenManager::BusyScope {
  public:
    explicit BusyScope(TweenManager& m) : m_(m) { ++m_.busy_; }
    ~BusyScope() {
        if (--m_.busy_ == 0) m_.flush();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    TweenManager& m_;
};

TweenManager::TweenManager(Log& log, Random& random) : log_(log), random_(random) {
    static_assert(sizeof(Node) == 64, "the hot part of a tween is one cache line");
}

// Defined here because destroying the owned chunks and sequence data needs their complete types.
TweenManager::~TweenManager() = default;

TweenManager::Node& TweenManager::node(std::uint32_t index) {
    return chunks_[index >> kChunkBits]->nodes[index & (kChunkSize - 1)];
}
const TweenManager::Node& TweenManager::node(std::uint32_t index) const {
    return chunks_[index >> kChunkBits]->nodes[index & (kChunkSize - 1)];
}
TweenManager::Cold& TweenManager::cold(const Node& n) {
    return chunks_[n.self >> kChunkBits]->cold[n.self & (kChunkSize - 1)];
}
const TweenManager::Cold& TweenManager::cold(const Node& n) const {
    return chunks_[n.self >> kChunkBits]->cold[n.self & (kChunkSize - 1)];
}
tween_detail::Setter& TweenManager::setter(const Node& n) {
    return chunks_[n.self >> kChunkBits]->setters[n.self & (kChunkSize - 1)];
}
TweenManager::SequenceData& TweenManager::seqOf(const Node& n) {
    return *sequences_[cold(n).seq];
}

bool TweenManager::chainAlive(const Node& n) const {
    const Node* p = &n;
    for (;;) {
        if (!(p->flags & kAlive)) return false;
        if (cold(*p).parent == kNone) return true;
        p = &node(cold(*p).parent);
    }
}

// The gate for handle operations: null for an index out of range, a reused or retired slot, or a
// tween whose enclosing sequence is dead.
TweenManager::Node* TweenManager::live(std::uint32_t index, std::uint32_t generation) {
    if (index >= slotCount_) return nullptr;
    Node& n = node(index);
    return n.generation == generation && chainAlive(n) ? &n : nullptr;
}
const TweenManager::Node* TweenManager::live(std::uint32_t index, std::uint32_t generation) const {
    if (index >= slotCount_) return nullptr;
    const Node& n = node(index);
    return n.generation == generation && chainAlive(n) ? &n : nullptr;
}

// --- creation --------------------------------------------------------------------------------

float TweenManager::checkedDuration(float duration, const char* what) const {
    // NaN fails the first comparison and infinity the second; both are replaced by 0 like a
    // negative time.
    if (duration >= 0 && std::isfinite(duration)) return duration;
    log_.warning(std::string("A ") + what + " time of " + number(duration) +
                 " seconds is not valid; using 0.");
    return 0;
}

std::uint32_t TweenManager::create(Kind kind, TargetId target, int dims, float duration,
                                   tween_detail::Getter getter, tween_detail::Setter set,
                                   const float* value) {
    const std::uint32_t index = takeSlot();
    Node& n = node(index);
    cold(n).parent = kNone;
    n.flags = kAlive;
    n.kind = kind;
    n.dims = static_cast<std::uint8_t>(dims);
    n.ease = kDefaultEase;
    n.loopType = LoopType::Restart;
    n.loops = 1;
    n.loopsDone = 0;
    n.pos = 0;
    n.duration = duration;
    cold(n).delayLeft = 0;
    for (int i = 0; i < 4; ++i) {
        n.a[i] = 0;
        n.b[i] = value && i < dims ? value[i] : 0;
        cold(n).c[i] = 0;
    }
    setter(n) = std::move(set);
    cold(n).get = std::move(getter);
    cold(n).target = target;
    cold(n).serial = ++serial_;
    cold(n).seed = 0;
    cold(n).seq = kNone;
    if (kind == Kind::Sequence) {
        if (freeSequences_.empty()) {
            cold(n).seq = static_cast<std::uint32_t>(sequences_.size());
            sequences_.push_back(std::make_unique<SequenceData>());
        } else {
            cold(n).seq = freeSequences_.back();
            freeSequences_.pop_back();
        }
    }
    active_.push_back({.index = index, .generation = n.generation});
    ++alive_;
    return index;
}

// Slots are handed out by a cursor sweeping the pool (the next free slot after the last one
// taken), not from a free list: tweens started one after another then lie one after another in
// memory, in the order the frame walks them, however the slots were freed. The pool grows when
// the sweep comes round and finds it more than seven-eighths full.
std::uint32_t TweenManager::takeSlot() {
    if (freeCount_ == slotCount_) cursor_ = 0;  // an empty pool fills from the front again
    const auto words = static_cast<std::uint32_t>(freeBits_.size());
    for (int pass = 0; pass < 2 && freeCount_ > 0; ++pass) {
        std::uint32_t w = cursor_ >> 6;
        std::uint64_t bits = w < words ? freeBits_[w] & (~std::uint64_t{0} << (cursor_ & 63)) : 0;
        for (;;) {
            if (bits) {
                const auto index = (w << 6) + static_cast<std::uint32_t>(std::countr_zero(bits));
                freeBits_[w] &= ~(std::uint64_t{1} << (index & 63));
                --freeCount_;
                cursor_ = index + 1;
                return index;
            }
            if (++w >= words) break;
            bits = freeBits_[w];
        }
        if (freeCount_ < slotCount_ / 8) break;
        cursor_ = 0;
    }
    const std::uint32_t index = slotCount_;
    chunks_.push_back(std::make_unique<Chunk>());
    for (std::uint32_t k = 0; k < kChunkSize; ++k)
        chunks_.back()->nodes[k].self = index + k;
    slotCount_ += kChunkSize;
    stamps_.resize(slotCount_, 0);
    freeBits_.resize(slotCount_ / 64, ~std::uint64_t{0});
    freeBits_[index >> 6] &= ~std::uint64_t{1};
    freeCount_ += kChunkSize - 1;
    cursor_ = index + 1;
    return index;
}

std::uint32_t TweenManager::createPlain(TargetId target, float* value, float end, float duration) {
    const std::uint32_t index =
        create(Kind::Value, target, 1, checkedDuration(duration, "tween"),
               tween_detail::Getter([value](float* out) { out[0] = *value; }),
               tween_detail::Setter([value](const float* in) { *value = in[0]; }), &end);
    chunks_[index >> kChunkBits]->plain[index & (kChunkSize - 1)] = value;
    return index;
}

TweenHandle TweenManager::to(TargetId target, float* value, float end, float duration) {
    return handleOf(createPlain(target, value, end, duration));
}

TweenHandle TweenManager::from(TargetId target, float* value, float start, float duration) {
    return to(target, value, start, duration).from();
}

TweenHandle TweenManager::by(TargetId target, float* value, float delta, float duration) {
    const std::uint32_t index = createPlain(target, value, delta, duration);
    setBlend(index);
    return handleOf(index);
}

TweenHandle TweenManager::handleOf(std::uint32_t index) {
    return TweenHandle(this, index, node(index).generation);
}

// Starts with a duration of 0; each item or interval added makes it longer. It has no dims, so
// render() leaves it alone.
SequenceHandle TweenManager::sequence(TargetId target) {
    const std::uint32_t i = create(Kind::Sequence, target, 0, 0, {}, {}, nullptr);
    return SequenceHandle(this, i, node(i).generation);
}

void TweenManager::setShortest(std::uint32_t index) {
    node(index).flags |= kShortest;
}

// A blended tween treats b as a delta by nature, hence kRelative. setRelative() refuses to touch
// it later.
void TweenManager::setBlend(std::uint32_t index) {
    node(index).flags |= kBlend | kRelative;
}

void TweenManager::setShake(std::uint32_t index, int vibrato, float randomness, bool fadeOut) {
    Node& n = node(index);
    if (vibrato < 1) {
        log_.warning("A shake vibrato of " + std::to_string(vibrato) + " is not valid; using 1.");
        vibrato = 1;
    }
    if (!(randomness >= 0 && randomness <= 180)) {
        log_.warning("A shake randomness of " + number(randomness) +
                     " degrees lies outside 0..180; clamping it.");
        randomness = randomness > 180 ? 180 : 0;
    }
    cold(n).c[0] = static_cast<float>(vibrato);
    cold(n).c[1] = randomness;
    if (fadeOut) n.flags |= kFadeOut;
    cold(n).seed = random_.next();
}

void TweenManager::setJump(std::uint32_t index, float power, int jumps) {
    Node& n = node(index);
    if (jumps < 1) {
        log_.warning("A jump count of " + std::to_string(jumps) + " is not valid; using 1.");
        jumps = 1;
    }
    if (!std::isfinite(power)) {
        log_.warning("A jump power of " + number(power) + " is not valid; using 0.");
        power = 0;
    }
    cold(n).c[0] = power;
    cold(n).c[1] = static_cast<float>(jumps);
}

// --- handle operations -----------------------------------------------------------------------

bool TweenManager::isActive(TweenHandle handle) const {
    return handle.manager_ == this && live(handle.index_, handle.generation_) != nullptr;
}

void TweenManager::setEase(std::uint32_t i, std::uint32_t g, Ease curve) {
    if (Node* n = live(i, g)) {
        n->ease = curve;
        restamp(i);
    }
}

void TweenManager::setDelay(std::uint32_t i, std::uint32_t g, float seconds) {
    Node* n = live(i, g);
    if (!n) return;
    if (cold(*n).parent != kNone) {
        log_.warning("The delay of a tween inside a sequence can't change; it is ignored.");
        return;
    }
    if (n->flags & kRunning) {
        log_.warning("A tween that already started can't be delayed; the delay is ignored.");
        return;
    }
    cold(*n).delayLeft = checkedDuration(seconds, "delay");
    if (cold(*n).delayLeft > 0) {
        n->flags |= kDelayed;
    } else {
        n->flags &= static_cast<std::uint16_t>(~kDelayed);
    }
}

void TweenManager::setLoops(std::uint32_t i, std::uint32_t g, int count, LoopType type) {
    Node* n = live(i, g);
    if (!n) return;
    if (cold(*n).parent != kNone) {
        log_.warning("The loops of a tween inside a sequence can't change; they are ignored.");
        return;
    }
    if (count < -1) {
        log_.warning("A loop count of " + std::to_string(count) + " is not valid; using 1.");
        count = 1;
    }
    n->loops = count == 0 ? 1 : count;
    n->loopType = type;
    restamp(i);
}

void TweenManager::setTarget(std::uint32_t i, std::uint32_t g, TargetId target) {
    if (Node* n = live(i, g)) cold(*n).target = target;
}

void TweenManager::setPaused(std::uint32_t i, std::uint32_t g, bool paused) {
    Node* n = live(i, g);
    if (!n) return;
    restamp(i);
    if (paused) {
        n->flags |= kPaused;
    } else {
        n->flags &= static_cast<std::uint16_t>(~kPaused);
    }
}

// Only possible before the start values are read, because startup() adds the start to the end just
// once. Blended tweens are left alone, as they are relative already.
void TweenManager::setRelative(std::uint32_t i, std::uint32_t g, bool relative) {
    Node* n = live(i, g);
    if (!n || n->kind != Kind::Value || (n->flags & kBlend)) return;
    if (n->flags & kStarted) {
        log_.warning("A tween that already started can't become relative; it is ignored.");
        return;
    }
    if (relative) {
        n->flags |= kRelative;
    } else {
        n->flags &= static_cast<std::uint16_t>(~kRelative);
    }
}

void TweenManager::makeFrom(std::uint32_t i, std::uint32_t g, bool relative) {
    Node* n = live(i, g);
    if (!n) return;
    if (n->kind != Kind::Value) {
        log_.warning("Only value tweens can run as from-tweens; this one runs forwards.");
        return;
    }
    if (n->flags & kStarted) {
        log_.warning("A tween that already started can't become a from-tween; it is ignored.");
        return;
    }
    float now[4] = {};
    cold(*n).get(now);
    n->flags |= kStarted;
    if (n->flags & kBlend) {
        // Displace by the delta at once, then hand the displacement back over the tween.
        for (int k = 0; k < n->dims; ++k) {
            const float d = n->b[k];
            n->b[k] = -d;
            now[k] += d;
            cold(*n).c[k] = 0;
        }
        setter (*n)(now);
        return;
    }
    const bool rel = relative || (n->flags & kRelative);
    n->flags &= static_cast<std::uint16_t>(~kRelative);
    for (int k = 0; k < n->dims; ++k) {
        n->a[k] = rel ? now[k] + n->b[k] : n->b[k];
        n->b[k] = now[k];
        if (n->flags & kShortest) {
            cold(*n).c[k] = now[k];
            n->b[k] = n->a[k] + wrapDegrees(now[k] - n->a[k]);
        }
    }
    setter (*n)(n->a);
}

void TweenManager::setOnComplete(std::uint32_t i, std::uint32_t g, tween_detail::Callback cb) {
    if (Node* n = live(i, g)) cold(*n).onComplete = std::move(cb);
}

void TweenManager::setOnKill(std::uint32_t i, std::uint32_t g, tween_detail::Callback cb) {
    if (Node* n = live(i, g)) cold(*n).onKill = std::move(cb);
}

// The scope must open before completeNode(), which goes on using the node after it has run
// callbacks.
void TweenManager::completeHandle(std::uint32_t i, std::uint32_t g) {
    if (!live(i, g)) return;
    BusyScope busy(*this);
    completeNode(i);
}

void TweenManager::killHandle(std::uint32_t i, std::uint32_t g) {
    if (!live(i, g)) return;
    BusyScope busy(*this);
    killNode(i);
}

// Length over all loops; an endless tween counts as a single loop.
float TweenManager::spanOf(const Node& n) const {
    return n.duration * static_cast<float>(n.loops < 1 ? 1 : n.loops);
}

// Returns -1 for the total length of an endless tween and 0 for a tween that is gone.
float TweenManager::durationOf(std::uint32_t i, std::uint32_t g, bool includeLoops) const {
    const Node* n = live(i, g);
    if (!n) return 0;
    if (!includeLoops) return n->duration;
    return n->loops < 0 ? -1 : n->duration * static_cast<float>(n->loops);
}

bool TweenManager::isPaused(std::uint32_t i, std::uint32_t g) const {
    const Node* n = live(i, g);
    return n && (n->flags & kPaused);
}

bool TweenManager::isNested(std::uint32_t i, std::uint32_t g) const {
    const Node* n = live(i, g);
    return n && cold(*n).parent != kNone;
}

TargetId TweenManager::targetOf(std::uint32_t i, std::uint32_t g) const {
    const Node* n = live(i, g);
    return n ? cold(*n).target : 0;
}

// --- sequence building -----------------------------------------------------------------------

bool TweenManager::seqEditable(std::uint32_t s, std::uint32_t sg, const char* what) {
    Node* n = live(s, sg);
    if (!n) return false;
    if (n->kind != Kind::Sequence) {
        log_.warning(std::string("Only a sequence can ") + what + "; the call is ignored.");
        return false;
    }
    if (n->flags & kRunning) {
        log_.warning(std::string("A sequence that already started can't change; the ") + what +
                     " is ignored.");
        return false;
    }
    if (cold(*n).parent != kNone) {
        log_.warning(std::string("A sequence nested in another can't change; the ") + what +
                     " is ignored.");
        return false;
    }
    return true;
}

void TweenManager::seqInsert(std::uint32_t s, std::uint32_t sg, float at, std::uint32_t child,
                             std::uint32_t childGen, bool remember, const char* what) {
    if (!seqEditable(s, sg, what)) return;
    if (!(at >= 0) || !std::isfinite(at)) {
        log_.warning("A sequence time of " + number(at) + " seconds is not valid; using 0.");
        at = 0;
    }
    Node* c = live(child, childGen);
    if (!c) {
        log_.warning(std::string("Sequence ") + what +
                     ": the tween is no longer active; nothing was added.");
        return;
    }
    if (child == s) {
        log_.warning("A sequence can't contain itself; the nesting has no effect.");
        return;
    }
    if (cold(*c).parent != kNone) {
        log_.warning("A tween can be nested in a sequence only once; this nesting has no effect.");
        return;
    }
    if (c->flags & kRunning) {
        log_.warning("A tween that already started can't join a sequence; it plays on its own.");
        return;
    }
    if (c->loops < 0) {
        log_.warning("A tween inside a sequence can't loop for ever; it runs one loop.");
        c->loops = 1;
    }
    at += cold(*c).delayLeft;
    cold(*c).delayLeft = 0;
    c->flags &= static_cast<std::uint16_t>(~kDelayed);
    c->flags &= static_cast<std::uint16_t>(~kPaused);
    Node& sn = node(s);
    SequenceData& sd = seqOf(sn);
    SequenceData::Item item;
    item.start = at;
    item.span = spanOf(*c);
    item.node = child;
    item.generation = childGen;
    const auto pos =
        std::upper_bound(sd.items.begin(), sd.items.end(), at,
                         [](float t, const SequenceData::Item& it) { return t < it.start; });
    sd.items.insert(pos, std::move(item));
    cold(*c).parent = s;
    c->flags |= kNested;
    sn.duration = std::max(sn.duration, at + spanOf(*c));
    if (remember) sd.lastStart = at;
}

// The current duration is the end of everything added so far, trailing intervals included.
void TweenManager::seqAppend(std::uint32_t s, std::uint32_t sg, std::uint32_t child,
                             std::uint32_t childGen) {
    if (Node* n = live(s, sg)) seqInsert(s, sg, n->duration, child, childGen, true, "append");
}

// The kind is checked before seqOf() because only a sequence has data to look up. Joining doesn't
// move lastStart, so several joins in a row share one start.
void TweenManager::seqJoin(std::uint32_t s, std::uint32_t sg, std::uint32_t child,
                           std::uint32_t childGen) {
    Node* n = live(s, sg);
    if (!n || n->kind != Kind::Sequence) return;
    seqInsert(s, sg, seqOf(*n).lastStart, child, childGen, false, "join");
}

// Only lengthens the sequence; whatever is appended next starts after the gap.
void TweenManager::seqInterval(std::uint32_t s, std::uint32_t sg, float seconds) {
    if (!seqEditable(s, sg, "interval")) return;
    node(s).duration += checkedDuration(seconds, "sequence interval");
}

// A callback is an item without a node and with no length. It leaves lastStart alone, so a join
// that follows still lines up with the last appended or inserted tween.
void TweenManager::seqCallback(std::uint32_t s, std::uint32_t sg, float at, bool atEnd,
                               tween_detail::Callback cb) {
    if (!seqEditable(s, sg, "callback")) return;
    Node& sn = node(s);
    if (atEnd) {
        at = sn.duration;
    } else if (!(at >= 0) || !std::isfinite(at)) {
        log_.warning("A sequence time of " + number(at) + " seconds is not valid; using 0.");
        at = 0;
    }
    SequenceData& sd = seqOf(sn);
    SequenceData::Item item;
    item.start = at;
    item.callback = std::move(cb);
    const auto pos =
        std::upper_bound(sd.items.begin(), sd.items.end(), at,
                         [](float t, const SequenceData::Item& it) { return t < it.start; });
    sd.items.insert(pos, std::move(item));
    sn.duration = std::max(sn.duration, at);
}

// --- playback --------------------------------------------------------------------------------

void TweenManager::startup(Node& n) {
    if (n.flags & kStarted) return;
    n.flags |= kStarted;
    switch (n.kind) {
        case Kind::Value:
            if (n.flags & kBlend) break;
            cold(n).get(n.a);
            for (int k = 0; k < n.dims; ++k) {
                if (n.flags & kRelative) n.b[k] += n.a[k];
                if (n.flags & kShortest) {
                    cold(n).c[k] = n.b[k];
                    n.b[k] = n.a[k] + wrapDegrees(n.b[k] - n.a[k]);
                }
            }
            break;
        case Kind::Shake:
        case Kind::Jump:
            cold(n).get(n.a);
            break;
        case Kind::Call:
        case Kind::Sequence:
            break;
    }
}

void TweenManager::shakeOffset(const Node& n, std::int32_t loop, float e, float* out) const {
    out[0] = out[1] = out[2] = 0;
    if (e <= 0 || e >= 1) return;
    const bool axes[3] = {n.b[0] != 0, n.b[1] != 0, n.b[2] != 0};
    const int axisCount = int(axes[0]) + int(axes[1]) + int(axes[2]);
    if (axisCount == 0) return;
    const int points = std::max(2, static_cast<int>(std::lround(cold(n).c[0] * n.duration)));
    const float s = e * static_cast<float>(points);
    const int k = std::min(points - 1, static_cast<int>(s));
    const float f = s - static_cast<float>(k);
    // Waypoint i (1..points-1) lies in direction dir_i, scaled by the strength and the fade;
    // waypoints 0 and `points` are the rest value itself.
    PathRandom rng{cold(n).seed ^ (static_cast<std::uint64_t>(loop) * 0xD1B54A32D192ED03ull)};
    const Vec3 strength{n.b[0], n.b[1], n.b[2]};
    Vec3 dir;
    Vec3 prev{}, cur{};
    for (int i = 1; i <= k + 1; ++i) {
        dir = i == 1 ? randomDirection(rng, axes)
                     : nextDirection(rng, dir, axes, axisCount, cold(n).c[1]);
        prev = cur;
        if (i >= points) {
            cur = {};
        } else {
            const float fade = (n.flags & kFadeOut)
                                   ? static_cast<float>(points - i) / static_cast<float>(points - 1)
                                   : 1.0f;
            cur = Vec3::scale(dir, strength) * fade;
        }
    }
    const Vec3 o = lerp(prev, cur, f);
    out[0] = o.x;
    out[1] = o.y;
    out[2] = o.z;
}

void TweenManager::render(Node& n, std::int32_t loop, float fraction) {
    if (n.dims == 0) return;
    float t = fraction;
    if (n.loopType == LoopType::Yoyo && (loop & 1)) t = 1 - t;
    const float e = ease(n.ease, t);
    float v[4];
    switch (n.kind) {
        case Kind::Value: {
            const float k = n.loopType == LoopType::Incremental ? static_cast<float>(loop) : 0.f;
            if (n.flags & kBlend) {
                cold(n).get(v);
                for (int i = 0; i < n.dims; ++i) {
                    const float total = n.b[i] * (k + e);
                    v[i] += total - cold(n).c[i];
                    cold(n).c[i] = total;
                }
            } else if (k == 0 && t >= 1) {
                const float* end = (n.flags & kShortest) ? cold(n).c : n.b;
                for (int i = 0; i < n.dims; ++i)
                    v[i] = end[i];
            } else {
                for (int i = 0; i < n.dims; ++i)
                    v[i] = n.a[i] + (n.b[i] - n.a[i]) * (k + e);
            }
            break;
        }
        case Kind::Shake:
            shakeOffset(n, loop, e, v);
            for (int i = 0; i < 3; ++i)
                v[i] += n.a[i];
            break;
        case Kind::Jump:
            if (t >= 1) {
                for (int i = 0; i < n.dims; ++i)
                    v[i] = n.b[i];
            } else {
                for (int i = 0; i < n.dims; ++i)
                    v[i] = n.a[i] + (n.b[i] - n.a[i]) * e;
                const float s = e * cold(n).c[1];
                const float f = s - std::floor(s);
                v[1] += cold(n).c[0] * 4 * f * (1 - f);
            }
            break;
        case Kind::Call:
        case Kind::Sequence:
            return;
    }
    if (float* out = chunks_[n.self >> kChunkBits]->plain[n.self & (kChunkSize - 1)]) {
        *out = v[0];
    } else {
        setter(n)(v);
    }
}

void TweenManager::renderFinal(Node& n) {
    // Renders the last loop rather than the plain end value, because the two differ: a yoyo with 2
    // loops ends on its start, and an incremental one ends several ranges on.
    render(n, n.loops >= 1 ? n.loops - 1 : n.loopsDone, 1);
}

void TweenManager::advanceTop(Node& n, std::uint32_t index, float dt) {
    if (n.flags & kDelayed) {
        Cold& c = cold(n);
        c.delayLeft -= dt;
        if (c.delayLeft > 0) return;
        dt = -c.delayLeft;
        c.delayLeft = 0;
        n.flags &= static_cast<std::uint16_t>(~kDelayed);
    }
    if (!(n.flags & kStarted)) startup(n);
    n.flags |= kRunning;
    if (n.kind == Kind::Sequence) {
        advanceSequence(n, index, dt);
        return;
    }
    n.pos += dt;
    const float d = n.duration;
    if (n.pos >= d) {
        if (d <= 0) {
            if (n.loops >= 0) {
                finish(n, index);
                return;
            }
            render(n, n.loopsDone, 1);  // an endless empty loop: one loop per frame
            ++n.loopsDone;
            n.pos = 0;
            return;
        }
        const double whole = std::floor(static_cast<double>(n.pos) / d);
        if (n.loops >= 0 && n.loopsDone + whole >= n.loops) {
            finish(n, index);
            return;
        }
        n.loopsDone += static_cast<std::int32_t>(whole);
        n.pos = std::max(0.f, static_cast<float>(n.pos - whole * d));
        if (n.pos >= d) n.pos = 0;
    }
    render(n, n.loopsDone, n.pos / d);
}

// Moves a sequence forwards by dt; false once it died or finished.
bool TweenManager::advanceSequence(Node& n, std::uint32_t index, float dt) {
    const std::uint32_t gen = n.generation;
    const float d = n.duration;
    float remaining = dt;
    for (;;) {
        if (n.flags & kDone) return true;
        SequenceData& s = seqOf(n);
        const bool reachesEnd = remaining >= d - n.pos;
        const float from = n.pos;
        const float to = reachesEnd ? d : n.pos + remaining;
        const bool odd = n.loopType == LoopType::Yoyo && (n.loopsDone & 1);
        const bool inclusive = s.inclusive;
        s.inclusive = false;
        n.pos = to;
        if (!moveItems(n, odd ? d - from : from, odd ? d - to : to, inclusive)) return false;
        if (!reachesEnd) return true;
        remaining -= d - from;
        if (n.loops >= 0 && n.loopsDone + 1 >= n.loops) {
            if (cold(n).parent == kNone) {
                finish(n, index);
                return false;
            }
            n.flags |= kDone;
            runOnComplete(index);
            return n.generation == gen && chainAlive(n);
        }
        ++n.loopsDone;
        n.pos = 0;
        if (n.loopType != LoopType::Yoyo) {
            restartLoopChildren(n);
            seqOf(n).inclusive = true;
        }
        if (d <= 0 || remaining <= 0) return true;
        if (n.loops < 0 && remaining > 2 * d) {
            // A long frame of an endless sequence: skip whole loops, keeping the direction.
            std::int32_t skip = static_cast<std::int32_t>(remaining / d) - 1;
            if (n.loopType == LoopType::Yoyo) skip &= ~1;
            n.loopsDone += skip;
            remaining -= static_cast<float>(skip) * d;
        }
    }
}

// Moves a nested sequence backwards by amount (its parent plays in reverse).
bool TweenManager::rewindSequence(Node& n, float amount) {
    const float d = n.duration;
    float remaining = amount;
    n.flags &= static_cast<std::uint16_t>(~kDone);
    for (;;) {
        const bool reachesStart = remaining >= n.pos;
        const float from = n.pos;
        const float to = reachesStart ? 0 : n.pos - remaining;
        const bool odd = n.loopType == LoopType::Yoyo && (n.loopsDone & 1);
        n.pos = to;
        if (!moveItems(n, odd ? d - from : from, odd ? d - to : to, false)) return false;
        if (!reachesStart) return true;
        remaining -= from;
        if (n.loopsDone == 0) {
            // Back at the very beginning, callbacks at time 0 are due again on the next move
            // forwards.
            seqOf(n).inclusive = true;
            return true;
        }
        --n.loopsDone;
        // Enters the previous loop from its end. Unless it is a yoyo, the children have to be put
        // at their ends first to match that position.
        n.pos = d;
        if (n.loopType != LoopType::Yoyo) childrenToEnd(n);
        if (remaining <= 0 || d <= 0) return true;
    }
}

// Plays the items between two times of the sequence's own timeline, in time order, firing the
// callbacks passed on the way; false as soon as the sequence (or one around it) died.
bool TweenManager::moveItems(Node& n, float from, float to, bool inclusive) {
    const std::uint32_t gen = n.generation;
    // Only a death can take the sequence away, so the walk up its chain is needed only then.
    const std::uint64_t deaths = deaths_;
    const auto stillHere = [&] {
        return deaths == deaths_ || (n.generation == gen && chainAlive(n));
    };
    const std::size_t count = seqOf(n).items.size();
    // The tweens a move may reach lie scattered over the pool: ask for all of them at once.
    const float lo = std::min(from, to);
    const float hi = std::max(from, to);
    for (const SequenceData::Item& it : seqOf(n).items) {
        if (it.start > hi) break;
        if (it.node == kNone || it.node >= slotCount_ || it.start + it.span < lo) continue;
        Chunk& chunk = *chunks_[it.node >> kChunkBits];
        __builtin_prefetch(&chunk.nodes[it.node & (kChunkSize - 1)]);
        __builtin_prefetch(&chunk.plain[it.node & (kChunkSize - 1)]);
    }
    if (to >= from) {
        for (std::size_t i = 0; i < count; ++i) {
            SequenceData::Item& it = seqOf(n).items[i];
            if (it.start > to) break;
            if (it.node == kNone) {
                if (it.start > from || (inclusive && it.start == from)) {
                    if (it.callback) it.callback();
                    if (!stillHere()) return false;
                }
                continue;
            }
            if (it.start + it.span < from) continue;
            seekChild(it.node, it.generation, to - it.start);
            if (!stillHere()) return false;
        }
    } else {
        for (std::size_t i = count; i-- > 0;) {
            SequenceData::Item& it = seqOf(n).items[i];
            if (it.start > from) continue;
            if (it.node == kNone) {
                if (it.start >= to && (it.start < from || (inclusive && it.start == from))) {
                    if (it.callback) it.callback();
                    if (!stillHere()) return false;
                }
                continue;
            }
            if (it.start + it.span < to) continue;
            seekChild(it.node, it.generation, std::max(0.f, to - it.start));
            if (!stillHere()) return false;
        }
    }
    return true;
}

// Puts a nested tween at `local` seconds into its span; false when it is no longer there.
bool TweenManager::seekChild(std::uint32_t child, std::uint32_t generation, float local) {
    // Its sequence is alive (the caller checks), so the tween itself is all there is to check.
    if (child >= slotCount_) return false;
    Node* c = &node(child);
    if (c->generation != generation || !(c->flags & kAlive)) return false;
    // The child reads its start values when the sequence first gets to it, after the earlier items
    // of this step have been applied.
    if (!(c->flags & kStarted)) startup(*c);
    c->flags |= kRunning;
    const float d = c->duration;
    if (c->kind == Kind::Sequence) {
        // A nested sequence can't jump to a time, because its callbacks must fire on the way. It
        // is moved by the difference from its position over all loops.
        const float now = static_cast<float>(c->loopsDone) * d + c->pos;
        if (local >= now) return advanceSequence(*c, child, local - now);
        return rewindSequence(*c, now - local);
    }
    const float span = spanOf(*c);
    // onComplete runs only when kDone changes from clear to set, so staying at the end over
    // several frames reports it once. Seeking back inside clears the flag, and the next arrival
    // reports again.
    if (local >= span || d <= 0) {
        renderFinal(*c);
        if (!(c->flags & kDone)) {
            c->flags |= kDone;
            runOnComplete(child);
        }
        return true;
    }
    c->flags &= static_cast<std::uint16_t>(~kDone);
    const std::int32_t loop = static_cast<std::int32_t>(local / d);
    render(*c, loop, local / d - static_cast<float>(loop));
    return true;
}

// A sequence starting its next loop: its tweens go back to their start values, last first.
void TweenManager::restartLoopChildren(Node& n) {
    SequenceData& s = seqOf(n);
    // Last first, so that where several tweens drive one value, the start of the earliest is
    // written last and stays. Children that never started have changed nothing and are skipped.
    for (std::size_t i = s.items.size(); i-- > 0;) {
        const SequenceData::Item& it = s.items[i];
        if (it.node == kNone) continue;
        Node* c = live(it.node, it.generation);
        if (!c || !(c->flags & kStarted)) continue;
        c->flags &= static_cast<std::uint16_t>(~kDone);
        if (c->kind == Kind::Sequence) {
            restartLoopChildren(*c);
            c->pos = 0;
            c->loopsDone = 0;
            seqOf(*c).inclusive = true;
        } else {
            render(*c, 0, 0);
        }
    }
}

// The reverse of the above, for a sequence played backwards into its previous loop.
void TweenManager::childrenToEnd(Node& n) {
    SequenceData& s = seqOf(n);
    // First to last, the opposite order, so the latest tween of a value wins. kDone is set because
    // these ends were reached before and must not be reported again.
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        const SequenceData::Item& it = s.items[i];
        if (it.node == kNone) continue;
        Node* c = live(it.node, it.generation);
        if (!c || !(c->flags & kStarted)) continue;
        c->flags |= kDone;
        if (c->kind == Kind::Sequence) {
            childrenToEnd(*c);
            c->loopsDone = std::max(0, c->loops - 1);
            c->pos = c->duration;
        } else {
            renderFinal(*c);
        }
    }
}

// A nested tween reached its end and lives on (its sequence may loop): the callback runs from a
// local so that it may replace or clear itself, and goes back unless it was replaced.
void TweenManager::runOnComplete(std::uint32_t index) {
    Node& n = node(index);
    if (!cold(n).onComplete) return;
    const std::uint32_t gen = n.generation;
    tween_detail::Callback callback = std::move(cold(n).onComplete);
    callback();
    if (n.generation == gen && (n.flags & kAlive) && !cold(n).onComplete) {
        cold(n).onComplete = std::move(callback);
    }
}

// A manager-driven tween reached its end: it dies, then its callbacks run.
void TweenManager::finish(Node& n, std::uint32_t index) {
    renderFinal(n);
    tween_detail::Callback done = std::move(cold(n).onComplete);
    tween_detail::Callback killed = std::move(cold(n).onKill);
    retire(index);
    if (done) done();
    if (killed) killed();
}

void TweenManager::completeNode(std::uint32_t index) {
    Node& n = node(index);
    const std::uint32_t gen = n.generation;
    if (!(n.flags & kStarted)) startup(n);
    cold(n).delayLeft = 0;
    n.flags &= static_cast<std::uint16_t>(~kDelayed);
    n.flags |= kRunning;
    n.flags &= static_cast<std::uint16_t>(~kPaused);
    if (n.loops < 0) n.loops = n.loopsDone + 1;  // an endless tween ends with its current loop
    if (n.kind == Kind::Sequence) {
        const float left = n.duration * static_cast<float>(n.loops - n.loopsDone) - n.pos;
        advanceSequence(n, index, std::max(0.f, left) + n.duration + 1);
        if (n.generation != gen || !(n.flags & kAlive)) return;
        if (cold(n).parent == kNone) {
            finish(n, index);
            return;
        }
        killNode(index);  // nested: it reached its end and ran onComplete; now it leaves
        return;
    }
    if (cold(n).parent == kNone) {
        finish(n, index);
        return;
    }
    renderFinal(n);
    const bool wasDone = n.flags & kDone;
    tween_detail::Callback done = std::move(cold(n).onComplete);
    tween_detail::Callback killed = std::move(cold(n).onKill);
    retire(index);
    if (!wasDone && done) done();
    if (killed) killed();
}

void TweenManager::killNode(std::uint32_t index) {
    Node& n = node(index);
    tween_detail::Callback killed = std::move(cold(n).onKill);
    retire(index);
    if (killed) killed();
}

void TweenManager::retire(std::uint32_t index) {
    Node& n = node(index);
    chunks_[index >> kChunkBits]->plain[index & (kChunkSize - 1)] = nullptr;
    restamp(index);
    ++deaths_;
    n.flags = 0;
    if (++n.generation == 0) n.generation = 1;
    --alive_;
    if (busy_ > 0) {
        pendingFree_.push_back(index);
    } else {
        release(index);
    }
}

void TweenManager::release(std::uint32_t index) {
    Node& n = node(index);
    if (n.kind == Kind::Sequence && cold(n).seq != kNone) {
        SequenceData& s = *sequences_[cold(n).seq];
        for (SequenceData::Item& it : s.items) {
            if (it.node == kNone || it.node >= slotCount_) continue;
            Node& c = node(it.node);
            if (c.generation != it.generation || !(c.flags & kAlive)) continue;
            // Tweens inside a sequence die with it, quietly.
            c.flags = 0;
            if (++c.generation == 0) c.generation = 1;
            --alive_;
            release(it.node);
        }
        s.items.clear();
        s.lastStart = 0;
        s.inclusive = true;
        freeSequences_.push_back(cold(n).seq);
        cold(n).seq = kNone;
    }
    cold(n).get.reset();
    setter(n).reset();
    chunks_[index >> kChunkBits]->plain[index & (kChunkSize - 1)] = nullptr;
    cold(n).onComplete.reset();
    cold(n).onKill.reset();
    cold(n).parent = kNone;
    freeBits_[index >> 6] |= std::uint64_t{1} << (index & 63);
    ++freeCount_;
}

void TweenManager::flush() {
    while (!pendingFree_.empty()) {
        const std::uint32_t index = pendingFree_.back();
        pendingFree_.pop_back();
        release(index);
    }
}

// --- the frame -------------------------------------------------------------------------------

// Out of the walk's loop: a call there would cost the common curves' loop its registers.
[[gnu::noinline]] void TweenManager::queueCurved(const ActiveEntry& m, float t) {
    plainWrites_[static_cast<int>(m.ease)].push_back({m.out, m.index, m.stamp, m.a, m.b, t, m.k});
}

// One curve's writes, the curve known to the compiler: no choice of curve per value (which
// follows no pattern the branch predictor could learn). A tween that died or changed since it
// was reached (a callback killed it) has another stamp, and its write is dropped.
template <Ease Curve>
[[gnu::flatten]] void TweenManager::writePlain(std::vector<PlainWrite>& writes) {
    for (const PlainWrite& w : writes) {
        if (stamps_[w.index] != w.stamp) continue;
        *w.out = w.k == 0 && w.t >= 1 ? w.b : w.a + (w.b - w.a) * (w.k + ease(Curve, w.t));
    }
    writes.clear();
}

void TweenManager::writePlainBatches() {
    using Pass = void (TweenManager::*)(std::vector<PlainWrite>&);
    static constexpr auto passes = []<std::size_t... C>(std::index_sequence<C...>) {
        return std::array<Pass, sizeof...(C)>{&TweenManager::writePlain<static_cast<Ease>(C)>...};
    }
    (std::make_index_sequence<kEaseCount>{});
    for (int c = 0; c < kEaseCount; ++c)
        if (!plainWrites_[c].empty()) (this->*passes[static_cast<std::size_t>(c)])(plainWrites_[c]);
}

// Pool order is not start order once slots are reused, and a sequence's items lie behind three
// indirections: the walk asks for what entries further on will need, in stages, so that each
// stage finds the one before it in the cache. Mirrored entries need nothing.
void TweenManager::prefetchAhead(std::size_t i, std::size_t count) {
    constexpr std::size_t kNodes = 24, kSequences = 16, kItems = 8, kChildren = 4;
    if (i + kNodes < count && !active_[i + kNodes].out) {
        const std::uint32_t ahead = active_[i + kNodes].index;
        Chunk& chunk = *chunks_[ahead >> kChunkBits];
        __builtin_prefetch(&chunk.nodes[ahead & (kChunkSize - 1)]);
        __builtin_prefetch(&chunk.setters[ahead & (kChunkSize - 1)]);
        __builtin_prefetch(&chunk.plain[ahead & (kChunkSize - 1)]);
        __builtin_prefetch(&chunk.cold[ahead & (kChunkSize - 1)].seq);
    }
    const auto sequenceAt = [&](std::size_t j) -> const SequenceData* {
        if (j >= count || active_[j].out) return nullptr;
        const Node& n = node(active_[j].index);
        if (n.kind != Kind::Sequence || !(n.flags & kAlive)) return nullptr;
        const std::uint32_t seq = cold(n).seq;
        return seq < sequences_.size() ? sequences_[seq].get() : nullptr;
    };
    if (const SequenceData* s = sequenceAt(i + kSequences)) __builtin_prefetch(s);
    if (const SequenceData* s = sequenceAt(i + kItems); s && !s->items.empty()) {
        __builtin_prefetch(s->items.data());
        __builtin_prefetch(reinterpret_cast<const char*>(s->items.data()) + 64);
        __builtin_prefetch(reinterpret_cast<const char*>(s->items.data()) + 128);
    }
    if (const SequenceData* s = sequenceAt(i + kChildren)) {
        for (const SequenceData::Item& it : s->items) {
            if (it.node == kNone || it.node >= slotCount_) continue;
            Chunk& chunk = *chunks_[it.node >> kChunkBits];
            __builtin_prefetch(&chunk.nodes[it.node & (kChunkSize - 1)]);
            __builtin_prefetch(&chunk.plain[it.node & (kChunkSize - 1)]);
        }
    }
}

void TweenManager::update(float dt) {
    if (updating_) {
        log_.warning("Tweens can't be updated from inside a tween callback; the call is ignored.");
        return;
    }
    if (!(dt >= 0) || !std::isfinite(dt)) {
        log_.warning("A tween frame time of " + number(dt) + " seconds is not valid; using 0.");
        dt = 0;
    }
    BusyScope busy(*this);
    updating_ = true;
    // Tweens started by callbacks during this pass land beyond `count` and wait for the next.
    // The walk also drops the entries of tweens that died or joined a sequence, keeping the
    // order of the rest.
    const std::size_t count = active_.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        prefetchAhead(i, count);
        ActiveEntry* m = &active_[i];
        if (m->out && stamps_[m->index] == m->stamp) {
            // A mirrored plain float: nothing here runs a callback, so `m` stays valid.
            const float pos = m->pos + dt;
            if (pos < m->duration) {
                m->pos = pos;
                float t = pos / m->duration;
                t = m->back ? 1 - t : t;
                if (m->ease == Ease::OutQuad || m->ease == Ease::Linear) {
                    const float eased = m->ease == Ease::OutQuad ? 1 - (1 - t) * (1 - t) : t;
                    *m->out = m->k == 0 && t >= 1 ? m->b : m->a + (m->b - m->a) * (m->k + eased);
                } else {
                    // Written after the walk, in one pass per curve.
                    queueCurved(*m, t);
                }
                if (kept != i) active_[kept] = *m;
                ++kept;
                continue;
            }
            node(m->index).pos = m->pos;  // the loop ends: the node takes over
            m->out = nullptr;
        } else if (m->out) {
            Node& n = node(m->index);
            if (n.generation == m->generation) n.pos = m->pos;  // it changed: back to the node
            m->out = nullptr;
        }
        const ActiveEntry e = *m;
        Node& n = node(e.index);
        if (n.generation != e.generation || (n.flags & kNested)) continue;  // its entry goes
        if (n.flags & kPaused) {
            active_[kept++] = e;
            continue;
        }
        // Most frames of a value tween stay inside one loop: that case is done here without the
        // general machinery; loop ends, delays, blends and rotations take the long way.
        if (n.kind == Kind::Value &&
            (n.flags & (kStarted | kRunning | kBlend | kShortest)) == (kStarted | kRunning)) {
            const float pos = n.pos + dt;
            if (pos < n.duration) {
                n.pos = pos;
                float t = pos / n.duration;
                // Without a branch: whether a yoyo runs backwards follows no pattern in the walk.
                const bool back = (n.loopType == LoopType::Yoyo) & (n.loopsDone & 1);
                t = back ? 1 - t : t;
                const float k =
                    n.loopType == LoopType::Incremental ? static_cast<float>(n.loopsDone) : 0.f;
                Chunk& chunk = *chunks_[e.index >> kChunkBits];
                float* out = chunk.plain[e.index & (kChunkSize - 1)];
                if (out) {
                    // From the next frame on, the entry carries this tween until its loop ends.
                    active_[kept] = {.index = e.index,
                                     .generation = e.generation,
                                     .out = out,
                                     .a = n.a[0],
                                     .b = n.b[0],
                                     .pos = pos,
                                     .duration = n.duration,
                                     .k = k,
                                     .stamp = stamps_[e.index],
                                     .ease = n.ease,
                                     .back = back};
                    if (n.ease == Ease::OutQuad || n.ease == Ease::Linear) {
                        const float eased = n.ease == Ease::OutQuad ? 1 - (1 - t) * (1 - t) : t;
                        *out = k == 0 && t >= 1 ? n.b[0] : n.a[0] + (n.b[0] - n.a[0]) * (k + eased);
                    } else {
                        queueCurved(active_[kept], t);
                    }
                    ++kept;
                    continue;
                }
                const float eased = n.ease == Ease::OutQuad  ? 1 - (1 - t) * (1 - t)
                                    : n.ease == Ease::Linear ? t
                                                             : ease(n.ease, t);
                float v[4];
                if (k == 0 && t >= 1) {
                    for (int d = 0; d < n.dims; ++d)
                        v[d] = n.b[d];
                } else {
                    for (int d = 0; d < n.dims; ++d)
                        v[d] = n.a[d] + (n.b[d] - n.a[d]) * (k + eased);
                }
                chunk.setters[e.index & (kChunkSize - 1)](v);
                active_[kept++] = e;  // a setter that kills its tween leaves an entry for later
                continue;
            }
        }
        advanceTop(n, e.index, dt);
        const Node& after = node(e.index);
        if (after.generation == e.generation && !(after.flags & kNested)) active_[kept++] = e;
    }
    writePlainBatches();
    updating_ = false;
    active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(kept),
                  active_.begin() + static_cast<std::ptrdiff_t>(count));
}

bool TweenManager::ancestorHasTarget(const Node& n, TargetId target, std::uint64_t serial) const {
    for (std::uint32_t p = cold(n).parent; p != kNone; p = cold(node(p)).parent) {
        const Node& a = node(p);
        if (cold(a).target == target && cold(a).serial <= serial) return true;
    }
    return false;
}

int TweenManager::kill(TargetId target, bool complete) {
    if (target == 0) return 0;
    BusyScope busy(*this);
    const std::uint64_t limit = serial_;  // tweens started by the callbacks below stay
    int count = 0;
    for (std::uint32_t i = 0; i < slotCount_; ++i) {
        Node& n = node(i);
        if (cold(n).target != target || cold(n).serial > limit || !chainAlive(n)) continue;
        if (ancestorHasTarget(n, target, limit)) continue;  // goes with that sequence
        ++count;
        if (complete) {
            completeNode(i);
        } else {
            killNode(i);
        }
    }
    return count;
}

int TweenManager::killAll(bool complete) {
    BusyScope busy(*this);
    const std::uint64_t limit = serial_;
    int count = 0;
    for (std::uint32_t i = 0; i < slotCount_; ++i) {
        Node& n = node(i);
        if (!(n.flags & kAlive) || cold(n).parent != kNone || cold(n).serial > limit) continue;
        ++count;
        if (complete) {
            completeNode(i);
        } else {
            killNode(i);
        }
    }
    return count;
}

bool TweenManager::isTweening(TargetId target) const {
    if (target == 0) return false;
    for (std::uint32_t i = 0; i < slotCount_; ++i) {
        const Node& n = node(i);
        if (cold(n).target == target && chainAlive(n)) return true;
    }
    return false;
}

}  // namespace bw
