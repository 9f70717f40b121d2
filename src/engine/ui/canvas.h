// The canvas: the root of a UI tree, laid over the game's screen. Its scaler maps a reference
// resolution (1080x1920 by default) onto the screen, matching width or height or a blend of the
// two in log space, or expanding the canvas so that the whole reference frame fits the screen
// (the canvas is then at least the reference size on both axes). Screen space is window pixels with
// the origin at the bottom-left and y up; a root canvas's world units are those pixels, so
// transform positions of UI objects are screen positions, raised by the world floor's height
// while one is active (world_floor.h). Canvas groups fade and block or pass input for a whole
// subtree.
#pragma once

#include "engine/base/math.h"
#include "engine/core/component.h"

namespace bw {

// Where the game's screen lies in the window: the whole window, or on a window wider than
// `maxAspect` (width / height) the largest centred rectangle of that aspect, in whole pixels.
// Likewise, on a window narrower than `minAspect` (0: no limit), the largest centred rectangle
// of that aspect, with bars above and below.
Rect screenViewport(Vec2 windowSize, float maxAspect, float minAspect = 0);
// Screen pixels per reference pixel: 2^lerp(log2(w / refW), log2(h / refH), match).
float canvasScaleFactor(Vec2 screenSize, Vec2 referenceResolution, float matchWidthOrHeight);
// Screen pixels per reference pixel that fit the whole reference frame in the screen (`cover`:
// that fill the screen with it instead); 1 for an empty size.
float fitScaleFactor(Vec2 screenSize, Vec2 referenceResolution, bool cover = false);

class Canvas final : public Component {
    BW_COMPONENT(Canvas)

    // Root canvases draw in ascending order (ties in hierarchy order); higher ones get pointers
    // first.
    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int order) { sortingOrder_ = order; }
    // Screen pixels per canvas unit, as last laid out (the object's local scale).
    float scaleFactor() const;
    // The canvas size in canvas units.
    Vec2 size() const;

    void visit(FieldVisitor& v) override { v.field("sortingOrder", sortingOrder_); }

  protected:
    void Awake() override;

  private:
    int sortingOrder_ = 0;
};

class CanvasScaler final : public Component {
    BW_COMPONENT(CanvasScaler)

    // MatchWidthOrHeight blends the two by matchWidthOrHeight; Expand scales by the smaller of
    // the two ratios, so the reference frame lies whole inside the screen and the canvas grows
    // past it on the longer side; Shrink by the larger, so the frame covers the screen.
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
    ScreenMatchMode screenMatchMode() const { return mode_; }
    void setScreenMatchMode(ScreenMatchMode mode) { mode_ = mode; }

    Vec2 referenceResolution() const { return referenceResolution_; }
    void setReferenceResolution(Vec2 r) { referenceResolution_ = r; }
    // 0 matches the width, 1 the height.
    float matchWidthOrHeight() const { return match_; }
    void setMatchWidthOrHeight(float match) { match_ = clamp01(match); }

    float scaleFor(Vec2 screenSize) const;

    void visit(FieldVisitor& v) override {
        v.field("screenMatchMode", mode_, {"MatchWidthOrHeight", "Expand", "Shrink"});
        v.field("referenceResolution", referenceResolution_);
        v.field("matchWidthOrHeight", match_);
    }

  private:
    ScreenMatchMode mode_ = ScreenMatchMode::MatchWidthOrHeight;
    Vec2 referenceResolution_{1080, 1920};
    float match_ = 0;
};

class CanvasGroup final : public Component {
    BW_COMPONENT(CanvasGroup)

    float alpha() const { return alpha_; }
    void setAlpha(float alpha) { alpha_ = clamp01(alpha); }
    // False: the pointer passes through this subtree to what lies behind it.
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void setBlocksRaycasts(bool on) { blocksRaycasts_ = on; }
    // False: buttons below do not react.
    bool interactable() const { return interactable_; }
    void setInteractable(bool on) { interactable_ = on; }
    // True: groups further up do not count for this subtree.
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void setIgnoreParentGroups(bool on) { ignoreParentGroups_ = on; }

    void visit(FieldVisitor& v) override {
        v.field("alpha", alpha_);
        v.field("blocksRaycasts", blocksRaycasts_);
        v.field("interactable", interactable_);
        v.field("ignoreParentGroups", ignoreParentGroups_);
        alpha_ = clamp01(alpha_);  // a visitor may have written any value
    }

  private:
    float alpha_ = 1;
    bool blocksRaycasts_ = true;
    bool interactable_ = true;
    bool ignoreParentGroups_ = false;
};

// Marks a subtree that is drawn on the screen but kept out of every capture of it
// (UiSystem::captureFrame): a notice of the platform's, which a phone draws outside the app's
// frame.
class KeptOutOfCaptures final : public Component {
    BW_COMPONENT(KeptOutOfCaptures)
};

// Keeps its object over the part of the screen no notch, rounded corner or home indicator
// covers (UiSystem::safeInsets): its rectangle spans its parent, which covers the root canvas,
// less the insets. What must stay clear of them (the top bar) goes under it; backgrounds do not.
// With `extend`, the opposite: the rectangle spans its parent, which lies inside a safe area,
// and the insets beyond it, so a background there still reaches every edge of the screen.
class SafeArea final : public Component {
    BW_COMPONENT(SafeArea)

    bool extend = false;

    void visit(FieldVisitor& v) override { v.field("extend", extend); }
};

class GameObject;
// What the canvas groups from `object` up say (enabled groups only, up to one that ignores its
// parents): the product of their alphas, and whether all block raycasts / are interactable.
struct GroupState {
    float alpha = 1;
    bool blocksRaycasts = true;
    bool interactable = true;
};
GroupState groupStateOf(const GameObject& object);

}  // namespace bw
