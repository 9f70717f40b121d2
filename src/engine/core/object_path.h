// Object paths: how "a/b/c" names an object, the one rule for Engine::find, GameObject::findChild
// and the automation runner's targets, so a script addresses the object the game would.
//
//   - A path is names separated by '/'. The first is looked for at the starting level (the
//     engine's roots: the scene's, then the survivors'; or an object's children), each next
//     among the children of the one before: "panel/button" does not start at a grandchild.
//   - A single name, with no '/', is found at any depth: the starting level first, then the
//     level below it, and so on, so an object of that name nearer the top always wins.
//   - A leading '/' keeps a single name at the roots ("/Game" is a root, never a deeper Game);
//     a longer path starts at the roots anyway. From an object it is refused: that path does
//     not start at the object.
//   - A name is compared whole and exactly: spaces, dots and case are part of it
//     ("Play Button" is one name).
//   - An empty name (an empty path, "a//b", "a/") matches nothing and is the step that fails.
//   - Several objects of one name at a level are each tried, in sibling order (scene roots
//     before survivors), and the first that leads to a whole match wins: "Canvas/Play" finds
//     Play under the second Canvas when the first has none.
//   - Inactive objects are included or left out as the caller asks; left out, an inactive
//     object and everything under it count as not there.
//
// A failed lookup keeps the step that failed, the furthest any try got, for the message:
// "no child 'x' under 'a/b'".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bw {

class Engine;
class GameObject;

struct PathLookup {
    GameObject* object = nullptr;  // what the path names; null when the lookup failed
    std::string walked;            // on failure: the names matched before the failing one
    std::string failedStep;        // on failure: the name not found ("" for an empty one)
    std::string error;             // on failure: one phrase saying which step failed

    explicit operator bool() const { return object != nullptr; }
};

// From the engine's roots.
PathLookup findPath(const Engine& engine, std::string_view path, bool includeInactive);
// From the object's children.
PathLookup findPath(const GameObject& from, std::string_view path, bool includeInactive);

}  // namespace bw
