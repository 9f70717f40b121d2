/*
 * Implements the two bridges that stand in for Java. The desktop one turns each operation into a
 * log line and an empty result. The recording one appends a record first and then answers from its
 * maps of classes, static fields and handlers, so failed lookups show up in records as well. Both
 * static and instance calls end in dispatch(), which finds the handler by class and method name.
 */
#include "engine/platform/java_bridge.h"

#include <type_traits>

namespace bw {

namespace {

// An integer 42 and the text hi give (42, "hi"); no arguments give ().
std::string argsText(const JavaArgs& args) {
    std::string out = "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        out += describe(args[i]);
    }
    return out + ")";
}

}  // namespace

// Text is quoted but not escaped, so the result is for reading and not for parsing back.
std::string describe(const JavaValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            // The branches must be chosen at compile time, since each uses v in a way the other
            // types do not allow. The last one takes JavaObject, and a new alternative without
            // className and id would fail to compile there.
            if constexpr (std::is_same_v<T, std::monostate>)
                return "null";
            else if constexpr (std::is_same_v<T, bool>)
                return v ? "true" : "false";
            else if constexpr (std::is_same_v<T, std::int32_t>)
                return std::to_string(v);
            else if constexpr (std::is_same_v<T, std::string>)
                return "\"" + v + "\"";
            else
                return v.className + "#" + std::to_string(v.id);
        },
        value);
}

// --- desktop ---------------------------------------------------------------------------------

std::optional<JavaClass> DesktopJavaBridge::findClass(std::string_view qualifiedName) {
    log_.info("The Java class " + std::string(qualifiedName) + " needs Android; ignored.");
    return std::nullopt;
}

std::optional<JavaObject> DesktopJavaBridge::newObject(const JavaClass& type, const JavaArgs&) {
    log_.info("Making a Java " + type.name + " needs Android; ignored.");
    return std::nullopt;
}

JavaValue DesktopJavaBridge::getStatic(const JavaClass& type, std::string_view field) {
    log_.info("The Java field " + type.name + "." + std::string(field) +
              " needs Android; ignored.");
    // An empty JavaValue holds its first alternative, monostate, which reads as null.
    return {};
}

JavaValue DesktopJavaBridge::callStatic(const JavaClass& type, std::string_view method,
                                        const JavaArgs& args) {
    log_.info("The Java call " + type.name + "." + std::string(method) + argsText(args) +
              " needs Android; ignored.");
    return {};
}

JavaValue DesktopJavaBridge::call(const JavaObject& object, std::string_view method,
                                  const JavaArgs& args) {
    log_.info("The Java call " + object.className + "." + std::string(method) + argsText(args) +
              " needs Android; ignored.");
    return {};
}

// --- recording double ------------------------------------------------------------------------

void RecordingJavaBridge::registerClass(std::string qualifiedName) {
    // Registering a name again keeps its first id, so JavaClass values already handed out stay
    // valid. The counter still advances: the same name twice takes 1 and 2, keeps 1, and the next
    // id is 3.
    classes_.try_emplace(std::move(qualifiedName), nextId_++);
}

// The class need not be registered. The empty entry in objects_ makes the object known, so
// constructorArgs() returns an empty list for it and not null. Ids come from the counter that
// classes use too, so the two never overlap.
JavaObject RecordingJavaBridge::makeObject(std::string className) {
    JavaObject object{nextId_++, std::move(className)};
    objects_[object.id] = {};
    return object;
}

void RecordingJavaBridge::setStatic(const std::string& className, const std::string& field,
                                    JavaValue value) {
    statics_[{className, field}] = std::move(value);
}

void RecordingJavaBridge::onCall(const std::string& className, const std::string& method,
                                 Handler handler) {
    handlers_[{className, method}] = std::move(handler);
}

void RecordingJavaBridge::setResult(const std::string& className, const std::string& method,
                                    JavaValue value) {
    // Goes through onCall(), so it replaces any handler set earlier for the method, and a later
    // onCall() replaces it.
    onCall(className, method, [value](const JavaObject*, const JavaArgs&) { return value; });
}

// Looks at the id alone, not the class name. The pointer leads into objects_, whose entries are
// never removed.
const JavaArgs* RecordingJavaBridge::constructorArgs(const JavaObject& object) const {
    auto it = objects_.find(object.id);
    return it == objects_.end() ? nullptr : &it->second;
}

std::optional<JavaClass> RecordingJavaBridge::findClass(std::string_view qualifiedName) {
    records.push_back({Kind::FindClass, std::string(qualifiedName), {}, {}, 0});
    auto it = classes_.find(std::string(qualifiedName));
    if (it == classes_.end()) return std::nullopt;
    return JavaClass{it->second, it->first};
}

std::optional<JavaObject> RecordingJavaBridge::newObject(const JavaClass& type,
                                                         const JavaArgs& args) {
    auto known = classes_.find(type.name);
    // Both name and id must match, so a JavaClass built by hand with id 0 is refused; ids start at
    // 1. The refused attempt is recorded with object id 0.
    if (known == classes_.end() || known->second != type.id) {
        records.push_back({Kind::NewObject, type.name, {}, args, 0});
        return std::nullopt;
    }
    JavaObject object{nextId_++, type.name};
    objects_[object.id] = args;
    records.push_back({Kind::NewObject, type.name, {}, args, object.id});
    return object;
}

JavaValue RecordingJavaBridge::getStatic(const JavaClass& type, std::string_view field) {
    records.push_back({Kind::GetStatic, type.name, std::string(field), {}, 0});
    auto it = statics_.find({type.name, std::string(field)});
    return it == statics_.end() ? JavaValue{} : it->second;
}

JavaValue RecordingJavaBridge::callStatic(const JavaClass& type, std::string_view method,
                                          const JavaArgs& args) {
    // Recorded before the handler runs, so calls the handler makes on the bridge come later in
    // records.
    records.push_back({Kind::CallStatic, type.name, std::string(method), args, 0});
    return dispatch(type.name, method, nullptr, args);
}

JavaValue RecordingJavaBridge::call(const JavaObject& object, std::string_view method,
                                    const JavaArgs& args) {
    records.push_back({Kind::Call, object.className, std::string(method), args, object.id});
    return dispatch(object.className, method, &object, args);
}

// Does not ask whether the class is registered; only the handler map decides.
JavaValue RecordingJavaBridge::dispatch(const std::string& className, std::string_view method,
                                        const JavaObject* self, const JavaArgs& args) {
    auto it = handlers_.find({className, std::string(method)});
    if (it == handlers_.end()) return {};
    Handler handler = it->second;  // a handler may register others while it runs
    return handler(self, args);
}

// Matches the method name in any class and returns copies, which later calls do not change.
std::vector<RecordingJavaBridge::Record> RecordingJavaBridge::callsOf(
    std::string_view method) const {
    std::vector<Record> found;
    for (const Record& r : records)
        if ((r.kind == Kind::Call || r.kind == Kind::CallStatic) && r.member == method)
            found.push_back(r);
    return found;
}

}  // namespace bw
