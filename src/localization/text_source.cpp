#include "localization/text_source.h"

#include "engine/core/engine.h"

namespace bw::DTools {

std::string DTextSource::Key::ToString() const { return {}; }
bool DTextSource::Key::EqualityComparer::operator()(const Key& a, const Key& b) const {
    return a.hasParts && b.hasParts && a._allKeys == b._allKeys;
}
std::size_t DTextSource::Key::EqualityComparer::operator()(const Key& k) const {
    return static_cast<std::size_t>(hash(k));
}
std::int32_t DTextSource::Key::EqualityComparer::hash(const Key&) { return 19; }
const std::vector<std::pair<SystemLanguage, std::string>>& DTextSource::_SystemLanguagesToCodes() {
    static const std::vector<std::pair<SystemLanguage, std::string>> codes;
    return codes;
}
void DTextSource::Init(bool) { inited_ = true; }
std::string DTextSource::GetLocalText(const std::string&, const std::vector<std::string>&) {
    return {};
}
std::string DTextSource::GetLocalText(int) { return {}; }
void DTextSource::ChangeLanguage(const std::string&) {}
void DTextSource::visit(FieldVisitor&) {}
std::string DTextSource::lookup(const Key&) { return {}; }
DLocalizationManager& DLocalizationManager::Instance(Engine& engine) {
    return engine.createObject(kAutoName).addComponent<DLocalizationManager>();
}

}  // namespace bw::DTools
