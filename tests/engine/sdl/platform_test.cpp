#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/backend/backend.h"
#include "engine/backend/host.h"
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
    // Cyrillic text takes two bytes a letter in UTF-8, so a round trip that cut or recoded bytes
    // would show.
    backend->clipboard().setText("Мой счёт: 3 ведра");
    EXPECT_EQ(backend->clipboard().text(), "Мой счёт: 3 ведра");
}

TEST(SdlPlatform, DataFolderOverrideWins) {
    test::TempFolder folder("data");
    Log log;
    Mixer mixer(48000, log);
    BackendOptions options;
    // The nested folder does not exist yet; making the backend has to create it.
    options.dataDir = folder.path() / "nested";
    auto backend = makeSdlBackend(options, log, mixer);
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(backend->dataFolder().persistentDataPath(), folder.path() / "nested");
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "nested"));
}

// SDL's own preference folder would take a relative XDG_DATA_HOME or HOME as it is, so the game
// reads them itself: a start from another folder finds the same settings.
TEST(SdlPlatform, TheDataFolderIsTheXdgOneAndRelativeFoldersAreIgnored) {
    test::TempFolder folder("xdg");
    test::ScopedEnv env;
    env.set("XDG_DATA_HOME", folder.path().c_str());
    EXPECT_EQ(host::dataFolder(), folder.path() / "brindlewick");
    env.set("XDG_DATA_HOME", "relative-data");
    env.set("HOME", "relative-home");
    const std::filesystem::path account =
        homeFolder([](std::string_view) { return std::optional<std::string>(); });
    EXPECT_EQ(host::dataFolder(), account / ".local/share/brindlewick");
}

TEST(SdlPlatform, ARelativeHomeIsReportedOnceAsTheWindowOpens) {
    test::TempFolder folder("home");
    test::ScopedEnv env;
    env.set("HOME", "relative-home");
    LogCapture capture;
    Log log(capture.sink());
    Mixer mixer(48000, log);
    BackendOptions options;
    options.dataDir = folder.path();
    options.renderer.pictureCacheDir = folder.path() / "cache";
    options.sound = false;
    auto backend = makeSdlBackend(options, log, mixer);
    ASSERT_NE(backend, nullptr);
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0].level, LogLevel::Warning);
    EXPECT_TRUE(capture.contains("HOME is not an absolute folder (\"relative-home\")"));
}

TEST(SdlPlatform, LanguageComesFromThePreferredLocaleUnlessOverridden) {
    test::ScopedEnv env;
    // These variables could outrank or add to LANG on the machine running the test, so they are
    // cleared to let LANG decide.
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
    // Taking the override away brings back the environment's answer, and "C" names no language,
    // hence Unknown.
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

ShareNoticeTexts russian() {
    return {"Картинка {file} сохранена в {folder}.", "Картинка {file} скачана.",
            "Не удалось сохранить картинку.", "Текст скопирован."};
}

// The notice is the game's sentence naming the file and its folder as the player knows it, the
// text goes to the clipboard. The game writes the folder and the name with a slash between, so
// a folder given with a slash at its end must not show two.
TEST_F(DesktopShareSheetTest, TheNoticeNamesTheFileAndItsFolderInTheSentenceHandedOver) {
    folder.write("img_20000.png", "png bytes");
    const std::filesystem::path home = folder.path().parent_path();
    DesktopShareSheet sheet(clipboard, log, {}, home);
    sheet.setNoticeTexts(russian());
    std::vector<std::string> shown;
    sheet.setNoticeHandler([&](const std::string& notice) { shown.push_back(notice); });

    sheet.share({"My score: 3 buckets", folder.path().string() + "//img_20000.png"});
    EXPECT_EQ(clipboard.text(), "My score: 3 buckets");
    const std::string where = "~/" + folder.path().filename().string();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Картинка img_20000.png сохранена в " + where + ".");
    EXPECT_EQ(sheet.lastNotice(), shown[0]);
    EXPECT_EQ(capture.count(LogLevel::Error), 0);

    EXPECT_EQ(sheet.shareWithNotice({"Just text", std::nullopt}), "Текст скопирован.");
    EXPECT_EQ(clipboard.text(), "Just text");
    EXPECT_EQ(sheet.shares(), 2);
}

TEST(UserFolderName, TheHomeFolderIsATildeAndThePathIsTidy) {
    using P = std::filesystem::path;
    struct Case {
        const char* folder;
        std::optional<P> home;
        const char* shown;
    };
    const Case cases[] = {
        {"/home/ann/.local/share/brindlewick/", P("/home/ann"), "~/.local/share/brindlewick"},
        {"/home/ann//.local/./share/x/../brindlewick", P("/home/ann/"),
         "~/.local/share/brindlewick"},
        {"/home/ann", P("/home/ann"), "~"},
        {"/home/annie/games", P("/home/ann"), "/home/annie/games"},
        {"/srv/data/", std::nullopt, "/srv/data"},
        {"/srv/data", P("/"), "/srv/data"},
        {"/", P("/home/ann"), "/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(userFolderName(c.folder, c.home), c.shown) << c.folder;
}

// The browser's download takes the picture on; where it cannot, or the picture is not there,
// the notice says the picture could not be saved and the log says why.
TEST_F(DesktopShareSheetTest, ADeliveryOrAMissingPictureGivesItsOwnSentence) {
    const auto picture = folder.write("img_5.png", "png bytes");
    std::optional<bool> answer = true;
    std::vector<std::filesystem::path> delivered;
    DesktopShareSheet sheet(clipboard, log, [&](const std::filesystem::path& file) {
        delivered.push_back(file);
        return answer;
    });
    sheet.setNoticeTexts(russian());
    EXPECT_EQ(sheet.shareWithNotice({"Milk!", picture}), "Картинка img_5.png скачана.");
    EXPECT_EQ(delivered, std::vector<std::filesystem::path>{picture});
    answer = false;
    EXPECT_EQ(sheet.shareWithNotice({"Milk!", picture}), "Не удалось сохранить картинку.");
    EXPECT_EQ(clipboard.text(), "Milk!");

    EXPECT_EQ(sheet.shareWithNotice({"Text", folder.path() / "gone.png"}),
              "Не удалось сохранить картинку.");
    EXPECT_EQ(delivered.size(), 2u) << "nothing to deliver";
    EXPECT_EQ(clipboard.text(), "Text");
    EXPECT_EQ(capture.count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.contains("gone.png"));
}

// Before the game hands its sentences over, the notice is only the picture's place, which needs
// no words; a share of text alone shows nothing.
TEST_F(DesktopShareSheetTest, WithoutTheGamesSentencesOnlyThePlaceIsShown) {
    const auto picture = folder.write("img_7.png", "png bytes");
    DesktopShareSheet sheet(clipboard, log, {}, std::nullopt);
    std::vector<std::string> shown;
    sheet.setNoticeHandler([&](const std::string& notice) { shown.push_back(notice); });
    sheet.share({"Milk!", picture});
    sheet.share({"Milk!", std::nullopt});
    EXPECT_EQ(shown, std::vector<std::string>{picture.lexically_normal().string()});
}

TEST(SdlPlatform, ScreenSleepNeverSleepTurnsTheScreensaverOff) {
    Log log;
    Mixer mixer(48000, log);
    auto backend = makeSdlBackend({}, log, mixer);
    ASSERT_NE(backend, nullptr);
    backend->screenSleep().setSleepTimeout(ScreenSleep::kNeverSleep);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    EXPECT_EQ(backend->screenSleep().sleepTimeout(), ScreenSleep::kNeverSleep);
    // SDL's screensaver switch is shared by the whole process, so this also leaves it on for
    // whatever runs next.
    backend->screenSleep().setSleepTimeout(ScreenSleep::kSystemSetting);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

}  // namespace
}  // namespace bw
