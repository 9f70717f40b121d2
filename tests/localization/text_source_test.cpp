// The XML text source: columns from the first entry, the language's entries, key texts, the
// Russian log lines, and what a missing or malformed resource does.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "localization/text_source.h"
#include "support/game_fixture.h"
#include "support/temp_folder.h"

namespace bw::test {
namespace {

using L = SystemLanguage;

const char* kDuplicate = "В словаре локализации есть дубликаты! Они будут пропущены.";
// Only the start of its log line. The text of the key follows it, as in "[title]", so the tests
// append that before comparing.
const char* kMissing = "Не найден ключ локализации: ";
const char* kUnknownLanguage = "Язык сменён на неизвестый, будет использован язык по умолчанию.";

struct TextSourceFixture : ::testing::Test, GameFixture {
    TempFolder temp{"text_source"};

    // Writes the table and returns a source that has not read it yet. Each call writes the same
    // file, so a source made earlier but not yet built would read the newer content.
    DTextSource& source(const std::string& xml, L device = L::English) {
        temp.write("Table.xml", xml);
        language.value = device;
        auto& s = engine.createObject("texts").addComponent<DTextSource>();
        s.resource = "Table";
        s.resourceFolder = temp.path();
        return s;
    }
    // Counts the captured lines that match in both level and whole text. A line with anything
    // added does not count.
    int lines(LogLevel level, const std::string& text) const {
        int n = 0;
        for (const auto& l : capture.lines)
            n += l.level == level && l.text == text;
        return n;
    }
};

TEST_F(TextSourceFixture, KeyColumnsMakeTwoPartKeys) {
    // The first entry decides the columns: EN and RU are language codes, so ctx becomes a part of
    // the key. The second entry is therefore stored as "title" plus "menu", and "title" alone does
    // not find it.
    DTextSource& s = source(R"(<t>
        <first EN="one" RU="один" ctx="x"/>
        <title EN="Menu title" RU="Заголовок" ctx="menu"/>
    </t>)");
    // Nothing is loaded until the first lookup, so the count starts at zero.
    EXPECT_EQ(s.KeysTotal(), 0);
    EXPECT_EQ(s.GetLocalText("title", {"menu"}), "Menu title");
    EXPECT_EQ(s.languageCodes, (std::vector<std::string>{"EN", "RU"}));
    EXPECT_EQ(s.extraKeys, (std::vector<std::string>{"ctx"}));
    EXPECT_EQ(s.GetLocalText("title"), "");
    EXPECT_EQ(lines(LogLevel::Error, std::string(kMissing) + "[title]"), 1);
    EXPECT_EQ(s.GetLocalText("nothing", {"b", "c"}), "");
    EXPECT_EQ(lines(LogLevel::Error, std::string(kMissing) + "[nothing], b, c"), 1);
    EXPECT_EQ(s.KeysTotal(), 2);  // missing keys are never added
}

TEST_F(TextSourceFixture, OnlyEntriesOfTheLanguageExistAndEmptyTextsFallBackToEnglish) {
    // An entry exists for Russian if it has an RU attribute, even an empty one. That drops
    // english_only and leaves three keys. An empty RU text is replaced by the EN text where there
    // is one.
    DTextSource& s = source(R"(<t>
        <a EN="A" RU="А"/>
        <english_only EN="only English"/>
        <empty EN="English instead" RU=""/>
        <nothing RU=""/>
    </t>)",
                            L::Russian);
    EXPECT_EQ(s.GetLocalText("a"), "А");
    EXPECT_EQ(s.GetLocalText("english_only"), "");
    EXPECT_EQ(s.GetLocalText("empty"), "English instead");
    EXPECT_EQ(s.GetLocalText("nothing"), "");  // present, with no text anywhere
    EXPECT_EQ(s.KeysTotal(), 3);
    EXPECT_EQ(s.language, "RU");
}

TEST_F(TextSourceFixture, TextsComeOutAsInnerMarkup) {
    // Ampersands and angle brackets stay escaped in the result, while quotes and the numeric line
    // break are decoded. The k column is no language code, so it is part of the key and is matched
    // in its escaped form too.
    DTextSource& s = source(
        "<t><a EN=\"salt &amp; pepper &lt;3 &gt; &quot;q&quot; "
        "&apos;s&apos;\nnext&#10;line\" k=\"&amp;\"/></t>");
    s.Init(false);
    EXPECT_EQ(s.GetLocalText("a", {"&amp;"}), "salt &amp; pepper &lt;3 &gt; \"q\" 's'\nnext\nline");
}

TEST_F(TextSourceFixture, DuplicatesKeepTheFirstAndAreLoggedOnceEach) {
    DTextSource& s = source(R"(<t>
        <a EN="first"/><b EN="b"/><a EN="second"/><a EN="third"/>
    </t>)");
    EXPECT_EQ(s.GetLocalText("a"), "first");
    // Three entries share the key "a": the first is kept and the other two give one line each.
    EXPECT_EQ(lines(LogLevel::Info, kDuplicate), 2);
    EXPECT_EQ(s.KeysTotal(), 2);
}

TEST_F(TextSourceFixture, IndexLookupsFollowDocumentOrder) {
    // The comment, the loose text and the entry without an EN attribute take up no index, so "why"
    // is at 1 and the count is 2.
    DTextSource& s = source(R"(<t><z EN="zed"/><!-- note --><y EN="why"/>text<x RU="икс"/></t>)");
    EXPECT_EQ(s.GetLocalText(0), "zed");
    EXPECT_EQ(s.GetLocalText(1), "why");
    EXPECT_EQ(s.GetLocalText(-1), "");
    // The count itself is one past the last valid index. Both out-of-range lookups return an empty
    // text and, unlike a missing key, log nothing.
    EXPECT_EQ(s.GetLocalText(s.KeysTotal()), "");
    EXPECT_EQ(s.KeysTotal(), 2);
    EXPECT_TRUE(capture.lines.empty());
}

TEST_F(TextSourceFixture, DeviceLanguagesMapToTheSixCodesElseEnglish) {
    const char* xml = R"(<t><k EN="en" RU="ru" CN="cn" JP="jp" DE="de" PT="pt"/></t>)";
    const struct {
        L device;
        const char* text;
    } cases[] = {
        {L::English, "en"},
        {L::Russian, "ru"},
        {L::ChineseSimplified, "cn"},
        {L::Japanese, "jp"},
        {L::German, "de"},
        {L::Portuguese, "pt"},
        {L::Korean, "en"},
        {L::Ukrainian, "en"},
        {L::French, "en"},
        {L::ChineseTraditional, "en"},
    };
    // Each case needs a new source, because one that is built keeps the language it was built
    // with.
    for (const auto& c : cases)
        EXPECT_EQ(source(xml, c.device).GetLocalText("k"), c.text) << toString(c.device);
}

TEST_F(TextSourceFixture, ALanguageThatIsNoColumnReadsEnglish) {
    // JP is a known code, but the first entry has no such column.
    DTextSource& s = source(R"(<t><k EN="en" DE="de"/><j EN="e" JP="j"/></t>)", L::Japanese);
    // The JP attribute of the second entry adds no column, since the columns were fixed by the
    // first.
    EXPECT_EQ(s.GetLocalText("k"), "en");
    EXPECT_EQ(s.language, "EN");
    EXPECT_TRUE(capture.lines.empty());
}

TEST_F(TextSourceFixture, ChangeLanguage) {
    const char* xml = R"(<t><k EN="en" RU="ru" DE="de"/></t>)";
    DTextSource& runtime = source(xml);
    runtime.ChangeLanguage("DE");  // the device language wins
    EXPECT_EQ(runtime.GetLocalText("k"), "en");

    // Before any table the code list is empty, so every code counts as unknown.
    EXPECT_EQ(lines(LogLevel::Info, kUnknownLanguage), 1);

    DTextSource& fixed = source(xml);
    // With this switched off the device language no longer overrides the one asked for.
    fixed.runtimeLanguageDefinition = false;
    // This lookup has to come before the change: it builds the table and with it the list of
    // codes, without which "DE" would count as unknown.
    EXPECT_EQ(fixed.GetLocalText("k"), "en");
    fixed.ChangeLanguage("DE");
    EXPECT_EQ(fixed.GetLocalText("k"), "de");
    EXPECT_EQ(lines(LogLevel::Info, kUnknownLanguage), 1);
    fixed.ChangeLanguage("PT");  // a code, but no column of this table
    EXPECT_EQ(lines(LogLevel::Info, kUnknownLanguage), 2);
    // An unknown code does not keep the German set before it but goes back to English, and the
    // next lookup follows without a forced Init().
    EXPECT_EQ(fixed.language, "EN");
    EXPECT_EQ(fixed.GetLocalText("k"), "en");
}

TEST_F(TextSourceFixture, ATableIsBuiltOnceUnlessForced) {
    DTextSource& s = source(R"(<t><k EN="old"/></t>)");
    EXPECT_EQ(s.GetLocalText("k"), "old");
    temp.write("Table.xml", R"(<t><k EN="new"/></t>)");
    // The file has changed, but a built source does not look at it again.
    EXPECT_EQ(s.GetLocalText("k"), "old");
    s.Init(true);
    EXPECT_EQ(s.GetLocalText("k"), "new");
}

TEST_F(TextSourceFixture, KeyTextAndHash) {
    using Key = DTextSource::Key;
    EXPECT_EQ(Key().ToString(), "");
    EXPECT_EQ(Key(std::vector<std::string>{}).ToString(), "");
    EXPECT_EQ(Key("a").ToString(), "[a]");
    EXPECT_EQ(Key(std::vector<std::string>{"a", "b", "c"}).ToString(), "[a], b, c");
    Key::EqualityComparer eq;
    EXPECT_TRUE(eq(Key("a"), Key(std::vector<std::string>{"a"})));
    EXPECT_FALSE(eq(Key("a"), Key("A")));
    EXPECT_FALSE(eq(Key(), Key()));  // a key without parts equals nothing
    // The number of parts counts, so a trailing empty part makes a different key.
    EXPECT_FALSE(eq(Key("a"), Key(std::vector<std::string>{"a", ""})));
    // Cut to 32 bits, matching the width of the key's hash, as std::hash may give a wider value.
    const auto h = [](const std::string& s) {
        return static_cast<std::uint32_t>(std::hash<std::string>{}(s));
    };
    // Starts from 19, then multiplies by 31 and adds the hash of each part in turn. The sum is
    // unsigned so that overflow wraps, and it is converted to signed only for the comparison.
    // Without parts the 19 is left as it is.
    const std::uint32_t expected = (19u * 31u + h("a")) * 31u + h("b");
    EXPECT_EQ(Key::EqualityComparer::hash(Key(std::vector<std::string>{"a", "b"})),
              static_cast<std::int32_t>(expected));
    EXPECT_EQ(Key::EqualityComparer::hash(Key(std::vector<std::string>{})), 19);
}

TEST_F(TextSourceFixture, AMissingResourceIsOneLineAndTheKeysShow) {
    // Another file is put in the folder, so what is missing is the named resource and not the
    // folder.
    temp.write("Other.xml", "<t/>");
    auto& s = engine.createObject("texts").addComponent<DTextSource>();
    s.resource = "Nowhere";
    s.resourceFolder = temp.path();
    // Without a table the key itself is shown, which differs from a built table, where a missing
    // key reads empty. A key of one part appears bare and a longer one in its bracketed form.
    EXPECT_EQ(s.GetLocalText("menu_play"), "menu_play");
    EXPECT_EQ(s.GetLocalText("title", {"menu"}), "[title], menu");
    // An index has no key text to fall back on.
    EXPECT_EQ(s.GetLocalText(0), "");
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0].level, LogLevel::Error);
    EXPECT_NE(capture.lines[0].text.find("Nowhere"), std::string::npos);
    EXPECT_FALSE(s.inited());
}

TEST_F(TextSourceFixture, AMalformedResourceNamesItAndTheLine) {
    DTextSource& s = source("<t>\n  <a EN=\"x\"/>\n  <b EN=\"y\">\n</t>\n");
    // The first entry is well formed, yet it is not kept: a table that breaks off later yields no
    // entries at all.
    EXPECT_EQ(s.GetLocalText("a"), "a");
    EXPECT_EQ(s.GetLocalText("b"), "b");
    ASSERT_EQ(capture.lines.size(), 1u);
    const std::string& line = capture.lines[0].text;
    EXPECT_NE(line.find("'Table'"), std::string::npos) << line;
    EXPECT_NE(line.find("line 4"), std::string::npos) << line;
    // Mended, the next lookup reads it.
    temp.write("Table.xml", "<t><a EN=\"x\"/></t>");
    EXPECT_EQ(s.GetLocalText("a"), "x");
}

// Every lookup of an unbuilt source tries the resource again, however many sources read it
// (the scenes each make their own); the log has one line per file and cause in the run.
TEST_F(TextSourceFixture, ABrokenResourceIsTriedAtEveryLookupAndLoggedOncePerCause) {
    DTextSource& first = source("<t><a EN=\"x\">");
    DTextSource& second = source("<t><a EN=\"x\">");
    // Six failed lookups through two sources must add up to a single line.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(first.GetLocalText("a"), "a");
        EXPECT_EQ(second.GetLocalText("a"), "a");
    }
    EXPECT_EQ(capture.count(LogLevel::Error), 1);
    temp.write("Table.xml", "<t>\n<a EN=\"x\"/></u>");  // broken another way: its own line
    EXPECT_EQ(first.GetLocalText("a"), "a");
    EXPECT_EQ(second.GetLocalText("a"), "a");
    EXPECT_EQ(capture.count(LogLevel::Error), 2);
    std::filesystem::remove(temp.path() / "Table.xml");  // and gone: one more
    EXPECT_EQ(first.GetLocalText("a"), "a");
    EXPECT_EQ(second.GetLocalText("a"), "a");
    EXPECT_EQ(capture.count(LogLevel::Error), 3);
    temp.write("Table.xml", "<t><a EN=\"x\"/></t>");
    // The earlier failures leave nothing behind that would stop a source from building once the
    // file is good.
    EXPECT_EQ(second.GetLocalText("a"), "x");
    EXPECT_TRUE(second.inited());
}

TEST_F(TextSourceFixture, BrokenInputsNeverCrash) {
    const char* cases[] = {
        "",
        "<",
        "<t",
        "<t><a EN=\"x></t>",
        "<t><a EN='x' EN='y'/></t>",
        "<t>&bogus;</t>",
        "\xEF\xBB\xBF<t><a EN=\"bom\"/></t>",
        "<t/>",
        "<t>text only</t>",
        "<!DOCTYPE t><t><a EN=\"d\"/></t>",
    };
    for (const char* xml : cases) {
        capture.lines.clear();
        DTextSource& s = source(xml);
        s.GetLocalText("a");
        // At most one line, and not exactly one: some of these inputs are well formed, and a cause
        // already logged for this file is not logged again.
        EXPECT_LE(capture.lines.size(), 1u) << xml;
    }
    // Elements nested 20000 deep and never closed. A reader that recursed once per level could run
    // out of stack here, where a normal parse error is expected.
    std::string deep;
    for (int i = 0; i < 20000; ++i)
        deep += "<d>";
    capture.lines.clear();
    EXPECT_EQ(source("<t>" + deep).GetLocalText("a"), "a");
    EXPECT_EQ(capture.lines.size(), 1u);
    // The same number of elements side by side, which is valid, so the last one must be found and
    // every entry counted.
    std::string wide = "<t>";
    for (int i = 0; i < 20000; ++i)
        wide += "<k" + std::to_string(i) + " EN=\"" + std::to_string(i) + "\"/>";
    DTextSource& big = source(wide + "</t>");
    EXPECT_EQ(big.GetLocalText("k19999"), "19999");
    EXPECT_EQ(big.KeysTotal(), 20000);
}

TEST_F(TextSourceFixture, TheSharedInstance) {
    // No shared source exists yet, so this call creates one and also builds its table.
    DLocalizationManager& made = DLocalizationManager::Instance(engine);
    EXPECT_EQ(made.gameObject().name(), "Auto_DLocalizationManager");
    EXPECT_EQ(made.resource, "Localization");
    EXPECT_TRUE(made.inited());
    EXPECT_EQ(&DLocalizationManager::Instance(engine), &made);
    EXPECT_FALSE(made.GetLocalText("menu_play").empty());

    // Removed at once, so that the next call cannot find the old instance and has to pick the one
    // placed by hand.
    engine.destroyImmediate(made.gameObject());
    auto& placed = engine.createObject("placed").addComponent<DLocalizationManager>();
    placed.resource = "Localization";
    EXPECT_EQ(&DLocalizationManager::Instance(engine), &placed);
    EXPECT_FALSE(placed.inited());  // found, not initialised: its first lookup does that
}

}  // namespace
}  // namespace bw::test
