/*
 * Ties a product button to its catalogue record, and finds the products popup through the engine
 * the caller passes.
 */
#include "catalogue/products.h"

#include "util/instances.h"

namespace bw {

// Keeps the record's address, not a copy: the record must outlive this use and must not move, as
// elements of a growing vector do.
void callButton::Initialize(const calls& enterCall) { This_MAIN_Call = &enterCall; }
void callButton::Unlock() {}
void callButton::visit(FieldVisitor&) {}
void callButton::onClick() {}
popProducts* popProducts::Instance(Engine& engine) {
    return registeredInstance<popProducts>(engine);
}
void popProducts::ActivePOP(bool, bool) {}
void popProducts::visit(FieldVisitor&) {}
void popProducts::Awake() {}
void popProducts::Start() {}
void popProducts::toggle() {}
void popProducts::fadeIn(bool) {}
void popProducts::fadeOut(bool) {}
void popProducts::showPicture() {}

}  // namespace bw
