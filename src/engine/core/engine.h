// The engine: owns every scene object and component, the frame loop, time, the one random
// source, the routine scheduler, the tween manager, the scene manager and the service registry.
//
// Frame order (frame(dt)): time advances (time = the frame's start), input hooks, pending Starts,
// update hooks, Update, routines waiting on a frame/time/condition, tweens, LateUpdate, render
// hooks, end-of-frame routines, deferred destroys, the pending scene load, frame-end hooks.
//
// Pausing, as a phone pauses an app: under a window pause (minimised) frame() does nothing at
// all. Under a card pause (a full-screen ad card over the game) frames go on for the objects
// marked to run through it (the card and the ad networks it drives): the game's clocks stand
// still (Time::realTime goes on), only those objects' components get Starts, Updates and
// LateUpdates, routines and tweens wait, and the UI sends pointer callbacks to those objects
// only. Hooks, deferred destroys and scene loads still run. Pause listeners hear every change of
// paused() (the app pauses the mixer with it).
//
// Lookups that list several results (findObjectsOfType) give them in creation order. Name
// lookups walk the roots depth-first in sibling order: the scene's roots, then the survivors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/base/time.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/scene_manager.h"
#include "engine/core/services.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween.h"

namespace bw {

enum class PauseReason : std::uint8_t {
    Window = 1,  // the window is minimised: no frame runs
    Card = 2,    // a full-screen card covers the game: only what runs through it goes on
};

enum class FramePhase {
    Input,     // before the pending Starts: input events and pointer callbacks
    Update,    // after the pending Starts, before the first Update: services the frame reads
    Render,    // after LateUpdate
    FrameEnd,  // after deferred destroys and the scene load
};

class Engine {
  public:
    // The log must outlive the engine.
    explicit Engine(Log& log, std::uint64_t seed = 1);
    ~Engine();  // destroys every object (OnDisable/OnDestroy run)
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Log& log() const { return log_; }
    // True the first time this engine's run is asked about `what`: for a fault met on every frame
    // or lookup, which one log line describes.
    bool firstReport(std::string_view what) { return reported_.emplace(what).second; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    RoutineScheduler& routines() { return routines_; }
    TweenManager& tweens() { return tweens_; }
    Services& services() { return services_; }
    SceneManager& scenes() { return scenes_; }

    // --- the frame ---
    // One frame of dt real seconds (scaled by time().timeScale for deltaTime, waits and tweens).
    void frame(float dt);
    bool inFrame() const { return inFrame_; }
    // Hooks of one phase run in the order they were added (the backend's input and drawing, the
    // UI's event system and layout, the automation runner's checks).
    using HookId = std::uint32_t;
    HookId addFrameHook(FramePhase phase, std::function<void()> hook);
    void removeFrameHook(HookId id);

    // --- pausing (see the top of this file) ---
    // Reasons add up: the game runs again once every reason is lifted.
    void setPaused(PauseReason reason, bool paused);
    bool paused() const { return pauses_ != 0; }
    bool paused(PauseReason reason) const { return (pauses_ & static_cast<unsigned>(reason)) != 0; }
    // Marks an object, with everything under it now or later, to run through a card pause.
    void setRunsWhilePaused(GameObject& object, bool runs = true);
    // Whether the object's components get their frame now: always, unless paused.
    bool runsNow(const GameObject& object) const;
    using PauseListener = std::function<void(bool paused)>;
    HookId addPauseListener(PauseListener listener);
    void removePauseListener(HookId id);

    // --- making objects ---
    // A new active object at the local origin, last child of `parent` (a root if null).
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    // Copies `original` with its whole subtree and all components as the last child of
    // `parent` (a root if null), keeping the original's local position, rotation and scale
    // (or its world placement, if worldPositionStays). Names and active flags are copied; refs
    // into the copied subtree are remapped to the copies, refs outside it are kept. The copies
    // wake at once (when active), or with the scene being built.
    GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr,
                            bool worldPositionStays = false);
    // The same, placed at a world position and rotation.
    GameObject& instantiate(const GameObject& original, Vec3 position, Vec3 rotation,
                            GameObject* parent = nullptr);
    // Copies the component's object; gives the copy's counterpart of `original`.
    template <ComponentType T>
    T& instantiate(const T& original, GameObject* parent = nullptr) {
        GameObject& copy = instantiate(original.gameObject(), parent);
        return static_cast<T&>(*counterpart(original, copy));
    }

    // Runs a builder as a scene build: Awake/OnEnable of everything it makes run after it.
    void build(const std::function<void(Engine&)>& builder);
    bool building() const { return buildDepth_ > 0; }

    // --- destroying ---
    // At the end of the frame: the object with its children and components (or one component).
    // Refs stay valid until then. Asking again, or for a null ref, does nothing.
    void destroy(GameObject& object);
    void destroy(Component& component);
    template <class T>
    void destroy(const Ref<T>& ref) {
        if (T* target = ref.get()) destroy(*target);
    }
    // At once, OnDisable/OnDestroy included. Safe during Update; for tests and builders.
    void destroyImmediate(GameObject& object);
    void destroyImmediate(Component& component);
    template <class T>
    void destroyImmediate(const Ref<T>& ref) {
        if (T* target = ref.get()) destroyImmediate(*target);
    }

    // Every object at once, the scene's and then the survivors' (OnDisable/OnDestroy included);
    // destroys that were pending go with them. For teardown: whoever owns what the objects use
    // in OnDestroy (the UI system, services) calls it before letting those go.
    void destroyAll();

    // Moves the object (made a root first, keeping its world placement) among the survivors
    // of scene loads; its whole subtree survives with it.
    void dontDestroyOnLoad(GameObject& object);

    // --- finding ---
    // The object at a path of names from the roots, "a/b/c" (the rules: object_path.h); active
    // ones only unless asked. findPath() also tells which step failed.
    GameObject* find(std::string_view path, bool includeInactive = false) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (Slot s : components_)
            if (T* t = match<T>(s, includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Slot s : components_)
            if (T* t = match<T>(s, includeInactive)) out.push_back(t);
        return out;
    }
    // By exact type name, for the automation runner.
    Component* findObjectOfType(std::string_view typeName, bool includeInactive = false) const;
    std::vector<Component*> findObjectsOfType(std::string_view typeName,
                                              bool includeInactive = false) const;

    const std::vector<GameObject*>& sceneRoots() const { return sceneRoots_; }
    const std::vector<GameObject*>& survivorRoots() const { return survivorRoots_; }
    std::size_t objectCount() const { return objectCount_; }
    std::size_t componentCount() const { return table_.liveCount() - objectCount_; }

  private:
    friend class GameObject;
    friend class Component;
    friend class RectTransform;
    friend class SceneManager;

    struct Hook {
        HookId id;
        FramePhase phase;
        std::function<void()> fn;
        bool removed = false;
    };
    struct Slot {
        std::uint32_t index, generation;
    };
    // Objects destroyed while engine code may still hold pointers to them are kept (dead, and
    // unreachable through refs) until the outermost engine call returns.
    class Guard {
      public:
        explicit Guard(Engine& engine) : engine_(engine) { ++engine_.depth_; }
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

      private:
        Engine& engine_;
    };

    template <class T>
    T& insert(std::unique_ptr<T> object);
    void attach(GameObject& object, std::unique_ptr<Component> component);
    void link(GameObject& object, GameObject* parent);  // as last child / last root
    void unlink(GameObject& object);
    void reparent(GameObject& object, GameObject* parent);
    void setActive(GameObject& object, bool active);
    void setEnabled(Component& component, bool enabled);
    void refreshActive(GameObject& object);
    void activateComponent(Component& component);
    void deactivateComponent(Component& component);
    void wake(Component& component);
    void queueStart(Component& component);
    void markSurvivor(GameObject& object, bool survivor);

    GameObject& instantiateImpl(const GameObject& original, GameObject* parent,
                                bool worldPositionStays, const Vec3* position,
                                const Vec3* rotation);
    GameObject& copyTree(const GameObject& original, GameObject* parent,
                         std::unordered_map<ObjectId, EngineObject*>& map,
                         std::vector<Component*>& copies);
    Component* counterpart(const Component& original, GameObject& copy) const;

    void destroyNow(GameObject& object);
    void destroyNow(Component& component);
    void collectTree(GameObject& object, std::vector<GameObject*>& out);
    void release(Component& component);
    void bury(EngineObject& object);
    static bool alive(const EngineObject& object) { return object.table_ != nullptr; }
    Component* resolve(Slot slot) const {
        return static_cast<Component*>(table_.resolve(slot.index, slot.generation));
    }
    static Slot slotOf(const EngineObject& object) { return {object.index_, object.generation_}; }

    void processDestroys();
    void unloadScene();

    void runHooks(FramePhase phase);
    void runStarts();
    void runUpdates(bool late);
    bool cardPaused() const { return paused(PauseReason::Card); }
    void compactComponents();
    template <class T>
    T* match(Slot slot, bool includeInactive) const {
        Component* c = resolve(slot);
        if (!c || (!includeInactive && !c->gameObject_->activeInHierarchy_)) return nullptr;
        return dynamic_cast<T*>(c);
    }
    Component* matchName(Slot slot, std::string_view typeName, bool includeInactive) const;

    Log& log_;
    Time time_;
    Random random_;
    RoutineScheduler routines_;
    TweenManager tweens_;
    Services services_;
    SceneManager scenes_;

    ObjectTable table_;
    std::size_t objectCount_ = 0;
    std::vector<GameObject*> sceneRoots_;
    std::vector<GameObject*> survivorRoots_;
    std::vector<Slot> components_;  // creation order; dead entries are dropped between frames
    std::size_t deadComponents_ = 0;
    std::vector<Slot> pendingStart_;
    std::vector<Slot> pendingAwake_;  // made while a scene is built
    std::vector<ObjectId> destroyQueue_;
    std::vector<std::unique_ptr<EngineObject>> graveyard_;
    int depth_ = 0;
    std::vector<std::unique_ptr<Hook>> hooks_;  // stable while a hook runs and adds others
    int hookDepth_ = 0;
    std::vector<ObjectId> destroyScratch_;
    HookId nextHook_ = 1;
    unsigned pauses_ = 0;  // PauseReason bits
    std::vector<std::pair<HookId, PauseListener>> pauseListeners_;
    std::set<std::string, std::less<>> reported_;  // see firstReport
    int buildDepth_ = 0;
    int iterating_ = 0;
    bool inFrame_ = false;
    bool shuttingDown_ = false;
};

// A wait for routines: resumes once the tween is no longer active (completed or killed).
inline auto waitForTween(const TweenManager& tweens, TweenHandle tween) {
    return WaitUntil{[&tweens, tween] { return !tweens.isActive(tween); }};
}

}  // namespace bw
