#include "catalogue/animals.h"

#include "util/instances.h"

namespace bw {

void animalCall::visit(FieldVisitor&) {}
std::string calls::Name(Engine&) const { return {}; }
std::string calls::GLOBAL_LOCK_KEY_FORMATED() const { return {}; }
bool calls::LOCK_STATUS_GLOBAL(Engine&) const { return IF_Start_Lock; }
void calls::setLOCK_STATUS_GLOBAL(Engine&, bool) const {}
void calls::visit(FieldVisitor&) {}
std::optional<bool> parseStoredBool(std::string_view) { return std::nullopt; }
bool readStoredLock(Engine&, std::string_view, bool startLock) { return startLock; }
void writeStoredLock(Engine&, std::string_view, bool) {}
Animals* Animals::Instance(Engine& engine) { return registeredInstance<Animals>(engine); }
void Animals::visit(FieldVisitor&) {}
void Animals::Awake() {}

}  // namespace bw
