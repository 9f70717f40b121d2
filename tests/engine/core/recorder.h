// Test components that write their lifecycle calls into a shared journal, so tests can compare
// the order of calls with what the engine promises.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace bw::test {

struct Journal {
    std::vector<std::string> lines;

    void note(std::string line) { lines.push_back(std::move(line)); }
    // Everything so far as one line, then forgotten.
    std::string take() {
        std::string out;
        for (const auto& line : lines)
            out += (out.empty() ? "" : " ") + line;
        lines.clear();
        return out;
    }
};

// Writes "tag.Hook" for every lifecycle call; optional actions run inside some hooks.
class Recorder : public Component {
    BW_COMPONENT(Recorder)

    Recorder() = default;
    Recorder(Journal& journal, std::string tag) : journal(&journal), tag(std::move(tag)) {}

    Journal* journal = nullptr;
    std::string tag;
    std::function<void(Recorder&)> onAwake, onStart, onUpdate, onDestroy;
    int updates = 0;

  protected:
    void Awake() override { hook("Awake", onAwake); }
    void OnEnable() override { note("OnEnable"); }
    void Start() override { hook("Start", onStart); }
    void Update() override {
        ++updates;
        hook("Update", onUpdate);
    }
    void LateUpdate() override { note("LateUpdate"); }
    void OnDisable() override { note("OnDisable"); }
    void OnDestroy() override { hook("OnDestroy", onDestroy); }

  private:
    void note(const char* what) {
        if (journal) journal->note(tag + "." + what);
    }
    void hook(const char* what, std::function<void(Recorder&)>& action) {
        note(what);
        if (action) action(*this);
    }
};

// A fresh engine with a capturing log.
struct EngineFixture {
    LogCapture capture;
    Log log{capture.sink()};
    Journal journal;  // before the engine: its shutdown still writes here
    Engine engine{log, 7};

    GameObject& make(const std::string& name, GameObject* parent = nullptr) {
        return engine.createObject(name, parent);
    }
    Recorder& record(GameObject& object, const std::string& tag) {
        return object.addComponent<Recorder>(journal, tag);
    }
};

}  // namespace bw::test
