#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "app/demo_scene.h"
#include "app/inspect.h"
#include "app_fixture.h"
#include "engine/sdl/picture_io.h"
#include "engine/ui/pictures.h"
#include "game/main_controller.h"

namespace bw::app::test {
namespace {

Picture readPng(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto picture = decodePng(bytes);
    return picture ? *picture : Picture();
}

// Screen pixels have y up; pictures count rows from the top.
Color screenPixel(const Picture& p, Vec2 screen) {
    return p.at(static_cast<int>(screen.x), p.height - 1 - static_cast<int>(screen.y));
}

void expectColor(Color actual, Color expected, float tolerance, const std::string& where) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << where;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << where;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << where;
}

// The play button: its picture alone, rasterised at the size it has on the screen, sampled at
// the same spots on its ring and on its arrow.
void expectTheCountButtonIn(const Picture& shot, HeadlessApp& demo) {
    ASSERT_EQ(shot.width, 540);
    ASSERT_EQ(shot.height, 960);
    GameObject* button = demo.app().engine().find("Canvas/Counter/CountButton");
    ASSERT_TRUE(button);
    const auto rect = demo.app().screenRect(*button);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->w, 100);  // 200 reference pixels at half scale
    std::string error;
    auto alone = loadPicture(BW_ASSET_DIR "/art/ui/btn_play.svg", 100, 100, error);
    ASSERT_TRUE(alone) << error;
    // The ring and the arrow differ, so a picture in the wrong place would show.
    const Color ring = alone->at(14, 50), arrow = alone->at(50, 50);
    ASSERT_GT(std::abs(ring.r - arrow.r) + std::abs(ring.b - arrow.b), 0.3f);
    for (const Vec2 offset : {Vec2(-36, 0), Vec2(0, 0), Vec2(4, 20)}) {
        const Vec2 at = rect->center() + offset;
        const Color expected =
            alone->at(50 + static_cast<int>(offset.x), 50 - static_cast<int>(offset.y));
        ASSERT_GT(expected.a, 0.99f);  // an opaque spot of the picture
        expectColor(screenPixel(shot, at), expected, 0.08f, "offset " + formatVec(&offset.x, 2));
    }
}

TEST(Screenshot, DemoButtonShowsItsPictureWhereItIs) {
    HeadlessApp demo(registerGameScenes, demoOptions());
    ASSERT_TRUE(demo.ok());
    TempFolder dir("shot");
    const auto file = dir.path() / "demo.png";
    const auto r = demo.run("frames 3\nscreenshot " + file.string() + "\n");
    ASSERT_EQ(r.code, kExitOk) << r.err;
    expectTheCountButtonIn(readPng(file), demo);
}

// A script cannot look into the picture it wrote, so the e2e screenshot script is run here too
// (writing into a folder of the test's own) and its picture checked.
TEST(Screenshot, TheEndToEndScreenshotScriptDrawsTheDemo) {
    std::ifstream in(BW_TEST_DATA_DIR "/../e2e/demo_screenshot.script");
    std::string script{std::istreambuf_iterator<char>(in), {}};
    const std::string written = "test-tmp/e2e/demo.png";
    const auto at = script.find("screenshot " + written);
    ASSERT_NE(at, std::string::npos) << "the script's screenshot line moved";
    TempFolder dir("e2e-shot");
    const auto file = dir.path() / "demo.png";
    script.replace(at + 11, written.size(), file.string());
    HeadlessApp demo(registerGameScenes, demoOptions());
    ASSERT_TRUE(demo.ok());
    const auto r = demo.run(script);
    ASSERT_EQ(r.code, kExitOk) << r.err;
    expectTheCountButtonIn(readPng(file), demo);
}

// Any window shape is the game's screen: a wide one shows no bars of the clear colour.
TEST(Screenshot, WideWindowIsFilledToItsEdges) {
    AppOptions wide;
    wide.width = 1920;
    wide.height = 1080;
    HeadlessApp demo(registerGameScenes, demoOptions(wide));
    ASSERT_TRUE(demo.ok());
    TempFolder dir("wide");
    const auto file = dir.path() / "sub" / "wide.png";  // folders are made as needed
    ASSERT_EQ(demo.run("frames 2\nscreenshot " + file.string() + "\n").code, kExitOk);
    const Picture shot = readPng(file);
    ASSERT_EQ(shot.width, 1920);
    ASSERT_EQ(shot.height, 1080);
    EXPECT_EQ(edgeBarLines(shot, kLetterboxColor), 0);
    for (const float x : {0.0f, 300.0f, 960.0f, 1919.0f}) {
        const Color c = screenPixel(shot, {x, 540});
        EXPECT_GT(std::abs(c.b - kLetterboxColor.b), 0.2f) << x;
    }
}

// The bar count a script's `screen:bars` reads: whole edge lines of one colour, from each edge.
TEST(Screenshot, EdgeBarLinesCountTheLetterboxRowsAndColumns) {
    const Color bar{0.16f, 0.11f, 0.08f, 1};
    const auto paint = [](Picture& p, int x0, int y0, int x1, int y1, Color c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
                px[0] = static_cast<std::uint8_t>(std::lround(c.r * 255));
                px[1] = static_cast<std::uint8_t>(std::lround(c.g * 255));
                px[2] = static_cast<std::uint8_t>(std::lround(c.b * 255));
                px[3] = 255;
            }
    };
    Picture p(40, 30);
    paint(p, 0, 0, 40, 30, bar);
    EXPECT_EQ(edgeBarLines(p, bar), 30) << "all bar";
    paint(p, 5, 3, 37, 28, Color::white());  // 3 rows above, 2 below, 5 columns left, 3 right
    EXPECT_EQ(edgeBarLines(p, bar), 3 + 2 + 5 + 3);
    paint(p, 0, 0, 1, 1, Color::white());  // one pixel of the top row and left column differs
    EXPECT_EQ(edgeBarLines(p, bar), 2 + 3);
    paint(p, 0, 0, 40, 30, Color::white());
    EXPECT_EQ(edgeBarLines(p, bar), 0);
}

TEST(Screenshot, MissingPictureIsOneErrorLineForItsSizeAndItsDrawing) {
    HeadlessApp app([](SceneManager& scenes) {
        scenes.add(0, "Broken", [](Engine& e) {
            GameObject& canvas = e.createObject("Canvas");
            canvas.addComponent<Canvas>();
            GameObject& o = e.createObject("Icon", &canvas);
            o.addRectTransform().setSizeDelta({200, 200});
            o.addComponent<Image>("ui/nowhere.svg").setPreserveAspect(true);
        });
    });
    ASSERT_TRUE(app.ok());
    ASSERT_EQ(app.run("frames 3\n").code, kExitOk);
    EXPECT_EQ(app.log().count(LogLevel::Error), 1);
    EXPECT_TRUE(app.log().contains("nowhere.svg"));
}

TEST(Screenshot, UnwritableFileIsOneErrorLine) {
    HeadlessApp demo(registerGameScenes, demoOptions());
    ASSERT_TRUE(demo.ok());
    TempFolder dir("bad");
    std::ofstream(dir.path() / "file") << "x";
    const auto r = demo.run("screenshot " + (dir.path() / "file" / "shot.png").string() + "\n");
    EXPECT_EQ(r.code, kExitFailed);
    EXPECT_NE(r.err.find("line 1: cannot write the screenshot"), std::string::npos) << r.err;
}

// The share capture takes the result card, the frame's layout size times the canvas scale, from
// where the card is on a screen of any shape.
TEST(Screenshot, TheShareCaptureFramesTheResultCardOnEveryScreenShape) {
    for (const auto& [w, h] : {std::pair{390, 844}, {768, 1024}, {1280, 720}}) {
        const std::string where = std::to_string(w) + "x" + std::to_string(h);
        AppOptions options;
        options.width = w;
        options.height = h;
        options.scene = 3;
        HeadlessApp game(registerGameScenes, options);
        ASSERT_TRUE(game.ok());
        TempFolder dir("share");
        const auto file = dir.path() / "screen.png";
        const auto r = game.run(
            "frames 2\nrepeat 51\ndrag Canvas/gameMenu/layer_2/teat_2 0 -60 0.2\nwait 0.1\nend\n"
            "wait 1\ntap Canvas/gameMenu/popup_/POP_Body/Yes_Button\nwait 0.5\n"
            "tap @callButton[5]\nwait 1\ntap Canvas/gameMenu/share_/shareButton\nwait 0.5\n"
            "screenshot " +
            file.string() + "\n");
        ASSERT_EQ(r.code, kExitOk) << where << r.err;
        Engine& e = game.app().engine();
        const MainController* screens = MainController::instance(e);
        ASSERT_NE(screens, nullptr);
        ASSERT_EQ(screens->shares(), 1) << where;
        GameObject* card = e.find("Canvas/gameMenu/share_/bg_share");
        ASSERT_NE(card, nullptr);
        const auto rect = game.app().screenRect(*card);
        ASSERT_TRUE(rect);
        const Picture& taken = screens->tex();
        // Whole pixels of a size given in fractions: within one of the card's.
        EXPECT_NEAR(taken.width, rect->w, 1) << where;
        EXPECT_NEAR(taken.height, rect->h, 1) << where;
        // Its middle is the screen's middle of the card (the notice lies elsewhere).
        const Picture shot = readPng(file);
        const Color a = taken.at(taken.width / 2, taken.height / 2);
        const Color b = screenPixel(shot, rect->center());
        EXPECT_NEAR(a.r, b.r, 0.02f) << where;
        EXPECT_NEAR(a.g, b.g, 0.02f) << where;
        EXPECT_NEAR(a.b, b.b, 0.02f) << where;
        // And near its top edge, on the frame's wood.
        const Color top = taken.at(taken.width / 4, 8);
        const Color onScreen = screenPixel(shot, {rect->x + rect->w / 4, rect->y + rect->h - 9});
        EXPECT_NEAR(top.g, onScreen.g, 0.02f) << where;
    }
}

}  // namespace
}  // namespace bw::app::test
