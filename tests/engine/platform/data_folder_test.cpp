#include "engine/platform/data_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>
#include "support/temp_folder.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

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
    EXPECT_TRUE(fallback.is_absolute());
    EXPECT_EQ(fallback.filename(), "brindlewick");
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
        std::ofstream(path / "img_1.png") << "png";
    }
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace bw
