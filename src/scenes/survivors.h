// The objects that outlive scene loads (the catalogue, the sound player, the share component,
// the device features and the rewarded-video component), made by whichever scene the player reaches
// first.
#pragma once

#include "catalogue/content_tables.h"
#include "engine/core/engine.h"

namespace bw {

// Makes each survivor that no earlier scene has left alive; the ones alive are kept as they are.
void ensureSurvivors(Engine& engine, const ContentTables& tables);

// The parts it makes them with. The catalogue "Animals": every animal with its layer templates
// (under Animals/Layers), the products and the flavours' sound lists, from the tables.
void buildCatalogue(Engine& engine, const ContentTables& tables);
// The sound player "SoundController" with every sound the tables name. Made during a scene build
// (or an Engine::build), so its clips are set before it wakes.
void buildSoundPlayer(Engine& engine, const ContentTables& tables);

}  // namespace bw
