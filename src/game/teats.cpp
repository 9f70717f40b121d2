#include "game/teats.h"

namespace bw {

void DugController::onBeginDrag(const PointerEventData&) {}
void DugController::onDrag(const PointerEventData&) {}
void DugController::onEndDrag(const PointerEventData&) {}
void DugController::SetDraggedPosition(Vec2) {}
void DugController::visit(FieldVisitor&) {}
void DugController::Start() {}
bool DugController::ignored() const {
    return false;
}

DugsModeSelection* DugsModeSelection::Instance(Engine&) {
    return nullptr;
}
void DugsModeSelection::AddedDugs() {}
void DugsModeSelection::StartVisualize() {}
void DugsModeSelection::StopVisualize() {}
void DugsModeSelection::Revisualize() {}
void DugsModeSelection::TweenRepeaterAlpha(Image&) {}
void DugsModeSelection::visit(FieldVisitor&) {}
void DugsModeSelection::Awake() {}
void DugsModeSelection::onChange() {}
void DugsModeSelection::applyPicture() {}
void DugsModeSelection::highlight(DugController&) {}

}  // namespace bw
