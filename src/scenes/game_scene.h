// The game scene (build index 3): the chosen animal's layers, the bucket, the splashes, the
// upper panel with its clocks, switches and the flavour panel, the machine, the product picker,
// the two dialogs and the share screen, with every component wired to its objects; and the
// surviving catalogue, sound player, share and rewarded-video objects when they are missing.
#pragma once

#include "engine/core/engine.h"
#include "catalogue/content_tables.h"

namespace bw {

void buildGameScene(Engine& engine, const ContentTables& tables);

}  // namespace bw
