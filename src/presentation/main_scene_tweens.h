// The game scene's two panel animations: the flavour panel that slides in and out, and the
// share popup that rises into place and tells the share capture when it has come to rest.
#pragma once

#include "engine/core/component.h"

namespace bw {

class MainSceneTweens final : public Component {
    BW_COMPONENT(MainSceneTweens)

    // The cached instance, or a live one found among the loaded objects; null when none.
    static MainSceneTweens* Instance(Engine& engine);

    static constexpr float kPanelTime = 0.2f;  // seconds of the flavour panel's slide and fade
    static constexpr float kPanelShift = 100;  // reference pixels the panel slides
    static constexpr float kShareTime = 0.2f;  // seconds of the share screen's rise and fade
    static constexpr float kShareRise = 20;    // reference pixels the share screen rises

    Ref<GameObject> milkTypePopup;
    Ref<GameObject> sharePopup;

    // False (state true) while the panel still moves; else toggles it, state = now open.
    bool TriggerMilkTypePopup(bool& state);
    void ShowSharePopup();
    bool isSharePopupDone() const { return isSharePopupDone_; }

    void visit(FieldVisitor& v) override;

  private:
    bool isSharePopupDone_ = false;
};

}  // namespace bw
