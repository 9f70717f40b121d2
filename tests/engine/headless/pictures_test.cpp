/*
 * Checks pictures on their way from the screen or a file into memory, and from memory to disk. The
 * fixture renders four coloured quadrants that meet at the screen's centre, so a few pixels of a
 * captured region prove both its place and its orientation. Screen coordinates start at the bottom
 * left, while row 0 of a Picture is its top. The file calls report failure through their result
 * and one logged error, which the tests read from the capture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/headless/headless_backend.h"
#include "engine/ui/pictures.h"
#include "support/temp_folder.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// The channels are only 0 or 1, values that survive rounding to bytes, so pixels can be compared
// exactly.
constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1};

class Pictures : public ::testing::Test {
  protected:
    void SetUp() override {
        backend = makeHeadlessBackend({}, log, mixer);  // 540 x 960
        ASSERT_NE(backend, nullptr);
    }
    // Quadrants of the screen: red bottom-left, green bottom-right, blue top-left, white
    // top-right.
    void renderQuadrants() {
        DrawList list;
        TextureRegistry textures;
        // Corners run anticlockwise from the bottom left. The second texture coordinate runs
        // against y: 1 on the lower edge, 0 on the upper. Each box is half the screen both ways.
        const auto box = [&](float x0, float y0, Color c) {
            const DrawVertex v[4] = {{{x0, y0}, c, {0, 1}},
                                     {{x0 + 270, y0}, c, {1, 1}},
                                     {{x0 + 270, y0 + 480}, c, {1, 0}},
                                     {{x0, y0 + 480}, c, {0, 0}}};
            list.addQuad(0, v);
        };
        box(0, 0, kRed);
        box(270, 0, kGreen);
        box(0, 480, kBlue);
        box(270, 480, kWhite);
        // Captures read the frame rendered last, so this has to run before a test expects any
        // pixels.
        backend->render().render(list, textures);
    }

    LogCapture capture;
    Log log{capture.sink()};
    Mixer mixer{48000, log};
    std::unique_ptr<HeadlessBackend> backend;
    test::TempFolder temp{"pictures"};
};

TEST_F(Pictures, ACapturedRegionIsCutFromTheBottomLeftAndStandsTheRightWayUp) {
    EXPECT_TRUE(captureScreenRegion(backend->render(), 0, 0, 10, 10).empty());  // no frame yet
    renderQuadrants();
    // Straddles the centre: 40 x 30 pixels from (250.6, 465.2), cut to (250, 465).
    const Picture p = captureScreenRegion(backend->render(), 250.6f, 465.2f, 40.9f, 30.7f);
    // The cut covers x 250 to 289 and y 465 to 494. Row r from the top is screen y 494 - r, so row
    // 29 is y 465, in the lower half.
    ASSERT_EQ(p.width, 40);
    ASSERT_EQ(p.height, 30);
    EXPECT_EQ(p.at(0, 0), kBlue);     // top-left
    EXPECT_EQ(p.at(39, 0), kWhite);   // top-right
    EXPECT_EQ(p.at(0, 29), kRed);     // bottom-left
    EXPECT_EQ(p.at(39, 29), kGreen);  // bottom-right
    // The edges fall exactly on the centre: column 19 is x 269, row 14 from the top is y 480.
    EXPECT_EQ(p.at(19, 14), kBlue);
    EXPECT_EQ(p.at(20, 14), kWhite);
    EXPECT_EQ(p.at(19, 15), kRed);
    EXPECT_EQ(p.at(20, 15), kGreen);
}

TEST_F(Pictures, RegionsAreClampedToTheFrameAndOffScreenOnesAreEmpty) {
    renderQuadrants();
    // Only 540 - 500 = 40 columns and 960 - 900 = 60 rows lie on the screen; the size shrinks to
    // those.
    const Picture corner = captureScreenRegion(backend->render(), 500, 900, 100, 100);
    EXPECT_EQ(corner.width, 40);
    EXPECT_EQ(corner.height, 60);
    EXPECT_EQ(corner.at(39, 0), kWhite);
    // Three ways to have nothing to cut: starting past the right edge, ending at y -10 below the
    // screen, and having no width. They give an empty picture without logging an error.
    EXPECT_TRUE(captureScreenRegion(backend->render(), 600, 0, 10, 10).empty());
    EXPECT_TRUE(captureScreenRegion(backend->render(), 0, -20, 10, 10).empty());
    EXPECT_TRUE(captureScreenRegion(backend->render(), 10, 10, 0, 10).empty());
    EXPECT_EQ(capture.count(LogLevel::Error), 0);
}

TEST_F(Pictures, AnSvgLoadsAtItsNaturalSizeAndAPngRoundTripsThroughAFile) {
    // In SVG y grows downwards, as the rows of a Picture do, so the blue rectangle at y 0 fills
    // rows 0 to 2 and the red one rows 3 to 5.
    const fs::path svg =
        temp.write("half.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="6">)"
                               R"(<rect x="0" y="0" width="12" height="3" fill="#0000ff"/>)"
                               R"(<rect x="0" y="3" width="12" height="3" fill="#ff0000"/></svg>)");
    const auto picture = loadPicture(backend->render(), svg.string(), log);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 12);
    EXPECT_EQ(picture->height, 6);
    EXPECT_EQ(picture->at(6, 0), kBlue);
    EXPECT_EQ(picture->at(6, 5), kRed);

    const fs::path png = temp.path() / "out" / "half.png";  // the folder is made
    // This text is no picture, so the comparison below can only succeed if writePng replaces the
    // whole file.
    std::ofstream(temp.path() / "stale.png") << "old";
    ASSERT_TRUE(writePng(backend->render(), *picture, png, log));
    ASSERT_TRUE(writePng(backend->render(), *picture, temp.path() / "stale.png", log));
    for (const fs::path& file : {png, temp.path() / "stale.png"}) {
        const auto back = loadPicture(backend->render(), file.string(), log);
        ASSERT_TRUE(back.has_value()) << file;
        EXPECT_EQ(back->rgba, picture->rgba) << file;
    }
    // After a successful write no ".part" file may remain beside the picture.
    EXPECT_FALSE(fs::exists(png.string() + ".part"));
    EXPECT_EQ(capture.count(LogLevel::Error), 0);
}

TEST_F(Pictures, FilesThatCannotBeReadOrWrittenGetOneLineNamingThem) {
    const fs::path missing = temp.path() / "missing.png";
    const fs::path damaged = temp.write("damaged.png", "not a png");
    // A plain file stands where a folder would be needed, so blocker / "x.png" cannot be created.
    const fs::path blocker = temp.write("file", "a file, not a folder");
    // The attempt is kept as a function so that the loop can clear the log right before running
    // it; `named` is the path its log line must contain.
    struct Case {
        std::function<bool()> attempt;
        std::string named;
    };
    // A valid picture, so the blocked path is the only reason its write fails. The empty Picture{}
    // is the reverse: a usable path with no pixels to write.
    const Picture one(1, 1);
    const Case cases[] = {
        {[&] { return loadPicture(backend->render(), missing.string(), log).has_value(); },
         missing.string()},
        {[&] { return loadPicture(backend->render(), damaged.string(), log).has_value(); },
         damaged.string()},
        {[&] { return writePng(backend->render(), one, blocker / "x.png", log); },
         (blocker / "x.png").string()},
        {[&] { return writePng(backend->render(), Picture{}, temp.path() / "e.png", log); },
         (temp.path() / "e.png").string()},
    };
    for (const Case& c : cases) {
        capture.lines.clear();
        EXPECT_FALSE(c.attempt()) << c.named;
        // This has to stop the test on a mismatch, since lines[0] is read next.
        ASSERT_EQ(capture.lines.size(), 1u) << c.named;
        EXPECT_EQ(capture.lines[0].level, LogLevel::Error);
        EXPECT_TRUE(capture.contains(c.named)) << capture.lines[0].text;
    }
    // The refused empty picture must not leave a file behind.
    EXPECT_FALSE(fs::exists(temp.path() / "e.png"));
}

}  // namespace
}  // namespace bw
