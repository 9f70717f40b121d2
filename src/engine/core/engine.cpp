/*
 * Runs the life of scene objects: creates, copies, activates and destroys them, and drives their
 * components through each frame. Objects live in a slot table and are named by index and
 * generation, so a list can hold slots or ids that stop resolving once the object is gone.
 * Callbacks may change nearly anything, so loops walk copies or indices and check again after each
 * call. Destroyed objects wait in a graveyard until the outermost Guard ends. A frame runs Start,
 * Update, routines, tweens and LateUpdate, then carries out queued destroys and scene changes.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/core/object_path.h"

namespace bw {

// --- slot table -----------------------------------------------------------------------------

EngineObject& ObjectTable::insert(Engine& engine, std::unique_ptr<EngineObject> object) {
    std::uint32_t index;
    // Freed slots are reused, last freed first. The generation was raised when the slot was
    // emptied, so the new object's id differs from that of the former occupant.
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.object = std::move(object);
    EngineObject& o = *slot.object;
    o.engine_ = &engine;
    o.table_ = this;
    o.index_ = index;
    o.generation_ = slot.generation;
    return o;
}

std::unique_ptr<EngineObject> ObjectTable::remove(EngineObject& object) {
    Slot& slot = slots_[object.index_];
    // Ownership goes to the caller instead of the object being deleted here: bury keeps it for
    // code further up the call stack that still holds a reference.
    std::unique_ptr<EngineObject> owned = std::move(slot.object);
    if (++slot.generation == 0) slot.generation = 1;  // 0 never names a live object
    free_.push_back(object.index_);
    object.table_ = nullptr;
    return owned;
}

// --- the remapper used by copies ------------------------------------------------------------

namespace {

// Points the refs of a copied tree at the copies. The map holds only what was copied, so a ref to
// something outside the tree, or to a component that could not be cloned, keeps its old target.
class RefRemapper final : public FieldVisitor {
  public:
    RefRemapper(const ObjectTable& table, const std::unordered_map<ObjectId, EngineObject*>& map)
        : table_(table), map_(map) {}

  protected:
    void onObjectRef(std::string_view, RefBase& ref) override { remap(ref); }
    void onComponentRef(std::string_view, RefBase& ref, std::string_view) override { remap(ref); }

  private:
    void remap(RefBase& ref) const {
        // An id is just an index and a generation, so the same number can occur in another table;
        // refs of other tables are left alone.
        if (ref.table() != &table_) return;
        const auto it = map_.find(ref.id());
        if (it != map_.end()) ref.rebind(it->second);
    }
    const ObjectTable& table_;
    const std::unordered_map<ObjectId, EngineObject*>& map_;
};

}  // namespace

// --- construction ---------------------------------------------------------------------------

Engine::Guard::~Guard() {
    // Only the outermost guard frees the dead. They move to a local list first, so a destructor
    // that buries more adds to the emptied member and not to the list being freed.
    if (--engine_.depth_ == 0 && !engine_.graveyard_.empty()) {
        auto dead = std::move(engine_.graveyard_);
        engine_.graveyard_.clear();
    }
}

Engine::Engine(Log& log, std::uint64_t seed)
    : log_(log), random_(seed), routines_(log), tweens_(log, random_), scenes_(*this) {}

Engine::~Engine() {
    shuttingDown_ = true;
    // Objects go before the services, so OnDisable and OnDestroy still run with the services in
    // place.
    destroyAll();
    // Services may hold frame hooks; they go while the hook table is still there.
    services_.clear();
}

template <class T>
T& Engine::insert(std::unique_ptr<T> object) {
    return static_cast<T&>(table_.insert(*this, std::move(object)));
}

// --- hierarchy ------------------------------------------------------------------------------

GameObject& Engine::createObject(std::string name, GameObject* parent) {
    GameObject& object = insert(std::unique_ptr<GameObject>(new GameObject()));
    ++objectCount_;
    object.name_ = std::move(name);
    // A new child takes over its parent's survivor flag before it is linked, so a subtree stays
    // wholly on one side of a scene change.
    object.survivor_ = parent && parent->survivor_;
    link(object, parent);
    object.activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
    return object;
}

void Engine::link(GameObject& object, GameObject* parent) {
    object.parent_ = parent;
    object.siblings().push_back(&object);
}

void Engine::unlink(GameObject& object) {
    // The list is fetched while parent_ still names the old parent; clearing parent_ first would
    // give a different list.
    auto& list = object.siblings();
    // Searches from the back, which is quick for recently added siblings. base() of a reverse
    // iterator points one past its element, hence the step with std::next before erasing.
    const auto it = std::find(list.rbegin(), list.rend(), &object);
    if (it != list.rend()) list.erase(std::next(it).base());
    object.parent_ = nullptr;
}

void Engine::markSurvivor(GameObject& object, bool survivor) {
    object.survivor_ = survivor;
    for (GameObject* child : object.children_)
        markSurvivor(*child, survivor);
}

void Engine::reparent(GameObject& object, GameObject* parent) {
    Guard guard(*this);
    unlink(object);
    // With a null parent the flag stays as it was: a survivor taken out of its parent remains a
    // survivor.
    if (parent) markSurvivor(object, parent->survivor_);
    link(object, parent);
    if (!object.dying_) refreshActive(object);
}

void Engine::dontDestroyOnLoad(GameObject& object) {
    Guard guard(*this);
    if (object.dying_) return;
    // A child leaves its parent first, since only roots are moved to the survivors. If the parent
    // was a survivor, the object is one too and the next check ends the work.
    if (object.parent_) object.setParent(nullptr, true);
    if (object.survivor_) return;
    // Unlinked under the old flag and linked under the new one, so it leaves the list it was in
    // before siblings() is asked again.
    unlink(object);
    markSurvivor(object, true);
    link(object, nullptr);
}

// --- activation and lifecycle ---------------------------------------------------------------

void Engine::setActive(GameObject& object, bool active) {
    if (object.dying_ || object.activeSelf_ == active) return;
    Guard guard(*this);
    object.activeSelf_ = active;
    refreshActive(object);
}

void Engine::refreshActive(GameObject& object) {
    // Brings the effective state in line with the object's own flag and its parent's state, and
    // goes on to the children only when it changed. A child switched off by itself stays off when
    // its parent wakes, and its subtree is not visited.
    const bool parentActive = object.parent_ ? object.parent_->activeInHierarchy_ : true;
    const bool now = object.activeSelf_ && parentActive && !object.dying_;
    if (now == object.activeInHierarchy_) return;
    // Set before the callbacks, so they see the new state and a nested refresh with the same
    // result returns at once.
    object.activeInHierarchy_ = now;

    // A copy, because callbacks may add, remove or destroy components while the loop runs.
    const std::vector<Component*> components = object.components_;
    for (Component* c : components) {
        if (!alive(*c) || c->dying_ || c->gameObject_ != &object) continue;
        // The nested call has already carried the newer state through; going on here would spread
        // the outdated one.
        if (!alive(object) || object.activeInHierarchy_ != now) return;  // a callback changed it
        if (now) {
            if (!c->awoken_) {
                if (building())
                    pendingAwake_.push_back(slotOf(*c));
                else
                    wake(*c);
            } else if (c->enabled_) {
                activateComponent(*c);
            }
        } else {
            deactivateComponent(*c);
            // Needed even for a disabled component, for which deactivateComponent does nothing but
            // whose routines may still be running.
            if (alive(*c)) routines_.stopAll(c->id());
        }
    }
    if (!alive(object) || object.activeInHierarchy_ != now) return;
    const std::vector<GameObject*> children = object.children_;
    for (GameObject* child : children)
        if (alive(*child) && child->parent_ == &object) refreshActive(*child);
}

void Engine::wake(Component& component) {
    if (component.awoken_ || component.dying_) return;
    // Set before the call, so that an Awake which reactivates its own object does not run a second
    // time.
    component.awoken_ = true;
    component.Awake();
    if (!alive(component) || component.dying_) return;
    // Awake may have switched the component off and on again, which already ran OnEnable;
    // enabledState_ keeps it from running twice.
    if (component.enabled_ && !component.enabledState_ && component.gameObject_->activeInHierarchy_)
        activateComponent(component);
}

void Engine::activateComponent(Component& component) {
    if (component.enabledState_ || component.dying_) return;
    // The state is set and Start queued before OnEnable runs. A component that disables itself in
    // OnEnable thus still gets its OnDisable, and one that OnEnable activates is queued for Start
    // after this one.
    component.enabledState_ = true;
    queueStart(component);
    component.OnEnable();
}

void Engine::deactivateComponent(Component& component) {
    // Pairs each OnDisable with an earlier OnEnable, whichever of disabling, deactivation or
    // destruction comes first.
    if (!component.enabledState_) return;
    component.enabledState_ = false;
    component.OnDisable();
}

void Engine::queueStart(Component& component) {
    // started_ keeps Start to one call; startQueued_ keeps a component toggled several times
    // before its Start from being queued more than once.
    if (component.started_ || component.startQueued_) return;
    component.startQueued_ = true;
    pendingStart_.push_back(slotOf(component));
}

void Engine::setEnabled(Component& component, bool enabled) {
    if (component.enabled_ == enabled) return;
    Guard guard(*this);
    component.enabled_ = enabled;
    // Before Awake only the flag is recorded; wake reads it later to decide whether OnEnable
    // follows.
    if (!component.awoken_ || component.dying_) return;
    if (enabled) {
        if (component.gameObject_->activeInHierarchy_) activateComponent(component);
    } else {
        deactivateComponent(component);
    }
}

void Engine::attach(GameObject& object, std::unique_ptr<Component> owned) {
    Guard guard(*this);
    Component& component = insert(std::move(owned));
    component.gameObject_ = &object;
    object.components_.push_back(&component);
    // New components go to the end, so updates and searches by type follow the order of creation.
    components_.push_back(slotOf(component));
    if (building())
        pendingAwake_.push_back(slotOf(component));
    else if (object.activeInHierarchy_)
        wake(component);
}

void Engine::build(const std::function<void(Engine&)>& builder) {
    Guard guard(*this);
    ++buildDepth_;
    builder(*this);
    // Only the outermost build wakes components. The depth is 0 by then, so whatever an Awake adds
    // outside a build of its own wakes at once.
    if (--buildDepth_ > 0) return;
    // Awake and OnEnable for everything the build made, in the order it was made.
    for (std::size_t i = 0; i < pendingAwake_.size(); ++i) {
        // Slots of components destroyed meanwhile resolve to null, and one queued twice is caught
        // by awoken_. An Awake that calls build itself has the inner call wake the rest and clear
        // the list, which ends this loop.
        Component* c = resolve(pendingAwake_[i]);
        if (c && !c->awoken_ && c->gameObject_->activeInHierarchy_) wake(*c);
    }
    pendingAwake_.clear();
}

// --- copies ---------------------------------------------------------------------------------

GameObject& Engine::copyTree(const GameObject& original, GameObject* parent,
                             std::unordered_map<ObjectId, EngineObject*>& map,
                             std::vector<Component*>& copies) {
    GameObject& copy = insert(std::unique_ptr<GameObject>(new GameObject()));
    ++objectCount_;
    // Records original and copy for the remapper; components are entered the same way below.
    map[original.id()] = &copy;
    copy.name_ = original.name_;
    copy.activeSelf_ = original.activeSelf_;
    copy.activeInHierarchy_ = false;  // woken by refreshActive once the whole copy exists
    copy.survivor_ = parent && parent->survivor_;
    copy.localPosition_ = original.localPosition_;
    copy.localRotation_ = original.localRotation_;
    copy.localScale_ = original.localScale_;
    if (original.rect_) {
        copy.rect_ = std::make_unique<RectTransform>(*original.rect_);
        // The copied rect belongs to the new object, so its owner is set afresh.
        copy.rect_->owner_ = &copy;
    }

    for (const Component* c : original.components_) {
        std::unique_ptr<Component> clone = c->clone();
        if (!clone) {
            log_.error("Component " + std::string(c->typeName()) + " on '" + original.name_ +
                       "' cannot be copied; the copy goes without it.");
            continue;
        }
        Component& component = insert(std::move(clone));
        component.gameObject_ = &copy;
        copy.components_.push_back(&component);
        components_.push_back(slotOf(component));
        map[c->id()] = &component;
        copies.push_back(&component);
    }
    for (const GameObject* child : original.children_)
        copyTree(*child, &copy, map, copies);
    // Linked last: when the parent lies inside the original's subtree, the copy must not show
    // up among the children being copied.
    link(copy, parent);
    return copy;
}

GameObject& Engine::instantiateImpl(const GameObject& original, GameObject* parent,
                                    bool worldPositionStays, const Vec3* position,
                                    const Vec3* rotation) {
    Guard guard(*this);
    std::unordered_map<ObjectId, EngineObject*> map;
    std::vector<Component*> copies;
    GameObject& copy = copyTree(original, parent, map, copies);

    // Waits until the whole tree is copied, as a parent's ref may name a child copied later, and
    // comes before refreshActive, so Awake already finds the copies behind its refs.
    RefRemapper remapper(table_, map);
    for (Component* c : copies)
        c->visit(remapper);

    if (worldPositionStays) {
        copy.setPosition(original.position());
        copy.setRotation(original.rotation());
        const Vec3 world = original.lossyScale();
        const Vec3 under = parent ? parent->lossyScale() : Vec3{1, 1, 1};
        // Derives the local scale that keeps the world scale: a world scale of 2 under a parent
        // scaled by 4 gives 0.5. An axis where the parent's scale is 0 keeps the original's local
        // value instead of dividing by zero.
        copy.localScale_ = {under.x != 0 ? world.x / under.x : copy.localScale_.x,
                            under.y != 0 ? world.y / under.y : copy.localScale_.y,
                            under.z != 0 ? world.z / under.z : copy.localScale_.z};
    }
    // The place is settled before activation, so Awake and OnEnable see the final position and
    // rotation.
    if (position) copy.setPosition(*position);
    if (rotation) copy.setRotation(*rotation);

    // Under a dying parent the copy stays inactive, so no Awake runs for it here.
    if (!parent || !parent->dying_) refreshActive(copy);
    return copy;
}

GameObject& Engine::instantiate(const GameObject& original, GameObject* parent,
                                bool worldPositionStays) {
    return instantiateImpl(original, parent, worldPositionStays, nullptr, nullptr);
}

GameObject& Engine::instantiate(const GameObject& original, Vec3 position, Vec3 rotation,
                                GameObject* parent) {
    return instantiateImpl(original, parent, false, &position, &rotation);
}

Component* Engine::counterpart(const Component& original, GameObject& copy) const {
    // The n-th component of the same type on the copy's root.
    int rank = 0;
    // The original's second component of a type has rank 1: the search below passes the first
    // match, lowering the rank to 0, and returns the second. A copy without that component gives
    // null.
    for (const Component* c : original.gameObject().components_) {
        if (c == &original) break;
        rank += c->typeName() == original.typeName();
    }
    for (Component* c : copy.components_)
        if (c->typeName() == original.typeName() && rank-- == 0) return c;
    return nullptr;
}

// --- destruction ----------------------------------------------------------------------------

void Engine::destroy(GameObject& object) {
    if (object.destroyRequested_ || object.dying_) return;
    // The whole tree is marked now but only the root's id is queued; destruction waits for
    // processDestroys. Until then the components keep updating, though a pending Start is no
    // longer run.
    std::vector<GameObject*> tree;
    collectTree(object, tree);
    for (GameObject* o : tree) {
        o->destroyRequested_ = true;
        for (Component* c : o->components_)
            c->destroyRequested_ = true;
    }
    destroyQueue_.push_back(object.id());
}

void Engine::destroy(Component& component) {
    if (component.destroyRequested_ || component.dying_) return;
    component.destroyRequested_ = true;
    destroyQueue_.push_back(component.id());
}

void Engine::destroyImmediate(GameObject& object) {
    Guard guard(*this);
    destroyNow(object);
    // Inside a Start or Update loop the dead entries stay, because erasing them would shift the
    // indices being walked.
    if (iterating_ == 0) compactComponents();
}

void Engine::destroyImmediate(Component& component) {
    Guard guard(*this);
    destroyNow(component);
    if (iterating_ == 0) compactComponents();
}

void Engine::collectTree(GameObject& object, std::vector<GameObject*>& out) {
    out.push_back(&object);
    for (GameObject* child : object.children_)
        collectTree(*child, out);
}

void Engine::bury(EngineObject& object) {
    graveyard_.push_back(table_.remove(object));
}

void Engine::release(Component& component) {
    // Stops routines once more, since OnDestroy may have started some after the caller's own stop.
    routines_.stopAll(component.id());
    tweens_.kill(component.id(), false);
    auto& list = component.gameObject_->components_;
    list.erase(std::remove(list.begin(), list.end(), &component), list.end());
    // The entry in components_ remains, no longer resolving, until compactComponents removes it;
    // this count tells that there is something to remove.
    ++deadComponents_;
    bury(component);
}

void Engine::destroyNow(Component& component) {
    if (component.dying_ || !alive(component)) return;
    Guard guard(*this);
    // Set before the callbacks, so a destroy of the same component from its own OnDisable or
    // OnDestroy returns at once.
    component.dying_ = true;
    component.destroyRequested_ = true;
    deactivateComponent(component);
    routines_.stopAll(component.id());
    // A component that never woke gets no OnDestroy.
    if (component.awoken_) component.OnDestroy();
    release(component);
}

void Engine::destroyNow(GameObject& root) {
    if (root.dying_ || !alive(root)) return;
    Guard guard(*this);
    // Destroys in passes over the tree as it stands now, parents before children: mark, disable,
    // OnDestroy, then free. Every object is therefore still in memory while any callback of these
    // passes runs.
    std::vector<GameObject*> tree;
    collectTree(root, tree);
    for (GameObject* o : tree) {
        o->dying_ = true;
        o->destroyRequested_ = true;
    }
    // OnDisable for everything that was live, then OnDestroy for everything that was awake.
    for (GameObject* o : tree) {
        // Components of an inactive object had their OnDisable when it was deactivated.
        if (!o->activeInHierarchy_) continue;
        o->activeInHierarchy_ = false;
        const std::vector<Component*> components = o->components_;
        for (Component* c : components) {
            if (!alive(*c)) continue;
            deactivateComponent(*c);
            if (alive(*c)) routines_.stopAll(c->id());
        }
    }
    for (GameObject* o : tree) {
        const std::vector<Component*> components = o->components_;
        for (Component* c : components) {
            if (!alive(*c) || c->dying_) continue;
            c->dying_ = true;
            c->destroyRequested_ = true;
            if (c->awoken_) c->OnDestroy();
        }
    }
    // Children that callbacks hung under dying objects go with them.
    for (std::size_t i = 0; i < tree.size(); ++i) {
        const std::vector<GameObject*> children = tree[i]->children_;
        for (GameObject* child : children)
            if (!child->dying_) destroyNow(*child);
    }
    // Backwards, children come before their parents, so each object is unlinked while its parent
    // still exists.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        GameObject& o = **it;
        // release takes the component out of this list, which is what ends the loop.
        while (!o.components_.empty())
            release(*o.components_.back());
        routines_.stopAll(o.id());
        tweens_.kill(o.id(), false);
        unlink(o);
        --objectCount_;
        bury(o);
    }
}

void Engine::processDestroys() {
    Guard guard(*this);
    // Goes round again for whatever the callbacks queued, so a destroy asked for in OnDestroy is
    // carried out in the same call.
    while (!destroyQueue_.empty()) {
        std::vector<ObjectId> queue;
        // Two swaps hand the pending ids to the local list and leave the queue with the empty
        // scratch buffer, so its storage is reused instead of allocated each time.
        queue.swap(destroyScratch_);
        queue.swap(destroyQueue_);  // callbacks may queue more
        for (ObjectId id : queue) {
            // The low 32 bits are the slot index and the high 32 the generation:
            // 0x0000000200000005 is slot 5, generation 2. An object already destroyed by an
            // earlier entry gives null.
            EngineObject* target = table_.resolve(static_cast<std::uint32_t>(id & 0xffffffffu),
                                                  static_cast<std::uint32_t>(id >> 32));
            if (!target) continue;
            if (auto* object = dynamic_cast<GameObject*>(target))
                destroyNow(*object);
            else
                destroyNow(static_cast<Component&>(*target));
        }
        queue.clear();
        if (destroyScratch_.capacity() < queue.capacity()) destroyScratch_.swap(queue);
    }
}

void Engine::destroyAll() {
    Guard guard(*this);
    destroyQueue_.clear();
    for (std::vector<GameObject*>* roots : {&sceneRoots_, &survivorRoots_}) {
        while (!roots->empty()) {
            GameObject* first = roots->front();
            // A root that is already dying stays listed until the outer call unlinks it; without
            // this break the loop would never end.
            if (first->dying_) break;
            destroyNow(*first);
        }
    }
}

void Engine::unloadScene() {
    Guard guard(*this);
    // Destroys asked for earlier come first, then the scene's roots; survivors are not touched
    // unless they were queued. The second pass takes what the callbacks queued meanwhile.
    processDestroys();
    while (!sceneRoots_.empty() && !sceneRoots_.front()->dying_)
        destroyNow(*sceneRoots_.front());
    processDestroys();
}

// --- the frame ------------------------------------------------------------------------------

Engine::HookId Engine::addFrameHook(FramePhase phase, std::function<void()> hook) {
    const HookId id = nextHook_++;
    // Each hook has its own allocation, so a hook that adds another may make the list grow without
    // moving the function being run.
    hooks_.push_back(std::make_unique<Hook>(Hook{id, phase, std::move(hook)}));
    return id;
}

void Engine::removeFrameHook(HookId id) {
    // Only marked at first, because a hook may remove itself while it runs; the entry is erased
    // once no pass is under way.
    for (auto& hook : hooks_)
        if (hook->id == id) hook->removed = true;
    if (hookDepth_ == 0)
        std::erase_if(hooks_, [](const std::unique_ptr<Hook>& h) { return h->removed; });
}

void Engine::runHooks(FramePhase phase) {
    ++hookDepth_;
    // The size is read again each time, so a hook added for the current phase during the pass
    // still runs in it.
    for (std::size_t i = 0; i < hooks_.size(); ++i) {
        Hook& hook = *hooks_[i];
        if (hook.phase == phase && !hook.removed) hook.fn();
    }
    if (--hookDepth_ == 0)
        std::erase_if(hooks_, [](const std::unique_ptr<Hook>& h) { return h->removed; });
}

// --- pausing --------------------------------------------------------------------------------

void Engine::setPaused(PauseReason reason, bool paused) {
    const bool was = this->paused();
    if (paused)
        pauses_ |= static_cast<unsigned>(reason);
    else
        pauses_ &= ~static_cast<unsigned>(reason);
    // Reasons are separate bits, and listeners hear only of the change between none and some: a
    // second reason on a paused game tells them nothing.
    if (this->paused() == was) return;
    const auto listeners = pauseListeners_;  // a listener may remove itself
    for (const auto& [id, listener] : listeners)
        listener(this->paused());
}

void Engine::setRunsWhilePaused(GameObject& object, bool runs) {
    object.runsWhilePaused_ = runs;
}

bool Engine::runsNow(const GameObject& object) const {
    if (pauses_ == 0) return true;
    // A window pause holds everything; under other pauses an object runs if it or one of its
    // ancestors is marked to.
    if (paused(PauseReason::Window)) return false;
    for (const GameObject* o = &object; o; o = o->parent_)
        if (o->runsWhilePaused_) return true;
    return false;
}

Engine::HookId Engine::addPauseListener(PauseListener listener) {
    const HookId id = nextHook_++;
    pauseListeners_.emplace_back(id, std::move(listener));
    return id;
}

void Engine::removePauseListener(HookId id) {
    std::erase_if(pauseListeners_, [id](const auto& l) { return l.first == id; });
}

void Engine::runStarts() {
    // Only what was pending when the phase began: a component added during a Start waits for
    // the next frame's phase, like one added during Update. Under a card pause the paused ones
    // stay pending, in their order.
    ++iterating_;
    const std::size_t count = pendingStart_.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Slot slot = pendingStart_[i];
        Component* c = resolve(slot);
        if (!c) continue;
        if (!runsNow(*c->gameObject_)) {
            // Paused entries are packed to the front. If the first and third of three are held,
            // they end up at 0 and 1, kept is 2, and the erase below drops index 2; entries added
            // meanwhile move down behind them.
            pendingStart_[kept++] = slot;
            continue;
        }
        // Cleared before the checks, so a component disabled before its Start can be queued again
        // when it is enabled.
        c->startQueued_ = false;
        if (c->started_ || !c->enabledState_ || c->destroyRequested_) continue;
        c->started_ = true;
        c->Start();
    }
    pendingStart_.erase(pendingStart_.begin() + static_cast<std::ptrdiff_t>(kept),
                        pendingStart_.begin() + static_cast<std::ptrdiff_t>(count));
    --iterating_;
}

void Engine::runUpdates(bool late) {
    ++iterating_;
    // Walks by index, as an Update may append components. Those are reached in this pass but
    // skipped, since their Start has not run.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = resolve(components_[i]);
        if (!c || !c->started_ || !c->enabledState_) continue;
        if (pauses_ != 0 && !runsNow(*c->gameObject_)) continue;
        if (late)
            c->LateUpdate();
        else
            c->Update();
    }
    --iterating_;
}

void Engine::compactComponents() {
    if (deadComponents_ == 0 || iterating_ > 0) return;
    // remove_if keeps the order of the rest, and with it the order of updates.
    components_.erase(std::remove_if(components_.begin(), components_.end(),
                                     [this](Slot s) { return resolve(s) == nullptr; }),
                      components_.end());
    deadComponents_ = 0;
}

void Engine::frame(float dt) {
    if (inFrame_) {
        log_.error("A frame was started from inside a frame; the inner call is ignored.");
        return;
    }
    // Written as a negated comparison because NaN fails every comparison; isfinite then catches
    // positive infinity.
    if (!(dt >= 0) || !std::isfinite(dt)) {
        // A NaN would stay in the clock for good and no timed wait would ever end.
        log_.warning("A frame time of " + std::to_string(dt) + " seconds is not valid; using 0.");
        dt = 0;
    }
    // Nothing moves under a window pause: no clock, the real one included, no hook and no queued
    // destroy.
    if (paused(PauseReason::Window)) return;
    Guard guard(*this);
    inFrame_ = true;
    time_.advance(dt, paused());
    routines_.beginFrame(time_.time, time_.frameCount);
    runHooks(FramePhase::Input);
    runStarts();
    runHooks(FramePhase::Update);
    runUpdates(false);
    // A card that came up during this frame's Updates holds the rest of the frame already; one
    // that closed lets the rest run (with the frame's time held).
    if (!cardPaused()) {
        routines_.resumeFrame();
        tweens_.update(time_.deltaTime);
    }
    runUpdates(true);
    runHooks(FramePhase::Render);
    if (!cardPaused()) routines_.resumeEndOfFrame();
    // Destroys come after everything that runs components, and before the scene change, so that
    // one starts without objects already given up.
    processDestroys();
    scenes_.applyPending();
    runHooks(FramePhase::FrameEnd);
    inFrame_ = false;
    compactComponents();
}

// --- finding --------------------------------------------------------------------------------

GameObject* Engine::find(std::string_view path, bool includeInactive) const {
    return findPath(*this, path, includeInactive).object;
}

Component* Engine::matchName(Slot slot, std::string_view typeName, bool includeInactive) const {
    Component* c = resolve(slot);
    // Names must be equal, so asking for a base class's name does not find components of derived
    // types.
    if (!c || c->typeName() != typeName) return nullptr;
    return includeInactive || c->gameObject_->activeInHierarchy_ ? c : nullptr;
}

Component* Engine::findObjectOfType(std::string_view typeName, bool includeInactive) const {
    // The list is in order of creation, so the oldest match is returned.
    for (Slot s : components_)
        if (Component* c = matchName(s, typeName, includeInactive)) return c;
    return nullptr;
}

std::vector<Component*> Engine::findObjectsOfType(std::string_view typeName,
                                                  bool includeInactive) const {
    std::vector<Component*> out;
    for (Slot s : components_)
        if (Component* c = matchName(s, typeName, includeInactive)) out.push_back(c);
    return out;
}

}  // namespace bw
