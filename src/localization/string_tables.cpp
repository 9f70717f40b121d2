#include "localization/string_tables.h"

#include "engine/core/engine.h"

namespace bw {

Localization& Localization::inst(Engine& engine) {
    if (auto* l = engine.services().get<Localization>()) return *l;
    return engine.services().emplace<Localization>(engine.services().get<DeviceLanguage>());
}
Localization::Localization(const DeviceLanguage* language) : language_(language) {}
std::string Localization::GetString(std::string_view) const {
    return "parse error";
}
stringFormatLang Localization::GetLanguage() const {
    return stringFormatLang::English;
}

const std::array<LanguageController::Trans, 14>& LanguageController::translations() {
    static const std::array<Trans, 14> rows{Trans{"", "", ""}, Trans{"", "", ""}, Trans{"", "", ""},
                                            Trans{"", "", ""}, Trans{"", "", ""}, Trans{"", "", ""},
                                            Trans{"", "", ""}, Trans{"", "", ""}, Trans{"", "", ""},
                                            Trans{"", "", ""}, Trans{"", "", ""}, Trans{"", "", ""},
                                            Trans{"", "", ""}, Trans{"", "", ""}};
    return rows;
}
std::string LanguageController::GetString(Engine& engine, std::string_view s) {
    return GetString(engine.services().get<DeviceLanguage>(), s);
}
std::string LanguageController::GetString(const DeviceLanguage*, std::string_view s) {
    return std::string(s);
}
void L18n::Start() {}
void ImageLocalizer::Start() {}

}  // namespace bw
