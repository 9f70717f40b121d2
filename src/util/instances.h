// The class-wide registered instances of the game's components (Manager::instance,
// Animals::Instance, popup::inst, ...), kept per engine in its service registry, so that they go
// with the engine and a test can build many engines without anything pointing into a dead one.
// A slot holds a Ref: a registered component that was destroyed reads as empty.
#pragma once

#include <type_traits>
#include <typeindex>
#include <unordered_map>

#include "engine/core/engine.h"

namespace bw {

class InstanceRegistry {
  public:
    template <class T>
    T* get() const {
        auto it = slots_.find(std::type_index(typeid(T)));
        return it == slots_.end() ? nullptr : dynamic_cast<T*>(it->second.getObject());
    }
    template <class T>
    void set(T* instance) {
        slots_[std::type_index(typeid(T))] = RefBase(instance);
    }
    // Registers `instance` under the type `As` (one of its bases).
    template <class As>
    void setAs(const EngineObject* instance) {
        slots_[std::type_index(typeid(As))] = RefBase(instance);
    }

  private:
    std::unordered_map<std::type_index, RefBase> slots_;
};

// The engine's registry, made on first use.
inline InstanceRegistry& instances(Engine& engine) {
    if (auto* r = engine.services().get<InstanceRegistry>()) return *r;
    return engine.services().emplace<InstanceRegistry>();
}

// The live registered T of this engine, or null.
template <class T>
T* registeredInstance(Engine& engine) {
    return instances(engine).get<T>();
}

// Registers `self` unless a live T is registered already; true when `self` is now the one.
template <class T>
bool claimInstance(T& self) {
    InstanceRegistry& r = instances(self.engine());
    T* current = r.get<T>();
    if (current && current != &self && !current->destroyRequested()) return false;
    r.set(&self);
    return true;
}

// Registers `self` in any case (the last one made wins).
template <class T>
void replaceInstance(T& self) {
    instances(self.engine()).set(&self);
}

// Registers `self` also under `As`, an interface that a lower folder declares, so that code there
// reaches the instance without including its header (the last one made wins).
template <class As, class T>
void replaceInstanceAs(T& self) {
    static_assert(std::is_base_of_v<As, T>);
    instances(self.engine()).template setAs<As>(&self);
}

}  // namespace bw
