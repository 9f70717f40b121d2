#include "app/runner.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "app/inspect.h"
#include "app/options.h"

namespace bw::app {

using script::Command;

std::optional<script::Script> loadScript(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the script file " + file.string();
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto parsed = script::parse(text.str());
    if (auto* e = std::get_if<script::ParseError>(&parsed)) {
        error = file.string() + ":" + std::to_string(e->line) + ": " + e->message;
        return std::nullopt;
    }
    return std::get<script::Script>(std::move(parsed));
}

int ScriptRunner::run(const script::Script& script) {
    return runBlock(script.commands) == Flow::Fail ? kExitFailed : kExitOk;
}

ScriptRunner::Flow ScriptRunner::runBlock(const std::vector<Command>& commands) {
    for (const Command& command : commands) {
        if (quitting_) {
            err_ << "line " << command.line << ": the game quit before this command\n";
            return Flow::Fail;
        }
        const Flow flow = runCommand(command);
        if (flow != Flow::Next) return flow;
    }
    return Flow::Next;
}

ScriptRunner::Flow ScriptRunner::frames(long count) {
    for (long i = 0; i < count; ++i) {
        if (quitting_ || !host_.frame()) {
            quitting_ = true;
            return Flow::Next;  // the next command (if any) reports it
        }
        ++frames_;
    }
    return Flow::Next;
}

ScriptRunner::Flow ScriptRunner::pointer(PointerEvent::Type type, Vec2 at) {
    PointerEvent event;
    event.type = type;
    event.finger = 0;
    event.position = at;
    host_.post(event);
    return frames(1);
}

ScriptRunner::Flow ScriptRunner::error(const Command& command, const std::string& message) {
    err_ << "line " << command.line << ": " << message << "\n";
    return Flow::Fail;
}

std::optional<Vec2> ScriptRunner::pointOf(const Command& command) {
    const script::Target& target = *command.target;
    const Resolution r = resolve(host_.engine(), host_.prefs(), target);
    if (!r.ok()) {
        error(command, target.text + ": " + r.error);
        return std::nullopt;
    }
    GameObject* object = r.resolved->targetObject();
    if (!object) {
        error(command, target.text + " is a value (" + r.resolved->value + "), not an object");
        return std::nullopt;
    }
    // A player cannot touch what is not shown; the tap would land on whatever lies there.
    if (!object->activeInHierarchy()) {
        error(command, target.text + " is not active");
        return std::nullopt;
    }
    auto point = host_.screenPoint(*object);
    if (!point) error(command, target.text + " has no place on the screen");
    return point;
}

ScriptRunner::Flow ScriptRunner::runCommand(const Command& c) {
    using K = Command::Kind;
    Engine& engine = host_.engine();
    switch (c.kind) {
        case K::Wait: {
            // Game time; a game paused by a time scale of 0 still lets real frames go by.
            double elapsed = 0;
            const double tolerance = 1e-4;
            while (elapsed < c.number - tolerance) {
                const Flow f = frames(1);
                if (quitting_ || f != Flow::Next) return f;
                const Time& t = engine.time();
                elapsed += t.deltaTime > 0 ? t.deltaTime : t.unscaledDeltaTime;
                if (t.unscaledDeltaTime <= 0) return error(c, "the game's clock stands still");
            }
            return Flow::Next;
        }
        case K::Frames:
            return frames(static_cast<long>(c.number));
        case K::Repeat:
            for (long i = 0; i < static_cast<long>(c.number); ++i) {
                const Flow f = runBlock(c.body);
                if (f != Flow::Next) return f;
            }
            return Flow::Next;
        case K::Tap: {
            auto at = pointOf(c);
            if (!at) return Flow::Fail;
            pointer(PointerEvent::Type::Down, *at);
            return pointer(PointerEvent::Type::Up, *at);
        }
        case K::Press: {
            auto at = pointOf(c);
            if (!at) return Flow::Fail;
            return pointer(PointerEvent::Type::Down, *at);
        }
        case K::Release: {
            auto at = pointOf(c);
            if (!at) return Flow::Fail;
            return pointer(PointerEvent::Type::Up, *at);
        }
        case K::Drag: {
            auto at = pointOf(c);
            if (!at) return Flow::Fail;
            const float step = host_.frameStep();
            long steps = 10;
            if (c.seconds > 0 && step > 0)
                steps = std::max(1L, std::lround(c.seconds / static_cast<double>(step)));
            const Vec2 delta(static_cast<float>(c.dx), static_cast<float>(c.dy));
            pointer(PointerEvent::Type::Down, *at);
            for (long k = 1; k <= steps; ++k)
                pointer(PointerEvent::Type::Move,
                        *at + delta * (static_cast<float>(k) / static_cast<float>(steps)));
            return pointer(PointerEvent::Type::Up, *at + delta);
        }
        case K::Key: {
            host_.post(KeyEvent{Key::Escape, true});
            frames(1);
            host_.post(KeyEvent{Key::Escape, false});
            return frames(1);
        }
        case K::Lang: {
            auto language = parseLanguageSwitch(c.text);
            if (!language || *language == SystemLanguage::Unknown)
                return error(c, "unknown language '" + c.text + "'");
            host_.setLanguage(*language);
            return Flow::Next;
        }
        case K::Scene: {
            const int index = static_cast<int>(c.number);
            if (!engine.scenes().has(index))
                return error(c, "there is no scene with build index " + std::to_string(index));
            engine.scenes().loadScene(index);
            return frames(1);
        }
        case K::Screenshot: {
            const std::string problem = host_.screenshot(c.text);
            if (!problem.empty()) return error(c, problem);
            return Flow::Next;
        }
        case K::Dump: {
            const GameObject* object = nullptr;
            if (c.target) {
                const Resolution r = resolve(engine, host_.prefs(), *c.target);
                if (!r.ok()) return error(c, "dump " + c.target->text + ": " + r.error);
                object = r.resolved->targetObject();
                if (!object)
                    return error(c, "dump " + c.target->text + " is a value, not an object");
            }
            dumpJson(out_, engine, object,
                     [this](const GameObject& o) { return host_.screenRect(o); });
            out_.flush();
            return Flow::Next;
        }
        case K::Print: {
            const Resolution r = resolve(engine, host_.prefs(), *c.target);
            if (r.ok())
                out_ << r.resolved->value << "\n";
            else
                err_ << "line " << c.line << ": print " << c.target->text << ": " << r.error
                     << "\n";
            out_.flush();
            return Flow::Next;
        }
        case K::Prefs: {
            std::optional<std::string> value;
            if (const Prefs* prefs = host_.prefs()) value = storedSetting(*prefs, c.text);
            if (value)
                out_ << *value << "\n";
            else
                err_ << "line " << c.line << ": prefs: no stored setting '" << c.text << "'\n";
            out_.flush();
            return Flow::Next;
        }
        case K::Expect: {
            ++expects_;
            const Resolution r = resolve(engine, host_.prefs(), *c.target);
            const std::string head = "expect " + c.target->text + " " + script::toString(c.op) +
                                     " " + c.expected + ": expected " + c.expected;
            if (!r.ok()) return error(c, head + ", but " + r.error);
            if (!script::compare(r.resolved->value, c.op, c.expected))
                return error(c, head + ", actual " + r.resolved->value);
            return Flow::Next;
        }
        case K::Quit:
            return Flow::Stop;
    }
    return Flow::Next;
}

}  // namespace bw::app
