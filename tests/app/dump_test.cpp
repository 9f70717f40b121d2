/*
 * Runs the script command "dump" in headless apps and reads its output back with JsonReader, so
 * text that is not well-formed fails before any field is looked up. With a path the dump is that
 * one object; without one it is the scene's name and its root objects. The tiny scene gives known
 * values to compare, while the demo scene mainly checks that a larger dump still parses.
 */
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "json.h"
#include "tiny_scene.h"

namespace bw::app::test {
namespace {

// Finds the first component of the given type, or null. The pointer leads into the caller's tree
// and is valid only as long as that tree is. The object must have a "components" list whose
// entries each have a "type".
const Json* component(const Json& object, std::string_view type) {
    for (const Json& c : object.get("components")->items)
        if (c.get("type")->string == type) return &c;
    return nullptr;
}

TEST(Dump, ObjectTreeIsWellFormedJsonWithRectanglesAndFields) {
    HeadlessApp tiny(tinyScenes);
    ASSERT_TRUE(tiny.ok());
    const auto r = tiny.run("frames 1\ndump Canvas/Button\n");
    ASSERT_EQ(r.code, kExitOk) << r.err;
    const auto json = JsonReader::read(r.out);
    ASSERT_TRUE(json) << r.out;
    EXPECT_EQ(json->get("name")->string, "Button");
    EXPECT_TRUE(json->get("activeSelf")->boolean);
    const Json& rect = *json->get("rect");  // screen pixels: x, y, width, height
    ASSERT_EQ(rect.items.size(), 4u);
    EXPECT_EQ(rect.items[0].number, 195);
    EXPECT_EQ(rect.items[3].number, 75);

    const Json* clicks = component(*json, "Clicks");
    ASSERT_TRUE(clicks);
    // Nothing has been tapped yet, so the counter is still at its start.
    EXPECT_EQ(clicks->get("fields")->get("clicks")->number, 0);
    const Json* image = component(*json, "Image");
    ASSERT_TRUE(image);
    const Json& color = *image->get("fields")->get("color");
    ASSERT_EQ(color.items.size(), 4u);
    // The colour has gone through decimal text, so it is compared with a tolerance.
    EXPECT_NEAR(color.items[0].number, 0.9, 1e-6);
    const Json* button = component(*json, "Button");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->get("fields")->get("colors")->get("pressedColor"));  // a record
}

TEST(Dump, WholeSceneListsEveryKindOfField) {
    HeadlessApp tiny(tinyScenes);
    ASSERT_TRUE(tiny.ok());
    const auto r = tiny.run("dump\n");
    ASSERT_EQ(r.code, kExitOk) << r.err;
    const auto json = JsonReader::read(r.out);
    ASSERT_TRUE(json) << r.out;
    EXPECT_EQ(json->get("scene")->string, "Tiny");
    const Json& roots = *json->get("roots");
    std::vector<std::string> names;
    for (const Json& root : roots.items)
        names.push_back(root.get("name")->string);
    // The order matters as well as the names: the checks below take Canvas as item 1 and Probe as
    // item 2.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Main Camera", "Canvas", "Probe", "Slider", "World"}));

    const Json& probe = *component(roots.items[2], "Probe")->get("fields");
    EXPECT_EQ(probe.get("word")->string, "молоко");
    EXPECT_EQ(probe.get("mood")->string, "Happy");
    EXPECT_EQ(probe.get("list")->items.size(), 3u);
    EXPECT_EQ(probe.get("records")->items[1].get("depth")->number, 2);
    // A reference to a component is written as the object's path, a colon and the type; one to an
    // object is the path alone, and an empty one is null.
    EXPECT_EQ(probe.get("clicks")->string, "Canvas/Button:Clicks");
    EXPECT_EQ(probe.get("buddy")->string, "Canvas/Pad");
    EXPECT_EQ(probe.get("nobody")->kind, Json::Kind::Null);
    // Rounding to seven digits puts a zero in the last place: 12345678, for example, would come
    // out as 12345680.
    EXPECT_EQ(probe.get("big")->number, 12345680);  // seven significant digits

    // The hidden child is listed, inactive.
    const Json& canvas = roots.items[1];
    const Json& hidden = canvas.get("children")->items[2];
    EXPECT_EQ(hidden.get("name")->string, "Hidden");
    EXPECT_FALSE(hidden.get("activeSelf")->boolean);
}

TEST(Dump, DemoSceneDumpsAsJson) {
    HeadlessApp demo(registerGameScenes, demoOptions());
    ASSERT_TRUE(demo.ok());
    const auto r = demo.run("frames 2\ndump\n");
    ASSERT_EQ(r.code, kExitOk) << r.err;
    // A failure prints only the first 2000 characters, as the whole dump can be long.
    ASSERT_TRUE(JsonReader::read(r.out)) << r.out.substr(0, 2000);
    // Searches the raw text, so it also depends on the single space written after the colon.
    EXPECT_NE(r.out.find("\"fillAmount\": 0.2"), std::string::npos);
}

}  // namespace
}  // namespace bw::app::test
