// Checks the text resource "Localization" as the text source reads it: the first entry sets the
// six language columns, every label has English and Russian, the policy window's four texts exist
// in all six languages, and no text would come out as entity markup.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/data_folders.h"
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

// The privacy policy page is made from the table at build time: every policy_page_* text, in
// English and Russian, is on it, each paragraph of a text as a paragraph, and the page fetches
// nothing (it must open from a folder, a package or a browser's offline cache alike).
TEST_F(Texts, ThePolicyPageCarriesEveryOneOfItsTextsAndFetchesNothing) {
    std::ifstream in(bw::pagesFolder() / "privacy.html", std::ios::binary);
    ASSERT_TRUE(in) << "no page in " << bw::pagesFolder();
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto html = [](std::string text) {
        std::string out;
        for (const char c : text)
            out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
        return out;
    };
    int keys = 0;
    for (pugi::xml_node entry : entries()) {
        const std::string name = entry.name();
        if (name.rfind("policy_page_", 0) != 0) continue;
        ++keys;
        for (const char* language : {"EN", "RU"}) {
            std::string text = entry.attribute(language).value();
            ASSERT_FALSE(text.empty()) << name << " " << language;
            std::size_t from = 0;
            for (std::size_t end = 0; end != std::string::npos; from = end + 1) {
                end = text.find('\n', from);
                const std::string part = html(text.substr(from, end - from));
                const bool heading = name.ends_with("_heading") || name == "policy_page_title" ||
                                     name == "policy_page_language";
                EXPECT_NE(page.find(heading ? part : "<p>" + part + "</p>"), std::string::npos)
                    << name << " " << language << ": " << part;
            }
        }
    }
    EXPECT_GE(keys, 11) << "the language, title, introduction and four headed sections";
    for (const char* fetch : {"src=", "http:", "https:", "@import", "url("})
        EXPECT_EQ(page.find(fetch), std::string::npos) << fetch;
    for (const char* lang : {"<article id=\"en\" lang=\"en\"", "<article id=\"ru\" lang=\"ru\""})
        EXPECT_NE(page.find(lang), std::string::npos) << lang;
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
