#include "engine/backend/window_placement.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "support/temp_folder.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

std::string describe(const WindowRect& r) {
    return std::to_string(r.w) + "x" + std::to_string(r.h) + "+" + std::to_string(r.x) + "+" +
           std::to_string(r.y);
}

// The first window takes nine tenths of the usable height as a 9:16 frame, centred, so the top
// bar and the banner are on screen whatever the display.
TEST(FirstWindow, TheFrameAtNineTenthsOfTheUsableHeightCentred) {
    struct Case {
        WindowRect usable;
        const char* expected;
    };
    const Case cases[] = {
        {{0, 0, 1366, 768}, "388x691+489+38"},        // a laptop: 540x960 would not fit
        {{0, 27, 1366, 741}, "374x666+496+64"},       // under a 27-point top panel
        {{0, 0, 1920, 1080}, "546x972+687+54"},       // a full-HD desktop
        {{1920, 0, 2560, 1440}, "729x1296+2835+72"},  // the second of two displays
        {{0, 0, 1080, 1920}, "972x1728+54+96"},       // a portrait display
        {{0, 0, 600, 1600}, "540x960+30+320"},        // narrower than 9:16 of its height
        {{0, 0, 60, 50}, "64x64+-2+-7"},              // the smallest window there is
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(firstWindow(c.usable)), c.expected) << describe(c.usable);
}

// A kept window comes back inside the displays there are now: a display unplugged, a smaller
// resolution, a window dragged half off the edge.
TEST(PlaceInside, AKeptWindowComesBackInsideADisplay) {
    const std::vector<WindowRect> one{{0, 0, 1366, 768}};
    const std::vector<WindowRect> two{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    struct Case {
        const char* what;
        WindowRect kept;
        const std::vector<WindowRect>& displays;
        const char* expected;
    };
    const Case cases[] = {
        {"inside: as it was", {100, 50, 400, 700}, one, "400x700+100+50"},
        {"half off the right", {1200, 50, 400, 700}, one, "400x700+966+50"},
        {"above and left of the display", {-300, -200, 400, 700}, one, "400x700+0+0"},
        {"larger than the display", {10, 10, 2000, 1500}, one, "1366x768+0+0"},
        {"taller only", {500, 100, 400, 1000}, one, "400x768+500+0"},
        {"on a display that is gone", {3500, 200, 400, 700}, one, "400x700+966+68"},
        {"on the second display", {2000, 100, 400, 700}, two, "400x700+2000+100"},
        {"mostly on the second", {1800, 100, 400, 700}, two, "400x700+1920+100"},
        {"off both", {-900, 2000, 400, 700}, two, "400x700+0+380"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(placeInside(c.kept, c.displays)), c.expected) << c.what;
    EXPECT_EQ(describe(placeInside({5, 6, 70, 80}, {})), "70x80+5+6") << "no display known";
}

EnvLookup envOf(std::map<std::string, std::string, std::less<>> vars) {
    return [vars](std::string_view name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

TEST(WindowStateFile, XdgStateHomeWhenAbsoluteElseHomeState) {
    EXPECT_EQ(defaultWindowStateFile(envOf({{"XDG_STATE_HOME", "/s"}, {"HOME", "/home/p"}})),
              fs::path("/s/brindlewick/window"));
    for (const char* ignored : {"relative/state", ""})
        EXPECT_EQ(defaultWindowStateFile(envOf({{"XDG_STATE_HOME", ignored}, {"HOME", "/home/p"}})),
                  fs::path("/home/p/.local/state/brindlewick/window"))
            << '"' << ignored << '"';
}

TEST(WindowStateFile, RoundTripsThroughTheFile) {
    const test::TempFolder temp("window-state");
    const fs::path file = temp.path() / "state" / "brindlewick" / "window";
    LogCapture capture;
    Log log(capture.sink());
    EXPECT_EQ(readWindowState(file, log), std::nullopt) << "no file yet: the first window";
    for (const WindowPlace place :
         {WindowPlace{{-1200, 40, 388, 691}, false}, WindowPlace{{1920, 0, 729, 1296}, true}}) {
        ASSERT_TRUE(writeWindowState(file, place, log));
        EXPECT_EQ(readWindowState(file, log), place);
    }
    EXPECT_TRUE(capture.lines.empty());
    int files = 0;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        files += entry.path() == file ? 1 : 100;
    EXPECT_EQ(files, 1) << "nothing is left beside the file";
}

// A damaged file is set aside with one line naming it; the window opens at its first size.
TEST(WindowStateFile, ADamagedFileIsIgnoredWithOneLine) {
    const test::TempFolder temp("window-damaged");
    const fs::path file = temp.path() / "window";
    struct Case {
        std::string text;
        const char* why;
    };
    const Case cases[] = {
        {"x 10\ny 20\nwidth 400\n", "no height"},
        {"x 10\ny 20\nwidth 400\nheight seven\nmaximised 0\n", "line 4: bad height 'seven'"},
        {"x 10\ny 20\nwidth 30\nheight 700\nmaximised 0\n", "line 3: bad width '30' (64 to 8192)"},
        {"x 10\ny 20\nwidth 400\nheight 700\nmaximised 2\n", "line 5: bad maximised '2'"},
        {"x 10\nx 11\ny 20\nwidth 400\nheight 700\nmaximised 0\n", "line 2: x is given twice"},
        {"x 99999999999\ny 20\nwidth 400\nheight 700\nmaximised 0\n", "line 1: bad x"},
        {"x 10 \ny 20\nwidth 400\nheight 700\nmaximised 0\n", "line 1: bad x '10 '"},
        {std::string("\0\xff\x01garbage", 10), "no x"},
        {std::string(5000, 'x'), "larger than a window's state"},
    };
    for (const Case& c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        LogCapture capture;
        Log log(capture.sink());
        EXPECT_EQ(readWindowState(file, log), std::nullopt) << c.why;
        ASSERT_EQ(capture.lines.size(), 1u) << c.why;
        EXPECT_EQ(capture.lines[0].level, LogLevel::Warning);
        EXPECT_TRUE(capture.contains(file.string())) << capture.lines[0].text;
        EXPECT_TRUE(capture.contains(c.why)) << capture.lines[0].text;
    }
    // Comments, a Windows line end and names of a later version are no damage.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        << "# kept\r\nx 10\r\ny 20\nwidth 400\nheight 700\nmaximised 1\ndisplay 2\n";
    LogCapture capture;
    Log log(capture.sink());
    EXPECT_EQ(readWindowState(file, log), (WindowPlace{{10, 20, 400, 700}, true}));
    EXPECT_TRUE(capture.lines.empty());

    // A folder in its place cannot be read; the write that ends the run says so too.
    fs::remove(file);
    fs::create_directories(file / "x");
    EXPECT_EQ(readWindowState(file, log), std::nullopt);
    EXPECT_FALSE(writeWindowState(file, {{1, 2, 300, 400}, false}, log));
    ASSERT_EQ(capture.lines.size(), 2u);
    EXPECT_TRUE(capture.contains("not a regular file"));
    EXPECT_TRUE(capture.contains("Could not keep the window's size and place"));
}

}  // namespace
}  // namespace bw
