/*
 * Binds four scene indices to lambdas that build from one shared, read-only set of tables; the
 * one-argument overload loads that set and hands it to the other.
 */
#include "scenes/game_scenes.h"

#include "scenes/consent_scene.h"
#include "scenes/game_scene.h"
#include "scenes/menu_scene.h"
#include "scenes/selection_scene.h"

namespace bw {

void registerGameScenes(SceneManager& scenes, std::shared_ptr<const ContentTables> tables) {
    // Capturing the pointer by value gives each lambda its own share, so the tables outlast this
    // call.
    scenes.add(kConsentSceneIndex, "Consent",
               [tables](Engine& engine) { buildConsentScene(engine, *tables); });
    scenes.add(kMenuSceneIndex, "Menu",
               [tables](Engine& engine) { buildMenuScene(engine, *tables); });
    scenes.add(kSelectionSceneIndex, "Selection",
               [tables](Engine& engine) { buildSelectionScene(engine, *tables); });
    scenes.add(kGameSceneIndex, "Game",
               [tables](Engine& engine) { buildGameScene(engine, *tables); });
}

bool registerGameScenes(SceneManager& scenes) {
    Engine& engine = scenes.engine();
    std::optional<ContentTables> tables =
        loadGameContentTables(engine.log(), engine.services().get<ClipCache>());
    // Leaving here also keeps the services without a ContentTables entry.
    if (!tables) return false;
    // Moved to the heap because the local optional dies on return.
    auto shared = std::make_shared<ContentTables>(std::move(*tables));
    // The scene builder keeps the tables alive; the services only point at them.
    engine.services().provide<ContentTables>(*shared);
    // Must follow the use of *shared above: the move leaves shared null.
    registerGameScenes(scenes, std::move(shared));
    return true;
}

}  // namespace bw
