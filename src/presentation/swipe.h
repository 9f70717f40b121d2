// The swipe detector: turns a finger stroke (or, where no finger is on the screen, a press,
// drag and release of the mouse button) into one of four directions, once per frame, and
// publishes the direction, length and speed of the last stroke for any component to read.
// The published result is shared by every SwipeManager of an engine and outlasts scene loads;
// it lives in the engine's service registry (SwipeResult::of), so it goes with the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/field_visitor.h"

namespace bw {

enum class Swipe { None = 0, Up = 1, Down = 2, Left = 3, Right = 4 };
inline void visitEnum(FieldVisitor& v, std::string_view name, Swipe& value) {
    v.field(name, value, {"None", "Up", "Down", "Left", "Right"});
}

// The last stroke, as every SwipeManager of the engine leaves it.
struct SwipeResult {
    // Set when a stroke ends; a stroke in no band leaves it. Every frame with no finger on the
    // screen and no press of the button clears it, so a direction stands from the frame its
    // stroke ended until the next frame without a finger.
    Swipe swipeDirection = Swipe::None;
    // The stroke's length as a fraction of the screen height, per second, times 5 (infinite or
    // NaN for a stroke that took no time).
    float swipeSpeed = 0;
    float swipeLength = 0;  // pixels; only strokes of at least minSwipeLength set it
    // End minus start; scaled to length 1 once the stroke was long enough.
    Vec2 currentSwipe;

    // The engine's result, made on first use.
    static SwipeResult& of(Engine& engine);
};

class SwipeManager final : public Component {
    BW_COMPONENT(SwipeManager)

    // The angular bands, on the stroke scaled to length 1 (screen y up). Upward strokes get
    // the wider band; every comparison is strict.
    static constexpr float kUpBand = 0.8f;    // |x| below this, y above 0
    static constexpr float kSideBand = 0.5f;  // |x| below this for down; |y| for left/right

    float minSwipeLength = 5;  // screen pixels

    // One detection step: called by Update, once a frame.
    void DetectSwipe();

    // The engine's published result (the class-wide fields).
    SwipeResult& result() const { return SwipeResult::of(engine()); }
    // True in the frame whose step set swipeDirection to a direction other than None (a stroke
    // outside every band keeps the old value and does not count).
    bool swipedThisFrame() const;

    // The direction of a stroke already scaled to length 1, or nothing outside every band.
    static std::optional<Swipe> bandOf(Vec2 unit);

    void visit(FieldVisitor& v) override;

  protected:
    void Update() override { DetectSwipe(); }

  private:
    void evaluate(float now);

    Vec2 firstPressPos;
    Vec2 secondPressPos;
    Vec2 firstClickPos;
    Vec2 secondClickPos;
    float startTime = 0;            // seconds since the start, when the last touch or press began
    std::int64_t swipeFrame_ = -1;  // frame count of the last step that set a direction
};

}  // namespace bw
