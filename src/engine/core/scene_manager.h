// Scenes by build index. A scene is a builder function that makes its objects in code; loading
// one destroys every object that does not survive scene loads, runs the builder, and then wakes
// the new objects (Awake/OnEnable), all at the end of the frame in which the load was asked for.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

class Engine;

class SceneManager {
  public:
    using Builder = std::function<void(Engine&)>;
    using LoadedListener = std::function<void(int buildIndex)>;

    explicit SceneManager(Engine& engine) : engine_(engine) {}
    Engine& engine() const { return engine_; }
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // Registers (or replaces) the scene at a build index.
    void add(int buildIndex, std::string name, Builder builder);
    bool has(int buildIndex) const { return scenes_.count(buildIndex) != 0; }
    std::size_t sceneCount() const { return scenes_.size(); }
    // The build index of a scene name, -1 if there is none.
    int buildIndexOf(std::string_view name) const;

    // Takes effect at the end of the current frame; the last request of a frame wins. An
    // unknown index logs one error line naming it and changes nothing, unless a missing-scene
    // handler is set: then the line says the game ends and the handler is called.
    void loadScene(int buildIndex);
    void loadScene(std::string_view name);
    // Loads at once, for start-up and tests. Inside a frame, a build or a load it falls back to
    // loadScene().
    void loadSceneNow(int buildIndex);

    // -1 before the first load.
    int activeSceneIndex() const { return active_; }
    const std::string& activeSceneName() const;
    bool loadPending() const { return pending_ >= 0; }
    int pendingSceneIndex() const { return pending_; }
    // Called after every load, once the new scene's objects are awake.
    void addLoadedListener(LoadedListener listener) { listeners_.push_back(std::move(listener)); }
    // The app ends the game from here: a scene it cannot show would leave the player stuck on
    // the old one with nothing to press. Null restores the log-and-stay default.
    using MissingSceneHandler = std::function<void(int buildIndex)>;
    void setMissingSceneHandler(MissingSceneHandler handler) { missing_ = std::move(handler); }

  private:
    friend class Engine;
    struct Scene {
        std::string name;
        Builder builder;
    };
    // The frame's end: runs a pending load, if any.
    void applyPending();
    void load(int buildIndex);

    Engine& engine_;
    std::map<int, Scene> scenes_;
    std::vector<LoadedListener> listeners_;
    MissingSceneHandler missing_;
    int active_ = -1;
    int pending_ = -1;
    bool loading_ = false;
    const std::string noName_;
};

}  // namespace bw
