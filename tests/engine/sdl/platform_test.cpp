#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/backend/backend.h"
#include "engine/sdl/desktop_platform.h"
#include "engine/sdl/sdl_backend.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace bw {
namespace {

TEST(SdlPlatform, ClipboardRoundTripsThroughSdl) {
    Log log;
    Mixer mixer(48000, log);
    auto backend = makeSdlBackend({}, log, mixer);
    ASSERT_NE(backend, nullptr);
    backend->clipboard().setText("Мой счёт: 3 ведра");
    EXPECT_EQ(backend->clipboard().text(), "Мой счёт: 3 ведра");
}

TEST(SdlPlatform, DataFolderOverrideWins) {
    test::TempFolder folder("data");
    Log log;
    Mixer mixer(48000, log);
    BackendOptions options;
    options.dataDir = folder.path() / "nested";
    auto backend = makeSdlBackend(options, log, mixer);
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(backend->dataFolder().persistentDataPath(), folder.path() / "nested");
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "nested"));
}

TEST(SdlPlatform, DefaultDataFolderIsSdlsPreferenceFolderForTheGame) {
    test::TempFolder folder("xdg");
    test::ScopedEnv env;
    env.set("XDG_DATA_HOME", folder.path().c_str());
    const std::filesystem::path path = sdlDataFolderPath();
    EXPECT_EQ(path.lexically_normal(), (folder.path() / "brindlewick/").lexically_normal());
}

TEST(SdlPlatform, LanguageComesFromThePreferredLocaleUnlessOverridden) {
    test::ScopedEnv env;
    env.set("LANGUAGE", nullptr);
    env.set("LC_ALL", nullptr);
    env.set("LC_MESSAGES", nullptr);
    env.set("LANG", "ru_RU.UTF-8");
    SdlDeviceLanguage language;
    EXPECT_EQ(language.systemLanguage(), SystemLanguage::Russian);
    env.set("LANG", "de_DE.UTF-8");  // read afresh at every call
    EXPECT_EQ(language.systemLanguage(), SystemLanguage::German);
    language.setOverride(SystemLanguage::Japanese);
    EXPECT_EQ(language.systemLanguage(), SystemLanguage::Japanese);
    env.set("LANG", "C");
    language.setOverride(std::nullopt);
    EXPECT_EQ(language.systemLanguage(), SystemLanguage::Unknown);
}

// A share sheet's surroundings: a folder for pictures, a log that is read, a clipboard.
class DesktopShareSheetTest : public ::testing::Test {
  protected:
    test::TempFolder folder{"share"};
    LogCapture capture;
    Log log{capture.sink()};
    MemoryClipboard clipboard;
};

TEST_F(DesktopShareSheetTest, WritesTheSentenceToTheClipboardAndTellsWhereThePictureIs) {
    const auto picture = folder.write("img_20000.png", "png bytes");
    DesktopShareSheet sheet(clipboard, log);
    std::vector<std::string> shown;
    sheet.setNoticeHandler([&](const std::string& notice) { shown.push_back(notice); });

    sheet.share({"My score: 3 buckets", picture});
    EXPECT_EQ(clipboard.text(), "My score: 3 buckets");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(picture.string()), std::string::npos) << shown[0];
    EXPECT_EQ(sheet.lastNotice(), shown[0]);
    EXPECT_EQ(capture.count(LogLevel::Error), 0);

    const std::string notice = sheet.shareWithNotice({"Just text", std::nullopt});
    EXPECT_EQ(clipboard.text(), "Just text");
    EXPECT_EQ(notice, "The text is on the clipboard.");
    EXPECT_EQ(sheet.shares(), 2);
}

// The browser's download takes the picture on and words the notice's first sentence.
TEST_F(DesktopShareSheetTest, ADeliveryGetsThePictureAndWordsTheNotice) {
    const auto picture = folder.write("img_5.png", "png bytes");
    std::vector<std::filesystem::path> delivered;
    DesktopShareSheet sheet(clipboard, log, [&](const std::filesystem::path& file) {
        delivered.push_back(file);
        return std::string("Picture downloaded as img_5.png.");
    });
    EXPECT_EQ(sheet.shareWithNotice({"Milk!", picture}),
              "Picture downloaded as img_5.png. The text is on the clipboard.");
    EXPECT_EQ(delivered, std::vector<std::filesystem::path>{picture});
    EXPECT_EQ(clipboard.text(), "Milk!");

    // No picture on disk: nothing to deliver.
    sheet.shareWithNotice({"Milk!", folder.path() / "gone.png"});
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(DesktopShareSheetTest, MissingPictureIsReportedAndTheTextStillGoesOut) {
    DesktopShareSheet sheet(clipboard, log);
    const std::string notice = sheet.shareWithNotice({"Text", "/nonexistent/img_1.png"});
    EXPECT_EQ(clipboard.text(), "Text");
    EXPECT_EQ(notice.find("Picture saved"), std::string::npos);
    EXPECT_EQ(capture.count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.contains("/nonexistent/img_1.png"));
}

TEST(SdlPlatform, ScreenSleepNeverSleepTurnsTheScreensaverOff) {
    Log log;
    Mixer mixer(48000, log);
    auto backend = makeSdlBackend({}, log, mixer);
    ASSERT_NE(backend, nullptr);
    backend->screenSleep().setSleepTimeout(ScreenSleep::kNeverSleep);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    EXPECT_EQ(backend->screenSleep().sleepTimeout(), ScreenSleep::kNeverSleep);
    backend->screenSleep().setSleepTimeout(ScreenSleep::kSystemSetting);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

}  // namespace
}  // namespace bw
