#include "scenes/consent_scene.h"

namespace bw {

void buildConsentScene(Engine&, const ContentTables&) {}

}  // namespace bw
