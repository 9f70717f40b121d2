#include "presentation/main_scene_tweens.h"

#include "util/instances.h"

namespace bw {

MainSceneTweens* MainSceneTweens::Instance(Engine& engine) {
    return registeredInstance<MainSceneTweens>(engine);
}
bool MainSceneTweens::TriggerMilkTypePopup(bool& state) {
    state = !state;
    return true;
}
void MainSceneTweens::ShowSharePopup() {
    isSharePopupDone_ = true;
}
void MainSceneTweens::visit(FieldVisitor& v) {
    v.field("milkTypePopup", milkTypePopup);
    v.field("sharePopup", sharePopup);
}

}  // namespace bw
