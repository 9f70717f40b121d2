#include "presentation/main_scene_tweens.h"

#include <vector>

#include "audio/sound_controller.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_tweens.h"
#include "util/instances.h"

namespace bw {

namespace {

// Images and labels of the panel and everything under it, hidden ones too, so an opening fades
// in the panel's whole content.
std::vector<Graphic*> graphicsOf(const GameObject& panel) {
    return panel.getComponentsInChildren<Graphic>(true);
}

}  // namespace

MainSceneTweens* MainSceneTweens::Instance(Engine& engine) {
    if (auto* cached = registeredInstance<MainSceneTweens>(engine)) return cached;
    auto* found = engine.findObjectOfType<MainSceneTweens>();
    if (found) instances(engine).set(found);
    return found;
}

bool MainSceneTweens::TriggerMilkTypePopup(bool& state) {
    GameObject* panel = milkTypePopup.get();
    if (!panel) {
        log().warning("MainSceneTweens: no flavour panel is set; the toggle does nothing.");
        return false;
    }
    if (tweens().isTweening(panel->id())) {
        state = true;
        return false;
    }

    const std::vector<Graphic*> graphics = graphicsOf(*panel);
    auto* sound = SoundController::Instance(engine());
    const bool opening = !panel->activeSelf();
    state = opening;
    if (opening) {
        panel->setActive(true);
        if (sound) sound->Play("popOn", false);
        tweenLocalMoveBy(*panel, {kPanelShift, 0, 0}, kPanelTime);
    } else {
        if (sound) sound->Play("popOff", false);
        const Ref<GameObject> ref(panel);
        tweenLocalMoveBy(*panel, {-kPanelShift, 0, 0}, kPanelTime).onComplete([ref] {
            if (GameObject* p = ref.get()) p->setActive(false);
        });
    }
    for (Graphic* g : graphics) {
        tweens().kill(g->id());
        g->setAlpha(opening ? 0.0f : 1.0f);
        tweenFade(*g, opening ? 1.0f : 0.0f, kPanelTime);
    }
    return true;
}

void MainSceneTweens::ShowSharePopup() {
    GameObject* popup = sharePopup.get();
    if (!popup) {
        // Nothing to animate: a capture waiting for the popup goes on at once.
        log().warning("MainSceneTweens: no share popup is set; nothing to show.");
        isSharePopupDone_ = true;
        return;
    }
    const std::vector<Graphic*> graphics = graphicsOf(*popup);
    // An entrance still under way ends at rest first, or the new one would start off place.
    tweens().kill(popup->id(), true);
    for (Graphic* g : graphics)
        tweens().kill(g->id(), true);

    popup->setActive(true);
    const Ref<MainSceneTweens> self(this);
    tweenLocalMoveBy(*popup, {0, -kShareRise, 0}, kShareTime).from().onComplete([self] {
        if (MainSceneTweens* t = self.get()) t->isSharePopupDone_ = true;
    });
    for (Graphic* g : graphics)
        tweenFade(*g, 0, kShareTime).from();
    isSharePopupDone_ = false;
}

void MainSceneTweens::visit(FieldVisitor& v) {
    v.field("milkTypePopup", milkTypePopup);
    v.field("sharePopup", sharePopup);
    v.field("isSharePopupDone", isSharePopupDone_);
}

}  // namespace bw
