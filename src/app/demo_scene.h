// The demo scene (build index 0 until the game's own scenes take over): every UI element, every
// kind of tween and the sound, drawn with the game's art, so that the engine can be seen and
// scripted end to end. A button counts taps into a label and the settings store; the bucket
// fills from a button and from pulling the cow's teat; a drop can be dragged about.
#pragma once

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/text.h"

namespace bw::app {

// The colour of the bars beside a letterboxed screen.
inline constexpr Color kLetterboxColor{0.16f, 0.11f, 0.08f, 1};
// The sky behind the demo, the camera's background.
inline constexpr Color kDemoSkyColor{0.56f, 0.83f, 0.96f, 1};

void buildDemoScene(Engine& engine);

// Counts taps on its button; the count shows in a label and is stored under `key`.
class DemoCounter final : public Component {
    BW_COMPONENT(DemoCounter)

    static constexpr const char* kDefaultKey = "demo.taps";

    int count = 0;
    std::string key = kDefaultKey;
    Ref<Text> label;

    void increment();
    void visit(FieldVisitor& v) override {
        v.field("count", count);
        v.field("key", key);
        v.field("label", label);
    }

  protected:
    void Start() override;

  private:
    void show();
};

// Fills the milk image of the bucket in steps, with a fill tween, and empties it when full.
class DemoBucket final : public Component {
    BW_COMPONENT(DemoBucket)

    Ref<Image> milk;
    float step = 0.2f;
    float target = 0;  // where the fill tween is heading
    int fills = 0;     // times the bucket got full

    void addMilk(float amount);
    void visit(FieldVisitor& v) override {
        v.field("milk", milk);
        v.field("step", step);
        v.field("target", target);
        v.field("fills", fills);
    }
};

// A teat that stretches while it is pulled down and springs back when let go; a long enough
// pull squirts milk into the bucket.
class DemoTeat final : public Component,
                       public BeginDragHandler,
                       public DragHandler,
                       public EndDragHandler {
    BW_COMPONENT(DemoTeat)

    Ref<DemoBucket> bucket;
    float stretch = 1;        // the current vertical scale
    float maxStretch = 1.6f;  // no pull stretches it further
    int pulls = 0;            // pulls that gave milk

    void onBeginDrag(const PointerEventData& event) override;
    void onDrag(const PointerEventData& event) override;
    void onEndDrag(const PointerEventData& event) override;
    void visit(FieldVisitor& v) override {
        v.field("bucket", bucket);
        v.field("stretch", stretch);
        v.field("maxStretch", maxStretch);
        v.field("pulls", pulls);
    }
};

// Follows the finger that drags it, in canvas units.
class DemoDraggable final : public Component, public DragHandler {
    BW_COMPONENT(DemoDraggable)

    int drags = 0;  // drag events received
    void onDrag(const PointerEventData& event) override;
    void visit(FieldVisitor& v) override { v.field("drags", drags); }
};

// Tells which link of the rich-text label beside it was tapped, in a status label.
class DemoLinkLabel final : public Component, public PointerClickHandler {
    BW_COMPONENT(DemoLinkLabel)

    std::string lastLink;
    Ref<Text> status;
    void onPointerClick(const PointerEventData& event) override;
    void visit(FieldVisitor& v) override {
        v.field("lastLink", lastLink);
        v.field("status", status);
    }
};

// Switches the idle loop's mute flag and the button's picture; remembered in the settings.
class DemoSoundToggle final : public Component {
    BW_COMPONENT(DemoSoundToggle)

    static constexpr const char* kKey = "demo.sound";

    Ref<AudioSource> music;
    Ref<Image> icon;
    bool soundOn = true;

    void toggle();
    void visit(FieldVisitor& v) override {
        v.field("music", music);
        v.field("icon", icon);
        v.field("soundOn", soundOn);
    }

  protected:
    void Start() override;

  private:
    void apply();
};

// The back key (Escape) opens and closes the info popup.
class DemoBackKey final : public Component {
    BW_COMPONENT(DemoBackKey)

    Ref<GameObject> popup;
    int presses = 0;
    void visit(FieldVisitor& v) override {
        v.field("popup", popup);
        v.field("presses", presses);
    }

  protected:
    void Update() override;
};

// Starts the showcase tweens when the scene begins: move, jump, shake, scale, rotation, fade,
// colour, a sequence, and endless loops.
class DemoTweens final : public Component {
    BW_COMPONENT(DemoTweens)

    Ref<GameObject> title;  // slides in from above
    Ref<GameObject> mover;
    Ref<GameObject> jumper;
    Ref<GameObject> pulser;
    Ref<GameObject> spinner;
    Ref<GameObject> sequencer;
    Ref<GameObject> sunSprite;  // a world sprite
    Ref<Graphic> titleLabel;    // colour
    Ref<CanvasGroup> toast;     // fade
    int sequenceLoops = 0;      // times the sequence's callback ran

    void visit(FieldVisitor& v) override;

  protected:
    void Start() override;
};

}  // namespace bw::app
