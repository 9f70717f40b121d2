/*
 * Checks the JSON that the dump command prints and the string quoting beneath it by parsing both
 * with nlohmann::json. A script run on a headless app leaves the dump in the result's out text,
 * read turns it into a value, and component picks one component's record out of an object. The
 * expected names, order and values are those of the scenes being dumped, so a change to the tiny
 * scene has to be matched here.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/inspect.h"
#include "app/json_writer.h"
#include "app_fixture.h"
#include "tiny_scene.h"

namespace bw::app::test {
namespace {

// The dump is checked by a reader that is not ours.
using Json = nlohmann::json;

// The whole text as one JSON value; discarded when it is not well-formed.
Json read(const std::string& text) {
    // The false turns exceptions off, so the tests can print the faulty text when they find a
    // discarded value. Text left over after the value also counts as malformed, so a script's
    // output must hold the dump alone.
    return Json::parse(text, nullptr, false);
}

// Gives the first component of that type, or null if there is none. The pointer leads into the
// object passed in, which must therefore outlive it. An object without a "components" list makes
// at throw.
const Json* component(const Json& object, std::string_view type) {
    for (const Json& c : object.at("components"))
        if (c.at("type") == type) return &c;
    return nullptr;
}

TEST(Dump, QuotedTextReadsBackAsItWas) {
    // The text with a nul in it is given its length, 3 + 1 + 6 = 10, because building it from the
    // bare literal would stop after "nul".
    const std::string texts[] = {"",
                                 "plain",
                                 "quote \" and backslash \\",
                                 "line\nbreak\ttab\r",
                                 std::string("nul\0inside", 10),
                                 "\x01\x1f control",
                                 "молоко 🐄 牛奶",
                                 "</script>"};
    for (const std::string& text : texts) {
        // The result is parsed as a whole document, so it has to include the surrounding quotes.
        const Json j = read(jsonQuote(text));
        ASSERT_FALSE(j.is_discarded()) << jsonQuote(text);
        EXPECT_EQ(j.get<std::string>(), text) << jsonQuote(text);
    }
}

TEST(Dump, ObjectTreeIsWellFormedJsonWithRectanglesAndFields) {
    HeadlessApp tiny(tinyScenes);
    ASSERT_TRUE(tiny.ok());
    const auto r = tiny.run("frames 1\ndump Canvas/Button\n");
    ASSERT_EQ(r.code, kExitOk) << r.err;
    const Json json = read(r.out);
    ASSERT_FALSE(json.is_discarded()) << r.out;
    EXPECT_EQ(json.at("name"), "Button");
    EXPECT_EQ(json.at("activeSelf"), true);
    const Json& rect = json.at("rect");  // screen pixels: x, y, width, height
    ASSERT_EQ(rect.size(), 4u);
    // Numbers are compared by value, so it does not matter whether the dump writes 195 or 195.0.
    EXPECT_EQ(rect[0], 195);
    EXPECT_EQ(rect[3], 75);

    const Json* clicks = component(json, "Clicks");
    ASSERT_TRUE(clicks);
    EXPECT_EQ(clicks->at("fields").at("clicks"), 0);
    const Json* image = component(json, "Image");
    ASSERT_TRUE(image);
    const Json& color = image->at("fields").at("color");
    ASSERT_EQ(color.size(), 4u);
    // 0.9 has no exact binary form, hence the tolerance.
    EXPECT_NEAR(color[0].get<double>(), 0.9, 1e-6);
    const Json* button = component(json, "Button");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->at("fields").at("colors").at("pressedColor").is_array());  // a record
}

TEST(Dump, WholeSceneListsEveryKindOfField) {
    HeadlessApp tiny(tinyScenes);
    ASSERT_TRUE(tiny.ok());
    const auto r = tiny.run("dump\n");
    ASSERT_EQ(r.code, kExitOk) << r.err;
    const Json json = read(r.out);
    ASSERT_FALSE(json.is_discarded()) << r.out;
    EXPECT_EQ(json.at("scene"), "Tiny");
    const Json& roots = json.at("roots");
    std::vector<std::string> names;
    for (const Json& root : roots)
        names.push_back(root.at("name").get<std::string>());
    // The order counts too: roots[1] and roots[2] below rely on Canvas and Probe being second and
    // third.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Main Camera", "Canvas", "Probe", "Slider", "World"}));

    const Json& probe = component(roots[2], "Probe")->at("fields");
    EXPECT_EQ(probe.at("word"), "молоко");
    EXPECT_EQ(probe.at("mood"), "Happy");
    EXPECT_EQ(probe.at("list").size(), 3u);
    EXPECT_EQ(probe.at("records")[1].at("depth"), 2);
    // A reference to a component is written as its object's path, a colon and the type; one to an
    // object is the path alone, and an unset one is null.
    EXPECT_EQ(probe.at("clicks"), "Canvas/Button:Clicks");
    EXPECT_EQ(probe.at("buddy"), "Canvas/Pad");
    EXPECT_TRUE(probe.at("nobody").is_null());
    EXPECT_EQ(probe.at("big"), 12345680);  // seven significant digits

    // The hidden child is listed, inactive.
    const Json& canvas = roots[1];
    const Json& hidden = canvas.at("children")[2];
    EXPECT_EQ(hidden.at("name"), "Hidden");
    EXPECT_EQ(hidden.at("activeSelf"), false);
}

TEST(Dump, DemoSceneDumpsAsJson) {
    HeadlessApp demo(registerGameScenes, demoOptions());
    ASSERT_TRUE(demo.ok());
    const auto r = demo.run("frames 2\ndump\n");
    ASSERT_EQ(r.code, kExitOk) << r.err;
    ASSERT_FALSE(read(r.out).is_discarded()) << r.out.substr(0, 2000);
    // Searching the raw text avoids having to know where the object sits in the tree, but makes
    // the single space after the colon part of the match.
    EXPECT_NE(r.out.find("\"fillAmount\": 0.2"), std::string::npos);
}

}  // namespace
}  // namespace bw::app::test
