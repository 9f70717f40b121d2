// The bridge to Android Java classes: class references by qualified name, new objects, static
// fields, static and instance method calls with text, integer, boolean and object values. The
// desktop knows no Java, so its bridge logs and does nothing; tests use the recording bridge.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/base/log.h"

namespace bw {

struct JavaClass {
    std::uint64_t id = 0;
    std::string name;  // fully qualified, "android.content.Intent"
};

struct JavaObject {
    std::uint64_t id = 0;
    std::string className;
    bool operator==(const JavaObject&) const = default;
};

// An argument or a result; monostate is a void result or a null.
using JavaValue = std::variant<std::monostate, bool, std::int32_t, std::string, JavaObject>;
using JavaArgs = std::vector<JavaValue>;

// "null", "true", "42", "\"text\"", "android.content.Intent#3": for log lines and test output.
std::string describe(const JavaValue& value);

class JavaBridge {
  public:
    virtual ~JavaBridge() = default;
    // Nothing when the class is not in the application.
    virtual std::optional<JavaClass> findClass(std::string_view qualifiedName) = 0;
    virtual std::optional<JavaObject> newObject(const JavaClass& type, const JavaArgs& args) = 0;
    virtual JavaValue getStatic(const JavaClass& type, std::string_view field) = 0;
    virtual JavaValue callStatic(const JavaClass& type, std::string_view method,
                                 const JavaArgs& args) = 0;
    virtual JavaValue call(const JavaObject& object, std::string_view method,
                           const JavaArgs& args) = 0;
};

// The desktop: every operation writes one info line saying it needs Android, and gives nothing.
class DesktopJavaBridge : public JavaBridge {
  public:
    explicit DesktopJavaBridge(Log& log) : log_(log) {}
    std::optional<JavaClass> findClass(std::string_view qualifiedName) override;
    std::optional<JavaObject> newObject(const JavaClass& type, const JavaArgs& args) override;
    JavaValue getStatic(const JavaClass& type, std::string_view field) override;
    JavaValue callStatic(const JavaClass& type, std::string_view method,
                         const JavaArgs& args) override;
    JavaValue call(const JavaObject& object, std::string_view method,
                   const JavaArgs& args) override;

  private:
    Log& log_;
};

// Test double: knows the classes a test registers, records every operation in order, and
// answers static fields and methods as the test set them. Unregistered classes are not found.
class RecordingJavaBridge : public JavaBridge {
  public:
    enum class Kind { FindClass, NewObject, GetStatic, CallStatic, Call };
    struct Record {
        Kind kind;
        std::string className;
        std::string member;  // field or method; empty for FindClass and NewObject
        JavaArgs args;
        std::uint64_t objectId = 0;  // the object called, or the one made by NewObject
    };
    // self is null for static methods.
    using Handler = std::function<JavaValue(const JavaObject* self, const JavaArgs& args)>;

    void registerClass(std::string qualifiedName);
    // An object the test hands out (say, the running activity in a static field).
    JavaObject makeObject(std::string className);
    void setStatic(const std::string& className, const std::string& field, JavaValue value);
    // For static and instance methods of the class; unset methods return monostate.
    void onCall(const std::string& className, const std::string& method, Handler handler);
    void setResult(const std::string& className, const std::string& method, JavaValue value);
    // The constructor arguments an object was made with; null for unknown objects.
    const JavaArgs* constructorArgs(const JavaObject& object) const;

    std::optional<JavaClass> findClass(std::string_view qualifiedName) override;
    std::optional<JavaObject> newObject(const JavaClass& type, const JavaArgs& args) override;
    JavaValue getStatic(const JavaClass& type, std::string_view field) override;
    JavaValue callStatic(const JavaClass& type, std::string_view method,
                         const JavaArgs& args) override;
    JavaValue call(const JavaObject& object, std::string_view method,
                   const JavaArgs& args) override;

    // Method calls (static or not) of that name, in order.
    std::vector<Record> callsOf(std::string_view method) const;
    std::vector<Record> records;

  private:
    using Key = std::pair<std::string, std::string>;
    JavaValue dispatch(const std::string& className, std::string_view method,
                       const JavaObject* self, const JavaArgs& args);
    std::map<std::string, std::uint64_t> classes_;
    std::map<Key, JavaValue> statics_;
    std::map<Key, Handler> handlers_;
    std::map<std::uint64_t, JavaArgs> objects_;
    std::uint64_t nextId_ = 1;
};

}  // namespace bw
