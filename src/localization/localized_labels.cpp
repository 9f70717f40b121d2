#include "localization/localized_labels.h"

namespace bw::DTools {

void DLocalizeMe::Substitute::RegisterSpecial(Engine&, const std::string&, Special) {}
std::string DLocalizeMe::Substitute::Apply(Engine&, DTextSource*, const std::string& input) const {
    return input;
}
void DLocalizeMe::Init() {}
void DLocalizeMe::visit(FieldVisitor&) {}
void DLocalizeMe::SetLocalizedText(const std::string&) {}
void LocalizedText::Localize(Engine&) {}
void LocalizedTextMP::Localize(Engine&) {}
void GUILocalizationTool::Start() {}

}  // namespace bw::DTools
