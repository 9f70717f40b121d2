// A button: calls its click listeners when a pointer goes down and up on it without dragging,
// while it is interactable (itself and every canvas group above it). Its target graphic shows
// the state through a tint: normal, pressed, disabled.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_events.h"

namespace bw {

// Listeners called in the order they were added. Adding or removing listeners from inside a
// call takes effect from the next call.
class ClickEvent {
  public:
    using ListenerId = std::uint32_t;
    ListenerId addListener(std::function<void()> listener) {
        listeners_.emplace_back(next_, std::move(listener));
        return next_++;
    }
    void removeListener(ListenerId id) {
        std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
    }
    void removeAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }
    void invoke() const {
        const auto copy = listeners_;
        for (const auto& l : copy)
            if (l.second) l.second();
    }

  private:
    std::vector<std::pair<ListenerId, std::function<void()>>> listeners_;
    ListenerId next_ = 1;
};

struct ColorBlock {
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    void visit(FieldVisitor& v) {
        v.field("normalColor", normalColor);
        v.field("pressedColor", pressedColor);
        v.field("disabledColor", disabledColor);
    }
};

class Button final : public Component,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerClickHandler {
    BW_COMPONENT(Button)

    Button() = default;
    // A copy has no listeners: they belong to whoever added them to the original.
    Button(const Button& other)
        : Component(other),
          interactable_(other.interactable_),
          targetGraphic_(other.targetGraphic_),
          colors_(other.colors_) {}

    ClickEvent& onClick() { return onClick_; }

    bool interactable() const { return interactable_; }
    void setInteractable(bool on);
    // Its own flag, and no canvas group above says no.
    bool isInteractable() const;

    // The graphic that shows the state; the graphic on the same object when not set.
    Graphic* targetGraphic() const;
    void setTargetGraphic(Graphic* graphic) { targetGraphic_ = graphic; }
    ColorBlock& colors() { return colors_; }

    bool pressed() const { return pressCount_ > 0; }
    // Calls the listeners as a click would (when interactable).
    void press();

    void onPointerDown(const PointerEventData& event) override;
    void onPointerUp(const PointerEventData& event) override;
    void onPointerClick(const PointerEventData& event) override;

    void visit(FieldVisitor& v) override {
        v.field("interactable", interactable_);
        v.field("targetGraphic", targetGraphic_);
        v.field("colors", colors_);
    }

  protected:
    void OnEnable() override { applyTint(); }
    void OnDisable() override;
    void LateUpdate() override { applyTint(); }

  private:
    void applyTint();

    bool interactable_ = true;
    Ref<Graphic> targetGraphic_;
    ColorBlock colors_;
    ClickEvent onClick_;
    int pressCount_ = 0;
};

}  // namespace bw
