#include "game/machine.h"

namespace bw {

machineScript* machineScript::Instance(Engine&) {
    return nullptr;
}
Button* machineScript::machineButton() const {
    return nullptr;
}
GameObject* machineScript::lockObject() const {
    return nullptr;
}
void machineScript::Unlock() {}
void machineScript::StartApparat() {}
void machineScript::ExtrimStop() {}
void machineScript::visit(FieldVisitor&) {}
void machineScript::Awake() {}
void machineScript::Start() {}
void machineScript::onButton() {}
void machineScript::partReady(const objMachine&) {}
Routine machineScript::machineRoutine() {
    co_return;
}
void machineScript::showButtonPicture(bool) {}

}  // namespace bw
