/*
 * Pins how locale strings become SystemLanguage values, how those values are named, and which
 * source wins when a desktop is asked for its language. The first two tests feed free functions
 * with fixed input. The DesktopLanguage fixture replaces the process environment with a map, so a
 * test edits env between reads and expects the next systemLanguage() call to answer from the new
 * contents. The last test covers a fake whose answer is set by hand.
 */
#include "engine/platform/language.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace bw {
namespace {

using L = SystemLanguage;

TEST(SystemLanguageFromLocale, MapsCodesWithRegionsCharsetsAndOddInput) {
    // For Chinese the script or region refines the answer: zh alone stays Chinese, CN, SG and Hans
    // give ChineseSimplified, TW, HK and Hant give ChineseTraditional. For the other languages
    // here the region, charset and @ suffix change nothing.
    const std::pair<const char*, L> cases[] = {
        {"en", L::English},
        {"en_US.UTF-8", L::English},
        {"ru", L::Russian},
        {"ru_RU.UTF-8", L::Russian},
        {"RU-ru", L::Russian},
        {"uk", L::Ukrainian},
        {"uk_UA", L::Ukrainian},
        {"be_BY", L::Belarusian},
        {"kk_KZ.UTF-8", L::Kazakh},
        {"zh", L::Chinese},
        {"zh-CN", L::ChineseSimplified},
        {"zh_SG", L::ChineseSimplified},
        {"zh_TW", L::ChineseTraditional},
        {"zh_HK.Big5", L::ChineseTraditional},
        {"zh-Hans", L::ChineseSimplified},
        {"zh-Hant-TW", L::ChineseTraditional},
        {"ja_JP", L::Japanese},
        {"de_DE@euro", L::German},
        {"pt_BR", L::Portuguese},
        {"pt-BR", L::Portuguese},
        {"ko_KR.EUC-KR", L::Korean},
        {"fr_CA", L::French},
        {"es_419", L::Spanish},
        {"it", L::Italian},
        {"nb_NO", L::Norwegian},
        {"iw_IL", L::Hebrew},
        {" en_GB ", L::English},
        {"", L::Unknown},
        {"C", L::Unknown},
        {"C.UTF-8", L::Unknown},
        {"POSIX", L::Unknown},
        {"xx_YY", L::Unknown},
        {"_RU", L::Unknown},
        {"english", L::Unknown},  // a name, not a code
    };
    for (const auto& [locale, expected] : cases) {
        EXPECT_EQ(systemLanguageFromLocale(locale), expected)
            << '"' << locale << "\" gave " << toString(systemLanguageFromLocale(locale));
    }
}

TEST(SystemLanguageNames, EachValueHasItsOwnNameAndSwitchTakesNamesOrCodes) {
    std::map<std::string, int> seen;
    // Counting from 0 to Unknown relies on Unknown being the last enumerator and on the values
    // having no gaps. A language added after Unknown would escape this check.
    for (int i = 0; i <= static_cast<int>(L::Unknown); ++i)
        ++seen[toString(static_cast<L>(i))];
    // Two values sharing one name would fall on the same map key and leave the map smaller than
    // the number of values.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(L::Unknown) + 1);
    EXPECT_STREQ(toString(L::ChineseSimplified), "ChineseSimplified");
    EXPECT_STREQ(toString(L::Ukrainian), "Ukrainian");

    EXPECT_EQ(parseLanguageSwitch("Russian"), L::Russian);
    EXPECT_EQ(parseLanguageSwitch("chinesetraditional"), L::ChineseTraditional);
    EXPECT_EQ(parseLanguageSwitch("uk"), L::Ukrainian);
    EXPECT_EQ(parseLanguageSwitch("pt_BR"), L::Portuguese);
    EXPECT_EQ(parseLanguageSwitch("Klingon"), std::nullopt);
    // Unknown is a name toString can give, yet the switch refuses it, so it cannot be used to ask
    // for an unknown language.
    EXPECT_EQ(parseLanguageSwitch("Unknown"), std::nullopt);
    EXPECT_EQ(parseLanguageSwitch(""), std::nullopt);
}

class DesktopLanguage : public ::testing::Test {
  protected:
    // The transparent comparator std::less<> lets find take the string_view directly, without
    // building a string first.
    std::map<std::string, std::string, std::less<>> env;
    // The lambda keeps a pointer to the fixture and looks into env at each call, so edits made
    // after construction count. A missing name gives nullopt, which differs from a name set to an
    // empty string.
    DesktopDeviceLanguage language{[this](std::string_view name) -> std::optional<std::string> {
        auto it = env.find(name);
        if (it == env.end()) return std::nullopt;
        return it->second;
    }};
};

TEST_F(DesktopLanguage, FirstSetOfLcAllLcMessagesLangDecides) {
    EXPECT_EQ(language.systemLanguage(), L::Unknown);
    env["LANG"] = "de_DE.UTF-8";
    EXPECT_EQ(language.systemLanguage(), L::German);
    env["LC_MESSAGES"] = "ru_RU.UTF-8";
    EXPECT_EQ(language.systemLanguage(), L::Russian);
    env["LC_ALL"] = "";  // set but empty counts as unset
    EXPECT_EQ(language.systemLanguage(), L::Russian);
    env["LC_ALL"] = "ja_JP.UTF-8";
    EXPECT_EQ(language.systemLanguage(), L::Japanese);
}

TEST_F(DesktopLanguage, LanguageListWinsUnlessTheLocaleIsPlainC) {
    env["LANG"] = "en_US.UTF-8";
    // LANGUAGE is a list in order of preference: xx maps to no language and is passed over, so uk
    // answers before ru is reached.
    env["LANGUAGE"] = "xx:uk:ru";
    EXPECT_EQ(language.systemLanguage(), L::Ukrainian);
    // LANGUAGE still names uk and ru here, but a C locale switches the list off, and so does
    // having no locale at all, as the erase below shows.
    env["LANG"] = "C";
    EXPECT_EQ(language.systemLanguage(), L::Unknown);
    env.erase("LANG");
    EXPECT_EQ(language.systemLanguage(), L::Unknown);
}

TEST_F(DesktopLanguage, OverrideWinsAndClearingItReturnsToTheEnvironment) {
    env["LANG"] = "ru_RU.UTF-8";
    language.setOverride(L::Korean);
    EXPECT_EQ(language.systemLanguage(), L::Korean);
    language.setOverride(std::nullopt);
    EXPECT_EQ(language.systemLanguage(), L::Russian);
}

TEST(FakeDeviceLanguage, AnswersWhatWasSetAtEveryRead) {
    FakeDeviceLanguage language;
    EXPECT_EQ(language.systemLanguage(), L::English);
    language.set(L::Ukrainian);
    EXPECT_EQ(language.systemLanguage(), L::Ukrainian);
    // Each systemLanguage() call adds one to reads, so a test can tell whether code asks again or
    // keeps an old answer.
    EXPECT_EQ(language.reads, 2);
}

}  // namespace
}  // namespace bw
