/*
 * Builds the demo scene in one pass and gives its components their behaviour. buildDemoScene makes
 * the world objects, then the canvas rows from top to bottom and last a director object, wiring
 * components together through Ref fields filled after addComponent; the Start methods read those
 * fields, so they must run later than the wiring. From then on button listeners, pointer handlers
 * and the back key drive the components, which change labels, images and sound and keep the tap
 * count and sound switch in Prefs. Tweens are killed by object or component id, so a new gesture
 * replaces what is still animating. Prefs and InputState are looked up at each use and may be
 * absent.
 */
#include "app/demo_scene.h"

#include <algorithm>

#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/camera.h"
#include "engine/ui/input_state.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/sprite_renderer.h"
#include "engine/ui/ui_tweens.h"
#include "presentation/view_effects.h"
#include "scenes/scene_kit.h"

namespace bw::app {

namespace {

using kit::kBrown;
using kit::kCream;
constexpr Color kBarnRed{0.784f, 0.267f, 0.227f, 1};

// A UI object anchored to the top centre of its parent; `pos` is its centre from there.
GameObject& uiObject(Engine& e, GameObject& parent, std::string name, Vec2 pos, Vec2 size) {
    GameObject& o = e.createObject(std::move(name), &parent);
    RectTransform& rt = o.addRectTransform();
    // Both anchors sit on the parent's top edge, so a `pos` further down has a more negative y:
    // the title at -110, 120 high, spans 50 to 170 units below the top.
    rt.setAnchors({0.5f, 1}, {0.5f, 1});
    rt.setPivot({0.5f, 0.5f});
    rt.setSizeDelta(size);
    rt.setAnchoredPosition(pos);
    return o;
}

Image& image(GameObject& o, std::string picture) {
    return o.addComponent<Image>(std::move(picture));
}

using kit::label;

// A hint: light text on a dark rounded strip, readable over any part of the background.
void hint(Engine& e, GameObject& parent, std::string name, Vec2 pos, std::string text) {
    GameObject& strip = uiObject(e, parent, std::move(name), pos, {320, 70});
    image(strip, "ui/toast.svg").setRaycastTarget(false);
    // The label is anchored to the strip's top, so -35, half of the strip's 70, centres it.
    label(uiObject(e, strip, "Label", {0, -35}, {320, 70}), std::move(text), 30, kCream);
}

Canvas* canvasOf(const GameObject& o) {
    return o.getComponentInParent<Canvas>(true);
}

// Screen pixels per canvas unit: multiply units by it, divide pixels by it. The result is above
// zero even without a canvas or with a zero scale, so callers can divide by it unchecked.
float canvasScale(const GameObject& o) {
    const Canvas* canvas = canvasOf(o);
    const float s = canvas ? canvas->scaleFactor() : 1.0f;
    return s > 0 ? s : 1.0f;
}

}  // namespace

// --- components -----------------------------------------------------------------------------

void DemoCounter::Start() {
    // The field's own value is the fallback for a key not stored yet; with no settings store the
    // count simply begins from the field.
    if (const Prefs* prefs = engine().services().get<Prefs>()) count = prefs->getInt(key, count);
    show();
}

void DemoCounter::increment() {
    ++count;
    if (Prefs* prefs = engine().services().get<Prefs>()) prefs->setInt(key, count);
    show();
}

void DemoCounter::show() {
    if (label) label->setText(std::to_string(count));
}

// Adds to `target`, not to the fill on screen, so quick taps add up even while an earlier tween is
// under way. From 0.2 with steps of 0.2 the targets are 0.4, 0.6, 0.8 and 1.0: the fourth tap
// fills the bucket. The sum is capped at 1, so milk beyond the brim is lost.
void DemoBucket::addMilk(float amount) {
    if (!milk) return;
    Image& m = *milk;
    tweens().kill(m.id());
    target = std::min(1.0f, target + amount);
    auto fill = tweenFillAmount(m, target, 0.4f);
    if (target >= 1.0f) {
        ++fills;
        // Reset at once, while the picture is still rising to full: milk added during the
        // animation counts from an empty bucket, and a tap of 0.2 then heads for 0.2.
        target = 0;
        // Full: show it for a moment, then pour it out.
        Ref<Image> ref(m);
        // Runs after addMilk has returned, so it holds a Ref and checks it instead of capturing
        // the image itself.
        fill.onComplete([ref] {
            if (ref) tweenFillAmount(*ref, 0, 0.6f).setDelay(0.5f).setEase(Ease::InQuad);
        });
    }
}

// Stops the spring-back of the last pull, which would otherwise go on writing the scale that
// onDrag sets.
void DemoTeat::onBeginDrag(const PointerEventData&) {
    tweens().kill(gameObject().id());
}

void DemoTeat::onDrag(const PointerEventData& event) {
    const RectTransform* rt = gameObject().rectTransform();
    // The height is turned into pixels to match the event's positions. A teat 190 units high at
    // canvas scale 0.5 is 95 pixels, so a pull of 57 pixels gives 1 + 57/95 = 1.6, the default
    // limit.
    const float height = rt ? rt->size().y * canvasScale(gameObject()) : 100.0f;
    // Measured from the press point rather than summed from deltas, so going past the limit and
    // back leaves no drift; a drag upwards counts as no pull.
    const float pull = std::max(0.0f, event.pressPosition.y - event.position.y);  // downwards
    // std::clamp needs its bounds in order, so maxStretch must stay at 1 or more.
    stretch = std::clamp(1.0f + pull / height, 1.0f, maxStretch);
    Vec3 scale = gameObject().localScale();
    scale.y = stretch;
    gameObject().setLocalScale(scale);
}

void DemoTeat::onEndDrag(const PointerEventData&) {
    // Judged by the stretch at release, not the longest reached: a teat pulled far and eased back
    // below 1.3 gives nothing. With the default limit of 1.6 this is half of the possible stretch.
    if (stretch >= 1.3f) {
        ++pulls;
        if (bucket) bucket->addMilk(0.1f);
    }
    // The field goes back at once while the object's scale eases back, so a following drag that
    // ends without a move cannot count the old pull again.
    stretch = 1;
    tweenScale(gameObject(), Vec3(1, 1, 1), 0.35f).setEase(Ease::OutBack);
}

void DemoDraggable::onDrag(const PointerEventData& event) {
    RectTransform* rt = gameObject().rectTransform();
    if (!rt) return;
    ++drags;
    // Pointer movement is in pixels and the position in canvas units: at scale 0.5, 10 pixels move
    // the drop 20 units. Adding the delta keeps the point that was grabbed under the finger.
    rt->setAnchoredPosition(rt->anchoredPosition() + event.delta / canvasScale(gameObject()));
}

void DemoLinkLabel::onPointerClick(const PointerEventData& event) {
    RichText* rich = gameObject().getComponent<RichText>();
    if (!rich) return;
    // A tap beside the links leaves lastLink and the status text as they were.
    if (auto link = rich->linkAt(event.position)) {
        lastLink = link->id;
        if (status) status->setText("Ссылка: " + link->id);
    }
}

void DemoSoundToggle::Start() {
    if (const Prefs* prefs = engine().services().get<Prefs>())
        soundOn = prefs->getInt(kKey, soundOn ? 1 : 0) != 0;
    // Needed even when nothing was stored: it brings the source and the picture into line with the
    // field.
    apply();
}

void DemoSoundToggle::toggle() {
    soundOn = !soundOn;
    if (Prefs* prefs = engine().services().get<Prefs>()) prefs->setInt(kKey, soundOn ? 1 : 0);
    apply();
}

void DemoSoundToggle::apply() {
    if (music) music->setMute(!soundOn);
    if (icon) icon->setPicture(soundOn ? "ui/btn_sound_on.svg" : "ui/btn_sound_off.svg");
}

void DemoBackKey::Update() {
    const InputState* input = engine().services().get<InputState>();
    if (!input || !input->getKeyDown(Key::Escape)) return;
    // Counted even when no popup is set.
    ++presses;
    if (popup) popup->setActive(!popup->activeSelf());
}

void DemoTweens::visit(FieldVisitor& v) {
    v.field("title", title);
    v.field("mover", mover);
    v.field("jumper", jumper);
    v.field("pulser", pulser);
    v.field("spinner", spinner);
    v.field("sequencer", sequencer);
    v.field("sunSprite", sunSprite);
    v.field("titleLabel", titleLabel);
    v.field("toast", toast);
    v.field("sequenceLoops", sequenceLoops);
}

// Each target is tested separately, so an unset one only drops its own showcase. The positions are
// read here, so the offsets are relative to where the scene put each object.
void DemoTweens::Start() {
    if (title) {
        const Vec2 at = title->rectTransform()->anchoredPosition();
        // from() makes the given position the start and the present one the end. The title, at y
        // -110 and 120 high, starts at 150 with its lower edge 90 units above the canvas top.
        tweenAnchorPos(*title, at + Vec2(0, 260), 0.6f).from().setEase(Ease::OutBack);
    }
    if (titleLabel)
        tweenColor(*titleLabel, kBarnRed, 1.5f)
            .setLoops(-1, LoopType::Yoyo)
            .setEase(Ease::InOutSine);
    if (mover) {
        const Vec2 at = mover->rectTransform()->anchoredPosition();
        tweenAnchorPos(*mover, at + Vec2(140, 0), 1.2f)
            .setLoops(-1, LoopType::Yoyo)
            .setEase(Ease::InOutSine);
    }
    if (jumper) {
        const Vec2 at = jumper->rectTransform()->anchoredPosition();
        tweenJumpAnchorPos(*jumper, at + Vec2(60, 0), 50, 2, 1.4f).setLoops(-1, LoopType::Yoyo);
    }
    if (pulser)
        tweenScale(*pulser, 1.2f, 0.7f).setLoops(-1, LoopType::Yoyo).setEase(Ease::InOutSine);
    if (spinner)
        tweenLocalRotate(*spinner, Vec3(0, 0, -60), 0.9f)
            .setLoops(-1, LoopType::Yoyo)
            .setEase(Ease::InOutSine);
    if (toast) tweenFade(*toast, 0.35f, 1.2f).setLoops(-1, LoopType::Yoyo);
    if (sunSprite)
        tweenLocalRotate(*sunSprite, Vec3(0, 0, 180), 4.0f)
            .setLoops(-1, LoopType::Yoyo)
            .setEase(Ease::InOutSine);
    if (sequencer) {
        GameObject& o = *sequencer;
        const Vec2 at = o.rectTransform()->anchoredPosition();
        // The sequence loops endlessly and outlives this call, so its callback checks a Ref
        // instead of using a bare `this`.
        Ref<DemoTweens> self(this);
        // append starts a new step and join runs beside it, so position and scale change together.
        // One round is 0.35 up, 0.35 down and a 0.4 pause, 1.1 seconds, with the callback at 0.7.
        // It ends at the starting position and scale 1, so the next round begins without a jump.
        tweens()
            .sequence(o.id())
            .append(tweenAnchorPos(o, at + Vec2(0, 70), 0.35f))
            .join(tweenScale(o, 1.3f, 0.35f))
            .append(tweenAnchorPos(o, at, 0.35f).setEase(Ease::OutBounce))
            .join(tweenScale(o, 1.0f, 0.35f))
            .appendCallback([self] {
                if (self) ++self->sequenceLoops;
            })
            .appendInterval(0.4f)
            .setLoops(-1);
    }
}

// --- the scene ------------------------------------------------------------------------------

void buildDemoScene(Engine& e) {
    // The world: a camera over a background sprite and a sun.
    GameObject& cameraObject = e.createObject("Main Camera");
    // Stands back from the sprites, which lie at z 0.
    cameraObject.setLocalPosition({0, 0, -10});
    Camera& camera = cameraObject.addComponent<Camera>();
    camera.setOrthographicSize(9.6f);  // 19.2 world units high: 100 picture pixels a unit
    camera.setBackgroundColor(kDemoSkyColor);

    GameObject& background = e.createObject("Background");
    background.addComponent<SpriteRenderer>("ui/menu_bg.svg").setPixelsPerUnit(100);
    // Drawn by a child at world scale 1, the way the world's backdrops are.
    background.addComponent<RepeatImage>();
    background.addComponent<bgChanger>();
    GameObject& sun = e.createObject("Sun");
    sun.setLocalPosition({-4.4f, 3.8f, 0});
    sun.setLocalScale({0.6f, 0.6f, 1});
    auto& sunRenderer = sun.addComponent<SpriteRenderer>("bucket/star.svg");
    // The sun and the background share z 0, so the sorting order is what puts the sun in front.
    sunRenderer.setSortingOrder(1);

    GameObject& music = e.createObject("Music");
    auto& idle = music.addComponent<AudioSource>("idle");
    idle.setLoop(true);
    idle.setVolume(0.4f);
    // The loop starts by itself; DemoSoundToggle only mutes and unmutes it.
    idle.setPlayOnAwake(true);

    // The canvas.
    GameObject& canvasObject = e.createObject("Canvas");
    canvasObject.addRectTransform();
    canvasObject.addComponent<Canvas>();
    // Scales by height alone: the rows below are placed down to y -1920 (the showcase's centre at
    // -1870 plus half of its 100), so the height is what must fit.
    canvasObject.addComponent<CanvasScaler>().setMatchWidthOrHeight(1);
    GameObject& c = canvasObject;

    GameObject& titleObject = uiObject(e, c, "Title", {0, -110}, {1000, 120});
    Text& title = label(titleObject, "Бриндлвик — демо", 80, kBrown);

    // Tap counter.
    GameObject& counter = uiObject(e, c, "Counter", {-250, -370}, {460, 300});
    label(uiObject(e, counter, "Caption", {0, -30}, {460, 60}), "Нажми на кнопку!", 40, kBrown);
    GameObject& countButton = uiObject(e, counter, "CountButton", {-90, -170}, {200, 200});
    image(countButton, "ui/btn_play.svg");
    auto& click = countButton.addComponent<AudioSource>("click");
    Button& countButtonB = countButton.addComponent<Button>();
    GameObject& valueIcon = uiObject(e, counter, "Icon", {80, -170}, {80, 80});
    image(valueIcon, "ui/bucket_counter.svg").setRaycastTarget(false);
    // The "0" shows only until DemoCounter::Start puts the stored count in.
    Text& value = label(uiObject(e, counter, "Value", {170, -170}, {120, 90}), "0", 64, kBrown,
                        TextAnchor::MiddleLeft);
    auto& count = counter.addComponent<DemoCounter>();
    count.label = Ref<Text>(value);
    {
        Ref<DemoCounter> counterRef(count);
        Ref<AudioSource> clickRef(click);
        Ref<GameObject> buttonRef(countButton);
        countButtonB.onClick().addListener([counterRef, clickRef, buttonRef] {
            if (counterRef) counterRef->increment();
            if (clickRef) clickRef->play();
            if (buttonRef) {
                // Passing true finishes a running shake instead of leaving it halfway, so quick
                // taps each shake from the resting scale and the button does not end up the wrong
                // size.
                buttonRef->engine().tweens().kill(buttonRef->id(), true);
                tweenShakeScale(*buttonRef, 0.35f, 0.25f);
            }
        });
    }

    // The bucket fills from its button and from the teat.
    GameObject& bucketObject = uiObject(e, c, "Bucket", {250, -420}, {340, 340});
    image(bucketObject, "bucket/bucket.svg");
    GameObject& milkObject = e.createObject("Milk", &bucketObject);
    // Stretched over the whole bucket with no size difference, so the milk picture keeps to the
    // bucket's rectangle. uiObject would pin it to the top centre instead.
    milkObject.addRectTransform().setAnchors({0, 0}, {1, 1});
    milkObject.rectTransform()->setSizeDelta({0, 0});
    Image& milk = image(milkObject, "bucket/milk_standart.svg");
    milk.setType(Image::Type::Filled);
    milk.setFillMethod(Image::FillMethod::Vertical);
    milk.setFillOrigin(Image::OriginVertical::Bottom);
    milk.setFillAmount(0.2f);
    milk.setRaycastTarget(false);
    auto& bucket = bucketObject.addComponent<DemoBucket>();
    bucket.milk = Ref<Image>(milk);
    // Must equal the fill amount set above: left at 0, the first tap of 0.2 would head for the
    // level already shown and seem to do nothing.
    bucket.target = 0.2f;
    GameObject& fillButton = uiObject(e, c, "FillButton", {250, -680}, {130, 130});
    image(fillButton, "ui/btn_products_open.svg");
    {
        Ref<DemoBucket> bucketRef(bucket);
        fillButton.addComponent<Button>().onClick().addListener([bucketRef] {
            // The step is read at the tap, so a later change of the field takes effect.
            if (bucketRef) bucketRef->addMilk(bucketRef->step);
        });
    }

    // The play row: a teat to pull, a drop to drag, the sound switch.
    GameObject& play = uiObject(e, c, "Play", {0, -930}, {1080, 300});
    image(uiObject(e, play, "Udder", {-330, 30}, {290, 160}), "animals/cow/udder.svg")
        .setRaycastTarget(false);
    GameObject& teat = uiObject(e, play, "Teat", {-330, -35}, {88, 190});
    // The position now names the top edge, at -35. The udder's lower edge is at 30 - 80 = -50, so
    // the teat overlaps it by 15 units and shows no gap as it stretches.
    teat.rectTransform()->setPivot({0.5f, 1});  // hangs from its top: stretches downwards
    image(teat, "animals/cow/teat_1.svg");
    teat.addComponent<DemoTeat>().bucket = Ref<DemoBucket>(bucket);
    hint(e, play, "TeatHint", {-330, -250}, "Потяни вниз");

    GameObject& drop = uiObject(e, play, "Drop", {0, -110}, {90, 120});
    image(drop, "ui/drop.svg");
    drop.addComponent<DemoDraggable>();
    hint(e, play, "DropHint", {20, -250}, "Перетащи каплю");

    GameObject& sound = uiObject(e, play, "SoundButton", {300, -110}, {160, 160});
    Image& soundIcon = image(sound, "ui/btn_sound_on.svg");
    auto& toggle = sound.addComponent<DemoSoundToggle>();
    toggle.music = Ref<AudioSource>(idle);
    toggle.icon = Ref<Image>(soundIcon);
    {
        Ref<DemoSoundToggle> toggleRef(toggle);
        sound.addComponent<Button>().onClick().addListener([toggleRef] {
            if (toggleRef) toggleRef->toggle();
        });
    }

    // Rich text with a link, and the label that tells which link was hit. The line sits on a
    // dark strip: bare, its red word fell on the barn of the background.
    image(uiObject(e, c, "LinksStrip", {0, -1170}, {760, 84}), "ui/toast.svg")
        .setRaycastTarget(false);
    GameObject& links = uiObject(e, c, "Links", {0, -1170}, {1000, 70});
    RichText& rich = links.addComponent<RichText>(
        "<color=#ff9c8c>Молоко</color>, сыр и <link=farm><#9fd2ff>наша ферма</color></link>");
    rich.setFontSize(46);
    rich.setColor(kCream);
    rich.setAlignment(TextAnchor::MiddleCenter);
    Text& linkStatus =
        label(uiObject(e, c, "LinkStatus", {0, -1235}, {1000, 50}), "Нажми на ссылку", 32, kBrown);
    // Has to sit on the same object as the RichText, which it looks up there on each click.
    links.addComponent<DemoLinkLabel>().status = Ref<Text>(linkStatus);

    // Layout groups: a column of products and a grid of animals.
    GameObject& products = uiObject(e, c, "Products", {-360, -1455}, {220, 420});
    auto& column = products.addComponent<VerticalLayoutGroup>();
    column.spacing = 10;
    column.childAlignment = TextAnchor::UpperCenter;
    // Without forced expansion the items keep their size and the spacing of 10: three of 130 and
    // two gaps make 410 of the column's 420.
    column.childForceExpandHeight = false;
    column.childForceExpandWidth = false;
    for (const char* name : {"cheese", "butter", "milk"}) {
        // The zero position is a placeholder, since the group arranges its children; the name also
        // picks the picture file.
        GameObject& item = uiObject(e, products, name, {0, 0}, {130, 130});
        image(item, std::string("products/") + name + "_small.svg").setPreserveAspect(true);
    }
    GameObject& animals = uiObject(e, c, "Animals", {170, -1460}, {600, 400});
    auto& grid = animals.addComponent<GridLayoutGroup>();
    grid.cellSize = {180, 180};
    grid.spacing = {30, 30};
    grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    // Three cells of 180 and two gaps of 30 fill the width of 600 exactly; the six animals make
    // two rows, 390 of the 400 height.
    grid.constraintCount = 3;
    grid.childAlignment = TextAnchor::MiddleCenter;
    for (const char* name : {"cow", "goat", "sheep", "camel", "elk", "horse"}) {
        GameObject& item = uiObject(e, animals, name, {0, 0}, {180, 180});
        image(item, std::string("animals/") + name + "/icon.svg");
    }

    // A fading toast (canvas group) and the row of tween showcases.
    GameObject& toastObject = uiObject(e, c, "Toast", {0, -1725}, {800, 140});
    // One group over the strip and its text lets DemoTweens fade both with a single tween.
    auto& toastGroup = toastObject.addComponent<CanvasGroup>();
    toastGroup.setBlocksRaycasts(false);
    image(toastObject, "ui/toast.svg");
    GameObject& toastText = e.createObject("Text", &toastObject);
    toastText.addRectTransform().setAnchors({0, 0}, {1, 1});
    // With stretched anchors a negative size is a margin: 800 - 40 leaves 760 for the text, 20
    // free on each side.
    toastText.rectTransform()->setSizeDelta({-40, 0});
    label(toastText, "Тёплое молоко каждый день", 44, kCream);

    GameObject& showcase = uiObject(e, c, "Showcase", {0, -1870}, {1080, 100});
    // The spacing of the row leaves room for the motion: the mover's right edge reaches -460 + 140
    // + 35 = -285, short of the jumper's left edge at -180.
    GameObject& mover = uiObject(e, showcase, "Mover", {-460, 0}, {70, 70});
    image(mover, "ui/dot.svg");
    GameObject& jumper = uiObject(e, showcase, "Jumper", {-150, -10}, {60, 80});
    image(jumper, "ui/drop.svg");
    GameObject& pulser = uiObject(e, showcase, "Pulser", {40, 0}, {80, 80});
    image(pulser, "ui/star_counter.svg");
    GameObject& spinner = uiObject(e, showcase, "Spinner", {200, 0}, {90, 90});
    image(spinner, "bucket/star.svg");
    GameObject& sequencer = uiObject(e, showcase, "Sequencer", {380, -10}, {80, 80});
    image(sequencer, "ui/bucket_counter.svg").setColor(kBarnRed);

    // The back key's popup, closed at first.
    GameObject& popup = uiObject(e, c, "Popup", {0, -960}, {900, 700});
    image(popup, "ui/popup_body.svg");
    label(uiObject(e, popup, "Text", {0, -350}, {760, 400}),
          "Это демо движка.\nНажми «Назад», чтобы закрыть.", 48, kBrown);
    // DemoBackKey flips the active flag, so starting closed makes the first press open the popup.
    popup.setActive(false);

    // Lies outside the canvas and the popup, so closing the popup does not switch off the
    // component that has to open it again.
    GameObject& director = e.createObject("Demo");
    director.addComponent<DemoBackKey>().popup = Ref<GameObject>(popup);
    auto& tw = director.addComponent<DemoTweens>();
    tw.title = Ref<GameObject>(titleObject);
    tw.titleLabel = Ref<Graphic>(title);
    tw.mover = Ref<GameObject>(mover);
    tw.jumper = Ref<GameObject>(jumper);
    tw.pulser = Ref<GameObject>(pulser);
    tw.spinner = Ref<GameObject>(spinner);
    tw.sequencer = Ref<GameObject>(sequencer);
    tw.sunSprite = Ref<GameObject>(sun);
    tw.toast = Ref<CanvasGroup>(toastGroup);
}

}  // namespace bw::app
