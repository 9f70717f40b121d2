/*
 * Turns short codes into English or Russian wording and puts the result on labels and pictures.
 * Localization lives as an engine service that inst creates or refreshes, and L18n reaches it that
 * way when it starts; LanguageController needs no instance and works from a static table. Both end
 * in languageOf, so a missing language service means English everywhere. They differ on unknown
 * codes and on Ukrainian devices, so moving a text from one table to the other changes behaviour.
 */
#include "localization/string_tables.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace bw {

namespace {

// Single place for the null case: every language decision here goes through it, so no caller has
// to test for a missing service.
SystemLanguage languageOf(const DeviceLanguage* language) {
    return language ? language->systemLanguage() : SystemLanguage::English;
}

}  // namespace

Localization& Localization::inst(Engine& engine) {
    // The service is fetched on every call and written into the existing dictionary, because the
    // dictionary keeps only a raw pointer. Code that holds on to the returned reference keeps the
    // pointer from the last inst call.
    auto* language = engine.services().get<DeviceLanguage>();
    if (auto* l = engine.services().get<Localization>()) {
        l->language_ = language;  // a language service provided later is seen too
        return *l;
    }
    return engine.services().emplace<Localization>(language);
}

Localization::Localization(const DeviceLanguage* language) : language_(language) {
    // Each pair is English first, then Russian, the reverse of the order in LanguageController's
    // rows. Swapped texts would still compile and simply show the wrong language.
    LocalizationDict = {
        {"ios_alert_title", {"Error", "Ошибка"}},
        {"ShowAdDesc",
         {"Open new element for viewing ads?", "Открыть новый элемент после просмотра рекламы?"}},
        {"do", {"Yes", "Да"}},
        {"no", {"No", "Нет"}},
        {"ErrAds",
         {"Failed to load the video. Check internet connection",
          "Ошибка при загрузке видео. Проверьте интернет соединение"}},
        {"PrivPolice", {"Privacy Policy", "Политика Конфеденциальности"}},
        {"share", {"Share", "Поделиться"}},
        {"appName", {"Gulpwright ", "Gulpwright "}},
        {"shake", {"Shake!!!", "Потряси!!!"}},
        {"machineL18n",
         {"Unlock the milking machine for viewing ads?",
          "Разблокировать доильный аппарат за просмотр рекламы?"}},
        {"license", {"Sound license", "Звуковая лицензия"}},
        {"Play", {"PLAY", "ИГРАТЬ"}},
        {"more", {"More games", "Другие игры"}},
        {"ReplceBucket", {"Replace the bucket?", "Заменить ведро?"}},
        {"milk", {"Milk", "Молоко"}},
        {"cottage", {"Cottage\ncheese", "Творог"}},
        {"s_cream", {"Sour\ncream", "Сметана"}},
        {"m_shake", {"Milk shake", "Молочный\nкоктейль"}},
        {"butter", {"Butter", "Масло"}},
        {"cheese", {"Cheese", "Сыр"}},
        {"yogurt", {"Yogurt", "Йогурт"}},
        {"cream", {"Cream", "Сливки"}},
        {"kefir", {"Kefir", "Кефир"}},
        {"wantCreate",
         {"Do you want to make something from milk?", "Хотите что-нибудь изготовить из молока?"}},
        {"openProduct",
         {"Open the product for viewing ads?", "Открыть продукт за просмотр рекламы?"}},
    };
}

std::string Localization::GetString(std::string_view key) const {
    // The map's std::less<> comparator lets a string_view be looked up directly, without building
    // a temporary std::string. Keys match exactly, including case: "Play" is found, "play" is not.
    auto it = LocalizationDict.find(key);
    if (it == LocalizationDict.end()) return "parse error";
    return GetLanguage() == stringFormatLang::Russian ? it->second.RuBody : it->second.EngBody;
}

stringFormatLang Localization::GetLanguage() const {
    const SystemLanguage language = languageOf(language_);
    // Ukrainian devices read the dictionary in Russian.
    return language == SystemLanguage::Russian || language == SystemLanguage::Ukrainian
               ? stringFormatLang::Russian
               : stringFormatLang::English;
}

const std::array<LanguageController::Trans, 14>& LanguageController::translations() {
    static const std::array<Trans, 14> rows{
        Trans{"ads_failed", "Не удалось загрузить видео. Проверьте соединение с интернетом",
              "Failed to load the video. Check internet connection"},
        Trans{"share_0", "Я подоил ", "I milked a "},
        Trans{"share_1", " за: ", " for: "},
        Trans{"cow", "корову", "cow"},
        Trans{"goat", "козу", "goat"},
        Trans{"sheep", "овцу", "sheep"},
        Trans{"camel", "верблюда", "camel"},
        Trans{"elk", "лося", "elk"},
        Trans{"horse", "лошадь", "horse"},
        Trans{"product", "Я сделал ", "I made "},
        Trans{"inApp", " в приложении", " in app"},
        Trans{"app_name", " Brindlewick ", " Brindlewick "},
        Trans{"share2", "Мой результат: ", "My score: "},
        Trans{"share2_2", " ведер. ", " buckets."},
    };
    return rows;
}

std::string LanguageController::GetString(Engine& engine, std::string_view s) {
    return GetString(engine.services().get<DeviceLanguage>(), s);
}

std::string LanguageController::GetString(const DeviceLanguage* language, std::string_view s) {
    for (const Trans& row : translations()) {
        if (row.code != s) continue;
        // Only Russian devices get the Russian pieces; Ukrainian ones read English here.
        return row.val[languageOf(language) == SystemLanguage::Russian ? 0 : 1];
    }
    // An unknown code comes back unchanged, so a caller may pass plain text through this function,
    // and a mistyped code shows up on screen as itself.
    return std::string(s);
}

// Runs once, so a later change of key or device language does not reach the label. An object
// without a Text is left alone, and a key the dictionary lacks puts "parse error" on the label.
void L18n::Start() {
    if (auto* label = getComponent<Text>())
        label->setText(Localization::inst(engine()).GetString(key));
}

void ImageLocalizer::Start() {
    // Any other language, Ukrainian included, keeps the picture the image already has; that
    // picture therefore has to be the non-Russian one.
    if (languageOf(engine().services().get<DeviceLanguage>()) != SystemLanguage::Russian) return;
    if (auto* image = getComponent<Image>()) image->setPicture(russian);
}

}  // namespace bw
