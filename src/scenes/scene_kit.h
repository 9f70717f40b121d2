// The kit every scene builder makes its UI with: objects, images, labels (plain and localized),
// buttons and canvas groups, placed by one conversion from the content tables' boxes (1080x1920
// reference canvas, origin top-left, y down) to anchored rectangles; the palette, the type sizes
// and the dialog frame that the scenes share.
//
// Any screen shape: the canvas grows past the reference frame on the screen's longer side (a
// tall phone, a tablet, a desktop window), never shrinking it. Boxes stay in the frame's
// 1080-wide column, centred, and keep their distance from the edge they are pinned to: the
// top bar to the top, the play area to the bottom, dialogs to the middle. At 9:16 every pin
// gives the same place. Backgrounds and veils fill the whole canvas.
#pragma once

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "presentation/view_effects.h"

namespace bw::kit {

// The palette the scenes share: cream text on dark plates, dark brown on light ones, the dim
// behind dialogs, the bars beside a letterboxed screen, and fully transparent.
inline constexpr Color kCream{1.0f, 0.957f, 0.863f, 1};
inline constexpr Color kBrown{0.29f, 0.196f, 0.133f, 1};
inline constexpr Color kDim{0.08f, 0.05f, 0.03f, 0.62f};
inline constexpr Color kLetterbox{0.16f, 0.11f, 0.08f, 1};
inline constexpr Color kInvisible{1, 1, 1, 0};

inline constexpr float kReferenceWidth = 1080;   // reference pixels
inline constexpr float kReferenceHeight = 1920;  // reference pixels

// Type sizes shared by the scenes, in reference pixels.
inline constexpr float kBodySize = 52;        // dialog questions and dialog buttons
inline constexpr float kTitleSize = 56;       // titles and names on plates and dialogs
inline constexpr float kResultSize = 60;      // the share screen's lines, the consent button
inline constexpr float kBigCaptionSize = 72;  // the menu's play and the selection's start

// A box on the reference canvas: top-left corner and size, y down.
struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    static constexpr Box screen() { return {0, 0, kReferenceWidth, kReferenceHeight}; }
    float right() const { return x + w; }
    float bottom() const { return y + h; }
    float centerX() const { return x + w / 2; }
    float centerY() const { return y + h / 2; }
};

// A box given within `parent` (offset from its top-left corner), on the reference canvas: it
// moves with the parent.
constexpr Box within(Box parent, Box local) {
    return {parent.x + local.x, parent.y + local.y, local.w, local.h};
}

// The dialog frame both dialogs share: the window, the question text, and the yes and no
// buttons (close sits where no does).
inline constexpr Box kDialogWindow{90, 610, 900, 700};
inline constexpr Box kDialogText = within(kDialogWindow, {70, 80, 760, 330});
inline constexpr Box kDialogYes = within(kDialogWindow, {70, 500, 300, 120});
inline constexpr Box kDialogNo = within(kDialogWindow, {530, 500, 300, 120});

// Pivots, as fractions of the object's own rectangle (y up, as the rect transform has them).
inline constexpr Vec2 kCenter{0.5f, 0.5f};
inline constexpr Vec2 kTopCenter{0.5f, 1.0f};  // teats stretch downwards from their top

// The edge of a taller parent a box keeps its distance from (its middle, for Middle).
// OverBanner is Bottom with the box raised by kBannerLift: the play area (the animal, its
// bucket, the machine) stands over the banner strip at the screen's foot, so the milk rising in
// the bucket stays in sight.
enum class Pin { Top, Middle, Bottom, OverBanner };
inline constexpr float kBannerLift = 100;  // reference pixels: the strip's 160 less the 80 the
                                           // frame leaves under the bucket, and a little air

// The one conversion: gives `object` a rectangle that covers `box` where the parent covers
// `parentBox` (both in reference coordinates), anchored to the parent's horizontal centre and
// to the `pin` edge. The pivot only says where the object scales and rotates about; the covered
// box stays the same.
void place(GameObject& object, Box box, Box parentBox = Box::screen(), Vec2 pivot = kCenter,
           Pin pin = Pin::Top);

// A rectangle that stretches over the whole parent.
void stretch(GameObject& object);

// A new UI object under `parent` (a root if null), placed at `box` within `parentBox`.
GameObject& object(Engine& engine, GameObject* parent, std::string name, Box box,
                   Box parentBox = Box::screen(), Vec2 pivot = kCenter, Pin pin = Pin::Top);
// The same, pinned to `pin` (a box directly in a full-screen layer).
GameObject& pinned(Engine& engine, GameObject* parent, std::string name, Box box, Pin pin,
                   Vec2 pivot = kCenter);
// The scene's main camera (the teats read the screen through it), clearing to `background`.
GameObject& camera(Engine& engine, Color background);
// The scene's root canvas "Canvas": the reference frame fitted whole into the screen, the canvas
// growing past it on the longer side.
GameObject& canvas(Engine& engine);

// A new UI object that stretches over its parent.
GameObject& filler(Engine& engine, GameObject& parent, std::string name);

// An image on the object; it catches no pointer unless `raycast` (buttons and dim screens do).
Image& image(GameObject& object, std::string picture, bool raycast = false);
// A background picture on the object: it covers the object's whole rectangle whatever its
// shape, and past a third more than its own size carries on mirrored: copies of `bleed` when
// given (the same scene without its lone objects), else of the picture.
Image& backdrop(GameObject& object, std::string picture, std::string bleed = {});
// A label on the object: never a pointer target, so taps reach the button behind it.
Text& label(GameObject& object, std::string text, float size, Color color,
            TextAnchor align = TextAnchor::MiddleCenter);
// A label that the built-in dictionary (L18n, by `key`) fills at start; `english` shows until then.
Text& localized(GameObject& object, const char* key, const char* english, float size, Color color);
// A label that the XML text source (DLocalizeMe, by `code`) fills at start; `english` shows until
// then.
Text& textSourceLabel(GameObject& object, std::string code, std::string english, float size,
                      Color color);
// The same on one line: a longer translation gets smaller (down to the smallest legible size)
// rather than leave its box.
Text& textSourceLine(GameObject& object, std::string code, std::string english, float size,
                     Color color);
// A button whose picture is its target graphic.
Button& button(GameObject& object, std::string picture);
// A button `name` at `box` with a dictionary caption over its picture, in cream at kBodySize.
Button& captionButton(Engine& engine, GameObject& parent, std::string name, Box box,
                      std::string picture, const char* key, const char* english,
                      Box parentBox = Box::screen(), Pin pin = Pin::Top);
// A full-screen dark veil "Dim" that keeps taps from what lies beneath.
void dim(Engine& engine, GameObject& parent);
CanvasGroup& group(GameObject& object, float alpha = 1, bool blocksRaycasts = true);
// The light from above on a dark plate's image: its foot darkened, its top as drawn.
Gradient& shade(GameObject& plate);

// A handle to a part the builder just made, for a component's field.
template <class T>
Ref<T> ref(T& t) {
    return Ref<T>(t);
}

}  // namespace bw::kit
