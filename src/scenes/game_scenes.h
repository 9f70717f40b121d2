// The game's scenes by build index: loads the content tables once, hands them to the scene
// builders, and registers the game scene (3) and the engine demo (moved off the start path).
#pragma once

#include <memory>

#include "engine/base/log.h"
#include "engine/core/scene_manager.h"
#include "scenes/content_tables.h"

namespace bw {

inline constexpr int kConsentSceneIndex = 0;
inline constexpr int kMenuSceneIndex = 1;
inline constexpr int kSelectionSceneIndex = 2;
inline constexpr int kGameSceneIndex = 3;
inline constexpr int kDemoSceneIndex = 9;

// Registers the scenes built from `tables`.
void registerGameScenes(SceneManager& scenes, std::shared_ptr<const ContentTables> tables);
// Loads the game's own tables once, keeps them in the engine's services (under ContentTables,
// for whoever checks a choice against them) and registers the scenes; false, with nothing
// registered, when a table is broken (its error line is already in the engine's log).
bool registerGameScenes(SceneManager& scenes);

}  // namespace bw
