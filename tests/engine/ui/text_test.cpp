/*
 * Follows text from markup to screen in the order the data flows: tags become a list of styles
 * with one style index per character, layout breaks the characters into lines of single-style
 * runs, and the components draw one quad per run. The markup and layout tests call free functions
 * with approximate metrics, so expected positions can be worked out by hand. The component tests
 * go through UiFixture, where a frame must run before the draw list is read, while link and size
 * queries answer without one. Heights grow upwards throughout.
 */
#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "ui_fixture.h"

namespace bw::test {
namespace {

// --- markup ---

struct Span {
    std::string text;
    // Empty when no colour tag applies, which differs from a tag that sets white.
    std::optional<Color> color;
    // Index into StyledText::links, or -1 outside a link.
    int link;
};

// Rebuilds readable pieces from the per-character style indices. A piece ends wherever the index
// changes, so going back to an earlier style opens a new piece: red, green, red gives three.
std::vector<Span> spans(const StyledText& t) {
    std::vector<Span> out;
    for (std::size_t i = 0; i < t.chars.size(); ++i) {
        const TextStyle& s = t.styles[t.styleOf[i]];
        // At i == 0 the list is still empty, so the condition is settled before styleOf[i - 1]
        // could be read out of bounds.
        if (out.empty() || i == 0 || t.styleOf[i] != t.styleOf[i - 1])
            out.push_back({"", s.color, s.link});
        out.back().text += encodeUtf8(std::u32string(1, t.chars[i]));
    }
    return out;
}

struct MarkupCase {
    const char* input;
    std::vector<Span> expected;
    std::vector<std::string> links;
};

class Markup : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(Markup, TagsBecomeStyles) {
    const MarkupCase& c = GetParam();
    const StyledText t = parseRichText(c.input);
    const auto got = spans(t);
    // Has to stop the test on a mismatch, because the loop indexes the expected spans by the size
    // of the parsed ones.
    ASSERT_EQ(got.size(), c.expected.size()) << c.input;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].text, c.expected[i].text) << c.input;
        EXPECT_EQ(got[i].color.has_value(), c.expected[i].color.has_value()) << c.input;
        if (got[i].color && c.expected[i].color) {
            EXPECT_NEAR(got[i].color->r, c.expected[i].color->r, 1e-3f) << c.input;
            EXPECT_NEAR(got[i].color->g, c.expected[i].color->g, 1e-3f) << c.input;
            EXPECT_NEAR(got[i].color->b, c.expected[i].color->b, 1e-3f) << c.input;
        }
        EXPECT_EQ(got[i].link, c.expected[i].link) << c.input;
    }
    EXPECT_EQ(t.links, c.links) << c.input;
}

// The colour #0099ff as fractions: 0x99 is 153, and 153 / 255 is 0.6.
const Color kLink{0, 0x99 / 255.0f, 1};

// The cases fix these rules: quotes around a link id are dropped, link numbers follow the order of
// appearance, and closing a colour returns to the one around it. An unknown tag or an unreadable
// colour stays in the text as typed, yet the </color> after <color=nope> still disappears. A lone
// < or > is plain text.
INSTANTIATE_TEST_SUITE_P(
    Cases, Markup,
    ::testing::Values(
        MarkupCase{
            "Read the <link=https://example.org/p><#0099ff>policy</color></link> now",
            {{"Read the ", std::nullopt, -1}, {"policy", kLink, 0}, {" now", std::nullopt, -1}},
            {"https://example.org/p"}},
        MarkupCase{"<link=\"a\">one</link> <link=b>two</link>",
                   {{"one", std::nullopt, 0}, {" ", std::nullopt, -1}, {"two", std::nullopt, 1}},
                   {"a", "b"}},
        MarkupCase{"<color=red>r<color=#00ff00>g</color>r</color>p",
                   {{"r", Color(1, 0, 0), -1},
                    {"g", Color(0, 1, 0), -1},
                    {"r", Color(1, 0, 0), -1},
                    {"p", std::nullopt, -1}},
                   {}},
        MarkupCase{"<b>bold</b> <color=nope>x</color>",
                   {{"<b>bold</b> <color=nope>x", std::nullopt, -1}},
                   {}},
        MarkupCase{"a < b > c", {{"a < b > c", std::nullopt, -1}}, {}},
        MarkupCase{"<#f00>Мой</color> результат",
                   {{"Мой", Color(1, 0, 0), -1}, {" результат", std::nullopt, -1}},
                   {}}));

// A link per character: more styles than a 16-bit index can tell apart.
TEST(Markup, EveryLinkKeepsItsOwnStylePastSixtyFiveThousand) {
    // Above 65536, so an index cut to 16 bits would wrap: character 65536 would land on style 0
    // and fail the check below.
    constexpr int kLinks = 70000;
    std::string text;
    for (int i = 0; i < kLinks; ++i)
        text += "<link=L" + std::to_string(i) + ">x</link>";
    const StyledText t = parseRichText(text);
    ASSERT_EQ(t.chars.size(), static_cast<std::size_t>(kLinks));
    ASSERT_EQ(t.links.size(), static_cast<std::size_t>(kLinks));
    EXPECT_EQ(t.styles.size(), static_cast<std::size_t>(kLinks) + 1) << "plain plus one per link";
    for (int i = 0; i < kLinks; ++i) {
        ASSERT_EQ(t.styles[t.styleOf[static_cast<std::size_t>(i)]].link, i) << "character " << i;
    }

    ApproxFontMetrics fonts;
    TextLayoutSettings s;
    s.rect = {0, 0, 100, 100};
    // Without this the 100-wide rectangle would break the text, and the single line expected below
    // would not come out.
    s.wrap = false;
    const TextLayout l = layoutText(t, fonts, s);
    ASSERT_EQ(l.lines.size(), 1u);
    // A run carries one style, so neighbouring characters with different links may not be merged
    // even though they look the same.
    ASSERT_EQ(l.lines[0].runs.size(), static_cast<std::size_t>(kLinks));
    const TextRun& last = l.lines[0].runs.back();
    EXPECT_EQ(t.links[static_cast<std::size_t>(t.styles[last.style].link)], "L69999");
}

TEST(Utf8, CyrillicRoundTripsAndDamageShowsAsReplacement) {
    const std::u32string s = decodeUtf8("Мой 19");
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(s[0], U'М');
    EXPECT_EQ(encodeUtf8(s), "Мой 19");
    // The literal is split because a hex escape swallows every hex digit after it: written in one
    // piece, the b would become part of \xff. The byte ff can never start a character, and d0
    // promises a second byte that is not there.
    const std::u32string bad = decodeUtf8(
        "a\xff"
        "b\xd0");
    EXPECT_EQ(bad, (std::u32string{U'a', 0xFFFD, U'b', 0xFFFD}));
    // A cut-short sequence costs one replacement, not the text after it.
    EXPECT_EQ(decodeUtf8("\xe2z"), (std::u32string{0xFFFD, U'z'}));
    // Two bytes of a three-byte character are present each time, and together they cost one
    // replacement, both before another character and at the end of the string.
    EXPECT_EQ(decodeUtf8("\xe2\x82z\xe2\x82"), (std::u32string{0xFFFD, U'z', 0xFFFD}));
}

// --- layout (ApproxFontMetrics at 10 px: letters 6, space 3.2, line 11.7) ---

struct LayoutCase {
    const char* text;
    float width;
    TextAnchor anchor;
    std::vector<std::string> lines;
    // Left edge of each line, measured from the rectangle's left side at x 0.
    std::vector<float> lineX;
    // Height of the first line's baseline above the rectangle's bottom.
    float firstBaseline;
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, WrapsAndAligns) {
    const LayoutCase& c = GetParam();
    ApproxFontMetrics fonts;
    TextLayoutSettings s;
    s.rect = {0, 0, c.width, 100};
    s.fontSize = 10;
    s.alignment = c.anchor;
    const TextLayout l = layoutText(plainText(c.text), fonts, s);
    ASSERT_EQ(l.lines.size(), c.lines.size()) << c.text;
    for (std::size_t i = 0; i < l.lines.size(); ++i) {
        std::string joined;
        for (const TextRun& r : l.lines[i].runs)
            joined += r.utf8;
        // The space at a wrap belongs to neither line: "aaa bbb" is 18 + 3.2 + 18 = 39.2 wide, so
        // at width 30 it gives "aaa" and "bbb".
        EXPECT_EQ(joined, c.lines[i]) << c.text;
        // Each line is aligned by its own width. Right-aligned in 30, "aaa" starts at 30 - 18 =
        // 12; centred in 100, "aa" starts at (100 - 12) / 2 = 44 and "bbbb" at (100 - 24) / 2 =
        // 38.
        EXPECT_NEAR(l.lines[i].x, c.lineX[i], 1e-3f) << c.text << " line " << i;
    }
    // Vertical alignment moves the block as a whole. Two centred lines are 10 + 11.7 = 21.7 high,
    // so the top is at 50 + 10.85 = 60.85 and the first baseline 7.6 lower, at 53.25.
    EXPECT_NEAR(l.lines[0].baseline, c.firstBaseline, 1e-3f) << c.text;
}

// Block of one line: 7.6 ascent + 2.4 descent; two lines add 11.7.
INSTANTIATE_TEST_SUITE_P(
    Cases, Layout,
    ::testing::Values(
        LayoutCase{"aaa bbb", 100, TextAnchor::UpperLeft, {"aaa bbb"}, {0}, 100 - 7.6f},
        LayoutCase{"aaa bbb", 30, TextAnchor::UpperLeft, {"aaa", "bbb"}, {0, 0}, 100 - 7.6f},
        LayoutCase{"aaa bbb", 30, TextAnchor::UpperRight, {"aaa", "bbb"}, {12, 12}, 100 - 7.6f},
        LayoutCase{"aa\nbbbb",
                   100,
                   TextAnchor::MiddleCenter,
                   {"aa", "bbbb"},
                   {44, 38},
                   50 + (10 + 11.7f) / 2 - 7.6f},
        LayoutCase{"aaa", 100, TextAnchor::LowerCenter, {"aaa"}, {41}, 2.4f},
        // A word wider than the line breaks inside.
        LayoutCase{
            "aaaaaaa", 20, TextAnchor::UpperLeft, {"aaa", "aaa", "a"}, {0, 0, 0}, 100 - 7.6f},
        // Japanese breaks where the Unicode rules allow: never before a full stop.
        LayoutCase{"あいう。えお",
                   18,
                   TextAnchor::UpperLeft,
                   {"あい", "う。え", "お"},
                   {0, 0, 0},
                   100 - 7.6f},
        // Nor after an opening bracket or before a closing one; Chinese likewise.
        LayoutCase{"你好「世界」",
                   18,
                   TextAnchor::UpperLeft,
                   {"你好", "「世", "界」"},
                   {0, 0, 0},
                   100 - 7.6f},
        // English keeps its own rule: spaces, else inside the word (not after its hyphen).
        LayoutCase{"aaa-bbb", 30, TextAnchor::UpperLeft, {"aaa-b", "bb"}, {0, 0}, 100 - 7.6f}));

TEST(BestFit, LargestSizeThatFits) {
    ApproxFontMetrics fonts;
    TextLayoutSettings s;
    s.rect = {0, 0, 60, 12};
    // "aaaaa" is 3 px a size unit wide; one line needs 1 px a unit high: 20 px wide at most.
    EXPECT_EQ(bestFitFontSize(plainText("aaaaa"), fonts, s, 4, 40), 12);
    s.rect = {0, 0, 6, 1};
    // Size 4 needs 12 by 4 and still overflows the 6 by 1 rectangle, so a result at the minimum is
    // no promise that the text fits.
    EXPECT_EQ(bestFitFontSize(plainText("aaaaa"), fonts, s, 4, 40), 4) << "nothing fits: minimum";
}

// --- components on a canvas ---

class Label : public ::testing::Test, public UiFixture {};

TEST_F(Label, OneTextTexturePerRunAtTheScreenSize) {
    // Half of the 1080x1920 reference in both directions, which makes the canvas scale 0.5. It is
    // set before the first frame so that the text is laid out for this window.
    backend.size = {540, 960};
    GameObject& root = canvas();
    GameObject& o = box("Clock", root, {0, 0}, {400, 100});
    Text& t = o.addComponent<Text>("01:05");
    t.setFontSize(40);
    t.setColor({0, 0, 0, 1});
    frame();
    ASSERT_EQ(backend.last.commands.size(), 1u);
    const TextureSource* s = ui.textures().source(backend.last.commands[0].texture);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, TextureSource::Kind::Text);
    EXPECT_EQ(s->path, "01:05");
    EXPECT_FLOAT_EQ(s->fontPx, 20) << "40 units at canvas scale 0.5";
    EXPECT_EQ(backend.last.vertices[0].color, Color(0, 0, 0, 1));
}

TEST_F(Label, RichRunsSplitByColour) {
    GameObject& root = canvas();
    GameObject& o = box("Policy", root, {0, 0}, {900, 200});
    o.addComponent<RichText>("Read <color=red>this</color> now").setFontSize(40);
    frame();
    // Three runs of four vertices each: the coloured word starts at vertex 4 and the text after it
    // at vertex 8.
    ASSERT_EQ(backend.last.vertices.size(), 12u);
    EXPECT_EQ(backend.last.vertices[4].color, Color(1, 0, 0, 1));
    EXPECT_EQ(backend.last.vertices[8].color, Color::white());
}

TEST_F(Label, BestFitChangesTheShownSize) {
    GameObject& root = canvas();
    GameObject& o = box("Title", root, {0, 0}, {600, 50});
    Text& t = o.addComponent<Text>("aaaaa");
    t.setBestFit(true, 10, 100);
    // The height decides: one line needs 1 unit per size unit, so 50 fits, and the width used is
    // only 3 * 50 = 150 of 600.
    EXPECT_FLOAT_EQ(t.shownFontSize(ui.fonts()), 50);
    EXPECT_FLOAT_EQ(t.fontSize(), 36) << "the set size is kept";
}

class LinkHit : public ::testing::Test, public UiFixture {
  protected:
    // Members are initialised in the order declared, after the UiFixture base, so the engine
    // exists before the canvas and the canvas before the label that hangs on it.
    GameObject& root = canvas();
    RichText& label = box("Main", root, {0, 0}, {1000, 200})
                          .addComponent<RichText>(
                              "Read <link=https://example.org/policy>"
                              "<#0099ff>policy</color></link> here");
    void SetUp() override {
        label.setFontSize(50);
        label.setAlignment(TextAnchor::MiddleLeft);
    }
};

TEST_F(LinkHit, PointOverTheLinkGivesItsIdBesideItNone) {
    // Rectangle x 40..1040; "Read " is 4 * 30 + 16 = 136 wide; "policy" 6 letters, mostly 30
    // wide each ('i' and 'l' are 14): 148. The line's baseline lies near the middle.
    const float y = 960;
    // The link covers x 176..324 and this point is at 246. No frame has run, so linkAt has to work
    // out the layout itself.
    const auto over = label.linkAt({40 + 136 + 70, y});
    ASSERT_TRUE(over.has_value());
    EXPECT_EQ(over->index, 0);
    EXPECT_EQ(over->id, "https://example.org/policy");
    EXPECT_FALSE(label.linkAt({40 + 60, y})) << "over 'Read'";
    EXPECT_FALSE(label.linkAt({40 + 136 + 148 + 40, y})) << "over 'here'";
    // At height 1040 the point is still inside the box, which spans 860..1060, so the miss comes
    // from the text line and not from the rectangle.
    EXPECT_FALSE(label.linkAt({40 + 136 + 70, y + 80})) << "above the line";
}

TEST_F(LinkHit, FollowsTheLabelWhenItMoves) {
    label.gameObject().addRectTransform().setAnchoredPosition({0, 500});
    // The old place must miss as well, which a layout remembered from before the move would get
    // wrong.
    EXPECT_FALSE(label.linkAt({40 + 136 + 70, 960}));
    EXPECT_TRUE(label.linkAt({40 + 136 + 70, 1460}));
}

}  // namespace
}  // namespace bw::test

namespace bw::test {
namespace {

// A row label's box: it keeps its width while the label fits at some best-fit size, widens by
// what the label lacks at its smallest size (plus the padding, up to the limit) and holds the
// label at that size, and narrows back for a shorter text.
TEST(TextBoxGrow, TheBoxGrowsPastTheSmallestSizeAndNarrowsBack) {
    UiFixture f;
    GameObject& root = f.canvas();
    GameObject& plate = f.box("Plate", root, {0, 0}, {200, 60});
    Text& label = plate.addComponent<Text>("Short");
    // Keeps the label on one line, so that a longer text needs more width instead of folding into
    // more lines.
    label.setWrap(false);
    label.setBestFit(true, kMinLegibleFontSize, 40);
    TextBoxGrow& grow = plate.addComponent<TextBoxGrow>();
    grow.label = Ref<TextBase>(label);
    grow.padding = 20;
    grow.maxWidth = 400;
    f.frame();
    f.ui.updateLayout();
    EXPECT_EQ(plate.rectTransform()->sizeDelta().x, 200);
    EXPECT_EQ(label.bestFitMaxSize(), 40);

    // The second text meets a box that the first has already widened, so growth has to be reckoned
    // from the starting width of 200 and not from the current one.
    for (const char* text : {"A longer label than the plate",
                             "A label far too long to ever fit "
                             "in the widest box it may take"}) {
        label.setText(text);
        f.frame();
        const float needed = label.preferredSize(f.ui.fonts(), kMinLegibleFontSize).x + 20;
        // Makes sure the text really is too wide for the plate; otherwise the box would rightly
        // stay at 200 and the checks below would show nothing about growth.
        ASSERT_GT(needed, 200) << text;
        EXPECT_NEAR(plate.rectTransform()->sizeDelta().x, std::min(needed, 400.0f), 0.01f) << text;
        // Lowering the upper bound to the smallest size leaves best fit a single choice, so the
        // label cannot swell again in the wider box.
        EXPECT_EQ(label.bestFitMaxSize(), kMinLegibleFontSize) << text;
    }
    label.setText("Short");
    f.frame();
    // Growing overwrote both the width and the upper bound, so the component has to remember 200
    // and 40 to put them back.
    EXPECT_EQ(plate.rectTransform()->sizeDelta().x, 200);
    EXPECT_EQ(label.bestFitMaxSize(), 40);
}

}  // namespace
}  // namespace bw::test
