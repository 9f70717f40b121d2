/*
 * Gives access to the two popup components, each looked up by its type through registeredInstance
 * with the engine the caller passes. The caller must therefore name the engine it works in, as no
 * global pointer is kept here.
 */
#include "dialogs/popups.h"

#include "util/instances.h"

namespace bw {

popup* popup::inst(Engine& engine) { return registeredInstance<popup>(engine); }
void popup::Init(const std::string&) {}
void popup::InitMachine() {}
void popup::InitNewType(milkType) {}
void popup::InitCalls(selectedMilkType&) {}
void popup::visit(FieldVisitor&) {}
void popup::Awake() {}
void popup::Start() {}
void popup::fadeIn() {}
void popup::onClose() {}
void popup::setPause(bool) {}
popupCreate* popupCreate::Instance(Engine& engine) {
    return registeredInstance<popupCreate>(engine);
}
void popupCreate::Initialize_CALLS_Unlock(callButton&) {}
void popupCreate::Initialize_endGame() {}
void popupCreate::visit(FieldVisitor&) {}
void popupCreate::Awake() {}
void popupCreate::Start() {}
CanvasGroup* popupCreate::group() const { return nullptr; }
void popupCreate::onClose() {}

}  // namespace bw
