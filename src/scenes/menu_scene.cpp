#include "scenes/menu_scene.h"

namespace bw {

void buildMenuScene(Engine&, const ContentTables&) {}

}  // namespace bw
