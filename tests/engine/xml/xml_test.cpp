/*
 * Checks the XML reader from text to result: parseXml and readXmlFile give a tree or one error
 * with its place, and select() and XmlPath::compile are tried on a parsed tree. Trees and
 * selections are turned into short strings by describe() and names(), so many tests are tables of
 * input and expected text with one loop over the rows. Success is asserted before a root is
 * dereferenced, because a failed parse has no tree to look at. The last test covers innerMarkup(),
 * which turns a decoded attribute value back into markup.
 */
#include "engine/xml/xml.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace bw {
namespace {

// A compact picture of a tree: name{attr=value,...}"text"(children), for table comparisons.
std::string describe(const XmlElement& e) {
    std::string out = e.name;
    // Empty parts leave no brackets behind, so <a/> is printed as plain a. Values are not escaped,
    // so a comma or brace inside a value looks the same as the notation around it.
    if (!e.attributes.empty()) {
        out += "{";
        for (std::size_t k = 0; k < e.attributes.size(); ++k) {
            if (k) out += ",";
            out += e.attributes[k].name + "=" + e.attributes[k].value;
        }
        out += "}";
    }
    // Text is printed ahead of the children wherever it stood in the source, so this picture
    // cannot show how text and child elements were interleaved.
    if (!e.text.empty()) out += "\"" + e.text + "\"";
    if (!e.children.empty()) {
        out += "(";
        for (std::size_t k = 0; k < e.children.size(); ++k) {
            if (k) out += " ";
            out += describe(e.children[k]);
        }
        out += ")";
    }
    return out;
}

// Joins a selection in the order given, one space between nodes, so a table row checks both the
// choice and the order. An empty selection gives an empty string, which is what rows without
// matches expect.
std::string names(const std::vector<const XmlElement*>& nodes) {
    std::string out;
    for (const XmlElement* e : nodes) {
        if (!out.empty()) out += " ";
        // The pointer is null when the element has no id; the element name then stands in for it.
        const std::string* id = e->attribute("id");
        out += id ? *id : e->name;
    }
    return out;
}

// One row: a label for the failure output, the input, and the tree in the notation of describe().
struct ParseCase {
    const char* what;
    std::string xml;
    std::string tree;
};

TEST(XmlParse, ReadsTheDocumentForms) {
    // Some rows pin down details. A literal line break in an attribute value stays a line break,
    // and \r\n becomes \n. Text made of blanks alone is dropped, yet the blanks in "  x " survive
    // beside the letter. A numeric reference is stored as UTF-8, so &#x44d; becomes the two bytes
    // D1 8D.
    const std::vector<ParseCase> cases = {
        {"self-closing root", "<a/>", "a"},
        {"declaration and spaces", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a  />\n", "a"},
        {"byte order mark", "\xEF\xBB\xBF<a x='1'/>", "a{x=1}"},
        {"attributes keep document order", "<a z=\"1\" b='2' m = \"3\"/>", "a{z=1,b=2,m=3}"},
        {"named entities in values", "<a v=\"&amp;&lt;&gt;&quot;&apos;\"/>", "a{v=&<>\"'}"},
        {"numeric references", "<a v=\"&#65;&#x42;&#x44d;&#x1F404;\"/>",
         "a{v=AB\xD1\x8D\xF0\x9F\x90\x84}"},
        {"quotes of the other kind inside", "<a v='say \"hi\"' w=\"it's\"/>",
         "a{v=say \"hi\",w=it's}"},
        {"line breaks in values stay", "<a v=\"one\ntwo\r\nthree\"/>", "a{v=one\ntwo\nthree}"},
        {"text and entities", "<a>fish &amp; chips</a>", "a\"fish & chips\""},
        {"CDATA is text", "<a><![CDATA[<b>&amp;</b>]]></a>", "a\"<b>&amp;</b>\""},
        {"blank runs between tags are dropped", "<a>\n  <b/>\n  <c>  x </c>\n</a>",
         "a(b c\"  x \")"},
        {"comments and processing instructions skipped",
         "<!-- head --><?style x?><a><!-- in --><?pi?><b/></a><!-- tail -->", "a(b)"},
        {"nesting", "<r><p id='1'><q/></p><p id='2'/></r>", "r(p{id=1}(q) p{id=2})"},
        {"utf-8 names and text",
         "<\xD1\x82\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82>\xD0\x94\xD0\xB0</"
         "\xD1\x82\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82>",
         "\xD1\x82\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82\"\xD0\x94\xD0\xB0\""},
        {"end tag with space", "<a><b></b ></a >", "a(b)"},
    };
    for (const ParseCase& c : cases) {
        XmlResult result = parseXml(c.xml);
        // A row that fails to parse ends the test here, since the next line dereferences the root.
        // A wrong tree is a soft failure and lets the later rows run.
        ASSERT_TRUE(result.ok()) << c.what << ": " << result.error.toString();
        EXPECT_EQ(describe(*result.root), c.tree) << c.what;
    }
}

TEST(XmlParse, RecordsWhereEachElementStarts) {
    XmlResult result = parseXml("<r>\n  <a/>\n\t\xD0\x96<b/></r>");
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.root->line, 1);
    EXPECT_EQ(result.root->children[0].line, 2);
    EXPECT_EQ(result.root->children[0].column, 3);
    // Columns count characters, not bytes: tab and a two-byte letter come before <b/>.
    EXPECT_EQ(result.root->children[1].line, 3);
    EXPECT_EQ(result.root->children[1].column, 3);
}

// One row: the input, the place the error must name, counted from 1, and part of its wording.
struct ErrorCase {
    const char* what;
    std::string xml;
    int line;
    int column;
    std::string message;  // a fragment of the message
};

TEST(XmlParse, ReportsOneErrorWithLineAndColumn) {
    const std::vector<ErrorCase> cases = {
        {"empty text", "", 1, 1, "no root element"},
        {"only a comment", "<!-- x -->\n", 2, 1, "no root element"},
        {"unclosed element", "<a>\n  <b>\n</a>", 3, 1, "end tag </a> does not match <b>"},
        {"element never closed", "<a>\n  <b></b>\n", 1, 1, "element <a> is never closed"},
        {"mismatched end tag", "<a><b></c></a>", 1, 7, "end tag </c> does not match <b>"},
        {"start tag never closed", "<a x='1'", 1, 1, "start tag <a> is never closed"},
        {"attribute without value", "<a x/>", 1, 4, "attribute 'x' in <a> needs '='"},
        {"unquoted value", "<a x=1/>", 1, 6, "must be in quotes"},
        {"attributes run together", "<a x='1'y='2'/>", 1, 9, "bad attribute syntax in <a>"},
        {"junk in a tag", "<a =''/>", 1, 4, "bad attribute syntax in <a>"},
        {"value never closed", "<a x='1/>", 1, 4, "value of attribute 'x' in <a> is never closed"},
        {"less-than in a value", "<a x='<'/>", 1, 7, "must be written &lt;"},
        {"duplicate attribute", "<a x='1'\n   x='2'/>", 2, 4, "duplicate attribute 'x' in <a>"},
        {"unknown entity", "<a>&nbsp;</a>", 1, 4, "unknown entity '&nbsp;'"},
        {"bare ampersand", "<a x='fish & chips'/>", 1, 12, "'&' must start an entity"},
        {"bad decimal reference", "<a>&#12a;</a>", 1, 4, "bad character reference '&#12a;'"},
        {"reference to a control character", "<a>&#1;</a>", 1, 4, "not an XML character"},
        {"reference past unicode", "<a>&#x110000;</a>", 1, 4, "bad character reference"},
        {"text after the root", "<a/>\nmore", 2, 1, "text after the root element"},
        {"text before the root", "hello <a/>", 1, 1, "text before the root element"},
        {"second root", "<a/><b/>", 1, 5, "a second root element after <a>"},
        {"stray end tag after root", "<a/></a>", 1, 5, "after the root element"},
        {"late declaration", "<a><?xml version='1.0'?></a>", 1, 4, "must come first"},
        {"foreign encoding", "<?xml version='1.0' encoding='ISO-8859-1'?><a/>", 1, 1,
         "unsupported encoding 'ISO-8859-1'"},
        {"doctype", "<!DOCTYPE a><a/>", 1, 1, "document type declarations are not supported"},
        {"comment never closed", "<a><!-- x </a>", 1, 4, "comment is never closed"},
        {"CDATA never closed", "<a><![CDATA[ x </a>", 1, 4, "CDATA section is never closed"},
        {"broken utf-8", "<a>\xC3\x28</a>", 1, 4, "not valid UTF-8"},
        {"control character", "<a>\x01</a>", 1, 4, "control character"},
        {"no name after <", "<a>< b/></a>", 1, 4, "expected an element name"},
    };
    for (const ErrorCase& c : cases) {
        XmlResult result = parseXml(c.xml);
        // Line, column and message are compared only after the parse is known to have failed.
        ASSERT_FALSE(result.ok()) << c.what;
        EXPECT_EQ(result.error.line, c.line) << c.what << ": " << result.error.toString();
        EXPECT_EQ(result.error.column, c.column) << c.what << ": " << result.error.toString();
        // A fragment is enough, so the rest of the wording can change without touching the table.
        EXPECT_NE(result.error.message.find(c.message), std::string::npos)
            << c.what << ": " << result.error.toString();
    }
}

TEST(XmlParse, ErrorTextNamesThePlace) {
    XmlResult result = parseXml("<a>\n<b></c>");
    EXPECT_EQ(result.error.toString(),
              "line 2, column 4: end tag </c> does not match <b> (line 2, column 1)");
}

TEST(XmlParse, RefusesNestingDeeperThanTheLimit) {
    // Puts one start tag on each line, so the tag at depth n stands on line n; the end tags share
    // the last line. The line of an error therefore tells the depth at which the parser gave up.
    auto nested = [](int depth) {
        std::string xml;
        for (int k = 0; k < depth; ++k)
            xml += "<d>\n";
        for (int k = 0; k < depth; ++k)
            xml += "</d>";
        return xml;
    };
    XmlResult deepest = parseXml(nested(kXmlMaxDepth));
    ASSERT_TRUE(deepest.ok()) << deepest.error.toString();
    XmlResult tooDeep = parseXml(nested(kXmlMaxDepth + 1));
    ASSERT_FALSE(tooDeep.ok());
    EXPECT_EQ(tooDeep.error.line, kXmlMaxDepth + 1);
    EXPECT_NE(tooDeep.error.message.find("nested deeper than"), std::string::npos);
}

TEST(XmlFile, ReadsAFileAndNamesFailuresWithoutThePath) {
    const char* root = std::getenv("BW_TEST_TMP");
    // An unset or empty variable falls back to /tmp. The process id in the folder name keeps test
    // runs that go on at the same time out of each other's files.
    std::filesystem::path dir = std::filesystem::path(root && *root ? root : "/tmp") /
                                ("xml-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    { std::ofstream(dir / "ok.xml") << "<r><e id='1'/></r>"; }
    // The stream above is a temporary, destroyed at the end of its statement, so the file is
    // flushed and closed before this read.
    XmlResult ok = readXmlFile(dir / "ok.xml");
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(describe(*ok.root), "r(e{id=1})");

    XmlResult missing = readXmlFile(dir / "nothing.xml");
    EXPECT_FALSE(missing.ok());
    // An error about the file itself has no line or column, so toString() gives the bare reason.
    // The path is missing too; a caller who wants it in a message has to add it.
    EXPECT_EQ(missing.error.toString(), "cannot be opened");
    // This needs the folder to exist still, so the cleanup comes after it.
    XmlResult folder = readXmlFile(dir);
    EXPECT_FALSE(folder.ok());
    EXPECT_EQ(folder.error.toString(), "is a folder, not a file");
    std::filesystem::remove_all(dir);
}

// Gives the selection tests a freshly parsed tree. The ids are what names() prints, and i2.1 sits
// inside i2 to tell children from deeper descendants.
class XmlSelect : public ::testing::Test {
  protected:
    void SetUp() override {
        XmlResult result = parseXml(R"(<texts>
  <hello EN="Hi" RU="Привет" id="hello"/>
  <bye EN="Bye" id="bye"/>
  <group id="g1">
    <item id="i1" kind="a"/>
    <item id="i2" kind="b"><item id="i2.1" kind="a"/></item>
    <other id="o1"/>
  </group>
  <group id="g2">
    <item id="i3" kind="a"/>
  </group>
</texts>)");
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs on an
        // empty tree.
        ASSERT_TRUE(result.ok()) << result.error.toString();
        // The root is moved out because the result dies with this function, while the tests need
        // the tree later. Paths start at <texts>, so their first step names one of its children.
        doc_ = std::move(*result.root);
    }
    XmlElement doc_;
};

TEST_F(XmlSelect, SupportedForms) {
    // Positions count within one parent, not over the whole result: group/item[@kind='a'][1] gives
    // i1 and i3, the first match of either group. A plain step sees direct children, so group/item
    // leaves out i2.1, while // goes down through the levels and lists i2.1 right after its parent
    // i2.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"*[@RU]", "hello"},
        {"*[@EN]", "hello bye"},
        {"*[@DE]", ""},
        {"*", "hello bye g1 g2"},
        {"group", "g1 g2"},
        {"group/item", "i1 i2 i3"},
        {"group/*", "i1 i2 o1 i3"},
        {"group[@id='g2']/item", "i3"},
        {"group[@id=\"g1\"]/item[@kind='a']", "i1"},
        {"group/item[2]", "i2"},
        {"group/item[@kind='a'][1]", "i1 i3"},
        {"group[2]/item[1]", "i3"},
        {"group/item[3]", ""},
        {"//item", "i1 i2 i2.1 i3"},
        {"//item[@kind='a']", "i1 i2.1 i3"},
        {"group//item", "i1 i2 i2.1 i3"},
        {".//other", "o1"},
        {"./group/other", "o1"},
        {"nothing/here", ""},
        {"group/item/item", "i2.1"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(names(doc_.select(path)), expected) << path;
    EXPECT_EQ(doc_.selectFirst("group/item")->attribute("id")->compare("i1"), 0);
    // No match is a null pointer, not an error, so callers must test the result before using it.
    EXPECT_EQ(doc_.selectFirst("missing"), nullptr);
}

TEST_F(XmlSelect, MalformedExpressionsAreRefusedWithAReason) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "empty expression"},
        {"/texts", "absolute paths are not supported"},
        {"*[@]", "expected an attribute name"},
        {"*[@a='x]", "unterminated value"},
        {"*[@a=x]", "expected a quoted value"},
        {"*[0]", "positions start at 1"},
        {"*[last()]", "expected '@' or a position"},
        {"*[@a", "expected ']'"},
        {"group/", "expected a step after '/'"},
        {"..", "'..' is not supported"},
        {"a b", "expected '/' or '['"},
    };
    for (const auto& [path, reason] : cases) {
        std::string error;
        // compile() reports a bad expression through an empty optional and the error string,
        // without throwing.
        EXPECT_FALSE(XmlPath::compile(path, &error).has_value()) << path;
        EXPECT_NE(error.find(reason), std::string::npos) << path << ": " << error;
        // The message quotes the expression as it was written; for the empty one that is just a
        // pair of quotes.
        EXPECT_NE(error.find("'" + path + "'"), std::string::npos) << error;
    }
    // select() has no place for a reason, so the same kind of mistake comes out as an exception.
    EXPECT_THROW(doc_.select("*[@"), std::invalid_argument);
}

TEST(XmlInnerMarkup, WritesAmpersandAndAnglesBackAsEntities) {
    XmlResult result =
        parseXml("<r v=\"Tom &amp; Jerry &lt;3 a&gt;b &quot;q&quot; it&apos;s&#10;next\"/>");
    ASSERT_TRUE(result.ok());
    // Refers into the parsed tree, so result has to outlive it.
    const std::string& value = *result.root->attribute("v");
    EXPECT_EQ(value, "Tom & Jerry <3 a>b \"q\" it's\nnext");
    // This does not restore the source text. The parser has decoded &quot;, &apos; and &#10;, and
    // these stay plain characters, while the ampersand and both angles become entities again.
    EXPECT_EQ(innerMarkup(value), "Tom &amp; Jerry &lt;3 a&gt;b \"q\" it's\nnext");
    EXPECT_EQ(innerMarkup("&"), "&amp;");
    // The ampersand of a newly written entity must not be escaped again, or this would give
    // &amp;lt;.
    EXPECT_EQ(innerMarkup("<"), "&lt;");
    EXPECT_EQ(innerMarkup("plain"), "plain");
}

}  // namespace
}  // namespace bw
