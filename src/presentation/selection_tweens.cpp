#include "presentation/selection_tweens.h"

namespace bw {

void SelectionTweens::visit(FieldVisitor&) {}
void SelectionTweens::Start() {}

}  // namespace bw
