#include "engine/platform/data_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>
#include "support/temp_folder.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// The returned function owns a copy of the map. A missing name gives nullopt while a name set to
// "" gives an empty string, so both cases can be tested.
EnvLookup envOf(std::map<std::string, std::string, std::less<>> vars) {
    return [vars](std::string_view name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

TEST(DefaultDataFolder, XdgDataHomeWhenAbsoluteElseHomeShare) {
    EXPECT_EQ(defaultDataFolder(envOf({{"XDG_DATA_HOME", "/data/x"}, {"HOME", "/home/p"}})),
              fs::path("/data/x/brindlewick"));
    // A relative XDG_DATA_HOME is invalid and ignored, as is an empty one.
    EXPECT_EQ(defaultDataFolder(envOf({{"XDG_DATA_HOME", "rel"}, {"HOME", "/home/p"}})),
              fs::path("/home/p/.local/share/brindlewick"));
    EXPECT_EQ(defaultDataFolder(envOf({{"XDG_DATA_HOME", ""}, {"HOME", "/home/p"}})),
              fs::path("/home/p/.local/share/brindlewick"));
    // Without HOME the account's home folder is used; either way the tail is the same.
    fs::path fallback = defaultDataFolder(envOf({}));
    // Only the shape is checked, as the account's home differs between machines.
    EXPECT_TRUE(fallback.is_absolute());
    EXPECT_EQ(fallback.filename(), "brindlewick");
}

// A relative HOME would put the settings under whatever folder the game was started from: it
// is ignored with one line, and the account's home is used, as for no HOME at all.
TEST(HomeFolder, AnAbsoluteHomeElseTheAccountsHome) {
    const fs::path account = homeFolder(envOf({}));
    ASSERT_TRUE(account.is_absolute()) << "the password database knows the account's home";
    struct Case {
        std::optional<std::string> home;
        fs::path expected;
        int warnings;
    };
    const Case cases[] = {
        {"/home/p", "/home/p", 0}, {std::nullopt, account, 0}, {"", account, 0},
        {"home/p", account, 1},    {".", account, 1},          {"~", account, 1},
    };
    for (const Case& c : cases) {
        const std::string shown = c.home ? "\"" + *c.home + "\"" : "unset";
        std::map<std::string, std::string, std::less<>> vars;
        if (c.home) vars["HOME"] = *c.home;
        LogCapture capture;
        Log log(capture.sink());
        EXPECT_EQ(homeFolder(envOf(vars), &log), c.expected) << shown;
        ASSERT_EQ(static_cast<int>(capture.lines.size()), c.warnings) << shown;
        if (c.warnings) {
            EXPECT_EQ(capture.lines[0].level, LogLevel::Warning);
            EXPECT_TRUE(capture.contains("HOME is not an absolute folder (\"" + *c.home + "\")"));
            EXPECT_TRUE(capture.contains(account.string()));
        }
        // The folders built on it follow, without saying it again.
        EXPECT_EQ(defaultDataFolder(envOf(vars)), c.expected / ".local/share/brindlewick") << shown;
    }
}

TEST(DesktopDataFolder, CreatedOnFirstUse) {
    const test::TempFolder temp("platform-create");
    const fs::path& root = temp.path();
    DesktopDataFolder folder(root / "a" / "b");
    EXPECT_FALSE(fs::exists(root / "a"));
    EXPECT_EQ(folder.persistentDataPath(), root / "a" / "b");
    EXPECT_TRUE(fs::is_directory(root / "a" / "b"));
    EXPECT_TRUE(folder.usable());
    EXPECT_EQ(folder.error(), "");
}

// The folder says nothing itself: its users each say what they could not do.
TEST(DesktopDataFolder, FolderThatCannotBeCreatedKeepsItsPathAndTellsWhy) {
    const test::TempFolder temp("platform-blocked");
    const fs::path& root = temp.path();
    std::ofstream(root / "file") << "x";
    DesktopDataFolder folder(root / "file" / "data");
    EXPECT_EQ(folder.persistentDataPath(), root / "file" / "data");
    EXPECT_FALSE(folder.usable());
    EXPECT_EQ(folder.error(), std::make_error_code(std::errc::not_a_directory).message());

    // Once the way is clear, the next use creates it.
    fs::remove(root / "file");
    EXPECT_EQ(folder.persistentDataPath(), root / "file" / "data");
    EXPECT_TRUE(folder.usable());
    EXPECT_EQ(folder.error(), "");
    EXPECT_TRUE(fs::is_directory(root / "file" / "data"));
}

TEST(FakeDataFolder, OwnTemporaryFolderGoesAwayWithTheDouble) {
    fs::path path;
    {
        FakeDataFolder a, b;
        path = a.persistentDataPath();
        EXPECT_TRUE(fs::is_directory(path));
        EXPECT_NE(path, b.persistentDataPath());
        // With a file inside, the clean-up has to remove the contents too.
        std::ofstream(path / "img_1.png") << "png";
    }
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace bw
