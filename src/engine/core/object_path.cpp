/*
 * Resolves a path to an object by splitting it at slashes and matching the names against lists of
 * siblings. Both findPath overloads choose the starting lists and hand them to run(), which sends
 * a lone name to a breadth-first search and other paths to Walk, a depth-first search that
 * backtracks over objects of the same name. Walk also records how far the best failed try got, and
 * run() words the error from that.
 */
#include "engine/core/object_path.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace bw {

namespace {

using Level = std::vector<GameObject*>;

// The steps are views into the caller's text and must not outlive it. Empty names are kept ("a//b"
// gives three steps, an empty path gives one), so there is at least one step to index.
std::vector<std::string_view> splitSteps(std::string_view path) {
    std::vector<std::string_view> steps;
    while (true) {
        const std::size_t slash = path.find('/');
        steps.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) return steps;
        path.remove_prefix(slash + 1);
    }
}

struct Walk {
    const std::vector<std::string_view>& steps;
    bool includeInactive;
    std::size_t furthest = 0;  // steps matched by the best failed try
    std::string furthestWalked;

    GameObject* from(const std::vector<const Level*>& levels, std::size_t step,
                     const std::string& walked) {
        const std::string_view name = steps[step];
        // Skipping the search makes an empty step fail even if some object has an empty name.
        if (!name.empty()) {
            for (const Level* level : levels) {
                for (GameObject* o : *level) {
                    if (o->name() != name) continue;
                    if (!includeInactive && !o->activeInHierarchy()) continue;
                    if (step + 1 == steps.size()) return o;
                    const std::string here =
                        walked.empty() ? std::string(name) : walked + "/" + std::string(name);
                    // A null here ends only this try; the loop goes on to the next object of the
                    // same name.
                    if (GameObject* found = from({&o->children()}, step + 1, here)) return found;
                }
            }
        }
        // Deeper calls record first, so an outer failure cannot overwrite them, and ties keep the
        // first try. For "a/b/c" with two a's, the first lacking b and the second having b without
        // c, the record goes from step 1, "a", to step 2, "a/b".
        if (step >= furthest) {
            if (step > furthest || furthestWalked.empty()) furthestWalked = walked;
            furthest = step;
        }
        return nullptr;
    }
};

// A single name at any depth, level by level.
GameObject* findAtAnyDepth(const std::vector<const Level*>& start, std::string_view name,
                           bool includeInactive) {
    std::vector<GameObject*> level;
    for (const Level* l : start)
        level.insert(level.end(), l->begin(), l->end());
    std::vector<GameObject*> below;
    while (!level.empty()) {
        below.clear();
        for (GameObject* o : level) {
            // Skipping before the children are gathered leaves out the whole subtree.
            if (!includeInactive && !o->activeInHierarchy()) continue;
            if (o->name() == name) return o;
            // Children wait until the whole current level has been checked, so a nearer match
            // wins.
            below.insert(below.end(), o->children().begin(), o->children().end());
        }
        level.swap(below);
    }
    return nullptr;
}

// `from` is the object the path starts at, null for the roots.
PathLookup run(const std::vector<const Level*>& start, const GameObject* from,
               std::string_view path, bool includeInactive, bool anyDepth) {
    const std::string inactive = includeInactive ? "" : " active";
    const std::vector<std::string_view> steps = splitSteps(path);
    if (anyDepth && steps.size() == 1 && !path.empty()) {
        PathLookup result;
        result.object = findAtAnyDepth(start, path, includeInactive);
        if (!result.object) {
            result.failedStep = std::string(path);
            result.error = from ? "no" + inactive + " object '" + result.failedStep + "' inside '" +
                                      from->name() + "'"
                                : "no" + inactive + " object '" + result.failedStep + "'";
        }
        return result;
    }
    Walk walk{steps, includeInactive, 0, {}};
    PathLookup result;
    result.object = walk.from(start, 0, "");
    if (result.object) return result;
    result.walked = walk.furthestWalked;
    result.failedStep = std::string(steps[walk.furthest]);
    // Where the failing step looked, for the message.
    std::string under = from ? from->name() : "";
    // From object "menu", path "a/b" with no b gives "no child 'b' under 'menu/a'".
    if (!result.walked.empty()) under += (under.empty() ? "" : "/") + result.walked;
    if (path.empty()) {
        result.error = "the path is empty";
    } else if (result.failedStep.empty()) {
        result.error = under.empty() ? "the path starts with an empty name"
                                     : "an empty name after '" + under + "'";
    } else if (under.empty()) {
        result.error = "no" + inactive + " object '" + result.failedStep + "' at the root";
    } else {
        result.error = "no" + inactive + " child '" + result.failedStep + "' under '" + under + "'";
    }
    return result;
}

}  // namespace

PathLookup findPath(const Engine& engine, std::string_view path, bool includeInactive) {
    const bool anyDepth = path.empty() || path.front() != '/';
    // Once the slash is gone, only anyDepth still tells "/Game" from "Game". A bare "/" becomes
    // the empty path and fails as such.
    if (!anyDepth) path.remove_prefix(1);
    return run({&engine.sceneRoots(), &engine.survivorRoots()}, nullptr, path, includeInactive,
               anyDepth);
}

PathLookup findPath(const GameObject& from, std::string_view path, bool includeInactive) {
    if (!path.empty() && path.front() == '/') {
        PathLookup refused;
        refused.error =
            "'" + std::string(path) + "' starts at the roots, not at '" + from.name() + "'";
        return refused;
    }
    return run({&from.children()}, &from, path, includeInactive, true);
}

}  // namespace bw
