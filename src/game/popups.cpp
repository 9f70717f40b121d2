/*
 * Runs the scene's modal dialogs by rewiring shared buttons at each opening. An opening gives the
 * yes button a fresh answer, lets the canvas group catch clicks and fades it in; all but
 * popup::Init also set the Manager's pause flag. Saying yes kills the fade, hands the request to
 * the ads, the flavour code or the product picker, and hides the body at once, while closing fades
 * out first and settles the rest when the fade ends. Answers hold a Ref to their dialog and look
 * it up when pressed, since it may be gone by then.
 */
#include "game/popups.h"

#include "ads/show_reward_ad.h"
#include "audio/sound_controller.h"
#include "engine/core/engine.h"
#include "engine/ui/ui_tweens.h"
#include "game/flavours.h"
#include "game/machine.h"
#include "game/manager.h"
#include "game/products.h"
#include "localization/string_tables.h"
#include "util/instances.h"

namespace bw {

namespace {

void play(Engine& engine, std::string_view name) {
    if (auto* s = SoundController::Instance(engine)) s->Play(name, false);
}

void pauseGame(Engine& engine, bool paused) {
    if (auto* m = Manager::instance(engine)) m->SetPause(paused);
}

void setShown(const Ref<GameObject>& object, bool shown) {
    if (object) object->setActive(shown);
}

// Lets buttons and other components be shown through the object that carries them. A
// Ref<GameObject> still picks the plain overload above, because an exact non-template match wins.
template <class T>
void setShown(const Ref<T>& component, bool shown) {
    if (component) component->gameObject().setActive(shown);
}

// Alpha and click catching are separate settings: a group faded to 0 could still swallow clicks
// meant for what lies beneath it, so the paths that close a dialog turn this off too.
void setBlocking(CanvasGroup* group, bool blocking) {
    if (group) group->setBlocksRaycasts(blocking);
}

// Removes every listener of the button and adds `answer`.
void replaceListeners(const Ref<Button>& button, std::function<void()> answer) {
    // The dialogs reuse one button for many questions. Without the removal, a machine offer
    // followed by a flavour offer would run both answers on a single press.
    if (!button) return;
    button->onClick().removeAllListeners();
    button->onClick().addListener(std::move(answer));
}

}  // namespace

// --- popup ------------------------------------------------------------------------------------

popup* popup::inst(Engine& engine) {
    return registeredInstance<popup>(engine);
}

void popup::Awake() {
    replaceInstance(*this);
}

// The close listener is added once here and survives every opening, because the openings replace
// only the listeners of do_ and no_.
void popup::Start() {
    setShown(close_, true);
    if (close_) close_->onClick().addListener([this] { onClose(); });
}

void popup::setPause(bool paused) {
    pauseGame(engine(), paused);
}

// The old fade must die first, or a close still running would go on pulling the alpha down. Alpha
// drops to 0 before the body is shown, so the dialog never flashes up at full strength for a
// frame.
void popup::fadeIn() {
    fade_.kill();
    if (CG) CG->setAlpha(0);
    setShown(StatObj, true);
    if (CG) fade_ = tweenFade(*CG, 1, kFade);
}

// Opens the question for the item called `name`. Unlike the other openings it leaves the pause
// flag and the description text as they are.
void popup::Init(const std::string& name) {
    setShown(no_, false);
    setShown(close_, true);
    play(engine(), "popOn");
    replaceListeners(do_, [self = Ref<popup>(this)] {
        popup* p = self.get();
        if (!p) return;
        p->fade_.kill();
        setBlocking(p->CG.get(), false);
        // tempName is read at the press, not captured, so it may be assigned after the listener is
        // built; the ad gets the name from the latest Init.
        if (auto* ads = ShowRewardAd::inst(p->engine())) ads->ShowAd(p->tempName);
        setShown(p->StatObj, false);
    });
    tempName = name;
    fadeIn();
    setBlocking(CG.get(), true);
}

// Offers the machine for a video. The ad request carries the machine's fixed key, so tempName
// plays no part and keeps whatever Init last stored.
void popup::InitMachine() {
    setPause(true);
    setBlocking(CG.get(), true);
    setShown(close_, true);
    setShown(no_, false);
    if (DescriptionText)
        DescriptionText->setText(Localization::inst(engine()).GetString("machineL18n"));
    play(engine(), "popOn");
    replaceListeners(do_, [self = Ref<popup>(this)] {
        popup* p = self.get();
        if (!p) return;
        p->fade_.kill();
        setBlocking(p->CG.get(), false);
        p->setPause(false);
        if (auto* ads = ShowRewardAd::inst(p->engine())) ads->ShowAd(machineScript::kKey);
        setShown(p->StatObj, false);
    });
    fadeIn();
}

// Asks whether to swap the bucket for flavour `enterType`. The close button is hidden, which
// leaves yes and no as the ways out; both must lift the pause set here, or the clocks would stay
// held.
void popup::InitNewType(milkType enterType) {
    setPause(true);
    setBlocking(CG.get(), true);
    setShown(no_, true);
    setShown(close_, false);
    if (DescriptionText)
        DescriptionText->setText(Localization::inst(engine()).GetString("ReplceBucket"));
    play(engine(), "popOn");
    // enterType is copied into the answer, so the press applies the flavour this opening asked
    // about.
    replaceListeners(do_, [self = Ref<popup>(this), enterType] {
        popup* p = self.get();
        if (!p) return;
        p->fade_.kill();
        p->setPause(false);
        setBlocking(p->CG.get(), false);
        if (auto* m = Manager::instance(p->engine())) m->CleaThis();
        play(p->engine(), "popOff");
        if (auto* flavours = popupHandler::Instance(p->engine()))
            flavours->SetActualType(enterType);
        setShown(p->StatObj, false);
    });
    // Refusing only lifts the pause and closes: neither CleaThis nor SetActualType runs, so the
    // game goes on with the current bucket and flavour.
    replaceListeners(no_, [self = Ref<popup>(this)] {
        popup* p = self.get();
        if (!p) return;
        p->fade_.kill();
        p->setPause(false);
        setBlocking(p->CG.get(), false);
        play(p->engine(), "popOff");
        setShown(p->StatObj, false);
    });
    fadeIn();
}

void popup::InitCalls(selectedMilkType& thisCall) {
    setBlocking(CG.get(), true);
    setPause(true);
    setShown(close_, true);
    setShown(no_, false);
    if (DescriptionText)
        DescriptionText->setText(Localization::inst(engine()).GetString("ShowAdDesc"));
    play(engine(), "popOn");
    // The flavour button is held by Ref because it can vanish while the question is up; then no ad
    // is requested, and the dialog still closes and resumes the game.
    replaceListeners(do_, [self = Ref<popup>(this), flavour = Ref<selectedMilkType>(thisCall)] {
        popup* p = self.get();
        if (!p) return;
        p->fade_.kill();
        setBlocking(p->CG.get(), false);
        p->setPause(false);
        if (auto* ads = ShowRewardAd::inst(p->engine()); ads && flavour) ads->ShowAdCall(*flavour);
        setShown(p->StatObj, false);
    });
    fadeIn();
}

// Closes without an answer. With a canvas group the pause lasts until the 0.2 s fade is over;
// without one there is nothing to fade, so body and pause are dealt with at once.
void popup::onClose() {
    play(engine(), "popOff");
    fade_.kill();
    if (!CG) {
        setShown(StatObj, false);
        setPause(false);
        return;
    }
    fade_ = tweenFade(*CG, 0, kFade).onComplete([self = Ref<popup>(this)] {
        popup* p = self.get();
        if (!p) return;
        setShown(p->StatObj, false);
        setBlocking(p->CG.get(), false);
        p->setPause(false);  // does nothing without a Manager (the selection scene)
    });
}

void popup::visit(FieldVisitor& v) {
    v.field("do_", do_);
    v.field("close_", close_);
    v.field("no_", no_);
    v.field("DescriptionText", DescriptionText);
    v.field("tempName", tempName);
    v.field("StatObj", StatObj);
    v.field("CG", CG);
}

// --- popupCreate ------------------------------------------------------------------------------

popupCreate* popupCreate::Instance(Engine& engine) {
    return registeredInstance<popupCreate>(engine);
}

void popupCreate::Awake() {
    replaceInstance(*this);
}

void popupCreate::Start() {
    if (Close_Button) Close_Button->onClick().addListener([this] { onClose(); });
}

// Looked up at each use and null when the object has no CanvasGroup; callers must check, and then
// show or hide the body without a fade.
CanvasGroup* popupCreate::group() const {
    return getComponent<CanvasGroup>();
}

// Asks whether to unlock the product of `enterCB`, taking the picker's place on screen. isUnlock
// makes a later onClose bring the picker back.
void popupCreate::Initialize_CALLS_Unlock(callButton& enterCB) {
    isUnlock = true;
    fade_.kill();
    CanvasGroup* g = group();
    setBlocking(g, true);
    if (g) g->setAlpha(0);
    // The second false keeps the picker's fade-out from touching the pause flag. With true, its
    // completion 0.2 s later would restart the clocks behind this open dialog.
    if (auto* picker = popProducts::Instance(engine())) picker->ActivePOP(false, false);
    pauseGame(engine(), true);
    if (g) fade_ = tweenFade(*g, 1, kFade);
    setShown(POP_Body, true);
    setShown(TEXT_layer, false);
    setShown(GRAPHIC_layer, true);
    if (const calls* product = enterCB.This_MAIN_Call) {
        if (GRAPHIC_layer_ICO) GRAPHIC_layer_ICO->setPicture(product->ICON_IN_POPUP);
        if (GRAPHIC_layer_name) GRAPHIC_layer_name->setText(product->Name(engine()));
    }
    replaceListeners(Yes_Button,
                     [self = Ref<popupCreate>(this), button = Ref<callButton>(enterCB)] {
                         popupCreate* p = self.get();
                         if (!p) return;
                         p->fade_.kill();
                         playClick(p->engine());
                         pauseGame(p->engine(), false);
                         if (auto* ads = ShowRewardAd::inst(p->engine()); ads && button)
                             ads->ShowAdCall(*button);
                         setShown(p->POP_Body, false);
                         // The body vanishes without a fade here, so the group is put by hand into
                         // the state a finished close leaves: no click catching and alpha 0.
                         if (CanvasGroup* cg = p->group()) {
                             cg->setBlocksRaycasts(false);
                             cg->setAlpha(0);
                         }
                     });
}

// Offers to make a product from the full bucket. isUnlock is cleared, so closing resumes the game
// instead of opening the picker.
void popupCreate::Initialize_endGame() {
    isUnlock = false;
    fade_.kill();
    CanvasGroup* g = group();
    setBlocking(g, true);
    if (g) g->setAlpha(0);
    pauseGame(engine(), true);
    setShown(POP_Body, true);
    if (g) fade_ = tweenFade(*g, 1, kFade);
    setShown(TEXT_layer, true);
    setShown(GRAPHIC_layer, false);
    replaceListeners(Yes_Button, [self = Ref<popupCreate>(this)] {
        popupCreate* p = self.get();
        if (!p) return;
        p->fade_.kill();
        playClick(p->engine());
        // The pause is not lifted on this path: the picker takes over the paused game, and its
        // second argument sets the flag again.
        if (auto* picker = popProducts::Instance(p->engine())) picker->ActivePOP(true, true);
        setShown(p->POP_Body, false);
        if (CanvasGroup* cg = p->group()) {
            cg->setBlocksRaycasts(false);
            cg->setAlpha(0);
        }
    });
}

void popupCreate::onClose() {
    playClick(engine());
    // The dialog stays visible and clickable during the fade-out, so the answer is removed first;
    // a late press on yes then does nothing. The next opening installs a new one.
    if (Yes_Button) Yes_Button->onClick().removeAllListeners();
    fade_.kill();
    // The shared ending of both close paths, run at once without a group or after the fade. It
    // takes the dialog as a parameter, so the delayed call can use the one its Ref still finds.
    const auto closed = [](popupCreate& p) {
        if (CanvasGroup* cg = p.group()) {
            cg->setBlocksRaycasts(false);
            cg->setAlpha(0);
        }
        // A declined unlock returns to the picker with the game still paused; a declined
        // end-of-game offer lets the clocks run again.
        if (p.isUnlock) {
            if (auto* picker = popProducts::Instance(p.engine())) picker->ActivePOP(true, true);
        } else {
            pauseGame(p.engine(), false);
        }
    };
    CanvasGroup* g = group();
    if (!g) {
        closed(*this);
        return;
    }
    fade_ = tweenFade(*g, 0, kFade).onComplete([self = Ref<popupCreate>(this), closed] {
        if (popupCreate* p = self.get()) closed(*p);
    });
}

void popupCreate::visit(FieldVisitor& v) {
    v.field("Yes_Button", Yes_Button);
    v.field("Close_Button", Close_Button);
    v.field("POP_Body", POP_Body);
    v.field("TEXT_layer", TEXT_layer);
    v.field("GRAPHIC_layer", GRAPHIC_layer);
    v.field("TEXT_layer_description", TEXT_layer_description);
    v.field("GRAPHIC_layer_name", GRAPHIC_layer_name);
    v.field("GRAPHIC_layer_description", GRAPHIC_layer_description);
    v.field("GRAPHIC_layer_ICO", GRAPHIC_layer_ICO);
    v.field("isUnlock", isUnlock);
}

}  // namespace bw
