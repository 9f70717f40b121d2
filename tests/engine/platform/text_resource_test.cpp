/*
 * Tests loading an XML text by its bare name: the loader adds .xml, reads the file from the given
 * folder or from its default place, and returns nothing, with a line in the log, when it cannot.
 * The fixture gives each test its own folder and its own captured log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/text_resource.h"
#include "support/temp_folder.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

class TextResource : public ::testing::Test {
  protected:
    test::TempFolder temp{"text_resource"};
    // Members are built in this order: folder needs temp, and log needs capture's sink.
    const fs::path& folder = temp.path();
    LogCapture capture;
    Log log{capture.sink()};
};

TEST_F(TextResource, TheLocalisationTableLoadsByName) {
    const auto text = loadTextResource("Localization", log);
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find('<'), std::string::npos);
    EXPECT_TRUE(capture.lines.empty());
}

TEST_F(TextResource, ReadsTheBytesAsTheyAre) {
    std::ofstream(folder / "Notes.xml", std::ios::binary) << "<a>\r\nмолоко</a>";
    EXPECT_EQ(loadTextResource("Notes", folder, log), "<a>\r\nмолоко</a>");
}

TEST_F(TextResource, NamesWithFoldersOrNoNameAreRefusedInOneLine) {
    std::ofstream(folder / "Inside.xml") << "<a/>";
    for (const char* name : {"", "a/b", "..", "../Inside", "sub\\Inside", "x..y"}) {
        capture.lines.clear();
        EXPECT_FALSE(loadTextResource(name, folder, log).has_value()) << name;
        ASSERT_EQ(capture.lines.size(), 1u) << name;
        EXPECT_EQ(capture.lines[0].level, LogLevel::Error);
        // An empty name cannot be looked for in the line, since every string contains it.
        if (*name) {
            EXPECT_TRUE(capture.contains(name)) << capture.lines[0].text;
        }
    }
}

TEST_F(TextResource, AMissingOrUnreadableFileIsNamed) {
    EXPECT_FALSE(loadTextResource("Nowhere", folder, log).has_value());
    // A folder with the right name exists but cannot be read as a file.
    fs::create_directories(folder / "Folder.xml");
    EXPECT_FALSE(loadTextResource("Folder", folder, log).has_value());
    ASSERT_EQ(capture.lines.size(), 2u);
    EXPECT_TRUE(capture.contains((folder / "Nowhere.xml").string()));
    EXPECT_TRUE(capture.contains((folder / "Folder.xml").string()));
}

}  // namespace
}  // namespace bw
