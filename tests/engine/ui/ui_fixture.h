// A UI system on the engine's null renderer: a window of any size, approximate font metrics,
// picture sizes from a table, and the last draw list it was given. No SDL needed.
#pragma once

#include <map>
#include <string>

#include "engine/base/time.h"
#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/null_renderer.h"
#include "engine/ui/ui_system.h"

namespace bw::test {

struct UiFixture {
    LogCapture capture;
    Log log{capture.sink()};
    Engine engine{log, 3};
    NullRenderer backend;
    InputQueue queue;
    UiSystem ui{engine, backend, queue};

    // A root canvas scaled from 1080x1920.
    GameObject& canvas(const std::string& name = "Canvas", int order = 0) {
        GameObject& c = engine.createObject(name);
        c.addComponent<Canvas>().setSortingOrder(order);
        c.addComponent<CanvasScaler>();
        return c;
    }
    // A child with a rectangle of `size` centred at `at` (reference pixels from the parent's
    // centre).
    GameObject& box(const std::string& name, GameObject& parent, Vec2 at, Vec2 size) {
        GameObject& o = engine.createObject(name, &parent);
        RectTransform& rt = o.addRectTransform();
        rt.setAnchoredPosition(at);
        rt.setSizeDelta(size);
        return o;
    }
    Image& image(const std::string& name, GameObject& parent, Vec2 at, Vec2 size) {
        return box(name, parent, at, size).addComponent<Image>();
    }

    void down(int finger, Vec2 p) {
        queue.pointers.push_back({PointerEvent::Type::Down, finger, p});
    }
    void move(int finger, Vec2 p) {
        queue.pointers.push_back({PointerEvent::Type::Move, finger, p});
    }
    void up(int finger, Vec2 p) { queue.pointers.push_back({PointerEvent::Type::Up, finger, p}); }
    void frame() { engine.frame(kFixedStep); }
};

}  // namespace bw::test
