// The selection screen's entrance, played once at its start: the top buttons drop into place,
// the option rows slide in from the sides one after another, and the mode buttons fade in.
#pragma once

#include <vector>

#include "engine/core/component.h"

namespace bw {

class SelectionTweens final : public Component {
    BW_COMPONENT(SelectionTweens)

    static constexpr float kTime = 0.5f;     // seconds of every move and fade
    static constexpr float kRowStep = 0.3f;  // seconds between one row and the next
    static constexpr float kDrop = 20;       // units the top buttons fall into place
    static constexpr float kSlide = 100;     // units the rows slide in from their side

    std::vector<Ref<GameObject>> topButtons;
    std::vector<Ref<GameObject>> leftOptions;
    std::vector<Ref<GameObject>> rightOptions;
    std::vector<Ref<GameObject>> bottomModes;

    void visit(FieldVisitor& v) override;

  protected:
    void Start() override;
};

}  // namespace bw
