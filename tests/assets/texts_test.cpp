// Checks the text resource "Localization" as the text source reads it: the first entry sets the
// six language columns, every label has English and Russian, the policy window's four texts exist
// in all six languages, and no text would come out as entity markup.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/text_resource.h"
#include "util/xml_text.h"

namespace {

const std::vector<std::string> kLanguages = {"EN", "RU", "CN", "JP", "DE", "PT"};
const std::vector<std::string> kPolicyKeys = {"header_text", "main_text", "main_text_policy",
                                              "button_ok"};

class Texts : public ::testing::Test {
  protected:
    void SetUp() override {
        bw::Log log;
        std::optional<std::string> text = bw::loadTextResource("Localization", log);
        ASSERT_TRUE(text.has_value());
        ASSERT_TRUE(xml_.parse(*text)) << "Localization.xml: " << xml_.error();
        root_ = xml_.root();
        ASSERT_TRUE(root_.first_child());
    }
    std::vector<pugi::xml_node> entries() const {
        std::vector<pugi::xml_node> out;
        for (pugi::xml_node n : root_.children())
            if (n.type() == pugi::node_element) out.push_back(n);
        return out;
    }
    bw::XmlText xml_;
    pugi::xml_node root_;
};

TEST_F(Texts, FirstEntryDefinesTheSixLanguageColumns) {
    std::vector<std::string> columns;
    for (pugi::xml_attribute a : entries().front().attributes())
        columns.push_back(a.name());
    EXPECT_EQ(columns, kLanguages);
}

TEST_F(Texts, EveryEntryHasEnglishAndRussianAndNoOtherColumns) {
    std::set<std::string> keys;
    for (pugi::xml_node entry : entries()) {
        const std::string name = entry.name();
        EXPECT_TRUE(keys.insert(name).second) << name << " is listed twice";
        for (const char* language : {"EN", "RU"})
            EXPECT_TRUE(*entry.attribute(language).value()) << name << " lacks " << language;
        // A language without its attribute would have no such entry at all (an empty label on
        // a German device); an empty attribute reads the English text.
        for (const std::string& language : kLanguages)
            EXPECT_TRUE(entry.attribute(language.c_str())) << name << " has no " << language;
        for (pugi::xml_attribute a : entry.attributes()) {
            EXPECT_NE(std::find(kLanguages.begin(), kLanguages.end(), a.name()), kLanguages.end())
                << name << ": " << a.name() << " is not a language";
            // The text source hands texts out as inner markup: "&" would show as "&amp;".
            EXPECT_EQ(bw::innerMarkup(a.value()), a.value()) << name << " " << a.name();
        }
    }
}

TEST_F(Texts, PolicyWindowTextsExistInEveryLanguage) {
    for (const std::string& language : kLanguages) {
        std::set<std::string> found;
        for (const pugi::xpath_node& hit : root_.select_nodes(("*[@" + language + "]").c_str()))
            if (*hit.node().attribute(language.c_str()).value()) found.insert(hit.node().name());
        for (const std::string& key : kPolicyKeys)
            EXPECT_TRUE(found.count(key)) << key << " has no " << language << " text";
    }
}

TEST_F(Texts, SceneLabelsAreThere) {
    // A sample from every scene, so a lost block shows.
    for (const char* key :
         {"menu_play", "menu_more_games", "menu_privacy_policy", "sel_free_mode", "sel_timed_mode",
          "sel_start", "sel_animal_cow", "sel_animal_horse", "sel_locked", "game_level",
          "game_flavour_mandms", "game_machine", "share_button", "share_back", "share_time_up",
          "share_try_again", "popup_yes",
          "popup_no", "popup_unlock_animal", "ads_skip", "ads_video_not_available"})
        EXPECT_TRUE(root_.child(key)) << key;
}

}  // namespace
