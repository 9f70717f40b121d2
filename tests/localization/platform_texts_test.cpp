// The game hands the platform's stand-ins their sentences from its own text table, in the
// device language.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/share_sheet.h"
#include "engine/platform/url_opener.h"
#include "localization/platform_texts.h"
#include "support/game_fixture.h"

namespace bw::test {
namespace {

// Stands in for the platform's share sheet and keeps the sentences it is handed, so a test can
// read them back. Sharing itself does nothing.
struct TextsSheet final : ShareSheet {
    void share(const ShareRequest&) override {}
    void setNoticeTexts(ShareNoticeTexts t) override { texts = std::move(t); }
    ShareNoticeTexts texts;
};

struct TextsOpener final : UrlOpener {
    bool open(std::string_view) override { return true; }
    void setNoticeTexts(UrlNoticeTexts t) override { texts = std::move(t); }
    UrlNoticeTexts texts;
};

struct PlatformTexts : ::testing::Test, GameFixture {
    TextsSheet sheet;
    TextsOpener opener;
    PlatformTexts() {
        engine.services().provide<ShareSheet>(sheet);
        engine.services().provide<UrlOpener>(opener);
    }
};

TEST_F(PlatformTexts, TheSentencesComeInTheDeviceLanguage) {
    // Set before the call, because the texts take the language of their first lookup.
    language.value = SystemLanguage::Russian;
    localizePlatformTexts(engine);
    // The {file} and {folder} marks are still in the sentence: this step hands over the template
    // and fills nothing in.
    EXPECT_EQ(sheet.texts.saved,
              "Картинка {file} сохранена в {folder}, текст скопирован в буфер обмена.");
    EXPECT_EQ(sheet.texts.textOnly, "Текст скопирован в буфер обмена.");
    EXPECT_EQ(opener.texts.cannotOpen,
              "На этом компьютере нет приложения, чтобы открыть эту ссылку.");
}

TEST_F(PlatformTexts, ALanguageWithoutItsOwnTextsGetsTheEnglishOnes) {
    // German has a language code of its own in the text source, so the English result comes from
    // the game's table having no German texts and not from an unknown device language.
    language.value = SystemLanguage::German;
    localizePlatformTexts(engine);
    EXPECT_EQ(sheet.texts.saved, "Saved {file} in {folder}; the text is on the clipboard.");
    EXPECT_EQ(sheet.texts.downloaded, "Downloaded {file}; the text is on the clipboard.");
    EXPECT_EQ(sheet.texts.notSaved,
              "The picture could not be saved; the text is on the clipboard.");
    EXPECT_EQ(opener.texts.cannotOpen, "There is no app on this computer to open this link.");
}

}  // namespace
}  // namespace bw::test
