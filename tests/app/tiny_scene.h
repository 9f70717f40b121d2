// A tiny scene for the runner's tests: a button that counts clicks, a pad that follows drags,
// a probe whose fields cover every kind of value, a pointer log, and a tween.
#pragma once

#include <string>
#include <vector>

#include "app/app.h"
#include "engine/ui/button.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_state.h"
#include "engine/ui/ui_tweens.h"

namespace bw::app::test {

// Holds the count but does not raise it: the listener that buildTinyScene adds to the button does
// that.
class Clicks final : public Component {
    BW_COMPONENT(Clicks)
    int clicks = 0;
    void visit(FieldVisitor& v) override { v.field("clicks", clicks); }
};

// Moves its object with every drag event, in canvas units.
class Pad final : public Component, public DragHandler {
    BW_COMPONENT(Pad)
    int drags = 0;
    void onDrag(const PointerEventData& e) override {
        ++drags;
        RectTransform* rt = gameObject().rectTransform();
        // The delta is in screen pixels and the anchored position in canvas units, hence the
        // division: at a scale of 0.5, a drag of 10 pixels moves the pad by 20 units. The object
        // needs a RectTransform and a Canvas that getComponentInParent can find.
        const float scale = gameObject().getComponentInParent<Canvas>()->scaleFactor();
        rt->setAnchoredPosition(rt->anchoredPosition() + e.delta / scale);
    }
    void visit(FieldVisitor& v) override { v.field("drags", drags); }
};

// A teat: its drag events in order, as "begin 1", "drag 1", "end 1" (the finger's number).
class Stroke final : public Component,
                     public BeginDragHandler,
                     public DragHandler,
                     public EndDragHandler {
    BW_COMPONENT(Stroke)
    std::vector<std::string> events;
    int drags = 0;
    bool dragging = false;
    Vec2 pulled;  // from the press to the last drag, screen pixels

    void onBeginDrag(const PointerEventData& e) override {
        dragging = true;
        note("begin", e);
    }
    void onDrag(const PointerEventData& e) override {
        ++drags;
        // Measured from the press and not added up from the deltas, so it holds the whole pull
        // after each event.
        pulled = e.position - e.pressPosition;
        // The last note is compared with its finger number: drags by fingers 1, 1, 2, 1 leave
        // "drag 1", "drag 2", "drag 1", while `drags` goes up by 4. A begin or an end also starts
        // a new run.
        if (events.empty() || events.back() != "drag " + std::to_string(e.finger))
            note("drag", e);  // runs of drags count once
    }
    void onEndDrag(const PointerEventData& e) override {
        dragging = false;
        note("end", e);
    }
    // The list of events is not visited; C++ code reads it from the public member.
    void visit(FieldVisitor& v) override {
        v.field("drags", drags);
        v.field("dragging", dragging);
        v.field("pulled", pulled);
    }

  private:
    void note(const char* what, const PointerEventData& e) {
        events.push_back(std::string(what) + " " + std::to_string(e.finger));
    }
};

// Game code asking for a scene: loads `scene` in its next Update once it is 0 or more.
class SceneJump final : public Component {
    BW_COMPONENT(SceneJump)
    int scene = -1;
    void visit(FieldVisitor& v) override { v.field("scene", scene); }

  protected:
    void Update() override {
        if (scene >= 0) engine().scenes().loadScene(scene);
        // Back to -1, so that one request loads the scene once and not again in the next Update.
        // Any negative value means no request.
        scene = -1;
    }
};

// What the pointer and the back key did, frame by frame.
class PointerLog final : public Component {
    BW_COMPONENT(PointerLog)
    struct Sample {
        // The values are filled in by position in Update. Note that "held" comes first for the
        // mouse but last for escape; the six flags are all bool, so swapping two would still
        // compile.
        Vec2 position;
        bool held, down, up, escapeDown, escapeUp, escapeHeld;
        std::size_t touches;
    };
    // Gains one sample with each Update and is not cleared here, so the index of a sample counts
    // the updates since the component began.
    std::vector<Sample> samples;

  protected:
    void Update() override {
        // Looked up anew each frame and dereferenced at once, so an InputState must be among the
        // services before the first Update.
        const InputState& in = *engine().services().get<InputState>();
        samples.push_back({in.mousePosition(), in.getMouseButton(0), in.getMouseButtonDown(0),
                           in.getMouseButtonUp(0), in.getKeyDown(Key::Escape),
                           in.getKeyUp(Key::Escape), in.getKey(Key::Escape), in.touchCount()});
    }
};

// A plain record and not a component; it has its own visit so that its fields can be reached
// inside Probe. The default of 7 tells the single `inner` from the two in `records`, which hold 1
// and 2.
struct Inner {
    int depth = 7;
    void visit(FieldVisitor& v) { v.field("depth", depth); }
};
// The order must stay that of the names which Probe::visit passes along with the value.
enum class Mood { Calm, Happy };

class Probe final : public Component {
    BW_COMPONENT(Probe)
    int count = 3;
    // 0.1 has no exact binary form, so the stored float is only close to it.
    float ratio = 0.1f;
    float whole = 2;
    // Equal to 0 in a comparison, but it carries a minus sign that can show when it is printed.
    float negative = -0.0f;
    // Eight digits, more than the six that a float is sure to keep.
    double big = 12345678.0;
    bool on = true;
    // Six letters outside ASCII, which take twelve bytes in UTF-8.
    std::string word = "молоко";
    Vec2 size{1, 2.5f};
    Vec3 place{0.25f, -4, 1e-3f};
    Color tint{1, 0.5f, 0, 1};
    Mood mood = Mood::Happy;
    std::vector<int> list{4, 5, 6};
    std::vector<Inner> records{Inner{1}, Inner{2}};
    Inner inner;
    // This and `buddy` are set by buildTinyScene once their targets exist; `nobody` is left unset
    // there, which gives a reference to nothing.
    Ref<Clicks> clicks;
    Ref<GameObject> buddy;
    Ref<GameObject> nobody;
    void visit(FieldVisitor& v) override {
        v.field("count", count);
        v.field("ratio", ratio);
        v.field("whole", whole);
        v.field("negative", negative);
        v.field("big", big);
        v.field("on", on);
        v.field("word", word);
        v.field("size", size);
        v.field("place", place);
        v.field("tint", tint);
        v.field("mood", mood, {"Calm", "Happy"});
        v.field("list", list);
        v.field("records", records);
        v.field("inner", inner);
        v.field("clicks", clicks);
        v.field("buddy", buddy);
        v.field("nobody", nobody);
    }
};

// Slides to (10, 20) in 0.25 s from the start.
class Slider final : public Component {
    BW_COMPONENT(Slider)

  protected:
    void Start() override { tweenLocalMove(gameObject(), Vec3(10, 20, 0), 0.25f); }
};

// Makes a child with a RectTransform and nothing else; the caller adds what draws or reacts. The
// returned reference is to an object made through the engine.
inline GameObject& uiBox(Engine& e, GameObject& parent, std::string name, Vec2 pos, Vec2 size) {
    GameObject& o = e.createObject(std::move(name), &parent);
    RectTransform& rt = o.addRectTransform();
    rt.setSizeDelta(size);
    rt.setAnchoredPosition(pos);  // from the centre of the parent
    return o;
}

inline void buildTinyScene(Engine& e) {
    GameObject& cam = e.createObject("Main Camera");
    cam.setLocalPosition({0, 0, -10});
    cam.addComponent<Camera>();

    GameObject& canvas = e.createObject("Canvas");
    canvas.addRectTransform();
    canvas.addComponent<Canvas>();
    canvas.addComponent<CanvasScaler>().setMatchWidthOrHeight(1);

    GameObject& button = uiBox(e, canvas, "Button", {0, 300}, {300, 150});
    button.addComponent<Image>().setColor({0.9f, 0.2f, 0.1f, 1});
    Clicks& clicks = button.addComponent<Clicks>();
    // The listener captures this Ref by value and tests it before counting, so a click does
    // nothing once the reference is empty. The same Ref is given to the probe below.
    Ref<Clicks> ref(clicks);
    button.addComponent<Button>().onClick().addListener([ref] {
        if (ref) ++ref->clicks;
    });

    GameObject& pad = uiBox(e, canvas, "Pad", {0, -400}, {400, 400});
    pad.addComponent<Image>().setColor({0.1f, 0.5f, 0.9f, 1});
    pad.addComponent<Pad>();

    // Exists in the scene but is inactive, and has no component beyond its RectTransform.
    GameObject& hidden = uiBox(e, canvas, "Hidden", {0, 0}, {10, 10});
    hidden.setActive(false);

    // Two alike teats, one for each finger of a two-finger test. They are 150 wide and centred at
    // -400 and 400, so the left one spans -475 to -325 and stays clear of the pad, which spans
    // -200 to 200.
    for (auto [name, x] : {std::pair{"Left", -400.0f}, std::pair{"Right", 400.0f}}) {
        GameObject& teat = uiBox(e, canvas, name, {x, -400}, {150, 300});
        teat.addComponent<Image>();
        teat.addComponent<Stroke>();
    }

    GameObject& probe = e.createObject("Probe");
    Probe& p = probe.addComponent<Probe>();
    p.clicks = ref;
    // Refers to the object of the pad, while `clicks` refers to a component.
    p.buddy = Ref<GameObject>(pad);
    probe.addComponent<PointerLog>();
    probe.addComponent<SceneJump>();

    GameObject& slider = e.createObject("Slider");
    slider.addComponent<Slider>();

    GameObject& world = e.createObject("World");
    world.setLocalPosition({1, 2, 0});
}

inline void tinyScenes(SceneManager& scenes) {
    scenes.add(0, "Tiny", buildTinyScene);
    // Holds nothing but "Marker", which the first scene lacks, so finding that object tells which
    // of the two was built.
    scenes.add(1, "Other", [](Engine& e) { e.createObject("Marker"); });
}

}  // namespace bw::app::test
