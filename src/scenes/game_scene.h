// The game scene (build index 3): the chosen animal's layers, the bucket, the splashes, the
// upper panel with its clocks, switches and the flavour panel, the machine, the product picker,
// the two dialogs and the share screen, with every component wired to its objects; and the
// surviving catalogue, sound player, share and rewarded-video objects when they are missing.
#pragma once

#include "catalogue/content_tables.h"
#include "engine/core/engine.h"
#include "game/flavours.h"

namespace bw {

void buildGameScene(Engine& engine, const ContentTables& tables);

// One flavour of the tables on the panel's controller: its button's type and stored lock, and
// its pictures (bucket, splashes), in table order. The builder's own wiring, for whoever makes a
// flavour button.
void addFlavour(popupHandler& flavours, selectedMilkType& button, const FlavourEntry& flavour);

}  // namespace bw
