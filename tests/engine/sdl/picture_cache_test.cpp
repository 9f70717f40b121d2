#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <vector>

#include "engine/sdl/renderer.h"
#include "engine/sdl/picture_cache.h"
#include "engine/sdl/picture_surface.h"
#include "support/temp_folder.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// The coloured rectangle covers only the left half of the 16 by 16 picture; the right half stays
// transparent, so both kinds of pixel go through the cache.
std::string svg(const char* fill) {
    return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">)") +
           R"(<rect width="8" height="16" fill=")" + fill + R"("/></svg>)";
}

// Copies row by row because a surface's pitch may be longer than its pixels; padding bytes would
// make equal pictures compare unequal. Pixels must be 4 bytes each.
std::string bytesOf(SDL_Surface& s) {
    std::string out;
    for (int y = 0; y < s.h; ++y)
        out.append(static_cast<const char*>(s.pixels) + static_cast<std::ptrdiff_t>(y) * s.pitch,
                   static_cast<std::size_t>(s.w) * 4);
    return out;
}

class PictureCacheTest : public ::testing::Test {
  protected:
    sdl::SurfacePtr load(const fs::path& file, int w, int h) {
        std::string error;
        sdl::SurfacePtr s = sdl::loadPictureSurface(file, w, h, error, &cache);
        EXPECT_TRUE(s) << error;
        return s;
    }
    // With the error code overload a folder that does not exist yet gives an empty walk, and so a
    // count of 0, instead of an exception.
    std::size_t entries() const {
        std::size_t n = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(cache.folder(), ec))
            n += e.path().extension() == ".argb";
        return n;
    }

    // The declaration order matters: the cache's path comes from folder, and the log it is given
    // writes to capture.
    test::TempFolder folder{"picture-cache"};
    LogCapture capture;
    Log log{capture.sink()};
    PictureCache cache{folder.path() / "cache", log};
};

TEST_F(PictureCacheTest, ASecondLoadReadsTheKeptPixelsBackPerContentAndSize) {
    const fs::path red = folder.write("red.svg", svg("#ff0000"));
    const std::string fresh = bytesOf(*load(red, 32, 20));
    EXPECT_EQ(entries(), 1u);
    EXPECT_TRUE(fs::exists(cache.entryFile(svg("#ff0000"), 32, 20)));
    // The same file again is served from the entry: change the entry's pixels (keeping it
    // well formed) and the load shows the change.
    sdl::SurfacePtr marked(SDL_CreateRGBSurfaceWithFormat(0, 32, 20, 32, SDL_PIXELFORMAT_ARGB8888));
    // Opaque green appears nowhere in the red picture, so getting it back can only mean the pixels
    // came from the entry and not from the SVG.
    SDL_FillRect(marked.get(), nullptr, 0xFF00FF00);
    cache.keep(svg("#ff0000"), *marked);
    EXPECT_EQ(bytesOf(*load(red, 32, 20)), bytesOf(*marked));
    // Guards the check above: had both surfaces held the same pixels, it would have passed without
    // the cache being read.
    EXPECT_NE(bytesOf(*marked), fresh);
    // Another size, or the file edited, is a new entry.
    load(red, 16, 16);
    // The path stays the same but the contents change, so the old red entry must not be served.
    folder.write("red.svg", svg("#0000ff"));
    load(red, 32, 20);
    // Red at 32x20, red at 16x16 and blue at 32x20. Replacing the first entry's pixels added none.
    EXPECT_EQ(entries(), 3u);
    EXPECT_TRUE(capture.lines.empty());
}

TEST_F(PictureCacheTest, DamagedEntriesAreRasterisedAgainWithOneLine) {
    const fs::path red = folder.write("red.svg", svg("#ff0000"));
    const fs::path blue = folder.write("blue.svg", svg("#0000ff"));
    const std::string redPixels = bytesOf(*load(red, 32, 20));
    const std::string bluePixels = bytesOf(*load(blue, 32, 20));
    {  // one cut short, one with a flipped pixel byte
        const fs::path r = cache.entryFile(svg("#ff0000"), 32, 20);
        fs::resize_file(r, fs::file_size(r) - 7);
        // Opening for both reading and writing keeps the existing bytes; opening for output alone
        // would empty the file. The enclosing block closes the stream, so the changed byte is on
        // disk before the next load.
        std::fstream b(cache.entryFile(svg("#0000ff"), 32, 20),
                       std::ios::binary | std::ios::in | std::ios::out);
        b.seekp(100);
        b.put('\x5a');
    }
    EXPECT_EQ(bytesOf(*load(red, 32, 20)), redPixels);
    EXPECT_EQ(bytesOf(*load(blue, 32, 20)), bluePixels);
    // Two entries are damaged but one warning is logged: the limit holds for the cache as a whole,
    // not for each file.
    EXPECT_EQ(capture.count(LogLevel::Warning), 1);
    EXPECT_EQ(capture.count(LogLevel::Error), 0);
    // Rasterised again, and kept again whole.
    EXPECT_EQ(bytesOf(*cache.find(svg("#ff0000"), 32, 20)), redPixels);
}

TEST_F(PictureCacheTest, AFolderThatCannotBeMadeCostsOneLineAndNoPicture) {
    // A plain file takes the folder's path before the first load. The cache object already exists
    // here, so this works only because building it does not create the folder.
    folder.write("cache", "a file where the folder should be");
    const fs::path red = folder.write("red.svg", svg("#ff0000"));
    const fs::path blue = folder.write("blue.svg", svg("#0000ff"));
    load(red, 32, 20);
    load(blue, 32, 20);
    EXPECT_EQ(capture.count(LogLevel::Warning), 1);
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_NE(capture.lines[0].text.find((folder.path() / "cache").string()), std::string::npos);
}

// A FIFO (or a folder) where an entry should be would block a plain open until a writer came:
// the picture is rasterised instead, with one warning, and nothing waits.
TEST_F(PictureCacheTest, AnEntryThatIsNotARegularFileIsSkippedWithOneWarning) {
    const fs::path red = folder.write("red.svg", svg("#ff0000"));
    const fs::path blue = folder.write("blue.svg", svg("#0000ff"));
    fs::create_directories(cache.folder());
    const fs::path fifo = cache.entryFile(svg("#ff0000"), 32, 20);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(cache.entryFile(svg("#0000ff"), 32, 20));
    auto loading = std::async(std::launch::async, [&] {
        std::string error;
        const bool red32 = sdl::loadPictureSurface(red, 32, 20, error, &cache) != nullptr;
        const bool blue32 = sdl::loadPictureSurface(blue, 32, 20, error, &cache) != nullptr;
        const bool red16 = sdl::loadPictureSurface(red, 16, 16, error, &cache) != nullptr;
        return red32 && blue32 && red16;
    });
    if (loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        std::ofstream(fifo) << "unblock";  // lets the waiting read go on, so the test can end
        FAIL() << "the load waited on the FIFO";
    }
    EXPECT_TRUE(loading.get());
    EXPECT_EQ(capture.count(LogLevel::Warning), 1);
    EXPECT_EQ(capture.count(LogLevel::Error), 0);
    EXPECT_TRUE(fs::is_fifo(fifo));  // not ours to remove
    EXPECT_TRUE(fs::exists(cache.entryFile(svg("#ff0000"), 16, 16)));
}

// A run that keeps an edited picture drops the entries earlier runs kept of the file's earlier
// content; other files' entries stay, and so does all that this run kept.
TEST_F(PictureCacheTest, KeepingAnEditedPictureDropsTheEntriesEarlierRunsKeptOfIt) {
    const fs::path red = folder.write("red.svg", svg("#ff0000"));
    const fs::path blue = folder.write("blue.svg", svg("#0000ff"));
    load(red, 32, 20);
    load(red, 16, 16);
    load(blue, 32, 20);
    EXPECT_EQ(entries(), 3u);
    PictureCache later(cache.folder(), log);  // the next run
    folder.write("red.svg", svg("#00ff00"));
    std::string error;
    ASSERT_TRUE(sdl::loadPictureSurface(red, 32, 20, error, &later)) << error;
    EXPECT_FALSE(fs::exists(cache.entryFile(svg("#ff0000"), 32, 20)));
    EXPECT_FALSE(fs::exists(cache.entryFile(svg("#ff0000"), 16, 16)));
    EXPECT_TRUE(fs::exists(cache.entryFile(svg("#00ff00"), 32, 20)));
    EXPECT_TRUE(fs::exists(cache.entryFile(svg("#0000ff"), 32, 20)));
    folder.write("red.svg", svg("#ffffff"));
    ASSERT_TRUE(sdl::loadPictureSurface(red, 32, 20, error, &later)) << error;
    EXPECT_TRUE(fs::exists(cache.entryFile(svg("#00ff00"), 32, 20)));
    EXPECT_EQ(entries(), 3u);
    EXPECT_TRUE(capture.lines.empty());
}

// Past the cap, the entries used longest ago go first; a read counts as a use, and entries of
// an older format are dropped when the folder is first looked through.
TEST_F(PictureCacheTest, PastItsCapTheLeastRecentlyUsedEntriesGo) {
    const std::uint64_t entryBytes = 40 + 32 * 20 * 4;  // header and pixels
    PictureCache small(folder.path() / "small", log, 3 * entryBytes);
    fs::create_directories(small.folder());
    const fs::path older = small.folder() / "0123456789abcdef-8x8.argb";
    std::ofstream(older, std::ios::binary)
        << std::string("BWPX\x01\0\0\0", 8) << std::string(64, '\0');
    const char* fills[] = {"#ff0000", "#00ff00", "#0000ff", "#ffff00", "#00ffff"};
    std::vector<fs::path> files;
    for (int i = 0; i < 5; ++i)
        files.push_back(folder.write("p" + std::to_string(i) + ".svg", svg(fills[i])));
    auto loadSmall = [&](int i) {
        std::string error;
        EXPECT_TRUE(
            sdl::loadPictureSurface(files[static_cast<std::size_t>(i)], 32, 20, error, &small))
            << error;
    };
    auto kept = [&](int i) { return fs::exists(small.entryFile(svg(fills[i]), 32, 20)); };
    // Uses an hour apart, oldest first: 0, 1, 2, then 0 read again.
    const auto start = fs::file_time_type::clock::now() - std::chrono::hours(10);
    for (int i = 0; i < 3; ++i) {
        loadSmall(i);
        fs::last_write_time(small.entryFile(svg(fills[i]), 32, 20), start + std::chrono::hours(i));
    }
    EXPECT_FALSE(fs::exists(older));
    loadSmall(0);  // read back from the cache: now the most recent
    EXPECT_TRUE(kept(0) && kept(1) && kept(2));
    loadSmall(3);
    EXPECT_TRUE(kept(0));
    EXPECT_FALSE(kept(1));
    EXPECT_TRUE(kept(2) && kept(3));
    loadSmall(4);
    EXPECT_FALSE(kept(2));
    EXPECT_TRUE(kept(0) && kept(3) && kept(4));
    EXPECT_TRUE(capture.lines.empty());
}

// A relative XDG_CACHE_HOME counts as unset, so "rel" falls back to .cache under HOME.
TEST(PictureCacheFolder, FollowsXdgCacheHomeElseHome) {
    // Stands in for the environment. The returned function holds its own copy of the map, since
    // the parameter is gone by the time it is called.
    auto envOf = [](std::map<std::string, std::string> vars) {
        return [vars](std::string_view name) -> std::optional<std::string> {
            auto it = vars.find(std::string(name));
            if (it == vars.end()) return std::nullopt;
            return it->second;
        };
    };
    EXPECT_EQ(defaultPictureCacheFolder(envOf({{"XDG_CACHE_HOME", "/c"}, {"HOME", "/h"}})),
              fs::path("/c/brindlewick/pictures"));
    EXPECT_EQ(defaultPictureCacheFolder(envOf({{"XDG_CACHE_HOME", "rel"}, {"HOME", "/h"}})),
              fs::path("/h/.cache/brindlewick/pictures"));
    EXPECT_EQ(defaultPictureCacheFolder(envOf({{"HOME", "/h"}})),
              fs::path("/h/.cache/brindlewick/pictures"));
}

// Many pictures in one frame are rasterised on several threads; the pixels are the same as
// one at a time, and a second renderer reads them back from the cache.
TEST(PicturesAtOnce, DrawTheSamePixelsAsOneAtATimeAndAreKept) {
    test::TempFolder art("pictures-at-once");
    const char* fills[] = {"#ff0000", "#00ff00", "#0000ff", "#ffff00", "#00ffff", "#ff00ff"};
    for (int i = 0; i < 6; ++i)
        art.write("p" + std::to_string(i) + ".svg", svg(fills[i]));
    LogCapture capture;
    Log log(capture.sink());
    auto frame = [&](std::optional<fs::path> cacheDir, bool oneAtATime) {
        RendererOptions o;
        o.artDir = art.path();
        o.pictureCacheDir = cacheDir;
        auto renderer = Renderer::createOffscreen(96, 64, log, o);
        TextureRegistry textures;
        DrawList list;
        for (int i = 0; i < 6; ++i) {
            const float x = static_cast<float>(i % 3) * 32, y = static_cast<float>(i / 3) * 32;
            const DrawVertex c[4] = {{{x, y}, Color::white(), {0, 1}},
                                     {{x + 32, y}, Color::white(), {1, 1}},
                                     {{x + 32, y + 32}, Color::white(), {1, 0}},
                                     {{x, y + 32}, Color::white(), {0, 0}}};
            list.addQuad(textures.picture("p" + std::to_string(i) + ".svg", 32, 32), c);
            if (oneAtATime) renderer->render(list, textures);
        }
        renderer->render(list, textures);
        return renderer->capture()->rgba;
    };
    const auto single = frame(std::nullopt, true);
    test::TempFolder kept("pictures-kept");
    EXPECT_EQ(frame(kept.path(), false), single);
    std::size_t entries = 0;
    for (const auto& e : fs::directory_iterator(kept.path()))
        entries += e.path().extension() == ".argb";
    EXPECT_EQ(entries, 6u);
    EXPECT_EQ(frame(kept.path(), false), single);
    EXPECT_TRUE(capture.lines.empty());
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

// Every length reads only its own bytes (a tail of 9 to 15 bytes once overran a word), and a
// change in any byte changes the hash.
TEST(PictureCacheHash, EveryLengthReadsItsOwnBytesAndEveryByteCounts) {
    for (std::size_t size = 0; size <= 40; ++size) {
        // The buffer is exactly as long as the input, so a memory checker can notice a read past
        // its end. Size 0 makes just the one call with no bytes.
        std::vector<unsigned char> bytes(size, 0x5a);
        const std::uint64_t base = PictureCache::hash(bytes.data(), bytes.size());
        for (std::size_t i = 0; i < size; ++i) {
            // Flips the lowest bit and flips it back below, so each comparison differs from base
            // in a single byte.
            bytes[i] ^= 1;
            EXPECT_NE(PictureCache::hash(bytes.data(), bytes.size()), base) << size << " " << i;
            bytes[i] ^= 1;
        }
    }
}

}  // namespace
}  // namespace bw
