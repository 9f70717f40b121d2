// The scene and image utilities, the colour blends and stored booleans, and the layout
// rectangle helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "support/game_fixture.h"
#include "support/temp_folder.h"
#include "util/layout_rect.h"
#include "util/my_utils.h"
#include "util/sfun.h"

namespace bw::test {
namespace {

namespace fs = std::filesystem;

// --- SFun: hierarchy ---------------------------------------------------------------------------

struct Chain : GameFixture {
    // Members are made in the order they stand here, after the GameFixture base that holds the
    // engine. Each parent must therefore stay above the child that is created under it.
    GameObject& root = engine.createObject("root");
    GameObject& mid = engine.createObject("mid", &root);
    GameObject& leaf = engine.createObject("leaf", &mid);
};

// From leaf, a count of 0 climbs one step to mid and 1 climbs two to root. A count of 2 would step
// off the root, so it gives null, as do a larger count and a negative one; -1 does not give the
// object itself.
TEST(SFun, GetParentObjectClimbsCountPlusOneLevelsAndGivesNoneBeyondTheRoot) {
    Chain c;
    EXPECT_EQ(SFun::getParentObject(c.leaf, 0), &c.mid);
    EXPECT_EQ(SFun::getParentObject(c.leaf, 1), &c.root);
    EXPECT_EQ(SFun::getParentObject(c.leaf, 2), nullptr);
    EXPECT_EQ(SFun::getParentObject(c.leaf, 50), nullptr);
    EXPECT_EQ(SFun::getParentObject(c.root, 0), nullptr);
    EXPECT_EQ(SFun::getParentObject(c.leaf, -1), nullptr);
}

// The three moves build on each other, so their order matters. The first takes a from index 0 to
// 2, the second takes it back to 1. The last asks c, at index 2, to go to -8, and it stops at
// index 0.
TEST(SFun, MoveInHierarchyShiftsAmongSiblingsAndStopsAtTheEnds) {
    GameFixture f;
    GameObject& parent = f.engine.createObject("p");
    GameObject& a = f.engine.createObject("a", &parent);
    GameObject& b = f.engine.createObject("b", &parent);
    GameObject& c = f.engine.createObject("c", &parent);
    SFun::moveInHierarchy(2, a);
    EXPECT_EQ(parent.children(), (std::vector<GameObject*>{&b, &c, &a}));
    SFun::moveInHierarchy(-1, a);
    EXPECT_EQ(parent.children(), (std::vector<GameObject*>{&b, &a, &c}));
    SFun::moveInHierarchy(-10, c);
    EXPECT_EQ(parent.children(), (std::vector<GameObject*>{&c, &b, &a}));
}

// --- SFun: pictures and colours ----------------------------------------------------------------

// A 4 x 2 sheet whose pixel (x, y from the bottom) has red x*10 and green y*10.
std::shared_ptr<const Picture> sheet() {
    // Width comes first, then height; the pixels lie in one array, four bytes each.
    auto p = std::make_shared<Picture>(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            // The array starts with the top row, while y counts from the bottom, hence row 1 - y.
            // Pixel (1, 1) is in row 0 and starts at byte (0 * 4 + 1) * 4 = 4; pixel (1, 0) starts
            // at byte 20.
            std::uint8_t* px = &p->rgba[(static_cast<std::size_t>(1 - y) * 4 + x) * 4];
            px[0] = static_cast<std::uint8_t>(x * 10);
            px[1] = static_cast<std::uint8_t>(y * 10);
            // Bytes 0 and 1 tell a pixel's place and byte 3 makes it opaque. Byte 2 is left as the
            // Picture made it, and no test here reads it.
            px[3] = 255;
        }
    return p;
}

TEST(SFun, TextureFromSpriteIsTheSheetWhenAsWideElseTheCutArea) {
    const auto full = sheet();
    // The width alone decides this case. The area is just the upper row, yet being 4 wide, like
    // the sheet, it gives back the same shared picture, uncut.
    EXPECT_EQ(SFun::textureFromSprite({full, Rect{0, 1, 4, 1}}), full);

    // From (1.7, 1.2), 2.9 x 1.6: cut to two pixels from (1, 1), one row.
    const auto cut = SFun::textureFromSprite({full, Rect{1.7f, 1.2f, 2.9f, 1.6f}});
    // These checks assert, since the reads below would go through a null pointer or past the end
    // of a picture of another size.
    ASSERT_NE(cut, nullptr);
    ASSERT_NE(cut, full);
    ASSERT_EQ(cut->width, 2);
    ASSERT_EQ(cut->height, 1);
    // The first pixel comes from (1, 1), so red is 1 * 10 and green 1 * 10. The next one starts
    // four bytes on and comes from (2, 1), so its red is 20 and its green stays 10. Rounding 1.7
    // up to 2 instead of cutting it would give 20 in the first byte.
    EXPECT_EQ(cut->rgba[0], 10);
    EXPECT_EQ(cut->rgba[1], 10);
    EXPECT_EQ(cut->rgba[4], 20);
    EXPECT_EQ(cut->rgba[5], 10);

    const auto two = SFun::textureFromSprite({full, Rect{2, 0, 2, 2}});
    ASSERT_EQ(two->height, 2);
    EXPECT_EQ(two->rgba[1], 10);  // top row first: y = 1
    // Two pixels of four bytes fill the first row, so byte 9 is the green of the first pixel in
    // the second row, where y = 0.
    EXPECT_EQ(two->rgba[2 * 4 + 1], 0);
    EXPECT_EQ(SFun::textureFromSprite({nullptr, Rect{0, 0, 1, 1}}), nullptr);
}

// Alpha does not reach the text: the last colour has alpha 0 and still gives six digits. Its red,
// 10, also shows the leading zero, as 0A, and 171 is AB.
TEST(SFun, ColorToHexIsSixUpperCaseDigits) {
    EXPECT_EQ(SFun::ColorToHex({255, 128, 0, 255}), "FF8000");
    EXPECT_EQ(SFun::ColorToHex({0, 0, 0, 255}), "000000");
    EXPECT_EQ(SFun::ColorToHex({10, 171, 255, 0}), "0AABFF");
}

// Two digits make one channel, divided by 255: 80 is 128, so alpha becomes 128 / 255. Digits may
// be in either case, and text after the eighth digit is ignored.
TEST(SFun, HexToColorReadsRRGGBBAA) {
    GameFixture f;
    const struct {
        const char* hex;
        Color color;
    } cases[] = {
        {"FF000080", {1, 0, 0, 128 / 255.0f}},
        {"00ff00ff", {0, 1, 0, 1}},
        {"336699CCtrailing", {0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 0xCC / 255.0f}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SFun::HexToColor(c.hex, f.log), c.color) << c.hex;
    // One fixture serves all the cases, so this covers each of them, the one with trailing text
    // included.
    EXPECT_TRUE(f.capture.lines.empty());
}

// The texts fail in different ways: too short (none, six or seven characters), or long enough but
// with a character among the first eight that is no hex digit. A leading # is not skipped, and a
// space inside does not pass either.
TEST(SFun, HexToColorOfAShortOrNonHexTextLogsOnceAndGivesWhite) {
    for (const char* bad : {"", "FF0000", "FF00008", "#FF000080", "GG000080", "FF00 080"}) {
        // A new fixture for each text starts with an empty capture, so the count of one below
        // belongs to that text alone.
        GameFixture f;
        EXPECT_EQ(SFun::HexToColor(bad, f.log), Color::white()) << bad;
        ASSERT_EQ(f.capture.lines.size(), 1u) << bad;
        EXPECT_EQ(f.capture.lines[0].level, LogLevel::Error);
        EXPECT_TRUE(f.capture.contains(std::string("\"") + bad + "\"")) << bad;
    }
}

TEST(SFun, ColorRoundTripsThroughHex) {
    GameFixture f;
    // ColorToHex writes six digits and HexToColor refuses fewer than eight, so the alpha digits FF
    // have to be added in between. 18, 52 and 86 are 12, 34 and 56 in hex.
    const Color c = SFun::HexToColor(SFun::ColorToHex({18, 52, 86, 255}) + "FF", f.log);
    // A channel divided by 255 and multiplied again can land just under the whole number. The cast
    // alone would then drop it by one, so lround comes first.
    EXPECT_EQ(SFun::ColorToHex({static_cast<std::uint8_t>(std::lround(c.r * 255)),
                                static_cast<std::uint8_t>(std::lround(c.g * 255)),
                                static_cast<std::uint8_t>(std::lround(c.b * 255)), 255}),
              "123456");
}

// --- SFun: reachability ------------------------------------------------------------------------

struct Probe : GameFixture {
    FakeWebProbe probe;
    // Stays empty until the callback runs, which keeps "not reported yet" apart from a reported
    // false.
    std::optional<bool> answer;
    // Counts the reports, so that a second one for the same request would show.
    int calls = 0;
    // The callback keeps `this`, so a Probe has to stay where it is for as long as its routine can
    // still run. The default address is the one the first of the tests below expects in the
    // request.
    void start(std::string address = SFun::kProbeAddress) {
        engine.routines().start(0, SFun::checkInternetConnection(
                                       probe,
                                       [this](bool ok) {
                                           answer = ok;
                                           ++calls;
                                       },
                                       std::move(address)));
    }
};

// The request is there straight after start(), before a frame has run. The routine then waits over
// frames without calling back, and reports once after the probe has answered. An empty error text
// means reachable, any text in it means not.
TEST(SFun, CheckInternetConnectionWaitsForTheProbeAndReportsWhetherItFailed) {
    const struct {
        std::string error;
        bool reachable;
    } cases[] = {{"", true}, {"connection refused", false}};
    for (const auto& c : cases) {
        Probe p;
        p.start();
        ASSERT_EQ(p.probe.requests.size(), 1u);
        EXPECT_EQ(p.probe.requests[0]->url(), SFun::kProbeAddress);
        p.frames(3);
        EXPECT_EQ(p.calls, 0);  // still waiting
        // The answer alone does not call back at once as far as this test asks; the frames after
        // it give the routine its turn to see the answer.
        p.probe.answerNext(c.error);
        p.frames(2);
        EXPECT_EQ(p.calls, 1);
        // The optional is compared with a plain bool, so an answer that never came fails here for
        // both cases.
        EXPECT_EQ(p.answer, c.reachable);
    }
}

TEST(SFun, CheckInternetConnectionAsksTheConfiguredAddress) {
    Probe p;
    p.start("http://probe.local:8080/");
    ASSERT_EQ(p.probe.requests.size(), 1u);
    EXPECT_EQ(p.probe.requests[0]->url(), "http://probe.local:8080/");
    OfflineWebProbe offline;
    // Starts as true, the opposite of what is expected, so the check below also fails if the
    // callback never runs.
    bool result = true;
    p.engine.routines().start(
        0, SFun::checkInternetConnection(offline, [&](bool ok) { result = ok; }));
    p.frames(2);
    EXPECT_FALSE(result);
}

// --- SFun: layout sizes and language -----------------------------------------------------------

TEST(SFun, SizesOfAnchorStretchedElementsOnTheScreen) {
    // The size is the anchors' span times the size of what it stretches over. The parent spans 0.6
    // - 0.1 of 1000, which is 500, and 0.75 - 0.25 of 2000, which is 1000. The child spans half of
    // each, giving 250 by 500.
    GameFixture f;
    FakeScreen screen(1000, 2000);
    GameObject& parent = f.engine.createObject("panel");
    parent.addRectTransform().setAnchors({0.1f, 0.25f}, {0.6f, 0.75f});
    GameObject& child = f.engine.createObject("inner", &parent);
    child.addRectTransform().setAnchors({0, 0.5f}, {0.5f, 1});
    const Vec2 p = SFun::getSizeObject(parent, screen);
    EXPECT_FLOAT_EQ(p.x, 500);
    EXPECT_FLOAT_EQ(p.y, 1000);
    const Vec2 c = SFun::getSizeObjectChild(parent, child, screen);
    EXPECT_FLOAT_EQ(c.x, 250);
    EXPECT_FLOAT_EQ(c.y, 500);
    GameObject& plain = f.engine.createObject("plain");
    // An object that was given no rect transform has no anchors to measure and gives a default
    // Vec2.
    EXPECT_EQ(SFun::getSizeObject(plain, screen), Vec2());
}

// Languages close to Russian still get "en", and so does an unknown one, so the caller gets a
// usable code in each of these cases.
TEST(SFun, SystemLangShortIsRuForRussianOnly) {
    const struct {
        SystemLanguage language;
        const char* code;
    } cases[] = {{SystemLanguage::Russian, "ru"},
                 {SystemLanguage::Ukrainian, "en"},
                 {SystemLanguage::Belarusian, "en"},
                 {SystemLanguage::English, "en"},
                 {SystemLanguage::Unknown, "en"}};
    for (const auto& c : cases)
        EXPECT_EQ(SFun::systemLangShort(FakeDeviceLanguage(c.language)), c.code);
}

// --- SFun: saving a picture --------------------------------------------------------------------

// Encodes as a PNG signature, the size and the raw pixels: enough to tell what was written.
class EncodingBackend final : public RenderBackend {
  public:
    // Of these overrides the saving tests need encodePng alone; the others give empty answers or
    // do nothing.
    Vec2 drawableSize() const override { return {}; }
    const FontMetrics& fonts() const override { return fonts_; }
    std::optional<Vec2> pictureSize(const std::string&) override { return std::nullopt; }
    void render(const DrawList&, const TextureRegistry&) override {}
    std::optional<Picture> capture() override { return std::nullopt; }
    // Width and height take one byte each, which is enough for the 3 x 2 picture here; a size
    // above 255 would wrap.
    std::optional<std::vector<std::uint8_t>> encodePng(const Picture& picture) override {
        std::vector<std::uint8_t> out{0x89,
                                      'P',
                                      'N',
                                      'G',
                                      static_cast<std::uint8_t>(picture.width),
                                      static_cast<std::uint8_t>(picture.height)};
        out.insert(out.end(), picture.rgba.begin(), picture.rgba.end());
        return out;
    }

  private:
    ApproxFontMetrics fonts_;
};

// The order of the members counts. The log writes into the capture above it, the temporary folder
// exists before the constructor enters it, and `previous` is read while the old working folder is
// still the current one.
struct Saving : ::testing::Test {
    LogCapture capture;
    Log log{capture.sink()};
    EncodingBackend render;
    TempFolder work{"save-texture"};
    FakeDataFolder data;
    Picture picture{3, 2};
    fs::path previous = fs::current_path();

    // Entering the temporary folder lets a test see what is saved under a relative path without
    // touching the real working folder. The picture's 3 * 2 * 4 = 24 bytes run from 0 to 207 in
    // steps of 9, so no two are alike and a shifted or swapped byte shows.
    Saving() {
        fs::current_path(work.path());
        for (std::size_t i = 0; i < picture.rgba.size(); ++i)
            picture.rgba[i] = static_cast<std::uint8_t>(i * 9);
    }
    // This body runs before the members are destroyed, so the process has left the temporary
    // folder by the time that folder is removed. Later tests would otherwise start in a folder
    // that is gone.
    ~Saving() override { fs::current_path(previous); }

    // A file that is missing gives an empty string, so the comparison fails with the path in its
    // message instead of throwing.
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void expectSamePicture(const fs::path& path) {
        const auto png = *render.encodePng(picture);
        EXPECT_EQ(read(path), std::string(png.begin(), png.end())) << path;
    }
};

TEST_F(Saving, OnTheDesktopThePngGoesToTheWorkingFolderWithoutALogLine) {
    // The stream is a temporary, closed at the end of this statement, so the old bytes are on disk
    // before the save. The comparison then shows that the file was replaced, not added to.
    std::ofstream(work.path() / "shot.png") << "old";
    ASSERT_TRUE(SFun::SaveTextureToFile(render, data, picture, "shot", log, DeviceOs::Desktop));
    expectSamePicture(work.path() / "shot.png");
    EXPECT_FALSE(fs::exists(data.persistentDataPath() / "shot.png"));
    EXPECT_TRUE(capture.lines.empty());
}

TEST_F(Saving, OnAndroidThePngGoesToTheDataFolderAndTheLogSaysWhere) {
    ASSERT_TRUE(SFun::SaveTextureToFile(render, data, picture, "card", log, DeviceOs::Android));
    // Joined as text with a plain slash, since the log line below is compared with this path
    // character by character.
    const fs::path expected = data.persistentDataPath().string() + "/card.png";
    expectSamePicture(expected);
    EXPECT_FALSE(fs::exists(work.path() / "card.png"));
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0].text, "Android save file. path = " + expected.string());
}

TEST_F(Saving, AnEmptyPictureIsRefusedWithOneErrorLine) {
    // EncodingBackend would encode an empty picture without complaint, so the refusal has to come
    // from SaveTextureToFile itself.
    EXPECT_FALSE(SFun::SaveTextureToFile(render, data, Picture{}, "none", log));
    EXPECT_FALSE(fs::exists(work.path() / "none.png"));
    EXPECT_EQ(capture.count(LogLevel::Error), 1);
}

// --- SFun: terrain painting ----------------------------------------------------------------------

TEST(SFun, UpdateTerrainTextureMovesOneLayerOntoAnother) {
    // For each cell the larger of the two weights ends up in the target layer, not their sum: 0.75
    // and 0.25 give 0.75, and 0.25 and 0.5 give 0.5. The source layer ends at 0.
    GameFixture f;
    TerrainData terrain(2, 2, 3);
    AlphaMap map(2, 2, 3);
    map.at(0, 0, 0) = 0.75f, map.at(0, 0, 1) = 0.25f;  // from wins
    map.at(1, 0, 0) = 0.25f, map.at(1, 0, 1) = 0.5f;   // to keeps its own
    map.at(0, 1, 2) = 1;                               // other layers stay
    std::string error;
    ASSERT_TRUE(terrain.setAlphamaps(0, 0, map, error)) << error;

    ASSERT_TRUE(SFun::UpdateTerrainTexture(terrain, 0, 1, f.log));
    EXPECT_FLOAT_EQ(terrain.weight(0, 0, 1), 0.75f);
    EXPECT_FLOAT_EQ(terrain.weight(1, 0, 1), 0.5f);
    EXPECT_FLOAT_EQ(terrain.weight(0, 1, 2), 1);
    // The source is cleared in the whole map, also in the cell where the target's own weight was
    // the larger.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(terrain.weight(x, y, 0), 0);
    EXPECT_TRUE(f.capture.lines.empty());
}

TEST(SFun, UpdateTerrainTextureRefusesAMissingLayer) {
    GameFixture f;
    TerrainData terrain(1, 1, 2);
    // Paints layer 0 first, so that there is a weight to lose if a refused call changed the map
    // after all. With two layers, 2 is the first index past the end.
    SFun::LoadTerrain(terrain, 0);
    EXPECT_FALSE(SFun::UpdateTerrainTexture(terrain, 0, 2, f.log));
    EXPECT_FALSE(SFun::UpdateTerrainTexture(terrain, -1, 1, f.log));
    EXPECT_EQ(terrain.weight(0, 0, 0), 1);
    EXPECT_EQ(f.capture.count(LogLevel::Error), 2);
    EXPECT_TRUE(f.capture.contains("layer 2"));
}

TEST(SFun, LoadTerrainPaintsOneLayerEverywhere) {
    TerrainData terrain(3, 2, 2);
    SFun::LoadTerrain(terrain, 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(terrain.weight(x, y, 0), 0);
            EXPECT_EQ(terrain.weight(x, y, 1), 1);
        }
    SFun::LoadTerrain(terrain, 2);  // no such layer: everything 0
    // Layer 1 is the one worth looking at, because it held 1 before this call; layer 0 was at 0
    // already.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(terrain.weight(x, y, 1), 0);
}

TEST(TerrainData, BlocksReadAndWriteInsideTheMapOnly) {
    TerrainData terrain(3, 3, 1);
    AlphaMap block(2, 1, 1);
    block.at(0, 0, 0) = 0.5f, block.at(1, 0, 0) = 0.25f;
    std::string error;
    // Two cells from x = 1 reach x = 2, the last column of three, so the block just fits.
    ASSERT_TRUE(terrain.setAlphamaps(1, 2, block, error));
    EXPECT_EQ(terrain.weight(1, 2, 0), 0.5f);
    EXPECT_EQ(terrain.weight(2, 2, 0), 0.25f);
    const AlphaMap back = terrain.getAlphamaps(1, 2, 2, 1, error);
    EXPECT_EQ(back.weights, block.weights);

    EXPECT_FALSE(terrain.setAlphamaps(2, 2, block, error));  // one cell over the edge
    EXPECT_NE(error.find("does not fit"), std::string::npos);
    // The refusal covers the whole block. Its first cell, 0.5, would have fitted here, but the old
    // 0.25 stays.
    EXPECT_EQ(terrain.weight(2, 2, 0), 0.25f);
    EXPECT_FALSE(terrain.setAlphamaps(0, 0, AlphaMap(1, 1, 2), error));
    EXPECT_NE(error.find("2 layers"), std::string::npos);
    // Four cells do not fit in a width of three; the read gives an empty map, not the part that is
    // inside.
    EXPECT_TRUE(terrain.getAlphamaps(0, 0, 4, 1, error).weights.empty());
}

// --- MyUtils: colour blends and stored booleans ------------------------------------------------

TEST(MyUtils, BlendsMoveTheColourTowardsGreyWhiteOrAColour) {
    GameFixture f;
    Image& img = f.engine.createObject("img").addComponent<Image>();
    img.setColor(Color::white());
    // The number is the share of the old colour that stays: 1 * 0.25 + 0.5 * 0.75 = 0.625. The
    // calls that follow go on from the colour left by the one before.
    MyUtils::ToGray(img, 0.25f);
    EXPECT_EQ(img.color(), Color(0.625f, 0.625f, 0.625f, 1));
    MyUtils::ToGray(img, 1);  // unchanged
    EXPECT_EQ(img.color(), Color(0.625f, 0.625f, 0.625f, 1));
    MyUtils::ToGray(img, -3);  // limited to 0: grey
    EXPECT_EQ(img.color(), MyUtils::kMidGrey);
    MyUtils::ToWhite(img, 0.5f);
    EXPECT_EQ(img.color(), Color(0.75f, 0.75f, 0.75f, 1));
    // Alpha is blended like the other channels. A quarter of this colour and three quarters of
    // opaque blue give red 0.25, blue 0.75 and alpha 0 * 0.25 + 1 * 0.75 = 0.75.
    img.setColor({1, 0, 0, 0});
    MyUtils::ToColor(img, {0, 0, 1, 1}, 0.25f);
    EXPECT_EQ(img.color(), Color(0.25f, 0, 0.75f, 0.75f));
    // A share of 0 keeps nothing of the old colour, so the alpha of 0.75 goes back to 1 too.
    MyUtils::ToWhite(img, 0);
    EXPECT_EQ(img.color(), Color::white());
    MyUtils::ToColor(img, {0, 0, 0, 1}, 7);  // limited to 1
    EXPECT_EQ(img.color(), Color::white());
}

TEST(MyUtils, StoredBooleansAreOneAndZero) {
    GameFixture f;
    // Loading a key that does not exist gives false and also stores it as 0. The fallback of 9
    // below would come back if nothing had been stored.
    EXPECT_FALSE(MyUtils::LoadBool(f.prefs, "never"));
    EXPECT_TRUE(f.prefs.hasKey("never"));
    EXPECT_EQ(f.prefs.getInt("never", 9), 0);

    MyUtils::SaveBool(f.prefs, "flag", true);
    EXPECT_EQ(f.prefs.getInt("flag"), 1);
    EXPECT_TRUE(MyUtils::LoadBool(f.prefs, "flag"));
    MyUtils::SaveBool(f.prefs, "flag", false);
    EXPECT_EQ(f.prefs.getInt("flag", 9), 0);
    EXPECT_FALSE(MyUtils::LoadBool(f.prefs, "flag"));

    f.prefs.setInt("two", 2);
    // Of the stored numbers tried here 1 alone reads as true; 2 counts as false.
    EXPECT_FALSE(MyUtils::LoadBool(f.prefs, "two"));
    EXPECT_EQ(f.prefs.getInt("two"), 2);  // read, not rewritten
}

// --- LayoutRectExtensions ----------------------------------------------------------------------

struct Layout : GameFixture {
    // The parent has to be made before the item, and the item before `rt`, which refers to the
    // item's rect transform and is used by the tests directly.
    GameObject& parent = box("parent", canvas(), {0, 0}, {400, 300});
    GameObject& item = box("item", parent, {0, 0}, {100, 60});
    RectTransform& rt = *item.rectTransform();
};

// The width goes from 100 to 200, and a pivot in the middle shares the extra 100 evenly, 50 to
// each side. The height is not touched.
TEST(LayoutRectExtensions, SetWidthGrowsAroundTheCentrePivot) {
    Layout l;
    // Copies taken before the resize, since the checks below compare the new offsets with the old
    // ones.
    const Vec2 min = l.rt.offsetMin(), max = l.rt.offsetMax();
    LayoutRectExtensions::SetWidth(l.rt, 200);
    EXPECT_FLOAT_EQ(l.rt.offsetMin().x, min.x - 50);
    EXPECT_FLOAT_EQ(l.rt.offsetMax().x, max.x + 50);
    EXPECT_FLOAT_EQ(l.rt.offsetMin().y, min.y);
    EXPECT_FLOAT_EQ(LayoutRectExtensions::GetWidth(l.rt), 200);
    EXPECT_FLOAT_EQ(LayoutRectExtensions::GetHeight(l.rt), 60);
}

TEST(LayoutRectExtensions, SetSizeKeepsThePivotPointStill) {
    Layout l;
    // With this pivot the extra width, 130 - 100 = 30, goes to the right and the extra height, 100
    // - 60 = 40, goes down. The left and top edges stay.
    l.rt.setPivot({0, 1});  // the upper-left corner stays
    const Vec2 min = l.rt.offsetMin(), max = l.rt.offsetMax();
    LayoutRectExtensions::SetSize(l.rt, {130, 100});
    EXPECT_FLOAT_EQ(l.rt.offsetMin().x, min.x);
    EXPECT_FLOAT_EQ(l.rt.offsetMin().y, min.y - 40);
    EXPECT_FLOAT_EQ(l.rt.offsetMax().x, max.x + 30);
    EXPECT_FLOAT_EQ(l.rt.offsetMax().y, max.y);
    EXPECT_EQ(LayoutRectExtensions::GetSize(l.rt), Vec2(130, 100));
    LayoutRectExtensions::SetHeight(l.rt, 10);
    EXPECT_EQ(LayoutRectExtensions::GetSize(l.rt), Vec2(130, 10));
    EXPECT_FLOAT_EQ(l.rt.offsetMax().y, max.y);
}

TEST(LayoutRectExtensions, CornersLandWhereAsked) {
    Layout l;
    // A pivot away from the centre and the corners makes each placement account for it. In the 100
    // x 60 box it lies 25 from the left and 45 above the bottom, so a lower-left corner at (-30,
    // 20) puts the pivot at (-5, 65).
    l.rt.setPivot({0.25f, 0.75f});
    // A depth other than 0, to show that placing in the plane leaves z alone.
    l.item.setLocalPosition({0, 0, 7});
    const struct {
        void (*place)(RectTransform&, Vec2);
        int corner;  // of rectInParent: 0 lower-left, 1 upper-left, 2 upper-right, 3 lower-right
    } cases[] = {{&LayoutRectExtensions::SetLeftBottomPosition, 0},
                 {&LayoutRectExtensions::SetLeftTopPosition, 1},
                 {&LayoutRectExtensions::SetRightTopPosition, 2},
                 {&LayoutRectExtensions::SetRightBottomPosition, 3}};
    for (const auto& c : cases) {
        c.place(l.rt, {-30, 20});
        const Rect r = l.rt.rectInParent();
        // Listed in the order that `corner` counts in; the two must stay in step.
        const Vec2 corners[4] = {
            {r.x, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}, {r.x + r.w, r.y}};
        EXPECT_NEAR(corners[c.corner].x, -30, 1e-4) << c.corner;
        EXPECT_NEAR(corners[c.corner].y, 20, 1e-4) << c.corner;
        EXPECT_EQ(l.item.localPosition().z, 7) << c.corner;
    }
    // Here the pivot itself is placed, so the local position takes the two numbers as they are,
    // with no share of the size added.
    LayoutRectExtensions::SetPositionOfPivot(l.rt, {12, -8});
    EXPECT_EQ(l.item.localPosition(), Vec3(12, -8, 7));
}

TEST(LayoutRectExtensions, PivotAnchorsAndScale) {
    Layout l;
    // Three different factors, so that an axis left out of the reset would show.
    l.item.setLocalScale({2, 3, 4});
    LayoutRectExtensions::SetDefaultScale(l.rt);
    EXPECT_EQ(l.item.localScale(), Vec3(1, 1, 1));
    // The pivot and both anchors get the same point. With the anchors together, the item's size no
    // longer depends on its parent's.
    LayoutRectExtensions::SetPivotAndAnchors(l.rt, {0.2f, 0.9f});
    EXPECT_EQ(l.rt.pivot(), Vec2(0.2f, 0.9f));
    EXPECT_EQ(l.rt.anchorMin(), Vec2(0.2f, 0.9f));
    EXPECT_EQ(l.rt.anchorMax(), Vec2(0.2f, 0.9f));
}

}  // namespace
}  // namespace bw::test
