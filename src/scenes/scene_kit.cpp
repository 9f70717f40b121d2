/*
 * Builds UI objects from boxes on the reference canvas and hangs pictures, text and buttons on
 * them. object() and pinned() create an object and hand its box to place(), while filler() uses
 * stretch() so that the object follows its parent's size. The other helpers add components:
 * button() and backdrop() start from image(), the translated labels from label(). No state is kept
 * between calls, and a parent has to exist before its children.
 */
#include "scenes/scene_kit.h"

#include <algorithm>

#include "engine/ui/camera.h"
#include "localization/localized_labels.h"
#include "localization/string_tables.h"

namespace bw::kit {

namespace {
// The foot of a shaded plate: well under half as bright as its top.
constexpr Gradient::Color32 kPlateFoot{96, 84, 78, 255};
// How far a background may be enlarged to cover a screen before it carries on mirrored: enough
// for the tallest phones (9:20 is 1.25) and a 3:4 tablet (1.33).
constexpr float kBackdropZoom = 1.35f;
}  // namespace

void place(GameObject& object, Box box, Box parentBox, Vec2 pivot, Pin pin) {
    RectTransform& rt = object.addRectTransform();
    // The anchor's height in the parent as a fraction, y up. OverBanner ends at 0 just as Bottom
    // does and differs only by the lift.
    const float edge = pin == Pin::Top ? 1.0f : pin == Pin::Middle ? 0.5f : 0.0f;
    const float lift = pin == Pin::OverBanner ? kBannerLift : 0.0f;
    rt.setAnchors({0.5f, edge}, {0.5f, edge});
    rt.setPivot(pivot);
    rt.setSizeDelta({box.w, box.h});
    // The pivot's point of the box, from the parent's horizontal centre and from its pinned
    // edge, y up.
    const float x = box.x - parentBox.x + pivot.x * box.w - parentBox.w / 2;
    // Box {30, 40, 150, 150} in the full screen with a centre pivot gives x = 30 + 75 - 540 = -435
    // and fromTop = 40 + 75 = 115. Pinned to Top, y is -115; to Middle, 960 - 115 = 845; to
    // Bottom, 1920 - 115 = 1805. A taller parent moves the anchor, not these offsets.
    const float fromTop = box.y - parentBox.y + (1 - pivot.y) * box.h;
    rt.setAnchoredPosition({x, (1 - edge) * parentBox.h - fromTop + lift});
}

void stretch(GameObject& object) {
    RectTransform& rt = object.addRectTransform();
    // With the anchors on opposite corners the size delta is added to the parent's size, so zero
    // keeps the two equal even after the parent changes.
    rt.setAnchors({0, 0}, {1, 1});
    rt.setPivot(kCenter);
    rt.setSizeDelta({0, 0});
    rt.setAnchoredPosition({0, 0});
}

GameObject& object(Engine& engine, GameObject* parent, std::string name, Box box, Box parentBox,
                   Vec2 pivot, Pin pin) {
    GameObject& o = engine.createObject(std::move(name), parent);
    place(o, box, parentBox, pivot, pin);
    return o;
}

// Offsets are measured from the whole screen's box, so the parent must cover the screen; under a
// smaller parent use object() with that parent's box.
GameObject& pinned(Engine& engine, GameObject* parent, std::string name, Box box, Pin pin,
                   Vec2 pivot) {
    return object(engine, parent, std::move(name), box, Box::screen(), pivot, pin);
}

GameObject& filler(Engine& engine, GameObject& parent, std::string name) {
    GameObject& o = engine.createObject(std::move(name), &parent);
    stretch(o);
    return o;
}

Image& image(GameObject& object, std::string picture, bool raycast) {
    Image& i = object.addComponent<Image>(std::move(picture));
    i.setRaycastTarget(raycast);
    return i;
}

Text& label(GameObject& object, std::string text, float size, Color color, TextAnchor align) {
    Text& t = object.addComponent<Text>(std::move(text));
    t.setFontSize(size);
    t.setColor(color);
    t.setAlignment(align);
    t.setRaycastTarget(false);
    return t;
}

Text& localized(GameObject& object, const char* key, const char* english, float size, Color color) {
    Text& t = label(object, english, size, color);
    object.addComponent<L18n>().key = key;
    return t;
}

Text& textSourceLabel(GameObject& object, std::string code, std::string english, float size,
                      Color color) {
    Text& t = label(object, std::move(english), size, color);
    object.addComponent<DLocalizeMe>().code = std::move(code);
    return t;
}

Text& textSourceLine(GameObject& object, std::string code, std::string english, float size,
                     Color color) {
    Text& t = textSourceLabel(object, std::move(code), std::move(english), size, color);
    t.setWrap(false);
    // The min() keeps the bounds in order when the wanted size is itself below the legible
    // minimum: both are then that size.
    t.setBestFit(true, std::min(kMinLegibleFontSize, static_cast<int>(size)),
                 static_cast<int>(size));
    return t;
}

Button& button(GameObject& object, std::string picture) {
    Image& face = image(object, std::move(picture), true);
    Button& b = object.addComponent<Button>();
    b.setTargetGraphic(&face);  // the picture darkens while pressed
    return b;
}

Image& backdrop(GameObject& object, std::string picture, std::string bleed) {
    Image& i = image(object, std::move(picture));
    i.setCover(true);
    // A 1080x1920 picture on a 1080x2400 canvas needs a zoom of 1.25, within the limit; a
    // 1920x1920 canvas would need 1.78, so mirrored copies fill what is left.
    i.setMaxCoverZoom(kBackdropZoom);
    i.setCoverBleed(std::move(bleed));
    return i;
}

Button& captionButton(Engine& engine, GameObject& parent, std::string name, Box box,
                      std::string picture, const char* key, const char* english, Box parentBox,
                      Pin pin) {
    GameObject& o = object(engine, &parent, std::move(name), box, parentBox, kCenter, pin);
    Button& b = button(o, std::move(picture));
    localized(filler(engine, o, "Caption"), key, english, kBodySize, kCream);
    return b;
}

void dim(Engine& engine, GameObject& parent) {
    GameObject& veil = filler(engine, parent, "Dim");
    veil.addComponent<SafeArea>().extend = true;  // over a notch too, inside a safe area
    image(veil, "", true).setColor(kDim);
}

// The two settings are independent: alpha 0 does not turn blocking off here, so a hidden group
// that should let taps through needs false as well.
CanvasGroup& group(GameObject& object, float alpha, bool blocksRaycasts) {
    CanvasGroup& g = object.addComponent<CanvasGroup>();
    g.setAlpha(alpha);
    g.setBlocksRaycasts(blocksRaycasts);
    return g;
}

GameObject& camera(Engine& engine, Color background) {
    GameObject& object = engine.createObject("Main Camera");
    object.setLocalPosition({0, 0, -10});
    object.addComponent<Camera>().setBackgroundColor(background);
    return object;
}

GameObject& canvas(Engine& engine) {
    GameObject& root = engine.createObject("Canvas");
    root.addRectTransform();
    root.addComponent<Canvas>();
    auto& scaler = root.addComponent<CanvasScaler>();
    scaler.setReferenceResolution({kReferenceWidth, kReferenceHeight});
    // Expand takes the smaller of the two scales: a 1536x2048 screen gives min(1.42, 1.07), so the
    // canvas becomes 1440x1920 and the whole frame fits.
    scaler.setScreenMatchMode(CanvasScaler::ScreenMatchMode::Expand);
    return root;
}

Gradient& shade(GameObject& plate) {
    Gradient& g = plate.addComponent<Gradient>();
    g.color1 = kPlateFoot;
    g.color2 = {255, 255, 255, 255};
    g.anchor2 = {0, 2};  // bottom to top, the full blend at the top edge
    return g;
}

}  // namespace bw::kit
