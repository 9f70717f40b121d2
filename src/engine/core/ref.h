// Identity of scene objects and components, and the handles that point at them. Every object and
// component lives in one slot table owned by the engine; a Ref<T> names a slot and the
// generation it had, so it reads as null once its target is destroyed and never dangles, even
// when the slot is reused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace bw {

class Engine;
class ObjectTable;
class RefBase;

// Stable id of an object or component: generation << 32 | slot index. Never 0 for a live one,
// so it serves as a tween target and a routine owner.
using ObjectId = std::uint64_t;

constexpr ObjectId makeObjectId(std::uint32_t index, std::uint32_t generation) {
    return (static_cast<ObjectId>(generation) << 32) | index;
}

// Common base of GameObject and Component: what the slot table and the refs need.
class EngineObject {
  public:
    virtual ~EngineObject() = default;
    EngineObject& operator=(const EngineObject&) = delete;

    ObjectId id() const { return makeObjectId(index_, generation_); }
    Engine& engine() const { return *engine_; }
    // True from the moment destruction was asked for (deferred or immediate).
    bool destroyRequested() const { return destroyRequested_; }

  protected:
    EngineObject() = default;
    // A copy is a new object: identity is never copied.
    EngineObject(const EngineObject&) {}

  private:
    friend class Engine;
    friend class ObjectTable;
    friend class RefBase;

    Engine* engine_ = nullptr;
    const ObjectTable* table_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
    bool destroyRequested_ = false;
    bool dying_ = false;  // its OnDisable/OnDestroy are running
};

// The engine's slots. Freed slots keep counting their generation, so old refs stay dead.
class ObjectTable {
  public:
    EngineObject* resolve(std::uint32_t index, std::uint32_t generation) const {
        if (index >= slots_.size()) return nullptr;
        const Slot& slot = slots_[index];
        return slot.generation == generation ? slot.object.get() : nullptr;
    }
    std::size_t liveCount() const { return slots_.size() - free_.size(); }

  private:
    friend class Engine;
    struct Slot {
        std::unique_ptr<EngineObject> object;
        std::uint32_t generation = 1;
    };

    EngineObject& insert(Engine& engine, std::unique_ptr<EngineObject> object);
    std::unique_ptr<EngineObject> remove(EngineObject& object);

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

// The untyped part of a ref: what field visitors and the copy remapper work with.
class RefBase {
  public:
    RefBase() = default;
    explicit RefBase(const EngineObject* object) {
        if (object && object->table_) {
            table_ = object->table_;
            index_ = object->index_;
            generation_ = object->generation_;
        }
    }

    EngineObject* getObject() const {
        return table_ ? table_->resolve(index_, generation_) : nullptr;
    }
    // The id of the target, also after it has been destroyed (0 for an empty ref).
    ObjectId id() const { return table_ ? makeObjectId(index_, generation_) : 0; }
    const ObjectTable* table() const { return table_; }
    // Points this ref at another target (or at nothing).
    void rebind(const EngineObject* object) { *this = RefBase(object); }
    void reset() { *this = RefBase(); }

  private:
    const ObjectTable* table_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

// A handle to a GameObject or a Component (T), dereferenced through the engine's slot table.
// Reads as null (false, get() == nullptr, == nullptr) once the target is destroyed; two refs
// compare equal when they name the same live target or are both null.
template <class T>
class Ref : public RefBase {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}                              // NOLINT: reads like a pointer
    Ref(const T* object) : RefBase(upcast(object)) {}   // NOLINT
    Ref(const T& object) : RefBase(upcast(&object)) {}  // NOLINT
    template <class U>
    requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>) Ref(const Ref<U>& other)
        : RefBase(other) {}  // NOLINT: upcast

    T* get() const { return static_cast<T*>(getObject()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    // Downcast: null when the target is not a U (or is gone).
    template <class U>
    Ref<U> as() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    template <class U>
    friend bool operator==(const Ref& a, const Ref<U>& b) {
        const EngineObject* pa = a.getObject();
        const EngineObject* pb = b.getObject();
        return pa == pb;
    }

  private:
    static const EngineObject* upcast(const T* object) { return object; }
};

}  // namespace bw
