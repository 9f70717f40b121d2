// The product picker of the free game's end: a toggle button that owns a fading panel with one
// button per product of the catalogue. An unlocked product finishes the game on the share
// screen; a locked one opens the unlock popup.
#pragma once

#include <string>

#include "ads/unlockable.h"
#include "catalogue/animals.h"
#include "engine/core/component.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace bw {

class callButton final : public Component, public Unlockable {
    BW_COMPONENT(callButton)

    Ref<Text> Name_Text;
    Ref<Button> This_Call_Button;
    Ref<Image> ICO;
    Ref<GameObject> Lock_Object;
    const calls* This_MAIN_Call = nullptr;  // an entry of the catalogue

    void Initialize(const calls& enterCall);
    // Stores the product as unlocked and hides the lock mark.
    void Unlock();
    // The product's stored lock text (GLOBAL_LOCK_KEY_FORMATED); none before Initialize.
    StoredLock storedLock() const override;
    // A finished video has stored the product as unlocked: the lock mark shows the store, then
    // the picker opens again.
    void Unlocker() override;

    void visit(FieldVisitor& v) override;

  private:
    void onClick();
    void showLock();
};

class popProducts final : public Component {
    BW_COMPONENT(popProducts)

    static popProducts* Instance(Engine& engine);

    static constexpr float kFade = 0.2f;  // seconds

    Ref<GameObject> POP_OBJECT;  // carries a CanvasGroup; the product buttons are its children
    std::string Statical_sprite;
    std::string Selected_sprite;
    bool isActive = false;
    Ref<GameObject> Call_Button_Template;  // carries a callButton

    void ActivePOP(bool isActive_, bool needTime);

    void visit(FieldVisitor& v) override;

  protected:
    void Awake() override;
    void Start() override;

  private:
    void toggle();
    void fadeIn(bool needTime);
    void fadeOut(bool needTime);
    void showPicture();
    // A new request cancels the fade still running, so an old close never hides a reopening.
    TweenHandle fade_;
};

}  // namespace bw
