/*
 * Pins the two built-in string tables and the components that apply them. Localization gives its
 * Russian texts to Ukrainian devices as well and answers an unknown key with "parse error", while
 * LanguageController keeps Russian to Russian devices and hands an unknown code back. Both take
 * the device language by pointer or through an engine, and a null pointer reads as English. L18n
 * and ImageLocalizer then set a label or a picture in their first frame.
 */
#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "localization/string_tables.h"
#include "support/game_fixture.h"

namespace bw::test {
namespace {

using L = SystemLanguage;

TEST(Localization, DictionaryLanguageRule) {
    const struct {
        L language;
        const char* share;
        stringFormatLang lang;
    } cases[] = {
        {L::English, "Share", stringFormatLang::English},
        {L::Russian, "Поделиться", stringFormatLang::Russian},
        {L::Ukrainian, "Поделиться", stringFormatLang::Russian},
        {L::Belarusian, "Share", stringFormatLang::English},
        {L::Kazakh, "Share", stringFormatLang::English},
        {L::Unknown, "Share", stringFormatLang::English},
    };
    GameFixture f;
    // One dictionary serves all the cases, so a language cached at creation would fail from the
    // second case on.
    Localization& dict = Localization::inst(f.engine);
    for (const auto& c : cases) {
        f.language.value = c.language;  // read at every lookup
        EXPECT_EQ(dict.GetString("share"), c.share) << toString(c.language);
        EXPECT_EQ(dict.GetLanguage(), c.lang) << toString(c.language);
    }
}

TEST(Localization, EntriesAsWritten) {
    Localization english(nullptr);  // no device language reads as English
    // The size is fixed here, so adding or removing an entry means changing this number too.
    EXPECT_EQ(english.LocalizationDict.size(), 25u);
    EXPECT_EQ(english.GetString("cottage"), "Cottage\ncheese");
    // Texts are compared exactly as the table holds them, with trailing spaces, line breaks and
    // spelling.
    EXPECT_EQ(english.GetString("appName"), "Gulpwright ");
    EXPECT_EQ(english.GetString("ReplceBucket"), "Replace the bucket?");
    FakeDeviceLanguage russian(L::Russian);
    Localization ru(&russian);
    EXPECT_EQ(ru.GetString("m_shake"), "Молочный\nкоктейль");
    EXPECT_EQ(ru.GetString("PrivPolice"), "Политика Конфеденциальности");
    EXPECT_EQ(ru.GetString("appName"), "Gulpwright ");
}

TEST(Localization, MissingKeyIsParseErrorInEveryLanguage) {
    FakeDeviceLanguage language(L::Russian);
    Localization dict(&language);
    // Keys are case-sensitive: "share" is an entry and "Share" is not.
    EXPECT_EQ(dict.GetString("Share"), "parse error");
    EXPECT_EQ(dict.GetString(""), "parse error");
    language.set(L::English);
    EXPECT_EQ(dict.GetString("Share"), "parse error");
}

TEST(LanguageController, TranslationLanguageRule) {
    const struct {
        L language;
        const char* product;
    } cases[] = {
        {L::English, "I made "},    {L::Russian, "Я сделал "}, {L::Ukrainian, "I made "},
        {L::Belarusian, "I made "}, {L::Kazakh, "I made "},
    };
    for (const auto& c : cases) {
        FakeDeviceLanguage language(c.language);
        EXPECT_EQ(LanguageController::GetString(&language, "product"), c.product)
            << toString(c.language);
    }
}

TEST(LanguageController, RowsAsWrittenAndUnknownCodesComeBack) {
    const auto& rows = LanguageController::translations();
    // Rows are addressed by position, so inserting one before "share2_2" would shift it away from
    // index 13.
    EXPECT_EQ(rows[0].code, "ads_failed");
    EXPECT_EQ(rows[13].code, "share2_2");
    FakeDeviceLanguage ru(L::Russian);
    FakeDeviceLanguage en(L::English);
    EXPECT_EQ(LanguageController::GetString(&ru, "share2_2"), " ведер. ");
    EXPECT_EQ(LanguageController::GetString(&en, "share2_2"), " buckets.");
    EXPECT_EQ(LanguageController::GetString(&ru, "app_name"), " Brindlewick ");
    EXPECT_EQ(LanguageController::GetString(&ru, "cow"), "корову");
    // The code is "cow". With a capital it is unknown and comes back unchanged, in place of an
    // error text.
    EXPECT_EQ(LanguageController::GetString(&en, "Cow"), "Cow");
    EXPECT_EQ(LanguageController::GetString(nullptr, "share2"), "My score: ");

    GameFixture f;
    f.language.value = L::Russian;
    // This overload takes the language from the engine's device setting, with no pointer passed
    // in.
    EXPECT_EQ(LanguageController::GetString(f.engine, "share_1"), " за: ");
}

TEST(L18n, FillsItsLabelAtStartOnly) {
    GameFixture f;
    // A Ukrainian device showing a Russian text tells that the label follows the Localization
    // rule, not the LanguageController one.
    f.language.value = L::Ukrainian;
    GameObject& o = f.engine.createObject("label");
    Text& label = o.addComponent<Text>("placeholder");
    o.addComponent<L18n>().key = "Play";
    f.frame();
    EXPECT_EQ(label.text(), "ИГРАТЬ");
    // The label was filled in its first frame, so a later change of language does not reach it.
    f.language.value = L::English;
    f.frame();
    EXPECT_EQ(label.text(), "ИГРАТЬ");

    GameObject& bad = f.engine.createObject("bad");
    Text& badLabel = bad.addComponent<Text>();
    // The key is "Play". The lower-case form is missing, and the label shows the error text
    // itself.
    bad.addComponent<L18n>().key = "play";
    f.frame();
    EXPECT_EQ(badLabel.text(), "parse error");
}

TEST(ImageLocalizer, RussianDevicesOnly) {
    const struct {
        L language;
        const char* picture;
    } cases[] = {
        {L::Russian, "ui/play_ru.svg"}, {L::Ukrainian, "ui/play.svg"}, {L::English, "ui/play.svg"}};
    for (const auto& c : cases) {
        GameFixture f;
        f.language.value = c.language;
        GameObject& o = f.engine.createObject("button");
        Image& image = o.addComponent<Image>();
        // The picture set here is what other languages keep; the localizer only swaps it on a
        // Russian device.
        image.setPicture("ui/play.svg");
        o.addComponent<ImageLocalizer>().russian = "ui/play_ru.svg";
        f.frame();
        EXPECT_EQ(image.picture(), c.picture) << toString(c.language);
    }
}

}  // namespace
}  // namespace bw::test
