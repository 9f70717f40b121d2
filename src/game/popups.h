// The game's two dialogs. `popup`: the yes/no question reused for unlocking an animal, the
// machine or a flavour by a rewarded video, and for replacing a half-full bucket. `popupCreate`:
// the end-of-game offer to make a product, and the unlock offer of a locked product. Neither
// decides anything: each forwards the answer to the part that asked.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "globals/global_observer.h"

namespace bw {

class callButton;
class selectedMilkType;

class popup final : public Component {
    BW_COMPONENT(popup)

    static popup* inst(Engine& engine);

    static constexpr float kFade = 0.2f;  // seconds of the fade in and out

    Ref<Button> do_;
    Ref<Button> close_;
    Ref<Button> no_;  // may be absent
    Ref<Text> DescriptionText;
    std::string tempName;
    Ref<GameObject> StatObj;
    Ref<CanvasGroup> CG;

    void Init(const std::string& name);
    void InitMachine();
    void InitNewType(milkType enterType);
    void InitCalls(selectedMilkType& thisCall);

    void visit(FieldVisitor& v) override;

  protected:
    void Awake() override;
    void Start() override;

  private:
    void fadeIn();
    void onClose();
    void setPause(bool paused);
    // A new opening or answer cancels the close fade still running.
    TweenHandle fade_;
};

class popupCreate final : public Component {
    BW_COMPONENT(popupCreate)

    static popupCreate* Instance(Engine& engine);

    static constexpr float kFade = 0.2f;  // seconds of the fade in and out

    Ref<Button> Yes_Button;
    Ref<Button> Close_Button;
    Ref<GameObject> POP_Body;
    Ref<GameObject> TEXT_layer;
    Ref<GameObject> GRAPHIC_layer;
    Ref<Text> TEXT_layer_description;
    Ref<Text> GRAPHIC_layer_name;
    Ref<Text> GRAPHIC_layer_description;
    Ref<Image> GRAPHIC_layer_ICO;
    bool isUnlock = false;

    void Initialize_CALLS_Unlock(callButton& enterCB);
    void Initialize_endGame();

    void visit(FieldVisitor& v) override;

  protected:
    void Awake() override;
    void Start() override;

  private:
    CanvasGroup* group() const;  // the dialog's own canvas group
    void onClose();
    TweenHandle fade_;
};

}  // namespace bw
