/*
 * Builds small draw lists, renders them, reads the frames back with capture and compares pixels,
 * so that the renderer's caches, shortcuts and error reports are judged by what ends up on screen.
 * Most tests share the OffscreenRender fixture, which owns one renderer, one list and one texture
 * registry per test; derived fixtures change the renderer through options(). Quads are placed with
 * the origin at the bottom left while captured rows count from the top, so expected rows are
 * written as kH minus something. The remaining tests check picture loading, PNG encoding, font
 * metrics and the window backend without the fixture.
 */
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "engine/backend/backend.h"
#include "engine/backend/host.h"
#include "engine/sdl/picture_io.h"
#include "engine/sdl/renderer.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/sdl/ttf_fonts.h"
#include "support/temp_folder.h"

namespace bw {
namespace {

// Size of the offscreen target in pixels. Quads use the same unit, so one from (0, 0) to (kW, kH)
// covers the whole frame.
constexpr int kW = 64;
constexpr int kH = 48;

// One solid colour over its whole 16x16 area, so a test may draw it at any size and sample any
// pixel inside. The size tests rely on the 16x16 attributes.
const char* kRedSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">)"
                      R"(<rect x="0" y="0" width="16" height="16" fill="#ff0000"/></svg>)";

struct Rgba {
    int r, g, b, a;
};

// Rows are packed without padding, four bytes a pixel: (5, 47) in a 64 pixel wide picture starts
// at byte (47 * 64 + 5) * 4 = 12052. The cast comes before the multiplication so that it is done
// in size_t. There is no bounds check, so x and y must lie inside the picture.
Rgba pixel(const Picture& p, int x, int yFromTop) {
    const std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(yFromTop) * p.width + x) * 4];
    return {px[0], px[1], px[2], px[3]};
}

// Compares red, green and blue; the alpha in the expected value has no effect, so a test that
// cares about alpha checks it by itself. The checks are non-fatal, so one bad pixel reports each
// channel that is off.
void expectNear(Rgba got, Rgba want, int tolerance, const char* where) {
    EXPECT_NEAR(got.r, want.r, tolerance) << where;
    EXPECT_NEAR(got.g, want.g, tolerance) << where;
    EXPECT_NEAR(got.b, want.b, tolerance) << where;
}

// A quad from (x0, y0) to (x1, y1) in list space (origin bottom-left), one colour per corner in
// the order bottom-left, bottom-right, top-right, top-left.
void quad(DrawList& list, TextureId texture, float x0, float y0, float x1, float y1,
          const Color (&c)[4]) {
    // The texture's v runs downwards: the bottom corners get v = 1 and the top ones v = 0, which
    // puts the picture's first row at the top of the quad. The corner order must stay the same as
    // that of c, or colours land on the wrong corners.
    const DrawVertex corners[4] = {{{x0, y0}, c[0], {0, 1}},
                                   {{x1, y0}, c[1], {1, 1}},
                                   {{x1, y1}, c[2], {1, 0}},
                                   {{x0, y1}, c[3], {0, 0}}};
    list.addQuad(texture, corners);
}

void quad(DrawList& list, TextureId texture, float x0, float y0, float x1, float y1, Color c) {
    quad(list, texture, x0, y0, x1, y1, {c, c, c, c});
}

// Gives each test its own renderer, list, registry and art folder, so cached textures and frame
// counters start from nothing. The list is not cleared between draws: a second draw() without a
// change hands the renderer the same list again.
class OffscreenRender : public ::testing::Test {
  protected:
    void SetUp() override {
        host::prepareProcess();  // as the game does before its first renderer
        // The sink is set before the renderer is made, so what is logged during creation is
        // captured as well and counts in the tests that expect an exact number of lines.
        log.setSink(capture.sink());
        renderer = Renderer::createOffscreen(kW, kH, log, options());
        // A fatal failure in SetUp makes googletest skip the test body, which is why the tests use
        // the renderer without checking it for null.
        ASSERT_NE(renderer, nullptr);
        list.clearColor = Color{0, 0, 1, 1};
    }
    // Called from SetUp and not from a constructor, so the override of a derived fixture is the
    // one that runs. The art folder is the test's temporary folder, hence a file written there is
    // asked for by its bare name.
    virtual RendererOptions options() {
        RendererOptions o;
        o.artDir = folder.path();
        return o;
    }
    // Renders the list as it stands and returns the frame. ASSERT_TRUE cannot be used in a
    // function that returns a value, so a failed capture is recorded as a failure and an empty
    // Picture is returned.
    Picture draw() {
        renderer->render(list, textures);
        auto shot = renderer->capture();
        EXPECT_TRUE(shot.has_value());
        return shot ? *shot : Picture();
    }

    // Members are destroyed in reverse order, so the renderer goes before the log it was given,
    // and the log before the capture its sink writes to. Keep that order when adding members.
    test::TempFolder folder{"render"};
    LogCapture capture;
    Log log;
    std::unique_ptr<Renderer> renderer;
    DrawList list;
    TextureRegistry textures;
};

TEST_F(OffscreenRender, NothingToCaptureBeforeTheFirstFrame) {
    // Before the first render capture gives an empty optional, not a blank picture, while the
    // drawable size is already known.
    EXPECT_FALSE(renderer->capture().has_value());
    EXPECT_EQ(renderer->drawableSize(), Vec2(kW, kH));
}

TEST_F(OffscreenRender, ClearColourAndAQuadAtTheBottomOfListSpaceLandOnTheBottomRows) {
    // The quad spans list rows 0 to 12, which are picture rows 36 to 47 of 48. So kH - 12 = 36 is
    // its top row and kH - 13 = 35 already shows the clear colour; a slip of one row in the
    // vertical flip fails one of the two checks.
    quad(list, kNoTexture, 0, 0, kW, 12, Color{0, 1, 0, 1});
    const Picture shot = draw();
    ASSERT_EQ(shot.width, kW);
    ASSERT_EQ(shot.height, kH);
    expectNear(pixel(shot, 5, kH - 1), {0, 255, 0, 255}, 0, "bottom row");
    expectNear(pixel(shot, 5, kH - 12), {0, 255, 0, 255}, 0, "top row of the quad");
    expectNear(pixel(shot, 5, kH - 13), {0, 0, 255, 255}, 0, "just above the quad");
    expectNear(pixel(shot, 5, 0), {0, 0, 255, 255}, 0, "top row");
    EXPECT_EQ(pixel(shot, 5, 0).a, 255);
}

TEST_F(OffscreenRender, VertexColoursAreInterpolated) {
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    list.clearColor = Color::black();
    // In corner order this is red on the left edge and blue on the right. The centre of column 32
    // lies at 32.5 / 64 = 0.51 of the way, giving about 125 red and 130 blue, within the tolerance
    // of 12 around 128.
    quad(list, kNoTexture, 0, 0, kW, kH, {red, blue, blue, red});
    const Picture shot = draw();
    const Rgba left = pixel(shot, 1, kH / 2);
    const Rgba mid = pixel(shot, kW / 2, kH / 2);
    const Rgba right = pixel(shot, kW - 2, kH / 2);
    EXPECT_GT(left.r, 230);
    EXPECT_LT(left.b, 25);
    expectNear(mid, {128, 0, 128, 255}, 12, "middle");
    EXPECT_GT(right.b, 230);
    EXPECT_LT(right.r, 25);
}

TEST_F(OffscreenRender, AlphaBlendsOverTheClearColour) {
    list.clearColor = Color{0, 0, 1, 1};
    // Half of white plus half of the blue behind it: red and green become 0.5 * 255 = 128, blue
    // stays at 255. The tolerance of 2 leaves room for rounding in the blend.
    quad(list, kNoTexture, 0, 0, kW, kH, Color{1, 1, 1, 0.5f});
    expectNear(pixel(draw(), 10, 10), {128, 128, 255, 255}, 2, "half white over blue");
}

TEST_F(OffscreenRender, SvgPictureIsSampledAndTintedByVertexColour) {
    folder.write("red.svg", kRedSvg);
    const TextureId red = textures.picture("red.svg", 32, 32);
    struct Case {
        Color tint;
        Rgba expected;
    };
    // The tint multiplies the picture's colour. Halving red gives 255 * 0.5 = 128, and green and
    // blue stay 0 since the picture has none. The tint's alpha instead mixes the red with what
    // lies behind.
    const Case cases[] = {
        {Color::white(), {255, 0, 0, 255}},
        {Color{0.5f, 1, 1, 1}, {128, 0, 0, 255}},
        {Color{1, 1, 1, 0.5f}, {128, 0, 128, 255}},  // half red over the blue clear colour
    };
    for (const Case& c : cases) {
        // This drops the quads of the previous case but has to leave the clear colour from SetUp
        // in place, as the pixel beside the picture is still expected to be blue.
        list.clear();
        quad(list, red, 8, 8, 40, 40, c.tint);
        const Picture shot = draw();
        expectNear(pixel(shot, 24, kH - 24), c.expected, 2, "inside the picture");
        expectNear(pixel(shot, 50, kH - 24), {0, 0, 255, 255}, 0, "beside it");
    }
    EXPECT_EQ(capture.count(LogLevel::Error), 0);
}

TEST_F(OffscreenRender, ARetiredIdReusedForAnotherPictureDrawsTheNewOne) {
    folder.write("red.svg", kRedSvg);
    folder.write("green.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">)"
                              R"(<rect width="16" height="16" fill="#00ff00"/></svg>)");
    const TextureId red = textures.picture("red.svg", 32, 32);
    quad(list, red, 8, 8, 40, 40, Color::white());
    expectNear(pixel(draw(), 24, kH - 24), {255, 0, 0, 255}, 2, "the first picture");

    // The registry counts its own frames, so calling beginFrame without asking for red.svg is
    // enough to retire the id. Nothing is rendered meanwhile, so the renderer gets no hint that
    // the id changed hands and must not reuse its texture by id alone.
    for (std::int64_t f = 0; f <= TextureRegistry::kRetireAfterFrames + 60; ++f)
        textures.beginFrame();
    const TextureId green = textures.picture("green.svg", 32, 32);
    ASSERT_EQ(green, red);  // the same id, now naming another picture
    list.clear();
    quad(list, green, 8, 8, 40, 40, Color::white());
    expectNear(pixel(draw(), 24, kH - 24), {0, 255, 0, 255}, 2, "the picture reusing the id");
}

TEST_F(OffscreenRender, StretchedPictureKeepsItsOrientationFrameAfterFrame) {
    folder.write("flag.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">)"
                             R"(<rect width="16" height="8" fill="#ff0000"/>)"
                             R"(<rect y="8" width="8" height="8" fill="#00ff00"/>)"
                             R"(<rect x="8" y="8" width="8" height="8" fill="#ffffff"/></svg>)");
    // The picture is stretched 3 times across and 1.5 times up. Its middle falls at x = 28 and y =
    // 16 in list space, so the samples at x = 12 and 44 lie on either side, and row kH - 22 lies
    // above the middle. Three different colours make a flip in either direction visible.
    quad(list, textures.picture("flag.svg", 16, 16), 4, 4, 52, 28, Color::white());  // 48x24
    for (int frame = 0; frame < 4; ++frame) {
        const Picture shot = draw();
        expectNear(pixel(shot, 16, kH - 22), {255, 0, 0, 255}, 0, "top half");
        expectNear(pixel(shot, 12, kH - 8), {0, 255, 0, 255}, 0, "bottom left");
        expectNear(pixel(shot, 44, kH - 8), {255, 255, 255, 255}, 0, "bottom right");
        expectNear(pixel(shot, 56, kH - 8), {0, 0, 255, 255}, 0, "outside");
    }
}

TEST_F(OffscreenRender, MissingPictureDrawsMagentaAndIsReportedOncePerFile) {
    const TextureId missing = textures.picture("animals/none.svg", 32, 32);
    const TextureId other = textures.picture("animals/other.svg", 32, 32);
    quad(list, missing, 0, 0, 20, 20, Color{0.2f, 0.2f, 0.2f, 1});
    Picture shot = draw();
    shot = draw();
    expectNear(pixel(shot, 10, kH - 10), {255, 0, 255, 255}, 0, "missing picture");
    ASSERT_EQ(capture.count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.contains("animals/none.svg"));
    // The list now differs from the last one and still holds the first missing picture. Two errors
    // in total, not three, show that the first file is not reported again when its quad is part of
    // another frame.
    quad(list, other, 30, 0, 50, 20, Color::white());
    draw();
    EXPECT_EQ(capture.count(LogLevel::Error), 2);
    EXPECT_TRUE(capture.contains("animals/other.svg"));
}

TEST_F(OffscreenRender, DamagedSvgIsReportedAndDrawnMagenta) {
    // The file exists but has a height that is no number and a tag that is cut off. It must end
    // like a missing picture: magenta on screen and one line naming the file.
    folder.write("broken.svg", "<svg width=\"10\" height=\"oops\"><rect");
    quad(list, textures.picture("broken.svg", 16, 16), 0, 0, 20, 20, Color::white());
    expectNear(pixel(draw(), 10, kH - 10), {255, 0, 255, 255}, 0, "damaged picture");
    EXPECT_EQ(capture.count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.contains("broken.svg"));
}

// A 4x4 picture of one colour.
std::shared_ptr<Picture> solidPicture(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                      std::uint8_t a) {
    auto p = std::make_shared<Picture>(4, 4);
    for (std::size_t i = 0; i < p->rgba.size(); i += 4) {
        p->rgba[i] = r;
        p->rgba[i + 1] = g;
        p->rgba[i + 2] = b;
        p->rgba[i + 3] = a;
    }
    return p;
}

TEST_F(OffscreenRender, PixelTexturesAreUploadedAgainWhenTheirContentChanges) {
    auto solid = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return solidPicture(r, g, b, 255);
    };
    const TextureId id = textures.pixels(solid(255, 255, 0));
    quad(list, id, 0, 0, kW, kH, Color::white());
    expectNear(pixel(draw(), 30, 20), {255, 255, 0, 255}, 0, "first content");
    // The id and the list stay the same here and only the pixels behind the id change. A renderer
    // that compared lists alone would take the frame for unchanged and go on showing yellow.
    textures.update(id, solid(0, 255, 255));
    expectNear(pixel(draw(), 30, 20), {0, 255, 255, 255}, 0, "updated content");
}

TEST_F(OffscreenRender, AnUnchangedListKeepsTheFrameAndAnyChangeDrawsAgain) {
    quad(list, kNoTexture, 0, 0, 32, 24, Color{1, 0, 0, 1});
    const Picture first = draw();
    const Picture again = draw();
    EXPECT_EQ(renderer->framesDrawn(), 1u);
    EXPECT_EQ(renderer->framesKept(), 1u);
    EXPECT_EQ(again.rgba, first.rgba);

    struct Change {
        const char* what;
        void (*apply)(DrawList&);
    };
    // The changes pile up, since the list is not reset between them. Each touches a different part
    // of what the renderer has to compare: a position, a colour, the clear colour and the number
    // of quads.
    const Change changes[] = {
        {"a moved corner", [](DrawList& l) { l.vertices[2].position.x += 8; }},
        {"a colour", [](DrawList& l) { l.vertices[0].color.g = 1; }},
        {"the clear colour",
         [](DrawList& l) {
             l.clearColor = Color{0, 1, 0, 1};
         }},
        {"one more quad", [](DrawList& l) { quad(l, kNoTexture, 40, 30, 60, 40, Color::white()); }},
    };
    std::size_t drawn = renderer->framesDrawn();
    for (const Change& c : changes) {
        // The list has not changed since the previous draw, so this frame is kept and does not
        // raise framesDrawn. That is why the count after the change must be exactly one higher.
        const Picture before = draw();
        c.apply(list);
        const Picture after = draw();
        EXPECT_EQ(renderer->framesDrawn(), drawn + 1) << c.what;
        EXPECT_NE(after.rgba, before.rgba) << c.what;
        drawn = renderer->framesDrawn();
    }
}

// Frames whose first steps stand still start from a snapshot of them: every frame still shows
// exactly what a renderer drawing it afresh shows, also when a still step's picture gets new
// pixels or its colour changes.
TEST_F(OffscreenRender, FramesThatBeginAsTheLastOneDidShowWhatAFreshFrameShows) {
    auto solid = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return solidPicture(r, g, b, 200);
    };
    // The pixels are translucent (alpha 200), so the picture mixes with the quad below it. A
    // snapshot holding old pixels or a step drawn twice would change the result.
    const TextureId picture = textures.pixels(solid(255, 255, 0));
    for (int frame = 0; frame < 8; ++frame) {
        // The quad keeps its id and place while its pixels change, so the list gives no sign that
        // a snapshot containing this step is out of date.
        if (frame == 4) textures.update(picture, solid(0, 255, 255));
        DrawList l;
        l.clearColor = Color{0, 0, 1, 1};
        // The very first step changes at frame 6 and changes back at frame 7, so a snapshot taken
        // before has to be given up both times.
        quad(l, kNoTexture, 0, 0, 40, 30, Color{1, 0, 0, frame == 6 ? 0.25f : 0.5f});
        quad(l, picture, 8, 4, 56, 40, Color::white());
        quad(l, kNoTexture, 20, 10, 50, 44, Color{0, 1, 0, 0.5f});
        // The last quad moves 5 pixels a frame, from 0 to 35, so no two frames are equal as a
        // whole and only the steps before it can stand still.
        const auto x = static_cast<float>(frame * 5);
        quad(l, kNoTexture, x, 2, x + 12, 14, Color{1, 1, 1, 0.75f});
        renderer->render(l, textures);
        const auto kept = renderer->capture();
        // A new renderer has no earlier frame to start from, so it draws the whole list. The
        // comparison is exact, with no tolerance for rounding. It shares the fixture's log, so its
        // messages would fail the final check as well.
        auto fresh = Renderer::createOffscreen(kW, kH, log, options());
        fresh->render(l, textures);
        const auto drawn = fresh->capture();
        ASSERT_TRUE(kept && drawn);
        EXPECT_EQ(kept->rgba, drawn->rgba) << "frame " << frame;
    }
    EXPECT_TRUE(capture.lines.empty());
}

// A budget too small for any picture: each frame makes one.
class BudgetedRender : public OffscreenRender {
  protected:
    RendererOptions options() override {
        RendererOptions o = OffscreenRender::options();
        // The first picture of a frame uses this up, yet one is still made per frame. Without that
        // minimum a frame with new pictures would be held for good. Starting from the base options
        // keeps the art folder.
        o.loadBudgetMs = 1e-9;
        return o;
    }
};

TEST_F(BudgetedRender, AFrameIsHeldWithTheLastOneShownUntilAllItsPicturesAreMade) {
    quad(list, kNoTexture, 0, 0, kW, kH, Color{0, 1, 0, 1});
    const Picture before = draw();
    const char* colours[] = {"#ff0000", "#0000ff", "#ffffff"};
    for (int i = 0; i < 3; ++i) {
        const std::string name = "square" + std::to_string(i) + ".svg";
        folder.write(name, std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" )") +
                               R"(height="16"><rect width="16" height="16" fill=")" + colours[i] +
                               R"("/></svg>)");
        quad(list, textures.picture(name, 16, 16), 20.0f * i, 0, 20.0f * i + 16, 16,
             Color::white());
    }
    // With three new pictures and one made per frame, the first two frames are held and the third
    // has them all. Held frames show the old pixels and do not count as drawn, so framesDrawn ends
    // at 2: the green frame and the whole one.
    for (int frame = 1; frame <= 2; ++frame) {
        EXPECT_EQ(draw().rgba, before.rgba) << "frame " << frame;
        EXPECT_EQ(renderer->framesHeld(), static_cast<std::size_t>(frame));
    }
    const Picture whole = draw();
    EXPECT_EQ(renderer->framesHeld(), 2u);
    EXPECT_EQ(renderer->framesDrawn(), 2u);
    expectNear(pixel(whole, 8, kH - 8), {255, 0, 0, 255}, 0, "the first picture");
    expectNear(pixel(whole, 48, kH - 8), {255, 255, 255, 255}, 0, "the last picture");
}

TEST_F(OffscreenRender, TexturesUnusedForAWhileAreDropped) {
    folder.write("red.svg", kRedSvg);
    quad(list, textures.picture("red.svg", 32, 32), 0, 0, 20, 20, Color::white());
    draw();
    EXPECT_EQ(renderer->cachedTextures(), 1u);
    EXPECT_GT(renderer->cachedBytes(), 0u);
    list.clear();
    // The registry's beginFrame is not called, so ageing goes by the renderer's own frames. The
    // empty list is the same each time, so frames that are merely kept must count towards it too.
    for (int i = 0; i < 700; ++i)
        renderer->render(list, textures);
    EXPECT_EQ(renderer->cachedTextures(), 0u);
    EXPECT_EQ(renderer->cachedBytes(), 0u);
}

// The process's threads, by id.
std::set<std::string> threadIds() {
    std::set<std::string> ids;
    // Linux lists one entry per thread here, named by its id. Comparing the ids and not just their
    // number also shows a thread that ended and was replaced by a new one.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(entry.path().filename().string());
    return ids;
}

// The malloc heaps of the process, as malloc_info lists them.
int mallocHeaps() {
    char* text = nullptr;
    std::size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    if (!out) return -1;
    malloc_info(0, out);
    // The stream must be closed before text and size are read, as they are up to date only after a
    // flush or close. The buffer then belongs to the caller and is released with free.
    std::fclose(out);
    const std::string xml(text, size);
    std::free(text);
    int heaps = 0;
    // The search result is stored in the loop condition, and ++at steps past the start of the
    // match so that the next search finds the following one.
    for (std::size_t at = 0; (at = xml.find("<heap nr=", at)) != std::string::npos; ++at)
        ++heaps;
    return heaps;
}

// The threads that rasterise a frame's new pictures are made once and kept, and in the game's
// process they allocate from the one heap: a heap per thread kept the memory of freed pictures
// resident, and the game grew scene after scene.
TEST_F(OffscreenRender, NewPicturesOfEveryFrameAreRasterisedByTheSameThreadsInOneHeap) {
    // Without a second core the expected rise in threads would not happen. hardware_concurrency
    // may also return 0 when the number is unknown, which skips the test too.
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: no worker threads";
    auto frameOfNewPictures = [&](int frame) {
        list.clear();
        for (int k = 0; k < 4; ++k) {
            // Names never repeat: frame 0 uses red0 to red3, frame 5 red20 to red23. So no frame
            // can be served from the cache, and each has four pictures to rasterise.
            const std::string name = "red" + std::to_string(frame * 4 + k) + ".svg";
            folder.write(name, kRedSvg);
            const TextureId id = textures.picture(name, 8, 8);
            quad(list, id, static_cast<float>(k * 10), 0, static_cast<float>(k * 10 + 8), 8,
                 Color::white());
        }
        expectNear(pixel(draw(), 4, kH - 4), {255, 0, 0, 255}, 2, "the first picture");
    };
    // Taken after SetUp has made the renderer. The set must grow with the first frame of new
    // pictures, so the workers start when they are needed, and from then on it must stay the same.
    const std::set<std::string> before = threadIds();
    frameOfNewPictures(0);
    const std::set<std::string> workers = threadIds();
    EXPECT_GT(workers.size(), before.size());
    for (int frame = 1; frame < 6; ++frame)
        frameOfNewPictures(frame);
    EXPECT_EQ(threadIds(), workers);
#ifdef __GLIBC__
    // glibc lists the main heap as one entry, and a thread allocating from a heap of its own would
    // add another and make this 2 or more.
    EXPECT_EQ(mallocHeaps(), 1);
#endif
    EXPECT_EQ(capture.count(LogLevel::Error), 0);
}

class TightBudget : public OffscreenRender {
  protected:
    // At four bytes a pixel one such picture takes 16,384 bytes and the budget is 49,152. The five
    // pictures of the test would need 81,920, so some have to be dropped on the way.
    static constexpr std::size_t kBudget = 64 * 64 * 4 * 3;  // a few pictures of 64x64

    RendererOptions options() override {
        RendererOptions o = OffscreenRender::options();
        o.textureBudgetBytes = kBudget;
        return o;
    }
};

TEST_F(TightBudget, CacheStaysWithinItsByteBudget) {
    for (int i = 0; i < 5; ++i) {  // five pictures of 64x64, one per frame
        const std::string name = "red" + std::to_string(i) + ".svg";
        folder.write(name, kRedSvg);
        // Only the newest picture is in the list, so the older ones are free to go. The one being
        // drawn must stay even when room is short, which the pixel check below confirms.
        list.clear();
        quad(list, textures.picture(name, 64, 64), 0, 0, 20, 20, Color::white());
        expectNear(pixel(draw(), 10, kH - 10), {255, 0, 0, 255}, 0, name.c_str());
        EXPECT_LE(renderer->cachedBytes(), kBudget) << name;
        EXPECT_GE(renderer->cachedTextures(), 1u);  // never the one just drawn
    }
    EXPECT_LT(renderer->cachedTextures(), 5u);
}

TEST_F(OffscreenRender, PictureSizeReadsTheSvgAttributes) {
    folder.write("red.svg", kRedSvg);
    EXPECT_EQ(renderer->pictureSize("red.svg"), Vec2(16, 16));
    // A full path is accepted as well as a name inside the art folder.
    EXPECT_EQ(renderer->pictureSize((folder.path() / "red.svg").string()), Vec2(16, 16));
    EXPECT_FALSE(renderer->pictureSize("nowhere.svg").has_value());
    // The caller of a size reports the file; drawing it then adds no second line.
    quad(list, textures.picture("nowhere.svg", 16, 16), 0, 0, 20, 20, Color::white());
    expectNear(pixel(draw(), 10, kH - 10), {255, 0, 255, 255}, 0, "missing picture");
    EXPECT_EQ(capture.count(LogLevel::Error), 0);
}

TEST(LoadPicture, SvgFillsExactlyTheAskedSizeOrItsNaturalOne) {
    test::TempFolder folder("load");
    const auto file = folder.write(
        "flag.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">)"
                    R"(<rect width="16" height="8" fill="#ff0000"/>)"
                    R"(<rect y="8" width="16" height="8" fill="#00ff00"/></svg>)");
    std::string error;
    // The square picture is stretched to 48x24 without keeping its proportions. The two opposite
    // corners checked below must have full colour, so no border is left empty; row 0 is the top.
    const auto wide = loadPicture(file, 48, 24, error);
    ASSERT_TRUE(wide.has_value()) << error;
    EXPECT_EQ(wide->width, 48);
    EXPECT_EQ(wide->height, 24);
    EXPECT_EQ(wide->at(47, 0), Color(1, 0, 0, 1));
    EXPECT_EQ(wide->at(0, 23), Color(0, 1, 0, 1));
    // A size of 0 by 0 asks for the natural size, taken from the width and height attributes.
    const auto natural = loadPicture(file, 0, 0, error);
    ASSERT_TRUE(natural.has_value()) << error;
    EXPECT_EQ(natural->width, 16);
    EXPECT_EQ(natural->height, 16);
}

TEST(LoadPicture, FailuresNameTheFile) {
    test::TempFolder folder("bad");
    struct Case {
        std::filesystem::path file;
        int width, height;
    };
    // The third file has no size and none is asked for, so there is nothing to go by. The fourth
    // is a sound picture refused for the width asked of it. Each failure must name the file in its
    // message.
    const Case cases[] = {
        {folder.path() / "absent.svg", 16, 16},
        {folder.write("empty.svg", ""), 16, 16},
        {folder.write("nosize.svg", "<svg><rect/></svg>"), 0, 0},
        {folder.write("huge.svg", kRedSvg), 100000, 16},
        {folder.write("garbage.png", "not a png at all"), 0, 0},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(loadPicture(c.file, c.width, c.height, error).has_value()) << c.file;
        EXPECT_NE(error.find(c.file.string()), std::string::npos) << error;
    }
}

TEST(SvgNaturalSize, ReadsWidthHeightUnitsAndViewBox) {
    struct Case {
        const char* svg;
        std::optional<Vec2> size;
    };
    // Units are turned into pixels at 96 an inch, so 72pt and 1in are both 96. Percentages give no
    // size and leave it to the viewBox, whose numbers may be split by commas. With one side given
    // the other follows the viewBox: 200 * 50 / 100 = 100. A tag that merely starts with svg does
    // not count, nor does a negative side.
    const Case cases[] = {
        {R"(<svg width="120" height="80">)", Vec2(120, 80)},
        {R"(<?xml version="1.0"?><!-- c --><svg height='40px' width='30px' >)", Vec2(30, 40)},
        {R"(<svg width="72pt" height="1in">)", Vec2(96, 96)},
        {R"(<svg viewBox="0 0 300 150">)", Vec2(300, 150)},
        {R"(<svg width="100%" height="100%" viewBox="0,0,50,25">)", Vec2(50, 25)},
        {R"(<svg width="200" viewBox="0 0 100 50">)", Vec2(200, 100)},
        {R"(<svgfoo width="1" height="1">)", std::nullopt},
        {R"(<svg width="-3" height="5">)", std::nullopt},
        {"not a picture", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(svgNaturalSize(c.svg), c.size) << c.svg;
}

TEST(PngEncoding, RoundTripsThroughSdlImage) {
    Picture picture(5, 3);
    // Varied bytes, alpha included, make swapped channels or colours multiplied by alpha show up.
    // The values wrap at 256: byte 7 is 7 * 37 + 11 = 270, stored as 14.
    for (std::size_t i = 0; i < picture.rgba.size(); ++i)
        picture.rgba[i] = static_cast<std::uint8_t>(i * 37 + 11);
    const auto png = encodePng(picture);
    ASSERT_TRUE(png.has_value());
    ASSERT_GT(png->size(), 8u);
    EXPECT_EQ((*png)[1], 'P');
    EXPECT_EQ((*png)[2], 'N');
    EXPECT_EQ((*png)[3], 'G');

    SDL_RWops* rw = SDL_RWFromConstMem(png->data(), static_cast<int>(png->size()));
    // The second argument makes SDL_image close the stream, also when loading fails, so rw must
    // not be used or closed afterwards.
    SDL_Surface* raw = IMG_Load_RW(rw, 1);
    ASSERT_NE(raw, nullptr) << IMG_GetError();
    // The loader picks a surface format of its own. RGBA32 means the byte order red, green, blue,
    // alpha on any machine, the same as in Picture.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(rgba, nullptr);
    ASSERT_EQ(rgba->w, 5);
    ASSERT_EQ(rgba->h, 3);
    for (int y = 0; y < 3; ++y) {
        // SDL may pad its rows, so they are stepped by pitch, while a row of the Picture is
        // exactly 5 * 4 = 20 bytes.
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        for (int i = 0; i < 5 * 4; ++i)
            EXPECT_EQ(row[i], picture.rgba[static_cast<std::size_t>(y) * 20 + i]) << y << "," << i;
    }
    SDL_FreeSurface(rgba);
    // A picture without pixels and an empty byte span give no result.
    EXPECT_FALSE(encodePng(Picture()).has_value());
    EXPECT_FALSE(decodePng(std::span<const std::uint8_t>()).has_value());
}

TEST_F(OffscreenRender, CaptureEncodesToAPngOfTheFrame) {
    list.clearColor = Color{1, 0.5f, 0, 1};
    const Picture shot = draw();
    const auto png = renderer->encodePng(shot);
    ASSERT_TRUE(png.has_value());
    const auto back = decodePng(*png);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->width, kW);
    EXPECT_EQ(back->rgba, shot.rgba);
}

// The two faces the game uses are taken from where Debian puts them; any other family is
// fontconfig's match.
TEST(TtfFonts, FaceFilesAreFoundForTheirFamily) {
    for (const auto& [family, stem] : {std::pair{"DejaVu Sans", "DejaVuSans"},
                                       std::pair{"Droid Sans Fallback", "DroidSansFallback"},
                                       std::pair{"DejaVu Serif", "DejaVuSerif"}}) {
        const auto file = findFontFile(family);
        ASSERT_TRUE(file.has_value()) << family;
        EXPECT_TRUE(std::filesystem::is_regular_file(*file)) << *file;
        // rfind with position 0 can match at the very start only, so this tests for a prefix. A
        // file such as DroidSansFallbackFull.ttf passes too.
        EXPECT_EQ(file->filename().string().rfind(stem, 0), 0u) << family << ": " << *file;
    }
}

TEST(TtfFonts, TextRunWidthMatchesTheSumOfAdvances) {
    Log log;
    auto fonts = TtfFonts::open(log);
    ASSERT_NE(fonts, nullptr) << "DejaVu Sans (fonts-dejavu-core) is needed";
    for (float px : {14.0f, 24.0f, 40.0f}) {
        // Adding up single advances gives the drawn width only if the renderer does not pull
        // letter pairs together; AV and Wa are pairs that kerning would tighten. The Japanese and
        // Chinese texts bring in the fallback face, one of them mixed with Latin letters.
        for (const char* text : {"Milk the cow!", "AVATAR Wave", "Подоить козу",
                                 "プライバシー Policy", "隐私政策。"}) {
            auto surface = fonts->render(text, px);
            ASSERT_NE(surface, nullptr);
            float sum = 0;
            // Decode the UTF-8 run into code points.
            std::u32string cps;
            for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
                char32_t c = *p;
                // The first byte tells how many more follow, and the mask keeps its payload bits:
                // 0x1F, 0x0F or 0x07 for one, two or three. For П, bytes D0 9F, that is 0x10, then
                // (0x10 << 6) | 0x1F = 0x41F. The bytes are read as unsigned because a plain char
                // may be negative and fail the comparisons. The input must be valid UTF-8.
                int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
                c &= extra == 0 ? 0x7F : (0x3F >> extra);
                ++p;
                for (int i = 0; i < extra; ++i)
                    c = (c << 6) | (*p++ & 0x3F);
                cps.push_back(c);
            }
            for (char32_t c : cps)
                sum += fonts->advance(c, px);
            EXPECT_NEAR(surface->w, sum, 2.0) << text << " at " << px;
            EXPECT_NEAR(surface->h, fonts->ascent(px) + fonts->descent(px), 1.0);
            EXPECT_GE(fonts->lineHeight(px), fonts->ascent(px));
        }
    }
    // An empty text gives null rather than a surface without width, so callers have to expect it.
    EXPECT_EQ(fonts->render("", 20), nullptr);
}

TEST(TtfFonts, ChineseAndJapaneseComeFromTheFallbackFace) {
    Log log;
    auto fonts = TtfFonts::open(log);
    ASSERT_NE(fonts, nullptr);
    EXPECT_FALSE(fonts->hasFallback());  // looked for only when a character needs it
    // A kana is a full-width glyph of the fallback, not the main face's narrow missing-glyph
    // box.
    EXPECT_GT(fonts->advance(U'あ', 40), 36.0f);
    ASSERT_TRUE(fonts->hasFallback()) << "Droid Sans Fallback (fonts-droid-fallback) is needed";
    // With the fallback loaded, Latin letters must still come from the main face, so A stays
    // narrower than a full-width glyph.
    EXPECT_LT(fonts->advance(U'A', 40), 30.0f);
    // Only the main face: nothing to add from a face that lacks the kana.
    EXPECT_FALSE(fonts->addFallback(fonts->file()));
}

TEST_F(OffscreenRender, TextDrawsWhiteTintedByVertexColour) {
    ASSERT_TRUE(renderer->hasFont());
    list.clearColor = Color::black();
    const TextureId id = textures.text("HHHH", 40);
    // Text is rasterised in white, so a pure green tint leaves red and blue at zero, also in the
    // smoothed edges, which only become darker green. Any red or blue would mean the tint was not
    // applied.
    quad(list, id, 0, 0, kW, kH, Color{0, 1, 0, 1});
    const Picture shot = draw();
    int green = 0, other = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Rgba p = pixel(shot, x, y);
            if (p.g > 200 && p.r < 10 && p.b < 10) ++green;
            if (p.r > 10 || p.b > 10) ++other;
        }
    EXPECT_GT(green, 100);
    EXPECT_EQ(other, 0);
}

TEST(WindowRender, CaptureReadsTheFrameAfterItWasPresented) {
    LogCapture capture;
    Log log(capture.sink());
    Mixer mixer(48000, log);
    BackendOptions options;
    options.width = 120;
    options.height = 200;
    auto backend = makeSdlBackend(options, log, mixer);
    ASSERT_NE(backend, nullptr);
    RenderBackend& render = backend->render();
    EXPECT_EQ(render.drawableSize(), Vec2(120, 200));
    DrawList list;
    TextureRegistry textures;
    list.clearColor = Color{0, 0, 1, 1};
    quad(list, kNoTexture, 0, 0, 120, 50, Color{1, 1, 0, 1});
    render.render(list, textures);
    // SDL leaves the back buffer undefined once a frame is presented, so capture has to read from
    // something that outlives presenting. The quad fills the lowest 50 of 200 rows, so row 190
    // lies inside it and row 10 above it.
    const auto shot = render.capture();
    ASSERT_TRUE(shot.has_value());
    ASSERT_EQ(shot->width, 120);
    ASSERT_EQ(shot->height, 200);
    expectNear(pixel(*shot, 60, 190), {255, 255, 0, 255}, 0, "bottom");
    expectNear(pixel(*shot, 60, 10), {0, 0, 255, 255}, 0, "top");
    // The same list again shows the kept frame, which capture still reads.
    render.render(list, textures);
    const auto kept = render.capture();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->rgba, shot->rgba);
    EXPECT_EQ(capture.count(LogLevel::Error), 0);
}

TEST(Offscreen, PicturesLargerThanTheRendererDrawsAreRefusedInOneLine) {
    // In the first pair the width is exactly at the limit and only the height is over it: one side
    // too long is enough. The call returns null and logs exactly one line.
    for (const auto& [w, h] : {std::pair{8192, 12000}, {12000, 12000}, {16384, 16384}}) {
        LogCapture capture;
        Log log(capture.sink());
        EXPECT_EQ(Renderer::createOffscreen(w, h, log), nullptr) << w << "x" << h;
        ASSERT_EQ(capture.lines.size(), 1u);
        EXPECT_EQ(capture.lines[0].text, "An offscreen picture of " + std::to_string(w) + "x" +
                                             std::to_string(h) +
                                             " is larger than the renderer can draw (at most "
                                             "8192 pixels a side).");
    }
}

TEST(FontFallback, UnopenableFontLogsOneErrorAndTextDrawsNothing) {
    LogCapture capture;
    Log log(capture.sink());
    RendererOptions options;
    options.fontFile = "/nonexistent/font.ttf";
    auto renderer = Renderer::createOffscreen(32, 32, log, options);
    // A font that cannot be opened does not stop the renderer from being made. Widths then come
    // from ApproxFontMetrics, so text can still be laid out although it is not drawn.
    ASSERT_NE(renderer, nullptr);
    EXPECT_FALSE(renderer->hasFont());
    EXPECT_EQ(capture.count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.contains("/nonexistent/font.ttf"));
    const ApproxFontMetrics approx;
    EXPECT_EQ(renderer->fonts().advance(U'a', 20), approx.advance(U'a', 20));

    DrawList list;
    TextureRegistry textures;
    list.clearColor = Color::black();
    quad(list, textures.text("Hello", 20), 0, 0, 32, 32, Color::white());
    renderer->render(list, textures);
    const Picture shot = *renderer->capture();
    // White text on black would raise the red channel, so zero red everywhere means nothing was
    // drawn. The error count stays at 1, as drawing text without a font adds no further line.
    for (std::size_t i = 0; i < shot.rgba.size(); i += 4)
        ASSERT_EQ(shot.rgba[i], 0);
    EXPECT_EQ(capture.count(LogLevel::Error), 1);
}
// Edges far past the target, up to the largest finite float, still cover the pixels they
// enclose, for fills and for pictures alike.
TEST_F(OffscreenRender, QuadsReachingFarPastTheTargetCoverWhatTheyEnclose) {
    constexpr float kMax = std::numeric_limits<float>::max();
    auto green = std::make_shared<Picture>(4, 4);
    for (std::size_t i = 0; i < green->rgba.size(); i += 4) {
        green->rgba[i + 1] = 255;
        green->rgba[i + 3] = 255;
    }
    const TextureId picture = textures.pixels(green);
    struct Case {
        const char* name;
        float x0, y0, x1, y1;                      // list space, origin bottom-left
        int insideX, insideY, outsideX, outsideY;  // pixels from the top-left; -1: none outside
    };
    // 1e30 and 3e9 do not fit a 32-bit int, and for the largest floats even x1 - x0 overflows to
    // infinity, so edges need clipping before such steps. In the last case the quad ends at x =
    // 30: column 29 is the last one covered and 30 the first that is not.
    const Case cases[] = {
        {"all round", -1e30f, -1e30f, 1e30f, 1e30f, 5, 5, -1, -1},
        {"the largest floats", -kMax, -kMax, kMax, kMax, kW - 1, kH - 1, -1, -1},
        {"from inside to far right and below", 10, -3e9f, 3e9f, 20, 20, kH - 5, 5, kH - 5},
        {"from far left to inside", -1e20f, 0, 30, kH, 29, 0, 30, 0},
    };
    for (const Case& c : cases) {
        for (const TextureId texture : {kNoTexture, picture}) {
            SCOPED_TRACE(std::string(c.name) + (texture == kNoTexture ? ", fill" : ", picture"));
            // A new list also loses its clear colour, unlike clear(), so the colour is set again
            // right after.
            list = DrawList();
            list.clearColor = Color{0, 0, 1, 1};
            quad(list, texture, c.x0, c.y0, c.x1, c.y1, Color{0, 1, 0, 1});
            for (int frame = 0; frame < 3; ++frame) {  // the later ones draw a resized copy
                const Picture shot = draw();
                expectNear(pixel(shot, c.insideX, c.insideY), {0, 255, 0, 255}, 0, "inside");
                if (c.outsideX >= 0)
                    expectNear(pixel(shot, c.outsideX, c.outsideY), {0, 0, 255, 255}, 0, "outside");
            }
        }
    }
    EXPECT_EQ(capture.count(LogLevel::Error), 0);
}

// A wide background is laid as pieces of one picture, every other one mirrored, whose edges fall
// between pixels: every pixel between and beside them is covered, none left the clear colour.
TEST_F(OffscreenRender, PicturePiecesThatMeetBetweenPixelsLeaveNoGap) {
    auto green = std::make_shared<Picture>(8, 8);
    for (std::size_t i = 0; i < green->rgba.size(); i += 4) {
        // Blue has to stay 0 in the picture, because the loop below takes any blue in a pixel for
        // the clear colour showing through.
        green->rgba[i + 1] = 255;
        green->rgba[i + 3] = 255;
    }
    const TextureId picture = textures.pixels(green);
    struct Case {
        float start, tile;  // the first piece's left (and bottom) edge, and each piece's side
    };
    // The first case meets on whole pixels. In the second the pieces start at -3.6, 16.9, 37.4 and
    // 57.9, so column 16 is shared by two of them; if each covered it just partly, some blue would
    // remain.
    const Case cases[] = {{0, 20}, {-3.6f, 20.5f}, {-0.3f, 17.7f}, {-0.5f, 21.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.start) + " by " + std::to_string(c.tile));
        list = DrawList();
        list.clearColor = Color{0, 0, 1, 1};
        // Pieces are added while their lower or left edge is still inside the frame, so the last
        // one reaches past the far side. With -3.6 and 20.5 the rows start at -3.6, 16.9 and 37.4,
        // and the top one ends at 57.9, beyond 48.
        for (int row = 0; c.start + static_cast<float>(row) * c.tile < kH; ++row)
            for (int column = 0; c.start + static_cast<float>(column) * c.tile < kW; ++column) {
                // The right edge below is x0 + tile, while the next piece starts at start +
                // (column + 1) * tile. Rounding can make the two differ slightly, so neighbours
                // need not share exactly the same edge.
                const float x0 = c.start + static_cast<float>(column) * c.tile;
                const float y0 = c.start + static_cast<float>(row) * c.tile;
                // Part of the picture, mirrored on odd columns, as a covering background shows.
                const float u0 = column % 2 ? 0.9f : 0.1f, u1 = column % 2 ? 0.1f : 0.9f;
                const DrawVertex corners[4] = {
                    {{x0, y0}, Color::white(), {u0, 0.9f}},
                    {{x0 + c.tile, y0}, Color::white(), {u1, 0.9f}},
                    {{x0 + c.tile, y0 + c.tile}, Color::white(), {u1, 0.1f}},
                    {{x0, y0 + c.tile}, Color::white(), {u0, 0.1f}}};
                list.addQuad(picture, corners);
            }
        for (int frame = 0; frame < 2; ++frame) {
            const Picture shot = draw();
            // The increment sits in the condition: each pixel with blue in it is counted, while
            // the body runs for the first one and keeps its place for the message.
            int uncovered = 0, firstX = -1, firstY = -1;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    if (pixel(shot, x, y).b > 0 && uncovered++ == 0) {
                        firstX = x;
                        firstY = y;
                    }
            EXPECT_EQ(uncovered, 0)
                << "frame " << frame << ", first at " << firstX << "," << firstY;
        }
    }
}

// Upright rectangles are drawn as copies and fills, tinted copies are made once a tint holds,
// and what a full-screen opaque picture hides is skipped: each must look like the triangles.
TEST(RectangleShortcuts, DrawTheSamePixelsAsTriangles) {
    LogCapture capture;
    Log log(capture.sink());
    RendererOptions slowOptions;
    // With fastPaths off this renderer draws quads as triangles and serves as the reference. The
    // other keeps the default options.
    slowOptions.fastPaths = false;
    auto fast = Renderer::createOffscreen(kW, kH, log);
    auto slow = Renderer::createOffscreen(kW, kH, log, slowOptions);
    ASSERT_NE(fast, nullptr);
    ASSERT_NE(slow, nullptr);

    // Gentle gradients: SDL's triangles may sample the texel beside the one under a pixel,
    // which must stay within the tolerance, while an edge, tint or blend gone wrong must not.
    auto pattern = [](int w, int h, bool opaque) {
        auto p = std::make_shared<Picture>(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* px = &p->rgba[(static_cast<std::size_t>(y) * w + x) * 4];
                // No channel changes by more than 1 from one texel to the next, so sampling the
                // neighbour stays within the limit of 2 checked below. The alpha of the
                // translucent pattern runs from 150 up to 181.
                px[0] = static_cast<std::uint8_t>(60 + x / 2);
                px[1] = static_cast<std::uint8_t>(200 - y / 2);
                px[2] = static_cast<std::uint8_t>(100 + (x + y) / 4);
                px[3] = static_cast<std::uint8_t>(opaque ? 255 : 150 + x / 2);
            }
        return p;
    };
    TextureRegistry textures;
    const TextureId sprite = textures.pixels(pattern(16, 12, false));
    const TextureId backdrop = textures.pixels(pattern(kW, kH, true));
    const TextureId veil = textures.pixels(pattern(kW, kH, false));

    struct Case {
        const char* name;
        void (*build)(DrawList&, TextureId sprite, TextureId backdrop, TextureId veil);
    };
    const Case cases[] = {
        {"fills, whole and fractional edges",
         [](DrawList& l, TextureId, TextureId, TextureId) {
             quad(l, kNoTexture, 0, 0, kW, kH, Color{0.2f, 0.4f, 0.9f, 1});
             // Fractional edges are decided by pixel centres. From 10.3 to 20.7 takes in the
             // centres 10.5 to 20.5; the edge at 30.49 stops just short of the centre at 30.5, and
             // the one at 5.5 lies right on a centre. A fill that rounds its edges differently
             // would be off by a row.
             quad(l, kNoTexture, 10.3f, 5.5f, 20.7f, 30.49f, Color{1, 0.5f, 0, 1});
             quad(l, kNoTexture, 4, 4, 40, 20, Color{0, 1, 0.5f, 0.4f});
         }},
        {"pictures at their own size, plain and tinted",
         [](DrawList& l, TextureId s, TextureId, TextureId) {
             quad(l, kNoTexture, 0, 0, kW, kH, Color{0.2f, 0.4f, 0.9f, 1});
             quad(l, s, 3, 4, 19, 16, Color::white());
             quad(l, s, 30, 20, 46, 32, Color{0.5f, 1, 0.8f, 0.7f});
             // The quad has the sprite's own 16x12 size but starts between pixels, so a plain copy
             // has to round to the same pixels the triangles cover.
             quad(l, s, 40.6f, 30.2f, 56.6f, 42.2f, Color{1, 1, 1, 0.5f});
         }},
        {"a full-screen picture hides the clear colour and what lies under it",
         [](DrawList& l, TextureId s, TextureId b, TextureId) {
             quad(l, kNoTexture, 0, 0, kW, kH, Color{1, 0, 0, 1});
             quad(l, s, 3, 4, 19, 16, Color::white());
             // The backdrop is opaque, untinted and covers the frame, so the red fill and the
             // sprite before it cannot be seen. The sprite after it must still be drawn.
             quad(l, b, 0, 0, kW, kH, Color::white());
             quad(l, s, 30, 20, 46, 32, Color{0.5f, 1, 0.8f, 0.7f});
         }},
        {"a full-screen picture drawn translucent hides nothing",
         [](DrawList& l, TextureId, TextureId b, TextureId) {
             // The picture is opaque but its tint is not, so the clear colour must show through.
             // The next case is the reverse: a white tint over translucent pixels. Whether
             // something hides what lies below depends on both.
             quad(l, b, 0, 0, kW, kH, Color{1, 1, 1, 0.5f});
         }},
        {"a translucent full-screen picture hides nothing",
         [](DrawList& l, TextureId, TextureId, TextureId v) {
             quad(l, v, 0, 0, kW, kH, Color::white());
         }},
    };
    for (const Case& c : cases) {
        DrawList list;
        list.clearColor = Color{0.1f, 0.1f, 0.1f, 1};
        c.build(list, sprite, backdrop, veil);
        // From the second frame on, tinted quads draw from copies with the tint baked in.
        for (int frame = 0; frame < 3; ++frame) {
            fast->render(list, textures);
            slow->render(list, textures);
            const Picture a = *fast->capture(), b = *slow->capture();
            int worst = 0, wx = 0, wy = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const Rgba p = pixel(a, x, y), q = pixel(b, x, y);
                    // The largest difference among the three colour channels counts for the pixel,
                    // and the worst pixel of the frame is kept with its place, so a failure points
                    // at one spot.
                    const int d =
                        std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
                    if (d > worst) {
                        worst = d;
                        wx = x;
                        wy = y;
                    }
                }
            EXPECT_LE(worst, 2) << c.name << ", frame " << frame << ", worst at " << wx << ","
                                << wy;
        }
    }
    EXPECT_EQ(capture.count(LogLevel::Error), 0);
}

// A text too big for a surface (its pixels pass 2 GB) cannot be drawn: one line says so,
// once per text, with the text escaped and cut like any echoed value.
TEST_F(OffscreenRender, ATextThatCannotBeDrawnIsReportedOnceOnOneShortLine) {
    ASSERT_TRUE(renderer->hasFont());
    // The line break and the made-up tag after it must not start a line of their own in the log,
    // which the check for a newline below covers.
    const std::string text = std::string(70000, 'W') + "\n[error] forged";
    quad(list, textures.text(text, 400), 0, 0, kW, kH, Color::white());
    draw();
    // The list still holds the huge text, and the added quad makes it a new list, so the frame is
    // drawn again instead of kept. The error count of 1 therefore shows that the same text is not
    // reported twice.
    quad(list, textures.text("H", 20), 0, 0, kW, kH, Color::white());
    draw();
    ASSERT_EQ(capture.count(LogLevel::Error), 1);
    const std::string& line = capture.lines.back().text;
    EXPECT_EQ(line.rfind("Could not draw the text \"WWW", 0), 0u);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // The text has over 70,000 characters, so a line this short proves it was cut.
    EXPECT_LT(line.size(), 200u);
}

}  // namespace
}  // namespace bw
