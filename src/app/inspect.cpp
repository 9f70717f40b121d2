// The inspector behind inspect.h, in the order of the file:
//   value texts      formatInt, formatFloat, formatBool, formatVec
//   JSON fields      JsonFields (a component's fields through its visitor, written with
//                    json_writer.h's JsonWriter), compactText
//   resolution       Cursor and its makers: one step of a target path at a time
//   writing          Write, the value parsers, StepVisitor (finds a field by name, reads or
//                    writes it), objectProperty (the properties every object has)
//   settings, rects  storedSetting, screenRect, writeSetting; walk, resolve and assign
//   dump             dumpObject, dumpJson (an object tree or the whole scene as JSON)
#include "app/inspect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <vector>

#include "app/json_writer.h"
#include "engine/core/object_path.h"
#include "engine/ui/ui_system.h"

namespace bw::app {

// Shared text form for whole numbers: int fields, list lengths, child counts and stored settings
// pass through here, so a value reads the same wherever it comes from.
std::string formatInt(long long value) {
    return std::to_string(value);
}

std::string formatFloat(double value) {
    // NaN and the infinities are settled before snprintf, because the C library picks its own
    // spelling for them, such as "nan" or "inf". The value test after isinf only has to look at
    // the sign.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";  // no "-0"
    // Seven significant digits hide the noise of a float widened to double: 0.1f arrives as
    // 0.10000000149 and prints "0.1". Doubles are rounded the same way, so 1234567.8 prints
    // "1234568". The longest result, a signed mantissa with a three-digit exponent, fits well
    // inside 32 characters.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", value);
    return buffer;
}

std::string formatBool(bool value) {
    return value ? "true" : "false";
}

// Reads count floats in a row from the pointer, so the caller must pass that many. The values 1,
// 0.5 and 0 give "(1, 0.5, 0)", a form toFloats reads back.
std::string formatVec(const float* values, int count) {
    std::string out = "(";
    for (int i = 0; i < count; ++i) {
        if (i) out += ", ";
        out += formatFloat(values[i]);
    }
    return out + ")";
}

namespace {

// Climbs from the object to its root and puts each parent's name in front, so an object C under B
// under A gives "A/B/C". Names are joined as they are: siblings that share a name get the same
// path.
std::string objectPath(const GameObject& object) {
    std::string path = object.name();
    for (const GameObject* p = object.parent(); p; p = p->parent())
        path = p->name() + "/" + path;
    return path;
}

// A component reads as its object's path, a colon and its type name, so it can be told from a
// plain object reference. The null test comes first, leaving "?" for a live target that is neither
// an object nor a component.
std::string refText(const EngineObject* target) {
    if (!target) return "null";
    if (auto* object = dynamic_cast<const GameObject*>(target)) return objectPath(*object);
    if (auto* component = dynamic_cast<const Component*>(target))
        return objectPath(component->gameObject()) + ":" + std::string(component->typeName());
    return "?";
}

// Every field as a JSON value; nameless fields (list elements) as array items.
class JsonFields final : public FieldVisitor {
  public:
    explicit JsonFields(JsonWriter& json) : json_(json) {}

  protected:
    void onBool(std::string_view name, bool& v) override { put(name).boolean(v); }
    void onInt(std::string_view name, int& v) override { put(name).number(v); }
    void onFloat(std::string_view name, float& v) override { put(name).number(v); }
    void onDouble(std::string_view name, double& v) override { put(name).number(v); }
    void onString(std::string_view name, std::string& v) override { put(name).string(v); }
    // The address of the first member stands for the whole vector here, in onVec3 and in onColor.
    // That relies on the members being floats laid out one after another, so reordering or
    // widening them would change the output.
    void onVec2(std::string_view name, Vec2& v) override { put(name).floats(&v.x, 2); }
    void onVec3(std::string_view name, Vec3& v) override { put(name).floats(&v.x, 3); }
    void onColor(std::string_view name, Color& v) override { put(name).floats(&v.r, 4); }
    void onText(std::string_view name, TextField& v) override { put(name).string(v.get()); }
    void onObjectRef(std::string_view name, RefBase& ref) override { putRef(name, ref); }
    void onComponentRef(std::string_view name, RefBase& ref, std::string_view) override {
        putRef(name, ref);
    }
    // Elements come back into this same visitor through visitElement, so nested lists and records
    // need no code of their own. Their fields carry no name, which is what makes put leave out the
    // key inside the array.
    void onList(std::string_view name, ListField& list) override {
        put(name).beginArray();
        for (std::size_t i = 0; i < list.size(); ++i)
            list.visitElement(i, *this);
        json_.endArray();
    }
    void onRecord(std::string_view name, RecordField& record) override {
        put(name).beginObject();
        record.visit(*this);
        json_.endObject();
    }

  private:
    // Must be called once before each value: it writes the key when there is one and hands back
    // the writer for the value itself. An empty name means an array item, where a key would break
    // the JSON.
    JsonWriter& put(std::string_view name) {
        if (!name.empty()) json_.key(name);
        return json_;
    }
    // References are written as text and never followed, so two objects that point at each other
    // cannot send the dump round in circles. An unset reference becomes a JSON null, not the
    // string "null".
    void putRef(std::string_view name, RefBase& ref) {
        const EngineObject* target = ref.getObject();
        if (target)
            put(name).string(refText(target));
        else
            put(name).raw("null");
    }
    JsonWriter& json_;
};

// Runs the callback against a writer over a string stream, so a list or record can be shown as one
// value text by the same JsonFields that the dump uses.
std::string compactText(const std::function<void(JsonWriter&)>& write) {
    std::ostringstream out;
    JsonWriter json(out, false);
    write(json);
    return out.str();
}

// --- resolution -----------------------------------------------------------------------------

// A step's result while walking a target.
struct Cursor {
    // The kind decides how walk treats the next step: an object looks for components and
    // properties, a component for fields, a value for an axis. A new cursor is a value, so
    // valueCursor and vecCursor leave it alone.
    Resolved::Kind kind = Resolved::Kind::Value;
    GameObject* object = nullptr;
    Component* component = nullptr;
    std::string text;
    std::vector<float> vec;  // for vectors and colours, which may be followed by an axis
    // Not owned: this points at a string literal given by the caller. Letter n names vec[n], and
    // the empty default makes any axis lookup on a plain value fail.
    const char* axes = "";   // "xyz" or "rgba"
};

Cursor objectCursor(GameObject& object) {
    Cursor c;
    c.kind = Resolved::Kind::Object;
    c.object = &object;
    c.text = object.name();
    return c;
}

Cursor componentCursor(Component& component) {
    Cursor c;
    c.kind = Resolved::Kind::Component;
    c.component = &component;
    // The owning object is kept beside the component so that a later "gameObject" step can go back
    // to it.
    c.object = &component.gameObject();
    c.text = std::string(component.typeName());
    return c;
}

Cursor valueCursor(std::string text) {
    Cursor c;
    c.text = std::move(text);
    return c;
}

Cursor vecCursor(const float* values, int count, const char* axes) {
    Cursor c;
    c.text = formatVec(values, count);
    // The floats are copied, so the cursor stays valid after the field adapter or the temporary
    // they came from is gone.
    c.vec.assign(values, values + count);
    c.axes = axes;
    return c;
}

// Lets a path carry on through a reference: the target becomes an object or component cursor that
// the next step can enter. A null pointer fails both casts and ends as the plain value "null".
Cursor targetCursor(EngineObject* target) {
    if (auto* object = dynamic_cast<GameObject*>(target)) return objectCursor(*object);
    if (auto* component = dynamic_cast<Component*>(target)) return componentCursor(*component);
    return valueCursor("null");
}

std::optional<std::size_t> toIndex(std::string_view text) {
    // Nine digits at most keeps the sum at or below 999999999, so it cannot overflow even a 32-bit
    // size. Signs, spaces and an empty text are refused, while leading zeros pass: "007" is 7.
    if (text.empty() || text.size() > 9) return std::nullopt;
    std::size_t v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::size_t>(c - '0');
    }
    return v;
}

// --- writing ----------------------------------------------------------------------------

// A `set` on its way down the target: the value's text, and what became of it.
struct Write {
    // A view, not a copy: the text given to assign must live until the walk is over.
    std::string_view value;
    // When both done and error are still unset after a walk, no field or property took the value.
    // assign turns that state into its own message.
    bool done = false;
    std::string error;  // the value does not fit the field
};

using script::toNumber;

// Exact match only: "True", "1" or "yes" give no value, and the callers then report what the field
// holds.
std::optional<bool> toBool(std::string_view text) {
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

std::optional<int> toInt(std::string_view text) {
    // The range is tested before the cast, since casting a double that does not fit an int is
    // undefined. NaN fails the comparison with its own floor and an infinity fails the range test.
    // "2.5" is refused rather than rounded.
    const auto v = toNumber(text);
    if (!v || *v != std::floor(*v) || *v < std::numeric_limits<int>::min() ||
        *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*v);
}

// "(1, 2.5)" as print shows it, or "1 2.5", "1,2.5"; a colour may leave out its alpha.
std::optional<std::vector<float>> toFloats(std::string_view text, std::size_t count,
                                           bool optionalLast) {
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')')
        text = text.substr(1, text.size() - 2);
    std::vector<float> out;
    std::size_t i = 0;
    // Any run of spaces and commas counts as one separator, so "1, 2.5", "1 2.5" and "1,,2.5" give
    // the same two numbers. One piece that is not a number refuses the whole text.
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == ',') {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != ',')
            ++j;
        const auto v = toNumber(text.substr(i, j - i));
        if (!v) return std::nullopt;
        out.push_back(static_cast<float>(*v));
        i = j;
    }
    // Only a text exactly one number short is filled up: for a colour of four, "(1, 0.5, 0)"
    // becomes 1, 0.5, 0, 1. Two numbers or five still fail the count test below.
    if (optionalLast && out.size() + 1 == count) out.push_back(1);
    if (out.size() != count) return std::nullopt;
    return out;
}

std::string inQuotes(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// Writes the text into a vector (all of it, or one axis); false after an error in `w`.
void writeFloats(Write& w, float* values, int count, const char* axes, const std::string& name,
                 const std::string* axis) {
    // With an axis, one float changes and the rest stay: axis "g" in "rgba" is found at 1, so
    // values[1] is written. The length test refuses names such as "xy", and the count test keeps
    // the index inside the array. Each failure returns before values is touched.
    if (axis) {
        const std::string_view all(axes);
        const std::size_t at = axis->size() == 1 ? all.find((*axis)[0]) : std::string::npos;
        if (at == std::string::npos || at >= static_cast<std::size_t>(count)) {
            w.error = inQuotes(name) + " has no axis " + inQuotes(*axis) + " (" + axes + ")";
            return;
        }
        const auto v = toNumber(w.value);
        if (!v) {
            w.error = name + "." + *axis + " holds a number, not " + inQuotes(w.value);
            return;
        }
        values[at] = static_cast<float>(*v);
        w.done = true;
        return;
    }
    // The axis letters are the sole sign that this is a colour. They decide both whether the last
    // number may be left out and which example the error shows.
    const bool colour = std::string_view(axes) == "rgba";
    const auto v = toFloats(w.value, static_cast<std::size_t>(count), colour);
    if (!v) {
        w.error = name + " holds " + std::to_string(count) + " numbers such as " +
                  (colour       ? "\"(1, 0.5, 0, 1)\""
                   : count == 2 ? "\"(1, 2)\""
                                : "\"(1, 2, 3)\"") +
                  ", not " + inQuotes(w.value);
        return;
    }
    std::copy(v->begin(), v->end(), values);
    w.done = true;
}

// Finds the field named steps[start] (or, for a list element, the first nameless field) and
// steps into lists and records while the adapters are alive. `end` is the first step not used.
// With a write, the last step's field takes the value instead of being read.
class StepVisitor final : public FieldVisitor {
  public:
    // Keeps a reference to the steps and a plain pointer to the write, so both must outlive the
    // visitor. Nested visitors share the same two and differ only in where they start.
    StepVisitor(const std::vector<std::string>& steps, std::size_t start, bool element = false,
                Write* write = nullptr)
        : steps_(steps), start_(start), element_(element), write_(write) {}

    // found without a result means the field was there but a step below it failed, and error then
    // says why. walk relies on the difference to choose between that message and trying its own
    // names for a component.
    bool found = false;
    std::optional<Cursor> result;
    std::string error;
    std::size_t end = 0;

  protected:
    void onBool(std::string_view n, bool& v) override {
        if (!match(n)) return;
        // After a write the value is read back from the field, so the result shows what is stored.
        // When the text does not parse, the field keeps its old value and a result is still set,
        // which is why walk looks at the write's error first.
        if (writing()) {
            if (const auto b = toBool(write_->value))
                store(v, *b);
            else
                write_->error = name() + " holds true or false, not " + inQuotes(write_->value);
        }
        leaf(valueCursor(formatBool(v)));
    }
    void onInt(std::string_view n, int& v) override {
        if (!match(n)) return;
        if (writing()) {
            if (const auto i = toInt(write_->value))
                store(v, *i);
            else
                write_->error = name() + " holds a whole number, not " + inQuotes(write_->value);
        }
        leaf(valueCursor(formatInt(v)));
    }
    void onFloat(std::string_view n, float& v) override {
        if (!match(n)) return;
        if (writing()) number(v);
        leaf(valueCursor(formatFloat(v)));
    }
    void onDouble(std::string_view n, double& v) override {
        if (!match(n)) return;
        if (writing()) number(v);
        leaf(valueCursor(formatFloat(v)));
    }
    void onString(std::string_view n, std::string& v) override {
        if (!match(n)) return;
        // A string field takes the text as it is, quotes and spaces included, and an empty text is
        // a valid value.
        if (writing()) store(v, std::string(write_->value));
        leaf(valueCursor(v));
    }
    void onVec2(std::string_view n, Vec2& v) override {
        if (match(n)) vector(&v.x, 2, "xy");
    }
    void onVec3(std::string_view n, Vec3& v) override {
        if (match(n)) vector(&v.x, 3, "xyz");
    }
    void onColor(std::string_view n, Color& v) override {
        if (match(n)) vector(&v.r, 4, "rgba");
    }
    void onText(std::string_view n, TextField& v) override {
        if (!match(n)) return;
        if (writing()) {
            // The field itself decides which texts it takes, and set reports a refusal by
            // returning false. The error quotes the current value as an example of what fits.
            if (v.set(write_->value))
                write_->done = true;
            else
                write_->error = inQuotes(write_->value) + " is not a value " + name() +
                                " takes (it holds " + v.get() + ")";
        }
        leaf(valueCursor(v.get()));
    }
    void onObjectRef(std::string_view n, RefBase& ref) override {
        if (!match(n)) return;
        // Refused only when the reference is the last step. With more steps the cursor moves on to
        // the target, so a path like "link.localPosition.x" writes into the object that a field
        // named link refers to.
        refusal("a reference; scripts cannot point it elsewhere");
        leaf(targetCursor(ref.getObject()));
    }
    void onComponentRef(std::string_view n, RefBase& ref, std::string_view) override {
        if (!match(n)) return;
        refusal("a reference; scripts cannot point it elsewhere");
        leaf(targetCursor(ref.getObject()));
    }
    void onList(std::string_view n, ListField& list) override {
        if (!match(n)) return;
        const std::size_t next = start_ + 1;
        if (next >= steps_.size()) {
            refusal("a list; set one element (" + name() + ".0) or its length (" + name() +
                    ".count)");
            // The list is shown as compact JSON. Passing it as a nameless field keeps JsonFields
            // from writing a key, which would be invalid outside an object.
            leaf(valueCursor(compactText([&](JsonWriter& json) {
                JsonFields fields(json);
                fields.field({}, list);
            })));
            return;
        }
        const std::string& step = steps_[next];
        if (step == "count") {
            // The length is written only when count ends the target. The limit keeps a mistyped
            // number from asking for a huge list, and zero is allowed and empties it.
            if (write_ && next + 1 == steps_.size()) {
                const auto n = toInt(write_->value);
                if (n && *n >= 0 && *n <= 100000) {
                    list.resize(static_cast<std::size_t>(*n));
                    write_->done = true;
                } else {
                    write_->error = name() + ".count is a list length from 0 to 100000, not " +
                                    inQuotes(write_->value);
                }
            }
            // The size is asked for after the resize, so the result is the length the list has
            // now.
            result = valueCursor(formatInt(static_cast<long long>(list.size())));
            end = next + 1;
            return;
        }
        const auto index = toIndex(step);
        if (!index) {
            error = "'" + name() + "' is a list: '" + step + "' is neither an index nor count";
            return;
        }
        if (*index >= list.size()) {
            error = "'" + name() + "' has " + std::to_string(list.size()) +
                    " elements, no element " + step;
            return;
        }
        // The nested visitor starts at the index step and matches the first nameless field. For
        // steps "items", "2", "x" the list takes 0, the element 1 and, if the element is a record,
        // its field 2. The write goes along, so the last visitor can store the value.
        StepVisitor element(steps_, next, true, write_);
        list.visitElement(*index, element);
        adopt(element);
    }
    void onRecord(std::string_view n, RecordField& record) override {
        if (!match(n)) return;
        const std::size_t next = start_ + 1;
        if (next >= steps_.size()) {
            refusal("a record; set one of its fields");
            // Here the braces are written by hand because record.visit yields just the fields
            // inside, whereas a list goes through JsonFields::onList, which adds its own brackets.
            leaf(valueCursor(compactText([&](JsonWriter& json) {
                json.beginObject();
                JsonFields fields(json);
                record.visit(fields);
                json.endObject();
            })));
            return;
        }
        StepVisitor inner(steps_, next, false, write_);
        record.visit(inner);
        // A deeper visitor may already have set a more exact message, so this one is added only
        // when nothing matched at all. It travels up through adopt to walk.
        if (!inner.found && inner.error.empty())
            inner.error = "'" + name() + "' has no field '" + steps_[next] + "'";
        adopt(inner);
    }

  private:
    // Used in messages: a field goes by its own name, while a list element has none and is called
    // by its index, as in "element 2".
    std::string name() const { return element_ ? "element " + steps_[start_] : steps_[start_]; }
    // This field takes the value: it is the target's last step.
    bool writing() const { return write_ && start_ + 1 == steps_.size(); }
    // Does nothing on a read or when more steps follow, so callers can call it without checking
    // first.
    void refusal(const std::string& what) {
        if (writing()) write_->error = name() + " is " + what;
    }
    template <class T, class V>
    void store(T& field, V&& value) {
        field = std::forward<V>(value);
        write_->done = true;
    }
    template <class T>
    void number(T& field) {
        // The limit test comes before the cast because a double beyond the float range, such as
        // 1e39, cannot be cast to float with a defined result. NaN and infinity fail it too, so
        // these fields do not take them.
        const auto v = toNumber(write_->value);
        if (v && std::fabs(*v) <= static_cast<double>(std::numeric_limits<T>::max()))
            store(field, static_cast<T>(*v));
        else
            write_->error = name() + " holds a number, not " + inQuotes(write_->value);
    }
    // A vector read, or written whole or by one axis when that is where the target ends.
    void vector(float* values, int count, const char* axes) {
        // The value goes to the whole vector when this is the last step, or to one axis when
        // exactly one step follows. Otherwise the vector is only read, and walk picks the axis
        // from the cursor.
        if (writing()) {
            writeFloats(*write_, values, count, axes, name(), nullptr);
        } else if (write_ && start_ + 2 == steps_.size()) {
            writeFloats(*write_, values, count, axes, name(), &steps_[start_ + 1]);
            if (write_->done) {
                // writeFloats has accepted the step as a one-letter axis, so the lookup cannot
                // miss. Setting "tint.g" to 0.5 stores values[1] and gives "0.5". The end lies
                // past both steps, so walk does not look for "g" in a plain number.
                result = valueCursor(
                    formatFloat(values[std::string_view(axes).find(steps_[start_ + 1][0])]));
                end = start_ + 2;
                return;
            }
        }
        leaf(vecCursor(values, count, axes));
    }
    bool match(std::string_view n) {
        // The first match wins. The adapters keep calling for the remaining fields, and this turns
        // them away, so a second field of the same name can neither replace the result nor be
        // written.
        if (found) return false;
        if (element_ ? !n.empty() : n != steps_[start_]) return false;
        found = true;
        return true;
    }
    void leaf(Cursor c) {
        result = std::move(c);
        end = start_ + 1;
    }
    // Called after a nested visit to take over its outcome. The inner found flag is not needed,
    // since this visitor has already matched; its end counts from the start of the whole target
    // and is taken as it is.
    void adopt(StepVisitor& inner) {
        result = std::move(inner.result);
        error = std::move(inner.error);
        end = inner.end;
    }

    const std::vector<std::string>& steps_;
    std::size_t start_;
    bool element_;
    // Null for a read. A nested visitor gets the same pointer, so done and error reach walk from
    // any depth.
    Write* write_;
};

// Properties every object has, after its components' type names.
std::optional<Cursor> objectProperty(GameObject& o, std::string_view name) {
    // The getters return vectors by value. Taking them as parameters gives a stable address while
    // vecCursor copies the floats.
    auto vec3 = [](Vec3 v) { return vecCursor(&v.x, 3, "xyz"); };
    auto vec2 = [](Vec2 v) { return vecCursor(&v.x, 2, "xy"); };
    if (name == "name") return valueCursor(o.name());
    if (name == "activeSelf" || name == "active") return valueCursor(formatBool(o.activeSelf()));
    if (name == "activeInHierarchy") return valueCursor(formatBool(o.activeInHierarchy()));
    if (name == "position") return vec3(o.position());
    if (name == "localPosition") return vec3(o.localPosition());
    if (name == "rotation") return vec3(o.rotation());
    if (name == "localRotation") return vec3(o.localRotation());
    if (name == "localScale") return vec3(o.localScale());
    if (name == "lossyScale") return vec3(o.lossyScale());
    if (name == "childCount") return valueCursor(formatInt(static_cast<long long>(o.childCount())));
    if (name == "siblingIndex") return valueCursor(formatInt(o.siblingIndex()));
    if (name == "parent") {
        if (GameObject* p = o.parent()) return objectCursor(*p);
        return valueCursor("null");
    }
    // These names exist only on objects with a RectTransform. On others the lookup falls through
    // to nullopt, and walk reports an unknown component or property.
    if (const RectTransform* rt = o.rectTransform()) {
        if (name == "anchoredPosition") return vec2(rt->anchoredPosition());
        if (name == "sizeDelta") return vec2(rt->sizeDelta());
        if (name == "anchorMin") return vec2(rt->anchorMin());
        if (name == "anchorMax") return vec2(rt->anchorMax());
        if (name == "pivot") return vec2(rt->pivot());
        if (name == "size") return vec2(rt->size());
        if (name == "rect") {
            if (auto r = screenRect(o)) {
                // The rectangle is laid out to match the letters "xywh", so a following "w" finds
                // index 2, the width. objectProperty is the one place that gives a cursor these
                // letters, and writeObjectProperty has no entry for it.
                const float v[4] = {r->x, r->y, r->w, r->h};
                return vecCursor(v, 4, "xywh");
            }
        }
        if (name == "center") {
            if (auto r = screenRect(o)) return vec2(r->center());
        }
    }
    return std::nullopt;
}

// Writes a settable object property (or one axis of it); false when the name is none of them.
bool writeObjectProperty(GameObject& o, const std::string& name, const std::string* axis,
                         Write& w) {
    if (name == "activeSelf" || name == "active" || name == "name") {
        // These properties have no axes. Returning false sends walk on to read the property, and
        // the extra step then fails with the usual message.
        if (axis) return false;
        if (name == "name") {
            o.setName(std::string(w.value));
            w.done = true;
        } else if (const auto b = toBool(w.value)) {
            o.setActive(*b);
            w.done = true;
        } else {
            w.error = name + " holds true or false, not " + inQuotes(w.value);
        }
        return true;
    }
    struct Vec3Property {
        const char* name;
        Vec3 (GameObject::*get)() const;
        void (GameObject::*set)(Vec3);
    };
    // The table doubles as the list of what may be set. A property that objectProperty reads but
    // that has no entry here, such as lossyScale, stays read-only and ends in assign's message. A
    // new settable property needs a line in both places.
    static const Vec3Property vec3s[] = {
        {"position", &GameObject::position, &GameObject::setPosition},
        {"localPosition", &GameObject::localPosition, &GameObject::setLocalPosition},
        {"rotation", &GameObject::rotation, &GameObject::setRotation},
        {"localRotation", &GameObject::localRotation, &GameObject::setLocalRotation},
        {"localScale", &GameObject::localScale, &GameObject::setLocalScale},
    };
    for (const Vec3Property& p : vec3s) {
        if (name != p.name) continue;
        // Works on a copy, so an axis write keeps the other two: position (1, 2, 3) with y set to
        // 5 goes back as (1, 5, 3). The setter runs only after a good parse, leaving the object
        // untouched on an error.
        Vec3 v = (o.*p.get)();
        writeFloats(w, &v.x, 3, "xyz", name, axis);
        if (w.done) (o.*p.set)(v);
        // True means the name was recognised, not that the write worked. The caller must look at
        // the error in w.
        return true;
    }
    RectTransform* rt = o.rectTransform();
    if (!rt) return false;
    struct Vec2Property {
        const char* name;
        Vec2 (RectTransform::*get)() const;
        void (RectTransform::*set)(Vec2);
    };
    static const Vec2Property vec2s[] = {
        {"anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::setAnchoredPosition},
        {"sizeDelta", &RectTransform::sizeDelta, &RectTransform::setSizeDelta},
        {"anchorMin", &RectTransform::anchorMin, &RectTransform::setAnchorMin},
        {"anchorMax", &RectTransform::anchorMax, &RectTransform::setAnchorMax},
        {"pivot", &RectTransform::pivot, &RectTransform::setPivot},
    };
    for (const Vec2Property& p : vec2s) {
        if (name != p.name) continue;
        Vec2 v = (rt->*p.get)();
        writeFloats(w, &v.x, 2, "xy", name, axis);
        if (w.done) (rt->*p.set)(v);
        return true;
    }
    return false;
}

Resolution fail(std::string error) {
    Resolution r;
    r.error = std::move(error);
    return r;
}

}  // namespace

std::optional<std::string> storedSetting(const Prefs& prefs, std::string_view key) {
    // A key without a kind takes the String case, so stringValue has the say on a missing key. The
    // Int and Float cases dereference their value without a test, relying on kind and the stored
    // value agreeing.
    switch (prefs.kind(key).value_or(Prefs::Kind::String)) {
        case Prefs::Kind::Int:
            return formatInt(*prefs.intValue(key));
        case Prefs::Kind::Float:
            return formatFloat(*prefs.floatValue(key));
        case Prefs::Kind::String:
            return prefs.stringValue(key);
    }
    return std::nullopt;
}

std::optional<Rect> screenRect(const GameObject& object) {
    const RectTransform* rt = object.rectTransform();
    // An object without a RectTransform has no rectangle, and dumpObject then leaves the key out.
    if (!rt) return std::nullopt;
    return screenBoundsOf(*rt);
}

namespace {

// Prefs writes keep the kind a key holds; a new key is an integer, a float or a text, whichever
// its value reads as.
std::string writeSetting(Prefs& prefs, const std::string& key, std::string_view value) {
    using Kind = Prefs::Kind;
    const auto asInt = toInt(value);
    const auto asNumber = toNumber(value);
    // For a new key the whole number is tried first, since "3" also reads as a number: "3" makes
    // an Int, "2.5" a Float and "on" a String. An existing Float key given "3" stays a Float, and
    // an existing Int key refuses "2.5".
    const Kind kind = prefs.kind(key).value_or(asInt      ? Kind::Int
                                               : asNumber ? Kind::Float
                                                          : Kind::String);
    switch (kind) {
        case Kind::Int:
            if (!asInt)
                return "the stored setting '" + key + "' holds a whole number, not " +
                       inQuotes(value);
            prefs.setInt(key, *asInt);
            break;
        case Kind::Float:
            if (!asNumber)
                return "the stored setting '" + key + "' holds a number, not " + inQuotes(value);
            prefs.setFloat(key, static_cast<float>(*asNumber));
            break;
        case Kind::String:
            prefs.setString(key, value);
            break;
    }
    // An empty text means the setting was written; anything else is the message for the user.
    return {};
}

// Finds the starting cursor from the target's kind, then uses up the field steps one by one. With
// a write, the value is stored on the way and the cursor shows the result. A successful walk does
// not prove that something was written, so the caller must check write->done.
Resolution walk(const Engine& engine, const Prefs* prefs, const script::Target& target,
                Write* write) {
    using Kind = script::Target::Kind;
    const std::vector<std::string>& steps = target.fields;
    Cursor cur;
    std::string where;  // what cur is, for messages

    switch (target.kind) {
        case Kind::Screen:
            return fail("the screen is read by the script runner, not in the scene");
        // Settings are answered here without the step loop. This case only reads, even with a
        // write, which is why assign stores the setting before it calls walk.
        case Kind::Prefs: {
            if (!prefs) return fail("there is no settings store");
            auto value = storedSetting(*prefs, target.name);
            if (!value) return fail("no stored setting '" + target.name + "'");
            if (!steps.empty())
                return fail("a stored setting has no field '" + steps.front() + "'");
            Resolution r;
            r.resolved = Resolved{Resolved::Kind::Value, nullptr, nullptr, *value};
            return r;
        }
        case Kind::Type: {
            const auto found = engine.findObjectsOfType(target.name);
            // The index counts among the components the engine returned, so it must be below their
            // number. The message shows the index only when it is not zero.
            if (static_cast<std::size_t>(target.index) >= found.size()) {
                return fail("no component @" + target.name +
                            (target.index ? "[" + std::to_string(target.index) + "]" : "") + " (" +
                            std::to_string(found.size()) + " active of that type)");
            }
            cur = componentCursor(*found[static_cast<std::size_t>(target.index)]);
            where = "@" + target.name;
            break;
        }
        case Kind::Path: {
            const PathLookup found = findPath(engine, target.name, true);
            if (!found) return fail(found.error);
            cur = objectCursor(*found.object);
            where = target.name;
            break;
        }
    }

    std::size_t i = 0;
    // Each branch moves i on by at least one step or returns, so the loop ends. A target without
    // fields skips it and yields the starting object or component.
    while (i < steps.size()) {
        const std::string& step = steps[i];
        const bool last = i + 1 == steps.size();
        if (cur.kind == Resolved::Kind::Object) {
            // Components come before properties, so a component whose type is called like a
            // property hides it.
            if (Component* c = cur.object->getComponent(step)) {
                cur = componentCursor(*c);
                ++i;
            } else if (write && (last || i + 2 == steps.size()) &&
                       writeObjectProperty(*cur.object, step, last ? nullptr : &steps[i + 1],
                                           *write)) {
                // The name was recognised but the value did not fit. Stopping here keeps the old
                // property value from being returned as if the write had worked.
                if (!write->error.empty()) return fail(write->error);
                // The property is read again, so the result shows what the object holds after its
                // setter ran, which may differ from the text given.
                auto p = objectProperty(*cur.object, step);
                cur = p ? std::move(*p) : valueCursor(std::string(write->value));
                ++i;
                if (!last) {
                    const std::string axes = cur.axes;
                    // By now i stands on the axis step, which writeFloats has already accepted.
                    // For "position.y" the letter is found at 1 and vec[1] is shown. The continue
                    // below skips the common path update, since this branch has added its step
                    // itself.
                    cur = valueCursor(formatFloat(cur.vec[axes.find(steps[i][0])]));
                    where += "." + step;
                    ++i;
                    continue;
                }
            } else if (auto p = objectProperty(*cur.object, step)) {
                cur = std::move(*p);
                ++i;
            } else {
                return fail("'" + where + "' has no component or property '" + step + "'");
            }
        } else if (cur.kind == Resolved::Kind::Component) {
            // The component's own fields are tried first, so a field called "enabled" or
            // "gameObject" wins over the built-in names below.
            StepVisitor finder(steps, i, false, write);
            cur.component->visit(finder);
            if (finder.found) {
                // The write error is checked before the result, because a refused value still
                // leaves the field's old value in the result.
                if (write && !write->error.empty()) return fail(write->error);
                if (!finder.result) return fail("'" + where + "': " + finder.error);
                cur = std::move(*finder.result);
                // A nested target uses several steps in one visit, so i jumps to the first unused
                // one. With "items.0.x" starting at step 0, end is 3.
                i = finder.end;
            } else if (step == "enabled") {
                // The switch is set only when enabled is the last step. Either way the state is
                // then read from the component, so the result is the same for a read and a write.
                if (write && last) {
                    const auto b = toBool(write->value);
                    if (!b)
                        return fail("enabled holds true or false, not " + inQuotes(write->value));
                    cur.component->setEnabled(*b);
                    write->done = true;
                }
                cur = valueCursor(formatBool(cur.component->enabled()));
                ++i;
            } else if (step == "gameObject") {
                cur = objectCursor(*cur.object);
                ++i;
            } else {
                return fail("'" + where + "': " + std::string(cur.component->typeName()) +
                            " has no field '" + step + "'");
            }
        } else {
            const std::string axes = cur.axes;
            // A value can only be followed by one axis letter. Plain values have no letters, and
            // the result of an axis is a plain value again, so "position.x.x" fails at its second
            // "x".
            const std::size_t axis = step.size() == 1 ? axes.find(step[0]) : std::string::npos;
            if (axis == std::string::npos || axis >= cur.vec.size())
                return fail("'" + where + "' is the value " + cur.text + ", it has no field '" +
                            step + "'");
            cur = valueCursor(formatFloat(cur.vec[axis]));
            ++i;
        }
        where += "." + step;
    }

    Resolution r;
    r.resolved = Resolved{cur.kind, cur.object, cur.component, std::move(cur.text)};
    return r;
}

}  // namespace

Resolution resolve(const Engine& engine, const Prefs* prefs, const script::Target& target) {
    // Without a write, walk takes none of its storing branches, so resolving a target leaves the
    // scene and the settings as they are.
    return walk(engine, prefs, target, nullptr);
}

Resolution assign(Engine& engine, Prefs* prefs, const script::Target& target,
                  std::string_view value) {
    Write write;
    write.value = value;
    // A setting is written first, then walked with no write to read it back as the result. A
    // missing store or a setting with extra steps skips this block and gets its error from walk.
    if (target.kind == script::Target::Kind::Prefs && prefs && target.fields.empty()) {
        write.error = writeSetting(*prefs, target.name, value);
        if (!write.error.empty()) return fail(write.error);
        write.done = true;
    }
    Resolution r = walk(engine, prefs, target, write.done ? nullptr : &write);
    if (!r.ok() || write.done) return r;
    // Here the target was found but nothing took the value. Either it ends on an object or
    // component, which has no single value, or on a property that can only be read, such as
    // childCount.
    if (r.resolved->kind != Resolved::Kind::Value)
        return fail(target.text + " is " +
                    (r.resolved->kind == Resolved::Kind::Object ? "an object" : "a component") +
                    "; set one of its fields");
    return fail(target.text + " cannot be set (it only tells the game's state)");
}

// --- dump -----------------------------------------------------------------------------------

namespace {

void dumpObject(JsonWriter& json, const GameObject& object, const RectOf& rectOf) {
    json.beginObject();
    json.key("name");
    json.string(object.name());
    json.key("activeSelf");
    json.boolean(object.activeSelf());
    json.key("activeInHierarchy");
    json.boolean(object.activeInHierarchy());
    // A caller's rectOf replaces screenRect entirely: when it returns nothing, the key is left out
    // and screenRect is not tried.
    if (auto rect = rectOf ? rectOf(object) : screenRect(object)) {
        json.key("rect");
        const float v[4] = {rect->x, rect->y, rect->w, rect->h};
        json.floats(v, 4);
    }
    // Kept in a local because floats reads three values from the address of x, which needs a
    // vector that outlives the call to position.
    const Vec3 position = object.position();
    json.key("position");
    json.floats(&position.x, 3);
    json.key("components");
    json.beginArray();
    for (Component* component : object.components()) {
        json.beginObject();
        json.key("type");
        json.string(component->typeName());
        json.key("enabled");
        json.boolean(component->enabled());
        json.key("fields");
        json.beginObject();
        // The visitor writes into the same JsonWriter, so the fields land inside the object just
        // opened. The begin and end calls around it must stay paired.
        JsonFields fields(json);
        component->visit(fields);
        json.endObject();
        json.endObject();
    }
    json.endArray();
    json.key("children");
    json.beginArray();
    // Children are written in full inside their parent, so the recursion goes as deep as the
    // object tree.
    for (const GameObject* child : object.children())
        dumpObject(json, *child, rectOf);
    json.endArray();
    json.endObject();
}

}  // namespace

void dumpJson(std::ostream& out, Engine& engine, const GameObject* object, const RectOf& rectOf) {
    JsonWriter json(out, true);
    // A given object is dumped as the top-level value; a null one means the whole scene, with its
    // name, build index and two lists of root objects.
    if (object) {
        dumpObject(json, *object, rectOf);
    } else {
        json.beginObject();
        json.key("scene");
        json.string(engine.scenes().activeSceneName());
        json.key("buildIndex");
        json.number(engine.scenes().activeSceneIndex());
        json.key("roots");
        json.beginArray();
        for (const GameObject* root : engine.sceneRoots())
            dumpObject(json, *root, rectOf);
        json.endArray();
        // These roots come from a list of their own in the engine and get their own key, so a
        // reader can tell them from the active scene's roots.
        json.key("survivors");
        json.beginArray();
        for (const GameObject* root : engine.survivorRoots())
            dumpObject(json, *root, rectOf);
        json.endArray();
        json.endObject();
    }
    out << '\n';
}

}  // namespace bw::app
