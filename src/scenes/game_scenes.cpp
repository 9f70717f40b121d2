#include "scenes/game_scenes.h"

#include "scenes/game_scene.h"

namespace bw {

void registerGameScenes(SceneManager& scenes, std::shared_ptr<const ContentTables> tables) {
    scenes.add(kGameSceneIndex, "Game",
               [tables](Engine& engine) { buildGameScene(engine, *tables); });
}

bool registerGameScenes(SceneManager& scenes, Log& log) {
    std::optional<ContentTables> tables = loadGameContentTables(log);
    if (!tables) return false;
    registerGameScenes(scenes, std::make_shared<const ContentTables>(std::move(*tables)));
    return true;
}

}  // namespace bw
