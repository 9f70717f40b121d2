// The result line of the share screen, the star that flies up from a completed level, and a
// number label that counts smoothly to a new value.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/ui/text.h"

namespace bw {

// Writes the result each time the share screen is shown (and stops the machine).
class textScoreOnShare final : public Component {
    BW_COMPONENT(textScoreOnShare)
    Ref<Text> getText;
    Ref<Text> thisText;
    void visit(FieldVisitor& v) override {
        v.field("getText", getText);
        v.field("thisText", thisText);
    }

  protected:
    void OnEnable() override;
};

// Drawn behind its siblings, rises 200 units over 1 s, then destroys its object.
class DoStars final : public Component {
    BW_COMPONENT(DoStars)

  protected:
    void OnEnable() override;
};

class SmoothCounter final : public Component {
    BW_COMPONENT(SmoothCounter)

    static constexpr int kSteps = 50;  // frames of a count, one step a frame

    int maxTotat = 6;
    int maxDec = 3;

    void setNumber(std::int64_t value);  // the write-only `number`
    void SetNumber(std::int64_t number);
    std::int64_t current() const { return current_; }

    void visit(FieldVisitor& v) override;

  protected:
    void Awake() override;

  private:
    Routine count();

    Ref<Text> text_;
    RoutineHandle currentRoutine_;
    std::int64_t last_ = 0, target_ = 0, current_ = 0;
};

}  // namespace bw
