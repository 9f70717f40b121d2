// Looking into a running scene from outside: resolving automation targets (object paths, typed
// component lookups, fields through the components' visitors, stored settings) to a value, the
// text form of field values, and the JSON dump of an object tree.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "app/script.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"

namespace bw::app {

// Numbers as the runner shows them: integers without a decimal point, floats with up to 7
// significant digits; bools as true/false.
std::string formatInt(long long value);
std::string formatFloat(double value);
std::string formatBool(bool value);
std::string formatVec(const float* values, int count);  // "(1, 2.5)"

// What a target names: an object, a component, or a field's value (as text).
struct Resolved {
    enum class Kind { Object, Component, Value };
    Kind kind = Kind::Value;
    GameObject* object = nullptr;    // Object, and the component's object for Component
    Component* component = nullptr;  // Component only
    std::string value;               // the value's text form (the name, or the type name)

    // The object a tap or a drag goes to: the object itself or the component's object.
    GameObject* targetObject() const { return object; }
};

// Either what the target names or one sentence saying which step failed.
struct Resolution {
    std::optional<Resolved> resolved;
    std::string error;
    bool ok() const { return resolved.has_value(); }
};

// A stored setting as text (integer, float or text, whichever the key holds); none when unset.
std::optional<std::string> storedSetting(const Prefs& prefs, std::string_view key);

// Resolves a target in the engine's current scene (prefs may be null: prefs targets then fail).
Resolution resolve(const Engine& engine, const Prefs* prefs, const script::Target& target);

// Writes a value, in the text form print shows, where the target ends: a field a component's
// visitor lists (bool, number, text, vector or colour, an axis of one, an enumeration or other
// text field, a list element or a list's count), a component's enabled flag, an object's
// activeSelf, name, placement and rectangle fields, or a stored setting (which keeps the kind
// it holds). The resolved new value, or one sentence naming what did not fit.
Resolution assign(Engine& engine, Prefs* prefs, const script::Target& target,
                  std::string_view value);

// An object's rectangle in screen pixels (origin bottom-left): the bounds of its layout
// rectangle's world corners, which are screen pixels for overlay UI. None without a rectangle.
std::optional<Rect> screenRect(const GameObject& object);

// Writes the tree below `object` (or the whole scene when null) as indented JSON: names, active
// flags, screen rectangles, positions, and each component's fields as its visitor lists them.
// `rectOf` gives an object's screen rectangle (screenRect when empty).
using RectOf = std::function<std::optional<Rect>(const GameObject&)>;
void dumpJson(std::ostream& out, Engine& engine, const GameObject* object,
              const RectOf& rectOf = {});

}  // namespace bw::app
