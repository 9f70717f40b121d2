/*
 * Turns pointer events into click listener calls and keeps the target graphic's tint in step with
 * the state. Presses are counted, not flagged, so with two pointers down the tint stays pressed
 * until both lift.
 */
#include "engine/ui/button.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace bw {

void Button::setInteractable(bool on) {
    interactable_ = on;
    if (!on) pressCount_ = 0;
    applyTint();
}

bool Button::isInteractable() const {
    return interactable_ && groupStateOf(gameObject()).interactable;
}

Graphic* Button::targetGraphic() const {
    if (Graphic* g = targetGraphic_.get()) return g;
    return gameObject().getComponent<Graphic>();
}

void Button::press() {
    if (isActiveAndEnabled() && isInteractable()) onClick_.invoke();
}

void Button::onPointerDown(const PointerEventData&) {
    if (!isInteractable()) return;
    ++pressCount_;
    applyTint();
}

// The count can already be zero here: a press on a non-interactable button was never counted, and
// disabling the button clears it.
void Button::onPointerUp(const PointerEventData&) {
    if (pressCount_ > 0) --pressCount_;
    applyTint();
}

void Button::onPointerClick(const PointerEventData&) {
    press();
}

void Button::OnDisable() {
    // Pointers still held are forgotten, so the button does not come back looking pressed.
    pressCount_ = 0;
    if (Graphic* g = targetGraphic()) g->setTint(colors_.normalColor);
}

void Button::applyTint() {
    Graphic* g = targetGraphic();
    if (!g) return;
    if (!isInteractable())
        g->setTint(colors_.disabledColor);
    else if (pressCount_ > 0)
        g->setTint(colors_.pressedColor);
    else
        g->setTint(colors_.normalColor);
}

}  // namespace bw
