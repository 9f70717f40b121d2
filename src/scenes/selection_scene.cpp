#include "scenes/selection_scene.h"

namespace bw {

void buildSelectionScene(Engine&, const ContentTables&) {}

}  // namespace bw
