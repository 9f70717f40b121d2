#include "presentation/selection_tweens.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_tweens.h"

namespace bw {

namespace {

// The images and labels of an element and of everything under it.
std::vector<Graphic*> graphicsOf(const GameObject& element) {
    return element.getComponentsInChildren<Graphic>(true);
}

// Every graphic of `element` fades in from nothing; placed in `rows` at `at` when given.
void fadeIn(const GameObject& element, float time, SequenceHandle* rows = nullptr, float at = 0) {
    for (Graphic* g : graphicsOf(element)) {
        TweenHandle fade = tweenFade(*g, 0, time).from();
        if (rows) rows->insert(at, fade);
    }
}

}  // namespace

void SelectionTweens::Start() {
    for (const Ref<GameObject>& top : topButtons) {
        if (!top) continue;
        tweenLocalMoveBy(*top, {0, kDrop, 0}, kTime).from();
        fadeIn(*top, kTime);
    }

    // One timeline for both sides: rows of the same index arrive together.
    SequenceHandle rows = tweens().sequence(gameObject().id());
    auto slideIn = [&](const std::vector<Ref<GameObject>>& side, float dx) {
        for (std::size_t i = 0; i < side.size(); ++i) {
            if (!side[i]) continue;
            const float at = kRowStep * static_cast<float>(i);
            rows.insert(at, tweenLocalMoveBy(*side[i], {dx, 0, 0}, kTime).from());
            fadeIn(*side[i], kTime, &rows, at);
        }
    };
    slideIn(leftOptions, -kSlide);
    slideIn(rightOptions, kSlide);

    for (const Ref<GameObject>& mode : bottomModes)
        if (mode) fadeIn(*mode, kTime);
}

void SelectionTweens::visit(FieldVisitor& v) {
    v.field("topButtons", topButtons);
    v.field("leftOptions", leftOptions);
    v.field("rightOptions", rightOptions);
    v.field("bottomModes", bottomModes);
}

}  // namespace bw
