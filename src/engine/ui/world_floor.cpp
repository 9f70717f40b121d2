/*
 * Gives the UI system this game object as its floor on enable and withdraws it on disable.
 */
#include "engine/ui/world_floor.h"

#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"

namespace bw {

void WorldFloor::OnEnable() {
    if (auto* ui = engine().services().get<UiSystem>()) ui->setWorldFloor(&gameObject());
}

void WorldFloor::OnDisable() {
    if (auto* ui = engine().services().get<UiSystem>()) ui->clearWorldFloor(&gameObject());
}

}  // namespace bw
