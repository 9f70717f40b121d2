/*
 * Works out where the game's screen sits in the window, how many pixels a canvas unit takes there,
 * and what the canvas groups above an object add up to. The sizing functions depend on their
 * arguments alone; the scaler picks between them by its mode.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

namespace bw {

Rect screenViewport(Vec2 windowSize, float maxAspect, float minAspect) {
    // Returning here also keeps a zero height out of the division below.
    if (windowSize.x <= 0 || windowSize.y <= 0) return {0, 0, 0, 0};
    const float aspect = windowSize.x / windowSize.y;
    if (maxAspect > 0 && aspect > maxAspect) {
        // A 2000x1000 window with maxAspect 0.5 gives w = 500 and x = 750; floor puts an odd spare
        // pixel on the right.
        const float w = std::round(windowSize.y * maxAspect);
        const float x = std::floor((windowSize.x - w) / 2);
        return {x, 0, w, windowSize.y};
    }
    if (minAspect > 0 && aspect < minAspect) {
        const float h = std::round(windowSize.x / minAspect);
        const float y = std::floor((windowSize.y - h) / 2);
        return {0, y, windowSize.x, h};
    }
    return {0, 0, windowSize.x, windowSize.y};
}

float canvasScaleFactor(Vec2 screenSize, Vec2 reference, float match) {
    if (screenSize.x <= 0 || screenSize.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
    // In logs, opposite ratios cancel: 2160x960 against 1080x1920 at match 0.5 blends 1 and -1
    // into scale 1, where averaging the plain ratios would give 1.25.
    const float logW = std::log2(screenSize.x / reference.x);
    const float logH = std::log2(screenSize.y / reference.y);
    return std::exp2(lerp(logW, logH, clamp01(match)));
}

float fitScaleFactor(Vec2 screenSize, Vec2 reference, bool cover) {
    if (screenSize.x <= 0 || screenSize.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
    const float byWidth = screenSize.x / reference.x;
    const float byHeight = screenSize.y / reference.y;
    return cover ? std::max(byWidth, byHeight) : std::min(byWidth, byHeight);
}

float CanvasScaler::scaleFor(Vec2 screenSize) const {
    if (mode_ == ScreenMatchMode::MatchWidthOrHeight)
        return canvasScaleFactor(screenSize, referenceResolution_, match_);
    return fitScaleFactor(screenSize, referenceResolution_, mode_ != ScreenMatchMode::Expand);
}

void Canvas::Awake() {
    gameObject().addRectTransform();
}

float Canvas::scaleFactor() const {
    return gameObject().localScale().x;
}

Vec2 Canvas::size() const {
    const RectTransform* rt = gameObject().rectTransform();
    return rt ? rt->size() : Vec2{};
}

GroupState groupStateOf(const GameObject& object) {
    GroupState s;
    for (const GameObject* o = &object; o; o = o->parent()) {
        bool stop = false;
        for (Component* c : o->components()) {
            auto* g = dynamic_cast<CanvasGroup*>(c);
            // A disabled group is passed over whole, so its ignoreParentGroups does not end the
            // climb either.
            if (!g || !g->enabled()) continue;
            s.alpha *= g->alpha();
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts();
            s.interactable = s.interactable && g->interactable();
            stop = stop || g->ignoreParentGroups();
        }
        // Checked after the object's whole component list, so a group that ignores its parents
        // still counts itself and its siblings there.
        if (stop) break;
    }
    return s;
}

}  // namespace bw
