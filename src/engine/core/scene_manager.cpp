/*
 * Keeps scene builders by build index and swaps the running scene for another. Requests only
 * record a pending index, and a later one overwrites it; applyPending() then does the load.
 * loadSceneNow() loads directly when no frame, build or other load is under way. Both paths end in
 * load(), which unloads, builds, processes destroys and then tells the listeners.
 */
#include "engine/core/scene_manager.h"

#include <string>

#include "engine/core/engine.h"

namespace bw {

void SceneManager::add(int buildIndex, std::string name, Builder builder) {
    if (buildIndex < 0 || !builder) {
        engine_.log().error("Scene '" + name +
                            "' needs a build index of 0 or more and a builder; " +
                            "it was not registered.");
        return;
    }
    scenes_[buildIndex] = {std::move(name), std::move(builder)};
}

int SceneManager::buildIndexOf(std::string_view name) const {
    // The map iterates in index order, so when two scenes share a name the lowest index wins.
    for (const auto& [index, scene] : scenes_)
        if (scene.name == name) return index;
    return -1;
}

const std::string& SceneManager::activeSceneName() const {
    const auto it = scenes_.find(active_);
    // Returning a member for the no-scene case keeps the returned reference valid after the call.
    return it == scenes_.end() ? noName_ : it->second.name;
}

void SceneManager::loadScene(int buildIndex) {
    if (!has(buildIndex)) {
        const std::string head = "There is no scene with build index " + std::to_string(buildIndex);
        if (!missing_) {
            engine_.log().error(head + "; the current scene stays.");
            return;
        }
        engine_.log().error(head + "; the game ends.");
        // Assigning to missing_ during the call would destroy the function being run, so a copy is
        // called.
        const MissingSceneHandler handler = missing_;  // it may replace itself
        handler(buildIndex);
        return;
    }
    pending_ = buildIndex;
}

void SceneManager::loadScene(std::string_view name) {
    const int index = buildIndexOf(name);
    if (index < 0) {
        engine_.log().error("There is no scene named '" + std::string(name) +
                            "'; the current scene stays.");
        return;
    }
    pending_ = index;
}

void SceneManager::loadSceneNow(int buildIndex) {
    if (!has(buildIndex)) {
        loadScene(buildIndex);  // logs
        return;
    }
    if (engine_.inFrame() || engine_.building() || loading_) {
        pending_ = buildIndex;
        return;
    }
    Engine::Guard guard(engine_);
    // A direct load drops any request still waiting, so it cannot replace this scene later.
    pending_ = -1;
    load(buildIndex);
}

void SceneManager::applyPending() {
    if (pending_ < 0) return;
    const int index = pending_;
    // Cleared before loading, so a request made by the builder or a listener survives for the next
    // call.
    pending_ = -1;
    load(index);
}

void SceneManager::load(int buildIndex) {
    loading_ = true;
    engine_.unloadScene();
    // Set before the builder runs, so code called from it already sees the new scene as active.
    active_ = buildIndex;
    // Copy: a builder may register scenes.
    const Builder builder = scenes_.at(buildIndex).builder;
    engine_.build(builder);
    // A newcomer that destroys itself in Awake (a second copy of a survivor) is gone before
    // the scene's first frame.
    engine_.processDestroys();
    loading_ = false;
    // A listener may add another listener, which could reallocate the vector during the loop; the
    // copy means newcomers first hear of the next load.
    const std::vector<LoadedListener> listeners = listeners_;
    for (const auto& listener : listeners)
        listener(buildIndex);
}

}  // namespace bw
