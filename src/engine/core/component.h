// The base of every behaviour on a scene object. The engine calls the lifecycle hooks:
//   Awake      once, when the component first finds its object active in the hierarchy (for a
//              scene being built: after the whole build; for copies and added components: at
//              once). Components on inactive objects wait for the first activation.
//   OnEnable   after Awake and on every later activation, while the component is enabled.
//   Start      once, in the pending-Start phase of the first frame in which it is enabled and
//              active, before its first Update.
//   Update, LateUpdate   every frame while enabled and active in the hierarchy, once started.
//   OnDisable  when it stops being enabled and active (also on the way out).
//   OnDestroy  when it is destroyed, after OnDisable, if it was ever awake.
// Deactivating the object stops the component's routines; disabling the component does not.
//
// Each concrete component puts BW_COMPONENT(ClassName) first in its class body: it names the
// type for lookups by text and lets copies be made through the copy constructor.
#pragma once

#include <memory>
#include <string_view>
#include <type_traits>

#include "engine/core/field_visitor.h"
#include "engine/core/ref.h"
#include "engine/routine/routine.h"

namespace bw {

class GameObject;
class Log;
class Random;
class RoutineScheduler;
class TweenManager;
struct Time;

class Component : public EngineObject {
  public:
    ~Component() override = default;

    static constexpr std::string_view staticTypeName() { return "Component"; }
    virtual std::string_view typeName() const = 0;
    // A copy of this component's fields, not yet attached; null when the type cannot be copied.
    virtual std::unique_ptr<Component> clone() const = 0;
    // Lists the fields by name. Components that hold refs must list them, or copies keep
    // pointing at the template's objects.
    virtual void visit(FieldVisitor&) {}

    GameObject& gameObject() const { return *gameObject_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // The routine's owner is this component: it stops with the component's destruction and
    // with the deactivation of its object. Starting on an inactive object logs an error and
    // gives an empty handle.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();

    // Shortcuts to the engine's shared parts.
    const Time& time() const;
    Log& log() const;
    Random& random() const;
    TweenManager& tweens() const;

    template <class T>
    T* getComponent() const;

  protected:
    Component() = default;
    Component(const Component& other) : EngineObject(other), enabled_(other.enabled_) {}

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

  private:
    friend class Engine;
    friend class GameObject;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledState_ = false;  // OnEnable ran and OnDisable has not yet
    bool started_ = false;
    bool startQueued_ = false;
};

template <class T>
concept ComponentType = std::is_base_of_v<Component, T>;

// Marks the class as a component type with a name (no copies: for abstract bases such as a
// graphic that images and labels share).
#define BW_ABSTRACT_COMPONENT(Type)                      \
  public:                                                \
    static constexpr std::string_view staticTypeName() { \
        return #Type;                                    \
    }

// Put first in a component's class body; leaves the access public.
#define BW_COMPONENT(Type)                                    \
  public:                                                     \
    static constexpr std::string_view staticTypeName() {      \
        return #Type;                                         \
    }                                                         \
    std::string_view typeName() const override {              \
        return staticTypeName();                              \
    }                                                         \
    std::unique_ptr<::bw::Component> clone() const override { \
        if constexpr (std::is_copy_constructible_v<Type>)     \
            return std::make_unique<Type>(*this);             \
        else                                                  \
            return nullptr;                                   \
    }

}  // namespace bw
