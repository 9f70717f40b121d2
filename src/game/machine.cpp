/*
 * Runs the milking machine, which scores by itself at a fixed interval. A press on the manager's
 * machine button asks the popup while locked, and otherwise starts or stops the machine.
 * StartApparat fades the parts in, and the first part to finish sets isStarted, launches
 * machineRoutine and sets the teats shaking. The routine scores every stepTime for as long as
 * isStarted holds. ExtrimStop clears that flag, silences the sounds, undoes the shakes and fades
 * the parts out.
 */
#include "game/machine.h"

#include "audio/sound_controller.h"
#include "catalogue/animals.h"
#include "engine/core/engine.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_tweens.h"
#include "game/main_controller.h"
#include "game/manager.h"
#include "game/popups.h"
#include "game/products.h"
#include "game/teats.h"
#include "util/instances.h"

namespace bw {

namespace {

// White with alpha 0, so a fade to or from Color::white changes only the alpha.
constexpr Color kHidden{1, 1, 1, 0};

Image* partImage(const objMachine& part) {
    GameObject* obj = part.obj.get();
    return obj ? obj->getComponent<Image>() : nullptr;
}

}  // namespace

machineScript* machineScript::Instance(Engine& engine) {
    return registeredInstance<machineScript>(engine);
}

Button* machineScript::machineButton() const {
    const Manager* manager = Manager::instance(engine());
    return manager ? manager->machineButton.get() : nullptr;
}

GameObject* machineScript::lockObject() const {
    const Manager* manager = Manager::instance(engine());
    return manager ? manager->lockMachineObject.get() : nullptr;
}

void machineScript::Awake() {
    replaceInstance(*this);
    // Registered under the interface as well, so code that knows only MachineUnlockable can find
    // the machine.
    replaceInstanceAs<MachineUnlockable>(*this);
}

void machineScript::Start() {
    Unlock();
    for (const objMachine& part : detals)
        if (Image* image = partImage(part)) image->setColor(kHidden);
    // The button belongs to another object and may outlive this component, so the listener holds a
    // Ref and checks it.
    if (Button* button = machineButton())
        button->onClick().addListener([self = Ref<machineScript>(this)] {
            if (machineScript* m = self.get()) m->onButton();
        });
}

// Copies the stored lock into isLock, which onButton relies on; a change in the store counts only
// once this has run. Despite the name, the result can be locked.
void machineScript::Unlock() {
    isLock = readStoredLock(engine(), keyValue, true);
    if (GameObject* badge = lockObject()) badge->setActive(isLock);
}

void machineScript::onButton() {
    if (popProducts* products = popProducts::Instance(engine()); products && products->isActive)
        products->ActivePOP(false, true);
    if (isLock) {
        if (popup* question = popup::inst(engine())) question->InitMachine();
        return;
    }
    // isStarted is still false during the fade-in, so a press then goes to StartApparat again.
    if (isStarted)
        ExtrimStop();
    else
        StartApparat();
}

void machineScript::showButtonPicture(bool enabled) {
    Button* button = machineButton();
    const MainController* screens = MainController::instance(engine());
    if (!button || !screens) return;
    // Prefers the graphic the button itself drives; if that is missing or not an image, the image
    // on the button's object is used.
    Image* image = dynamic_cast<Image*>(button->targetGraphic());
    if (!image) image = button->getComponent<Image>();
    if (image) image->setPicture(enabled ? screens->MachineEnabled : screens->MachineDisabled);
}

void machineScript::StartApparat() {
    if (auto* teats = DugsModeSelection::Instance(engine())) teats->StopVisualize();
    if (GameObject* machine = machineObject.get()) machine->setActive(true);
    showButtonPicture(true);
    for (std::size_t i = 0; i < detals.size(); ++i) {
        Image* image = partImage(detals[i]);
        if (!image) continue;
        // A second press during the fade-in starts it again instead of running two.
        tweens().kill(image->id());
        // The index is captured instead of a reference, and checked on completion, because detals
        // may have changed by then.
        tweenColor(*image, Color::white(), kFade).onComplete([self = Ref<machineScript>(this), i] {
            machineScript* m = self.get();
            if (m && i < m->detals.size()) m->partReady(m->detals[i]);
        });
    }
}

void machineScript::partReady(const objMachine& part) {
    const float shake = 2 * stepTime;
    if (!isStarted) {
        // Set before the other parts report in, so that they add only their own shake and do not
        // start a second routine or sound.
        isStarted = true;
        if (auto* s = SoundController::Instance(engine())) s->Play("m_idle", true);
        actualTime = time;
        startRoutine(machineRoutine());
        for (DugController* teat : engine().findObjectsOfType<DugController>())
            tweenShakeScale(teat->gameObject(), shake, Vec3{0, -0.2f, 0}, 10, 90, true)
                .setLoops(-1);
    }
    if (part.isAnimation)
        if (GameObject* obj = part.obj.get())
            tweenShakeScale(*obj, shake, -0.15f, 10, 90, true).setLoops(-1);
}

Routine machineScript::machineRoutine() {
    isStarted = true;
    // isStarted is tested again after AddScore because scoring can stop the machine within the
    // same pass; the stroke sound is then skipped.
    while (isStarted) {
        if (Manager* manager = Manager::instance(engine())) manager->AddScore({0, 0, -1}, false);
        // A stroke that ended the game or the level has stopped the machine already.
        if (isStarted)
            if (auto* s = SoundController::Instance(engine())) s->PlayNotPlaying("m2", false);
        co_await WaitForSeconds{stepTime};
    }
    showButtonPicture(false);
    if (auto* s = SoundController::Instance(engine())) {
        s->Stop("m_idle");
        s->Stop("m1");
        s->Stop("m2");
    }
    isStarted = false;
}

// Stops at once, without waiting for the routine to wake from its stepTime pause. A repeated call
// returns early, so the fade-out is not restarted.
void machineScript::ExtrimStop() {
    if (!isStarted) return;
    isStarted = false;
    showButtonPicture(false);
    stopAllRoutines();
    if (auto* s = SoundController::Instance(engine())) {
        s->Stop("m_idle");
        s->Stop("m1");
        s->Stop("m2");
    }
    for (DugController* teat : engine().findObjectsOfType<DugController>()) {
        // The looping shake goes first, since it would overwrite the restored scale.
        tweens().kill(teat->gameObject().id());
        teat->gameObject().setLocalScale({1, 1, 1});
    }
    for (const objMachine& part : detals) {
        GameObject* obj = part.obj.get();
        if (!obj) continue;
        // A part caught mid-shake at x -0.93 returns to -1, one at 0.9 to 1.
        tweens().kill(obj->id());
        // A mirrored part stays mirrored.
        obj->setLocalScale({obj->localScale().x <= 0 ? -1.0f : 1.0f, 1, 1});
        Image* image = obj->getComponent<Image>();
        if (!image) continue;
        tweens().kill(image->id());
        // The machine object stays active until a fade has finished, as switching it off now would
        // cut the fade-out short. All parts fade for kFade, so they vanish together.
        tweenColor(*image, kHidden, kFade).onComplete([machine = machineObject] {
            if (GameObject* m = machine.get()) m->setActive(false);
        });
    }
}

void machineScript::visit(FieldVisitor& v) {
    v.field("isLock", isLock);
    v.field("detals", detals);
    v.field("machineObject", machineObject);
    v.field("keyValue", keyValue);
    v.field("isStarted", isStarted);
    v.field("time", time);
    v.field("stepTime", stepTime);
    v.field("actualTime", actualTime);
}

}  // namespace bw
