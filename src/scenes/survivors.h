// The objects that outlive scene loads (the catalogue, the sound player, the share component,
// the device features and the rewarded-video component), made by whichever scene the player reaches
// first.
#pragma once

#include "engine/core/engine.h"
#include "catalogue/content_tables.h"

namespace bw {

// Makes each survivor that no earlier scene has left alive; the ones alive are kept as they are.
void ensureSurvivors(Engine& engine, const ContentTables& tables);

}  // namespace bw
