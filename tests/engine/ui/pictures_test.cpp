#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/ui/pictures.h"
#include "ui_fixture.h"

namespace bw {
namespace {

// 4 x 3 pixels; pixel (x, yFromTop) has red = x * 10 and green = yFromTop * 10.
Picture grid() {
    Picture p(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * 4 + x) * 4];
            px[0] = static_cast<std::uint8_t>(x * 10);
            px[1] = static_cast<std::uint8_t>(y * 10);
            px[3] = 255;
        }
    return p;
}

// What a crop kept, as "x,yFromTop" of the source for each pixel, top row first.
std::string cells(const Picture& p) {
    std::string out;
    for (int y = 0; y < p.height; ++y) {
        if (y) out += " / ";
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
            if (x) out += " ";
            out += std::to_string(px[0] / 10) + "," + std::to_string(px[1] / 10);
        }
    }
    return out;
}

TEST(CropRegion, RegionsFromTheBottomLeftComeOutTopRowFirst) {
    struct Case {
        Rect region;
        const char* kept;
    };
    const Case cases[] = {
        {{0, 0, 4, 3}, "0,0 1,0 2,0 3,0 / 0,1 1,1 2,1 3,1 / 0,2 1,2 2,2 3,2"},
        {{0, 0, 2, 1}, "0,2 1,2"},            // the bottom row is the last one from the top
        {{1, 1, 2, 2}, "1,0 2,0 / 1,1 2,1"},  // rows 1 and 2 from the bottom
        {{1.7f, 0.9f, 1.6f, 1.2f}, "1,2"},    // each value cut to a whole pixel
        {{3, 2, 5, 5}, "3,0"},                // clamped to the picture
        {{-2, -1, 3, 2}, "0,2"},
    };
    const Picture source = grid();
    for (const Case& c : cases)
        EXPECT_EQ(cells(cropRegion(source, c.region)), c.kept)
            << c.region.x << "," << c.region.y << " " << c.region.w << "x" << c.region.h;
}

TEST(CropRegion, EmptyOrOffPictureRegionsGiveAnEmptyPicture) {
    const Picture source = grid();
    for (Rect r : {Rect{0, 0, 0, 2}, Rect{0, 0, 2, -1}, Rect{4, 0, 2, 2}, Rect{0, 3, 2, 2},
                   Rect{-5, 0, 3, 3}, Rect{0, 0, 0.5f, 2}, Rect{NAN, 0, 2, 2}})
        EXPECT_TRUE(cropRegion(source, r).empty()) << r.x << "," << r.y << " " << r.w;
    EXPECT_TRUE(cropRegion(Picture{}, {0, 0, 2, 2}).empty());
    EXPECT_EQ(cropRegion(source, {0, 0, 1e30f, 1e30f}).width, 4);
}

TEST(ReadRegion, TheRegionsWholeSizeWithTransparentPixelsBeyondThePicture) {
    // Lower-left (1, 0), 2 x 2: screen rows 0 and 1 from the bottom are rows 2 and 1 from the top.
    EXPECT_EQ(cells(readRegion(grid(), {1, 0, 2, 2})), "1,1 2,1 / 1,2 2,2");
    // Lower-left (3, 2), 3 x 3.5: only its bottom-left pixel lies on the picture (top row, x 3).
    const Picture off = readRegion(grid(), {3, 2, 3, 3.5f});
    ASSERT_EQ(off.width, 3);
    ASSERT_EQ(off.height, 3);
    std::string alpha;
    for (std::size_t i = 3; i < off.rgba.size(); i += 4)
        alpha += off.rgba[i] ? '#' : '.';
    EXPECT_EQ(alpha, "......#..");
    EXPECT_EQ(off.rgba[6 * 4], 30);  // that pixel is x 3
    // Nothing of the picture in it, or no picture at all: still the region's size.
    EXPECT_EQ(readRegion(grid(), {-10, -10, 4, 2}).width, 4);
    EXPECT_EQ(readRegion(Picture{}, {0, 0, 5, 6}).height, 6);
    EXPECT_TRUE(readRegion(grid(), {0, 0, -1, 2}).empty());
}

TEST(CaptureScreenRegion, ABackendThatRendersNothingGivesAnEmptyPicture) {
    NullRenderer backend;  // capture() has nothing
    EXPECT_TRUE(captureScreenRegion(backend, 0, 0, 10, 10).empty());
}

TEST(LoadPicture, ABackendThatReadsNoFilesSaysSoNamingTheFile) {
    NullRenderer backend;
    LogCapture capture;
    Log log{capture.sink()};
    EXPECT_FALSE(loadPicture(backend, "ui/logo.svg", log).has_value());
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_TRUE(capture.contains("ui/logo.svg"));
}

}  // namespace
}  // namespace bw
