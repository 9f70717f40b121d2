// Scene objects: a name, an active flag, a place in the hierarchy (parent and ordered children)
// and a transform (local position, Euler rotation in degrees, scale), plus an optional layout
// rectangle for UI objects and the components that give it behaviour. Objects are made and
// destroyed through the Engine; everyone else holds Ref<GameObject>.
//
// Rotations are Euler angles in degrees applied z first, then x, then y. World rotations read
// back in [0, 360); chains of z-only rotations compose exactly (angles add).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "engine/core/component.h"
#include "engine/core/rect_transform.h"
#include "engine/core/ref.h"

namespace bw {

class GameObject final : public EngineObject {
  public:
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    Ref<GameObject> ref() const { return Ref<GameObject>(this); }

    // --- activation ---
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // --- hierarchy ---
    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    GameObject& child(std::size_t index) const { return *children_.at(index); }
    // Null for none: makes it a root of its scene (or of the survivors, if it survives loads).
    // worldPositionStays keeps the world position, rotation and scale; otherwise the local
    // ones are kept. Becomes the last child. A parent inside its own subtree is refused.
    void setParent(GameObject* parent, bool worldPositionStays = true);
    // Among the parent's children, or among the roots; setting an index shifts the later ones.
    // Indices are clamped into range.
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();
    // True for itself and for every descendant of `ancestor`.
    bool isChildOf(const GameObject& ancestor) const;
    // A descendant by a path of names from the children, "a/b/c" (the rules: object_path.h);
    // inactive ones included.
    GameObject* findChild(std::string_view path) const;
    // Survives scene loads (see Engine::dontDestroyOnLoad).
    bool survivesSceneLoad() const { return survivor_; }

    // --- transform ---
    Vec3 localPosition() const;
    void setLocalPosition(Vec3 position);
    Vec3 localRotation() const { return localRotation_; }  // Euler degrees, as set
    void setLocalRotation(Vec3 eulerDegrees) { localRotation_ = eulerDegrees; }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 scale) { localScale_ = scale; }

    Vec3 position() const;
    void setPosition(Vec3 position);
    Vec3 rotation() const;  // world Euler degrees, each in [0, 360)
    void setRotation(Vec3 eulerDegrees);
    // World scale as far as a scale vector can tell it (skew from rotated, non-uniformly
    // scaled parents is lost).
    Vec3 lossyScale() const;

    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformVector(Vec3 local) const;  // scale and rotation, no translation
    Vec3 inverseTransformVector(Vec3 world) const;

    // --- layout rectangle (UI objects) ---
    RectTransform* rectTransform() { return rect_.get(); }
    const RectTransform* rectTransform() const { return rect_.get(); }
    // Adds one (or returns the one there is); the current local position is kept.
    RectTransform& addRectTransform();

    // --- components ---
    // Awake and OnEnable run before this returns when the object is active (and no scene is
    // being built); otherwise at the first activation / the end of the build.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& result = *component;
        attach(std::move(component));
        return result;
    }
    const std::vector<Component*>& components() const { return components_; }
    template <class T>
    T* getComponent() const {
        for (Component* c : components_)
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    // Exact type name, as BW_COMPONENT gives it.
    Component* getComponent(std::string_view typeName) const;
    // This object first, then its descendants depth-first in child order.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy_)
            if (T* t = getComponent<T>()) return t;
        for (GameObject* child : children_)
            if (T* t = child->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren(out, includeInactive);
        return out;
    }
    // This object first, then its ancestors upwards.
    template <class T>
    T* getComponentInParent(bool includeInactive = false) const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (includeInactive || o->activeInHierarchy_)
                if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }

  private:
    friend class Engine;
    friend class RectTransform;
    friend class SceneManager;

    GameObject() = default;
    void attach(std::unique_ptr<Component> component);
    std::vector<GameObject*>& siblings() const;
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (includeInactive || activeInHierarchy_)
            for (Component* c : components_)
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        for (GameObject* child : children_)
            child->collectInChildren(out, includeInactive);
    }

    std::string name_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool survivor_ = false;
    bool runsWhilePaused_ = false;  // this object and its subtree (Engine::setRunsWhilePaused)
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<Component*> components_;  // owned by the engine's table
    Vec3 localPosition_{};
    Vec3 localRotation_{};
    Vec3 localScale_{1, 1, 1};
    std::unique_ptr<RectTransform> rect_;
};

template <class T>
T* Component::getComponent() const {
    return gameObject_->getComponent<T>();
}

}  // namespace bw
