/*
 * Turns locale names, language codes and language names into a SystemLanguage.
 * systemLanguageFromLocale() does the parsing; the command switch tries full names before it, and
 * the desktop lookup feeds it values from the environment. All comparisons are made in lower case
 * against two fixed tables. What is not recognised becomes Unknown, or nothing in the case of the
 * switch.
 */
#include "engine/platform/language.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace bw {

namespace {

using L = SystemLanguage;

// Read in both directions, by toString() and parseLanguageSwitch(). The array size must match the
// number of rows: a spare slot would hold a null name, which the name comparison cannot take.
constexpr std::array<std::pair<L, const char*>, 45> kNames = {{
    {L::Afrikaans, "Afrikaans"},
    {L::Arabic, "Arabic"},
    {L::Basque, "Basque"},
    {L::Belarusian, "Belarusian"},
    {L::Bulgarian, "Bulgarian"},
    {L::Catalan, "Catalan"},
    {L::Chinese, "Chinese"},
    {L::ChineseSimplified, "ChineseSimplified"},
    {L::ChineseTraditional, "ChineseTraditional"},
    {L::Czech, "Czech"},
    {L::Danish, "Danish"},
    {L::Dutch, "Dutch"},
    {L::English, "English"},
    {L::Estonian, "Estonian"},
    {L::Faroese, "Faroese"},
    {L::Finnish, "Finnish"},
    {L::French, "French"},
    {L::German, "German"},
    {L::Greek, "Greek"},
    {L::Hebrew, "Hebrew"},
    {L::Hindi, "Hindi"},
    {L::Hungarian, "Hungarian"},
    {L::Icelandic, "Icelandic"},
    {L::Indonesian, "Indonesian"},
    {L::Italian, "Italian"},
    {L::Japanese, "Japanese"},
    {L::Kazakh, "Kazakh"},
    {L::Korean, "Korean"},
    {L::Latvian, "Latvian"},
    {L::Lithuanian, "Lithuanian"},
    {L::Norwegian, "Norwegian"},
    {L::Polish, "Polish"},
    {L::Portuguese, "Portuguese"},
    {L::Romanian, "Romanian"},
    {L::Russian, "Russian"},
    {L::SerboCroatian, "SerboCroatian"},
    {L::Slovak, "Slovak"},
    {L::Slovenian, "Slovenian"},
    {L::Spanish, "Spanish"},
    {L::Swedish, "Swedish"},
    {L::Thai, "Thai"},
    {L::Turkish, "Turkish"},
    {L::Ukrainian, "Ukrainian"},
    {L::Vietnamese, "Vietnamese"},
    {L::Unknown, "Unknown"},
}};

// ISO 639 codes, two-letter and the older or three-letter forms systems still report.
constexpr std::array<std::pair<const char*, L>, 66> kCodes = {{
    {"af", L::Afrikaans},     {"afr", L::Afrikaans},    {"ar", L::Arabic},
    {"ara", L::Arabic},       {"eu", L::Basque},        {"be", L::Belarusian},
    {"bel", L::Belarusian},   {"bg", L::Bulgarian},     {"ca", L::Catalan},
    {"zh", L::Chinese},       {"zho", L::Chinese},      {"chi", L::Chinese},
    {"cs", L::Czech},         {"da", L::Danish},        {"nl", L::Dutch},
    {"en", L::English},       {"eng", L::English},      {"et", L::Estonian},
    {"fo", L::Faroese},       {"fi", L::Finnish},       {"fr", L::French},
    {"fra", L::French},       {"fre", L::French},       {"de", L::German},
    {"deu", L::German},       {"ger", L::German},       {"el", L::Greek},
    {"he", L::Hebrew},        {"iw", L::Hebrew},        {"hi", L::Hindi},
    {"hu", L::Hungarian},     {"is", L::Icelandic},     {"id", L::Indonesian},
    {"in", L::Indonesian},    {"it", L::Italian},       {"ja", L::Japanese},
    {"jpn", L::Japanese},     {"kk", L::Kazakh},        {"kaz", L::Kazakh},
    {"ko", L::Korean},        {"kor", L::Korean},       {"lv", L::Latvian},
    {"lt", L::Lithuanian},    {"no", L::Norwegian},     {"nb", L::Norwegian},
    {"nn", L::Norwegian},     {"pl", L::Polish},        {"pt", L::Portuguese},
    {"por", L::Portuguese},   {"ro", L::Romanian},      {"ru", L::Russian},
    {"rus", L::Russian},      {"sr", L::SerboCroatian}, {"hr", L::SerboCroatian},
    {"bs", L::SerboCroatian}, {"sh", L::SerboCroatian}, {"sk", L::Slovak},
    {"sl", L::Slovenian},     {"es", L::Spanish},       {"spa", L::Spanish},
    {"sv", L::Swedish},       {"th", L::Thai},          {"tr", L::Turkish},
    {"uk", L::Ukrainian},     {"ukr", L::Ukrainian},    {"vi", L::Vietnamese},
}};

std::string lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char matters because tolower is undefined for negative values, which
    // bytes of non-ASCII text can be.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Returns a view into the caller's text, so that text must outlive it. Blank input gives an empty
// view.
std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Accepts C and POSIX in any case, also with a suffix such as C.UTF-8. The dot or at sign is
// required, so that ca_ES is not taken for C.
bool isPosixLocale(std::string_view locale) {
    std::string l = lower(trim(locale));
    return l == "c" || l == "posix" || l.starts_with("c.") || l.starts_with("c@");
}

// Expects lower-case subtags without the language itself. The first telling one wins: zh-Hans-HK
// gives hans, then hk, and so is simplified. With none, the plain Chinese value is returned.
L chineseForm(const std::vector<std::string>& subtags) {
    for (const std::string& tag : subtags) {
        if (tag == "hans" || tag == "cn" || tag == "sg" || tag == "my") return L::ChineseSimplified;
        if (tag == "hant" || tag == "tw" || tag == "hk" || tag == "mo")
            return L::ChineseTraditional;
    }
    return L::Chinese;
}

}  // namespace

const char* toString(SystemLanguage language) {
    for (const auto& [value, name] : kNames)
        if (value == language) return name;
    return "Unknown";
}

SystemLanguage systemLanguageFromLocale(std::string_view locale) {
    std::string_view text = trim(locale);
    // Modifier and encoding are cut off first: pt_BR.UTF-8 becomes pt_BR, then the parts pt and
    // br, and the result is Portuguese.
    if (auto at = text.find('@'); at != std::string_view::npos) text = text.substr(0, at);
    if (auto dot = text.find('.'); dot != std::string_view::npos) text = text.substr(0, dot);
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Runs one step past the end so that the last part is stored too. Empty text therefore gives
    // one empty part, which the check below turns into Unknown.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '_' || text[i] == '-') {
            parts.push_back(lower(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    if (parts.empty() || parts[0].empty()) return L::Unknown;
    for (const auto& [code, language] : kCodes) {
        if (parts[0] != code) continue;
        // Only Chinese depends on the script or region; for other languages the remaining parts
        // are ignored.
        if (language != L::Chinese) return language;
        return chineseForm({parts.begin() + 1, parts.end()});
    }
    return L::Unknown;
}

std::optional<SystemLanguage> parseLanguageSwitch(std::string_view text) {
    const std::string wanted = lower(trim(text));
    for (const auto& [value, name] : kNames)
        if (value != L::Unknown && lower(name) == wanted) return value;
    SystemLanguage fromCode = systemLanguageFromLocale(text);
    if (fromCode == L::Unknown) return std::nullopt;
    return fromCode;
}

// An override wins outright. Otherwise the first non-empty variable gives the locale; one that is
// set but empty is passed over like an unset one.
SystemLanguage DesktopDeviceLanguage::systemLanguage() const {
    if (override_) return *override_;
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        auto value = env_(name);
        if (value && !value->empty()) {
            locale = *value;
            break;
        }
    }
    // LANGUAGE counts only when a real locale is set, as in gettext: with LANG=C it is ignored and
    // the result is Unknown.
    if (!locale.empty() && !isPosixLocale(locale)) {
        if (auto list = env_("LANGUAGE")) {
            std::string_view rest = *list;
            // Takes the first entry it recognises: xx:de:en skips xx and returns German. Empty
            // entries between colons parse as Unknown and are skipped too.
            while (!rest.empty()) {
                auto colon = rest.find(':');
                SystemLanguage entry = systemLanguageFromLocale(rest.substr(0, colon));
                if (entry != L::Unknown) return entry;
                // Without a colon this was the last entry, so the locale itself decides below.
                if (colon == std::string_view::npos) break;
                rest.remove_prefix(colon + 1);
            }
        }
    }
    return systemLanguageFromLocale(locale);
}

}  // namespace bw
