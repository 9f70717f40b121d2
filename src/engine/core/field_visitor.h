// Field listing for components: each component's visit(FieldVisitor&) names its fields once, and
// every tool that needs them (the copy remapper, the inspector dump, the automation runner) is a
// visitor. Components call the non-virtual field(...) overloads; visitors override the on...()
// hooks they care about. Lists and records are walked element by element unless a visitor
// overrides onList/onRecord.
#pragma once

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/base/math.h"
#include "engine/core/ref.h"

namespace bw {

class FieldVisitor;
class GameObject;

// A list of any element kind: visitElement() hands element i to the visitor as a nameless field.
class ListField {
  public:
    virtual ~ListField() = default;
    virtual std::size_t size() const = 0;
    virtual void resize(std::size_t size) = 0;
    virtual void visitElement(std::size_t index, FieldVisitor& visitor) = 0;
};

// A nested plain record (a struct inside a component) that lists its own fields.
class RecordField {
  public:
    virtual ~RecordField() = default;
    virtual void visit(FieldVisitor& visitor) = 0;
};

// A value shown and set as text: an enumeration, a picture name, anything with a text form.
class TextField {
  public:
    virtual ~TextField() = default;
    virtual std::string get() const = 0;
    // False (and no change) when the text is not a valid value.
    virtual bool set(std::string_view text) = 0;
};

// A record type is any struct with a `void visit(FieldVisitor&)` member.
template <class T>
concept VisitableRecord = requires(T& t, FieldVisitor& v) {
    { t.visit(v) } -> std::same_as<void>;
};

class FieldVisitor {
  public:
    virtual ~FieldVisitor() = default;

    void field(std::string_view name, bool& v) { onBool(name, v); }
    void field(std::string_view name, int& v) { onInt(name, v); }
    void field(std::string_view name, float& v) { onFloat(name, v); }
    void field(std::string_view name, double& v) { onDouble(name, v); }
    void field(std::string_view name, std::string& v) { onString(name, v); }
    void field(std::string_view name, Vec2& v) { onVec2(name, v); }
    void field(std::string_view name, Vec3& v) { onVec3(name, v); }
    void field(std::string_view name, Color& v) { onColor(name, v); }
    void field(std::string_view name, TextField& v) { onText(name, v); }
    void field(std::string_view name, ListField& v) { onList(name, v); }
    void field(std::string_view name, RecordField& v) { onRecord(name, v); }

    template <class T>
    void field(std::string_view name, Ref<T>& ref) {
        if constexpr (std::is_same_v<T, GameObject>)
            onObjectRef(name, ref);
        else
            onComponentRef(name, ref, T::staticTypeName());
    }

    template <VisitableRecord T>
    void field(std::string_view name, T& record) {
        struct Adapter final : RecordField {
            T& r;
            explicit Adapter(T& rr) : r(rr) {}
            void visit(FieldVisitor& v) override { r.visit(v); }
        } adapter(record);
        onRecord(name, adapter);
    }

    // std::vector<bool> hands out proxies, so it is not listable; use std::vector<char>.
    template <class T>
    requires(!std::is_same_v<T, bool>) void field(std::string_view name, std::vector<T>& list) {
        struct Adapter final : ListField {
            std::vector<T>& l;
            explicit Adapter(std::vector<T>& ll) : l(ll) {}
            std::size_t size() const override { return l.size(); }
            void resize(std::size_t n) override { l.resize(n); }
            void visitElement(std::size_t i, FieldVisitor& v) override { v.field({}, l[i]); }
        } adapter(list);
        onList(name, adapter);
    }

    // An enumeration with consecutive values from 0, listed by the names of its values.
    template <class E>
    requires std::is_enum_v<E>
    void field(std::string_view name, E& value, std::initializer_list<std::string_view> names) {
        struct Adapter final : TextField {
            E& e;
            std::initializer_list<std::string_view> n;
            Adapter(E& ee, std::initializer_list<std::string_view> nn) : e(ee), n(nn) {}
            std::string get() const override {
                const auto i = static_cast<std::size_t>(e);
                return i < n.size() ? std::string(n.begin()[i]) : std::to_string(i);
            }
            bool set(std::string_view text) override {
                for (std::size_t i = 0; i < n.size(); ++i) {
                    if (n.begin()[i] == text) {
                        e = static_cast<E>(i);
                        return true;
                    }
                }
                return false;
            }
        } adapter(value, names);
        onText(name, adapter);
    }

    // Any value with a text form, through a getter (→ text) and a setter (text → accepted?).
    template <class Get, class Set>
    void textField(std::string_view name, Get&& get, Set&& set) {
        struct Adapter final : TextField {
            Get& g;
            Set& s;
            Adapter(Get& gg, Set& ss) : g(gg), s(ss) {}
            std::string get() const override { return std::string(g()); }
            bool set(std::string_view text) override { return static_cast<bool>(s(text)); }
        } adapter(get, set);
        onText(name, adapter);
    }

  protected:
    virtual void onBool(std::string_view, bool&) {}
    virtual void onInt(std::string_view, int&) {}
    virtual void onFloat(std::string_view, float&) {}
    virtual void onDouble(std::string_view, double&) {}
    virtual void onString(std::string_view, std::string&) {}
    virtual void onVec2(std::string_view, Vec2&) {}
    virtual void onVec3(std::string_view, Vec3&) {}
    virtual void onColor(std::string_view, Color&) {}
    virtual void onText(std::string_view, TextField&) {}
    // The ref may be rebound (the copy remapper does); its target type stays the caller's.
    virtual void onObjectRef(std::string_view, RefBase&) {}
    virtual void onComponentRef(std::string_view, RefBase&, std::string_view /*typeName*/) {}
    virtual void onList(std::string_view, ListField& list) {
        for (std::size_t i = 0; i < list.size(); ++i)
            list.visitElement(i, *this);
    }
    virtual void onRecord(std::string_view, RecordField& record) { record.visit(*this); }
};

}  // namespace bw
