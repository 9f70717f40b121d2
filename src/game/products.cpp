/*
 * Builds the product picker and carries a tap on a product through to its end. popProducts makes
 * one callButton per catalogue entry and fades their panel in and out; a tap leads an unlocked
 * product to the share screen and a locked one to popupCreate. Lock state is read from the store
 * through the catalogue entry whenever it is needed, so the buttons keep no copy of it. The
 * needTime flag passed along with a fade says whether it also sets or lifts the Manager's pause.
 */
#include "game/products.h"

#include "audio/sound_controller.h"
#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_tweens.h"
#include "game/machine.h"
#include "game/main_controller.h"
#include "game/manager.h"
#include "game/popups.h"
#include "util/instances.h"

namespace bw {

namespace {

void setPause(Engine& engine, bool paused) {
    if (auto* m = Manager::instance(engine)) m->SetPause(paused);
}

}  // namespace

// --- callButton -------------------------------------------------------------------------------

void callButton::Initialize(const calls& enterCall) {
    // Only the address is kept, so the entry must outlive the button. Call this once per button: a
    // second call would add a second click listener, and one tap would run onClick twice.
    This_MAIN_Call = &enterCall;
    if (Name_Text) Name_Text->setText(enterCall.Name(engine()));
    if (ICO) ICO->setPicture(enterCall.ICON_IN_POPUP);
    if (Lock_Object) Lock_Object->setActive(enterCall.LOCK_STATUS_GLOBAL(engine()));
    if (This_Call_Button) This_Call_Button->onClick().addListener([this] { onClick(); });
}

// The store is written before showLock, which reads it back to decide whether the mark stays.
void callButton::Unlock() {
    if (This_MAIN_Call) This_MAIN_Call->setLOCK_STATUS_GLOBAL(engine(), false);
    showLock();
}

StoredLock callButton::storedLock() const {
    if (!This_MAIN_Call) return {};
    return {This_MAIN_Call->GLOBAL_LOCK_KEY_FORMATED(), LockFormat::Text};
}

// Nothing is stored here: the unlock must already be in the store, or the mark would stay on.
// Opening with true pauses the game behind the picker.
void callButton::Unlocker() {
    showLock();
    if (auto* picker = popProducts::Instance(engine())) picker->ActivePOP(true, true);
}

void callButton::showLock() {
    if (Lock_Object)
        Lock_Object->setActive(This_MAIN_Call && This_MAIN_Call->LOCK_STATUS_GLOBAL(engine()));
}

void callButton::onClick() {
    if (!This_MAIN_Call) return;
    const bool locked = This_MAIN_Call->LOCK_STATUS_GLOBAL(engine());
    playClick(engine());
    if (locked) {
        // The picker is not closed here, because the unlock dialog fades it out itself.
        if (auto* p = popupCreate::Instance(engine())) p->Initialize_CALLS_Unlock(*this);
        return;
    }
    // Passing false leaves the pause flag alone, so the clocks stay held while the share screen
    // takes over. ChooseProduct comes before ShowProductShare, so the Manager has the product when
    // that screen appears.
    if (auto* picker = popProducts::Instance(engine())) picker->ActivePOP(false, false);
    if (auto* manager = Manager::instance(engine())) manager->ChooseProduct(*This_MAIN_Call);
    if (auto* machine = machineScript::Instance(engine())) machine->ExtrimStop();
    if (auto* screens = MainController::instance(engine())) screens->ShowProductShare();
}

void callButton::visit(FieldVisitor& v) {
    v.field("Name_Text", Name_Text);
    v.field("This_Call_Button", This_Call_Button);
    v.field("ICO", ICO);
    v.field("Lock_Object", Lock_Object);
}

// --- popProducts ------------------------------------------------------------------------------

popProducts* popProducts::Instance(Engine& engine) {
    return registeredInstance<popProducts>(engine);
}

void popProducts::Awake() {
    replaceInstance(*this);
}

void popProducts::Start() {
    Animals* table = Animals::Instance(engine());
    if (table && POP_OBJECT && Call_Button_Template) {
        // The loop variable must stay a reference: each button keeps its address, and a copy would
        // be gone after one pass.
        for (const calls& product : table->Products_List) {
            GameObject& copy = engine().instantiate(*Call_Button_Template, POP_OBJECT.get());
            if (auto* button = copy.getComponent<callButton>())
                button->Initialize(product);
            else
                log().error("popProducts: Call_Button_Template \"" + Call_Button_Template->name() +
                            "\" has no callButton.");
        }
    } else if (!table) {
        log().error("popProducts: no Animals table, so the product list stays empty.");
    }
    if (auto* own = getComponent<Button>()) own->onClick().addListener([this] { toggle(); });
}

// Sets the state outright, so repeating a call is harmless, whereas toggle flips it. showPicture
// has to follow the change of isActive, which selects the sprite.
void popProducts::ActivePOP(bool isActive_, bool needTime) {
    isActive = isActive_;
    if (isActive)
        fadeIn(needTime);
    else
        fadeOut(needTime);
    showPicture();
}

void popProducts::toggle() {
    const bool wasOpen = isActive;
    isActive = !isActive;
    if (wasOpen)
        fadeOut(true);
    else
        fadeIn(true);
    playClick(engine());
    showPicture();
}

// Pauses at once, before the panel is visible. Alpha is not reset to 0 as in the dialogs, so
// reopening during a close does not blank the panel. Raycasts go back on because a finished
// fadeOut turns them off.
void popProducts::fadeIn(bool needTime) {
    fade_.kill();
    if (needTime) setPause(engine(), true);
    if (!POP_OBJECT) return;
    POP_OBJECT->setActive(true);
    if (auto* group = POP_OBJECT->getComponent<CanvasGroup>()) {
        fade_ = tweenFade(*group, 1, kFade);
        group->setBlocksRaycasts(true);
    }
}

// The pause ends only when the panel is gone. Killing the previous fade also drops its pending
// completion, so the needTime of the latest request is the one that counts.
void popProducts::fadeOut(bool needTime) {
    fade_.kill();
    CanvasGroup* group = POP_OBJECT ? POP_OBJECT->getComponent<CanvasGroup>() : nullptr;
    if (!group) {
        if (needTime) setPause(engine(), false);
        if (POP_OBJECT) POP_OBJECT->setActive(false);
        return;
    }
    fade_ = tweenFade(*group, 0, kFade).onComplete([self = Ref<popProducts>(this), needTime] {
        popProducts* picker = self.get();
        if (!picker) return;
        if (needTime) setPause(picker->engine(), false);
        if (!picker->POP_OBJECT) return;
        picker->POP_OBJECT->setActive(false);
        if (auto* g = picker->POP_OBJECT->getComponent<CanvasGroup>()) {
            g->setBlocksRaycasts(false);
            g->setAlpha(0);
        }
    });
}

void popProducts::showPicture() {
    if (auto* image = getComponent<Image>())
        image->setPicture(isActive ? Selected_sprite : Statical_sprite);
}

void popProducts::visit(FieldVisitor& v) {
    v.field("POP_OBJECT", POP_OBJECT);
    v.field("Statical_sprite", Statical_sprite);
    v.field("Selected_sprite", Selected_sprite);
    v.field("isActive", isActive);
    v.field("Call_Button_Template", Call_Button_Template);
}

}  // namespace bw
