// Checks the text resource "Localization" as the text source reads it: the first entry sets the
// six language columns, every label has English and Russian, the policy window's four texts exist
// in all six languages, and no text would come out as entity markup.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/xml/xml.h"

namespace {

const std::vector<std::string> kLanguages = {"EN", "RU", "CN", "JP", "DE", "PT"};
const std::vector<std::string> kPolicyKeys = {"header_text", "main_text", "main_text_policy",
                                              "button_ok"};

class Texts : public ::testing::Test {
  protected:
    void SetUp() override {
        bw::XmlResult result = bw::readXmlFile(BW_ASSET_DIR "/texts/Localization.xml");
        ASSERT_TRUE(result.ok()) << "Localization.xml: " << result.error.toString();
        root_ = std::move(*result.root);
        ASSERT_FALSE(root_.children.empty());
    }
    bw::XmlElement root_;
};

TEST_F(Texts, FirstEntryDefinesTheSixLanguageColumns) {
    std::vector<std::string> columns;
    for (const bw::XmlAttribute& a : root_.children.front().attributes)
        columns.push_back(a.name);
    EXPECT_EQ(columns, kLanguages);
}

TEST_F(Texts, EveryEntryHasEnglishAndRussianAndNoOtherColumns) {
    std::set<std::string> keys;
    for (const bw::XmlElement& entry : root_.children) {
        EXPECT_TRUE(keys.insert(entry.name).second) << entry.name << " is listed twice";
        for (const char* language : {"EN", "RU"}) {
            const std::string* text = entry.attribute(language);
            EXPECT_TRUE(text && !text->empty()) << entry.name << " lacks " << language;
        }
        for (const bw::XmlAttribute& a : entry.attributes) {
            EXPECT_NE(std::find(kLanguages.begin(), kLanguages.end(), a.name), kLanguages.end())
                << entry.name << ": " << a.name << " is not a language";
            // The text source hands texts out as inner markup: "&" would show as "&amp;".
            EXPECT_EQ(bw::innerMarkup(a.value), a.value) << entry.name << " " << a.name;
        }
    }
}

TEST_F(Texts, PolicyWindowTextsExistInEveryLanguage) {
    for (const std::string& language : kLanguages) {
        std::set<std::string> found;
        for (const bw::XmlElement* entry : root_.select("*[@" + language + "]"))
            if (!entry->attribute(language)->empty()) found.insert(entry->name);
        for (const std::string& key : kPolicyKeys)
            EXPECT_TRUE(found.count(key)) << key << " has no " << language << " text";
    }
}

TEST_F(Texts, SceneLabelsAreThere) {
    // A sample from every scene, so a lost block shows.
    for (const char* key :
         {"menu_play", "menu_more_games", "menu_privacy_policy", "sel_free_mode", "sel_timed_mode",
          "sel_start", "sel_animal_cow", "sel_animal_horse", "sel_locked", "game_level",
          "game_flavour_mandms", "game_machine", "share_button", "share_back", "popup_yes",
          "popup_no", "popup_unlock_animal", "ads_skip", "ads_video_not_available"})
        EXPECT_NE(root_.child(key), nullptr) << key;
}

}  // namespace
