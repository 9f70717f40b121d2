// The game's scenes by build index (globals/scene_indices.h): loads the content tables once and
// hands them to the builders of the consent, menu, selection and game scenes.
#pragma once

#include <memory>

#include "engine/base/log.h"
#include "engine/core/scene_manager.h"
#include "globals/scene_indices.h"
#include "catalogue/content_tables.h"

namespace bw {

// Registers the scenes built from `tables`.
void registerGameScenes(SceneManager& scenes, std::shared_ptr<const ContentTables> tables);
// Loads the game's own tables once, keeps them in the engine's services (under ContentTables,
// for whoever checks a choice against them) and registers the scenes; false, with nothing
// registered, when a table is broken (its error line is already in the engine's log).
bool registerGameScenes(SceneManager& scenes);

}  // namespace bw
