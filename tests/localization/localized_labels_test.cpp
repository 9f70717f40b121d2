// Localized labels: templates and their rules, special replacements, which label gets the text,
// and the screen-wide tool.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "localization/localized_labels.h"
#include "support/game_fixture.h"
#include "support/temp_folder.h"

namespace bw::test {
namespace {

using Substitute = DLocalizeMe::Substitute;

struct Labels : ::testing::Test, GameFixture {
    TempFolder temp{"labels"};
    DTextSource* source = nullptr;

    // The table is written to a temporary folder, so these tests do not depend on the wording of
    // the game's own texts. Resource and folder can be set after the component is added because
    // the table is read at the first lookup.
    Labels() {
        temp.write("Labels.xml", R"(<t>
            <n EN="3" RU="три"/>
            <total EN="5"/>
            <score EN="from the table"/>
            <hello EN="Hello"/>
        </t>)");
        source = &engine.createObject("texts").addComponent<DTextSource>();
        source->resource = "Labels";
        source->resourceFolder = temp.path();
    }

    // Makes a label that still reads "before". Its text is resolved on the first frame or by a
    // direct call to Init(), so a test can tell an untouched label from a resolved one.
    DLocalizeMe& label(const std::string& code, std::vector<Substitute> rules = {}) {
        GameObject& o = engine.createObject("label");
        o.addComponent<Text>("before");
        auto& me = o.addComponent<DLocalizeMe>();
        me.textSource = Ref<DTextSource>(source);
        me.code = code;
        me.substitutes = std::move(rules);
        return me;
    }
    static std::string shown(DLocalizeMe& me) { return me.getComponent<Text>()->text(); }
};

TEST_F(Labels, AKeyShowsItsTextAtStart) {
    DLocalizeMe& me = label("hello");
    EXPECT_EQ(shown(me), "before");
    frame();
    EXPECT_EQ(shown(me), "Hello");
}

TEST_F(Labels, TemplatesAndTheirRules) {
    // A rule pairs a token in the template with a table key, and each occurrence of the token is
    // replaced. An empty token must change nothing, although an empty string can be found at every
    // position. In the overlap case the first two "{n}" become "5" and the third is left over, as
    // one "{n}" does not match the token.
    const struct {
        const char* code;
        std::vector<Substitute> rules;
        const char* text;
    } cases[] = {
        {"{n} of {total}", {{"{n}", "n"}, {"{total}", "total"}}, "3 of 5"},
        {"{n} and {n}", {{"{n}", "n"}}, "3 and 3"},
        {"nothing here", {{"{n}", "n"}}, "nothing here"},
        {"hello", {{"{n}", "n"}}, "hello"},  // with rules the code is the template, not a key
        {"keep {n}", {{"  ", "n"}, {"", "n"}}, "keep {n}"},
        {"{n}{n}{n}", {{"{n}{n}", "total"}}, "5{n}"},  // left to right, no overlap
        {"{n}", {{"{n}", "missing"}}, ""},             // a missing key reads empty
    };
    for (const auto& c : cases) {
        DLocalizeMe& me = label(c.code, c.rules);
        me.Init();
        EXPECT_EQ(shown(me), c.text) << c.code;
    }
}

TEST_F(Labels, SpecialReplacementsWinOverKeysAndCanBeRemoved) {
    // Counts how often the replacement is called. The number goes into the text, so a cached
    // result would show as a repeated "(1)".
    int calls = 0;
    // The table has a "score" entry too, so this also shows which of the two is preferred.
    Substitute::RegisterSpecial(engine, "score",
                                [&] { return "42 (" + std::to_string(++calls) + ")"; });
    DLocalizeMe& me = label("Score: {s}", {{"{s}", "score"}});
    me.Init();
    EXPECT_EQ(shown(me), "Score: 42 (1)");
    me.Init();  // asked afresh each time
    EXPECT_EQ(shown(me), "Score: 42 (2)");

    // Registering a key again replaces the earlier function.
    Substitute::RegisterSpecial(engine, "score", [] { return std::string("replaced"); });
    me.Init();
    EXPECT_EQ(shown(me), "Score: replaced");

    // An empty function removes the replacement, and the key goes back to its table text.
    Substitute::RegisterSpecial(engine, "score", {});
    me.Init();
    EXPECT_EQ(shown(me), "Score: from the table");

    Engine other(log);  // the replacements are the engine's own
    Substitute::RegisterSpecial(engine, "score", [] { return std::string("mine"); });
    Substitute rule{"{s}", "score"};
    // Apply() is called directly here, without a label, so the engine passed in is what decides
    // which replacements count.
    EXPECT_EQ(rule.Apply(engine, source, "{s}"), "mine");
    // The second engine gets its own source on the same file, so the two results differ only
    // through the replacement registered with the first engine.
    auto& otherSource = other.createObject("t").addComponent<DTextSource>();
    otherSource.resource = "Labels";
    otherSource.resourceFolder = temp.path();
    EXPECT_EQ(rule.Apply(other, &otherSource, "{s}"), "from the table");
}

TEST_F(Labels, TheRichLabelWinsAndNoLabelIsFine) {
    GameObject& both = engine.createObject("both");
    // With both kinds of label on one object the rich one is written and the plain one must keep
    // its text.
    both.addComponent<Text>("plain");
    both.addComponent<RichText>("rich");
    auto& me = both.addComponent<DLocalizeMe>();
    me.textSource = Ref<DTextSource>(source);
    me.code = "hello";
    // This object has no label at all, and Init() must pass over it without a log line.
    GameObject& bare = engine.createObject("bare");
    auto& none = bare.addComponent<DLocalizeMe>();
    none.textSource = Ref<DTextSource>(source);
    none.code = "hello";
    frame();
    EXPECT_EQ(both.getComponent<RichText>()->text(), "Hello");
    EXPECT_EQ(both.getComponent<Text>()->text(), "plain");
    EXPECT_TRUE(capture.lines.empty());
}

TEST_F(Labels, WithoutASourceTheSharedOneIsRead) {
    GameObject& o = engine.createObject("label");
    Text& t = o.addComponent<Text>("");
    o.addComponent<DLocalizeMe>().code = "menu_play";
    frame();
    EXPECT_EQ(t.text(), DLocalizationManager::Instance(engine).GetLocalText("menu_play"));
    // The check above reads both sides from the same source and would also pass with two empty
    // strings, so this one makes sure that a text was found.
    EXPECT_FALSE(t.text().empty());
    // Nothing in the test created this object: the first use of the shared source did.
    EXPECT_NE(engine.find("Auto_DLocalizationManager"), nullptr);
}

TEST_F(Labels, TheScreenToolFillsBothListsFromTheSharedSource) {
    // Must come before the frame, since the shared source takes the device language at its first
    // lookup.
    language.value = SystemLanguage::Russian;
    GameObject& screen = engine.createObject("screen");
    Text& plain = engine.createObject("a", &screen).addComponent<Text>("");
    RichText& rich = engine.createObject("b", &screen).addComponent<RichText>("");
    auto& tool = screen.addComponent<GUILocalizationTool>();
    tool.localizedTexts = {{"share_back", Ref<Text>(plain)}};
    // The second entry has a key but no label to write to, and the tool has to skip it without
    // failing.
    tool.localizedTextMPs = {{"share_button", Ref<RichText>(rich)}, {"share_back", {}}};
    // A tool with both lists empty must get through its start as well.
    auto& empty = engine.createObject("empty").addComponent<GUILocalizationTool>();
    (void)empty;
    frame();
    EXPECT_EQ(plain.text(), "Назад");
    EXPECT_EQ(rich.text(), "Поделиться");
}

}  // namespace
}  // namespace bw::test
