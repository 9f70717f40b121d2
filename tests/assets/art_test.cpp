/*
 * Rasterises the SVG pictures found under the art folder and checks that each gives a usable size,
 * decodes, and has at least one pixel that is not fully transparent. Failures are gathered as text
 * and reported together at the end, so one run names the broken pictures instead of stopping at
 * the first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/sdl/renderer.h"
#include "engine/sdl/picture_io.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// A missing folder gives an empty list, which the test turns into a failure of its own. Sorting
// keeps the failure list in the same order from run to run, as directory iteration promises none.
std::vector<fs::path> artFiles() {
    std::vector<fs::path> files;
    const fs::path root = fs::path(BW_ASSET_DIR) / "art";
    if (!fs::is_directory(root)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().extension() == ".svg")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(Art, EverySvgRasterisesAtItsNaturalSize) {
    const auto files = artFiles();
    ASSERT_FALSE(files.empty()) << "no SVG under " << BW_ASSET_DIR << "/art";

    LogCapture capture;
    Log log(capture.sink());
    auto renderer = Renderer::createOffscreen(16, 16, log);
    ASSERT_NE(renderer, nullptr);

    std::vector<std::string> failures;
    for (const fs::path& file : files) {
        const std::string name = fs::relative(file, fs::path(BW_ASSET_DIR) / "art").string();
        // Marks where this picture's log lines begin, so an error is charged to the file that
        // caused it.
        const std::size_t errorsBefore = capture.lines.size();
        const auto size = renderer->pictureSize(name);
        if (!size || size->x < 1 || size->y < 1) {
            failures.push_back(name + ": no width and height");
            continue;
        }
        std::string error;
        const auto picture = loadPicture(file, 0, 0, error);
        if (!picture) {
            failures.push_back(name + ": " + error);
            continue;
        }
        // The fourth byte of each pixel is its alpha, so the loop reads bytes 3, 7, 11 and so on,
        // and ends at the first that is not zero.
        bool visible = false;
        for (std::size_t i = 3; i < picture->rgba.size() && !visible; i += 4)
            visible = picture->rgba[i] != 0;
        if (picture->empty() || !visible) failures.push_back(name + ": nothing visible");
        for (std::size_t i = errorsBefore; i < capture.lines.size(); ++i)
            if (capture.lines[i].level == LogLevel::Error)
                failures.push_back(name + ": " + capture.lines[i].text);
    }
    std::string list;
    for (const auto& f : failures)
        list += "\n  " + f;
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << files.size()
                                  << " pictures failed:" << list;
}

}  // namespace
}  // namespace bw
