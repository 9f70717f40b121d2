#include "scenes/game_scene.h"

#include "scenes/scene_kit.h"

namespace bw {

void buildGameScene(Engine& engine, const ContentTables& tables) {
    (void)tables;
    GameObject& canvas = engine.createObject("Canvas");
    canvas.addRectTransform();
    canvas.addComponent<Canvas>();
    canvas.addComponent<CanvasScaler>().setMatchWidthOrHeight(1);
}

}  // namespace bw
