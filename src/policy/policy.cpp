#include "policy/policy.h"

namespace bw::PolicyPopup {

PolicyViewStyle DefaultDarkStyle() { return {}; }
PolicyViewStyle DefaultLightStyle() { return {}; }

void PolicyWindow::Style(const PolicyViewStyle&) {}
void PolicyWindow::visit(FieldVisitor&) {}

const std::vector<std::pair<SystemLanguage, std::string>>& PolicyView::_SystemLanguagesToCodes() {
    static const std::vector<std::pair<SystemLanguage, std::string>> table;
    return table;
}
void PolicyView::Init(PolicyViewOrientation, const PolicyViewStyle&, const std::string&,
                      DTextSource*) {}
std::string PolicyView::ComposeMainText(const std::string&, const std::string&,
                                        const std::string&, const std::string&) {
    return {};
}
void PolicyView::visit(FieldVisitor&) {}
void PolicyView::Update() {}

void PolicyManager::TryLoadNextScene() {}
void PolicyManager::AcceptPolicy() {}
const PolicyViewStyle* PolicyManager::chosenStyle() const { return nullptr; }
void PolicyManager::visit(FieldVisitor&) {}
void PolicyManager::Awake() {}
void PolicyManager::Start() {}
void PolicyManager::Update() {}
bool PolicyManager::IsPolicyAccepted() { return false; }
void PolicyManager::setIsPolicyAccepted(bool) {}
void PolicyManager::QuitApplication() {}

void LinkOpener::onPointerClick(const PointerEventData&) {}
bool LinkOpener::open(const std::string&) { return false; }

}  // namespace bw::PolicyPopup
