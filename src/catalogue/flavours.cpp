/*
 * Implements the flavour selector and its popup handler. The handler is looked up through
 * registeredInstance with the engine the caller passes, and a flavour's lock answer comes straight
 * from its isStartLock field.
 */
#include "catalogue/flavours.h"

#include "util/instances.h"

namespace bw {

void ClassificationThisPOP::visit(FieldVisitor&) {}
// Nothing is cached, so a change to isStartLock shows at the next call.
bool selectedMilkType::isLock() const { return isStartLock; }
void selectedMilkType::setIsLock(bool) {}
void selectedMilkType::UpdateLock() {}
void selectedMilkType::SetSelector(bool) {}
void selectedMilkType::visit(FieldVisitor&) {}
void selectedMilkType::Start() {}
void selectedMilkType::onClick() {}
popupHandler* popupHandler::Instance(Engine& engine) {
    return registeredInstance<popupHandler>(engine);
}
void popupHandler::SetActualType(milkType) {}
std::string popupHandler::getSplash() { return {}; }
bool popupHandler::needScaleSplash() const { return false; }
void popupHandler::visit(FieldVisitor&) {}
void popupHandler::Awake() {}
void popupHandler::Start() {}
const ClassificationThisPOP* popupHandler::current() const { return nullptr; }
void popupHandler::onPanelButton() {}

}  // namespace bw
