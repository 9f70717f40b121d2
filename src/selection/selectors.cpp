#include "selection/selectors.h"

namespace bw {

void type_call::SetSelec(bool) {}
void type_call::visit(FieldVisitor&) {}
void type_call::Start() {}
void type_call::onClick() {}

Type_handler* Type_handler::Instance(Engine&) {
    return nullptr;
}
void Type_handler::setSelectors(type_call&) {}
void Type_handler::visit(FieldVisitor&) {}
void Type_handler::Awake() {}
void Type_handler::Start() {}

void Selector::SetSelectStatus(bool) {}
void Selector::Unlocker() {}
void Selector::Loadgame(int) {}
void Selector::onPointerDown(const PointerEventData&) {}
void Selector::onPointerUp(const PointerEventData&) {}
void Selector::visit(FieldVisitor&) {}
void Selector::Start() {}

selector_handler* selector_handler::Instance(Engine&) {
    return nullptr;
}
void selector_handler::SetStatus(Selector&) {}
void selector_handler::GoGame() {}
void selector_handler::visit(FieldVisitor&) {}
void selector_handler::Awake() {}
void selector_handler::Start() {}

}  // namespace bw
