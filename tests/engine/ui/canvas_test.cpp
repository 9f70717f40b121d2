/*
 * Checks how a window size becomes a viewport and a canvas scale, how UI objects are placed and
 * drawn inside that viewport, and how long requested textures stay registered. The fixture tests
 * set a window size on the backend or keep its default, build objects under a canvas, then call
 * updateLayout or frame and read the results from the objects or from backend.last. Their expected
 * numbers come from a 1080 by 1920 reference frame. The viewport, texture registry and match mode
 * tests need no fixture and call their subject directly.
 */
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace bw::test {
namespace {

struct ScaleCase {
    Vec2 window;
    // 0 scales by the width ratio and 1 by the height ratio; values between blend the two.
    float match;
    Rect screen;  // expected viewport
    float scale;
};

class CanvasScaling : public ::testing::TestWithParam<ScaleCase>, public UiFixture {};

TEST_P(CanvasScaling, CanvasCoversTheScreenAtTheScalerScale) {
    const ScaleCase& c = GetParam();
    // The window size and the match must both be in place before updateLayout, because the
    // viewport, scale and corners below are read from its result.
    backend.size = c.window;
    GameObject& root = canvas();
    root.getComponent<CanvasScaler>()->setMatchWidthOrHeight(c.match);
    ui.updateLayout();

    const Rect screen = ui.screenRect();
    EXPECT_FLOAT_EQ(screen.x, c.screen.x);
    EXPECT_FLOAT_EQ(screen.y, c.screen.y);
    EXPECT_FLOAT_EQ(screen.w, c.screen.w);
    EXPECT_FLOAT_EQ(screen.h, c.screen.h);
    const Canvas& cv = *root.getComponent<Canvas>();
    EXPECT_NEAR(cv.scaleFactor(), c.scale, 1e-4f);
    // Canvas size is in reference units, so multiplying by the scale must give viewport pixels on
    // both axes, whichever axis set the scale.
    EXPECT_NEAR(cv.size().x * c.scale, screen.w, 0.01f);
    EXPECT_NEAR(cv.size().y * c.scale, screen.h, 0.01f);
    // The canvas's world corners are the screen's.
    const auto corners = root.rectTransform()->worldCorners();
    // Corners 0 and 2 are diagonal opposites, the minimum and the maximum, so these two pin down
    // the whole rectangle.
    EXPECT_NEAR(corners[0].x, screen.x, 0.01f);
    EXPECT_NEAR(corners[0].y, screen.y, 0.01f);
    EXPECT_NEAR(corners[2].x, screen.x + screen.w, 0.01f);
    EXPECT_NEAR(corners[2].y, screen.y + screen.h, 0.01f);
}

// The strip is 1080 * 9 / 16 = 607.5, rounded to 608, and starts at (1920 - 608) / 2 = 656. For
// 1080 by 2400 the width ratio is 1 and the height ratio 1.25; a match of 0.5 gives their
// geometric mean, sqrt(1.25) = 1.118034, not the average 1.125.
INSTANTIATE_TEST_SUITE_P(
    Windows, CanvasScaling,
    ::testing::Values(ScaleCase{{1080, 1920}, 0, {0, 0, 1080, 1920}, 1},
                      ScaleCase{{540, 960}, 0, {0, 0, 540, 960}, 0.5f},
                      ScaleCase{{540, 960}, 1, {0, 0, 540, 960}, 0.5f},
                      // Wider than 9:16: a centred portrait strip, 608 pixels wide.
                      ScaleCase{{1920, 1080}, 0, {656, 0, 608, 1080}, 608.0f / 1080},
                      // Narrower than 9:16: the whole window; the match decides the scale.
                      ScaleCase{{1080, 2400}, 0, {0, 0, 1080, 2400}, 1},
                      ScaleCase{{1080, 2400}, 1, {0, 0, 1080, 2400}, 1.25f},
                      ScaleCase{{1080, 2400}, 0.5f, {0, 0, 1080, 2400}, 1.118034f}));

class CanvasTest : public ::testing::Test, public UiFixture {};

TEST_F(CanvasTest, WorldPositionsOfUiObjectsAreScreenPixels) {
    backend.size = {540, 960};
    GameObject& root = canvas();
    GameObject& panel = box("Panel", root, {100, 200}, {400, 400});
    // Offsets add up through the parents: 100 - 50 = 50 across and 200 + 40 = 240 up, in reference
    // units, which the 0.5 scale then halves.
    GameObject& point = box("Point", panel, {-50, 40}, {10, 10});
    ui.updateLayout();
    // Screen centre (270, 480) plus half of each reference offset.
    EXPECT_NEAR(point.position().x, 270 + 0.5f * 50, 1e-3f);
    EXPECT_NEAR(point.position().y, 480 + 0.5f * 240, 1e-3f);
    point.rectTransform()->setPivot({0, 0});  // the centre no longer is the pivot
    // With the pivot at the minimum corner, the 10 unit box extends away from its unchanged
    // position, so its centre moves by 5 units, or 2.5 pixels.
    EXPECT_NEAR(screenCenterOf(point).x, 270 + 0.5f * 50 + 2.5f, 1e-3f);
    EXPECT_NEAR(screenCenterOf(point).y, 480 + 0.5f * 240 + 2.5f, 1e-3f);
}

TEST_F(CanvasTest, WideWindowIsLetterboxedWithTheClearColourOutside) {
    backend.size = {1920, 1080};
    GameObject& root = canvas();
    GameObject& full = engine.createObject("Full", &root);
    RectTransform& rt = full.addRectTransform();
    // Anchors at the parent's opposite corners with a zero size delta stretch the image over the
    // whole canvas, so its quad shows where the canvas ends on screen.
    rt.setAnchors({0, 0}, {1, 1});
    rt.setSizeDelta({0, 0});
    full.addComponent<Image>();
    frame();

    ASSERT_EQ(backend.renders, 1);
    EXPECT_EQ(backend.last.clearColor, Color::black());
    ASSERT_EQ(backend.last.vertices.size(), 4u);
    float lo = 1e9f, hi = -1e9f;
    // The extremes are taken over all four vertices, so the check doesn't depend on the order in
    // which the quad's corners are emitted.
    for (const DrawVertex& v : backend.last.vertices) {
        lo = std::min(lo, v.position.x);
        hi = std::max(hi, v.position.x);
    }
    EXPECT_NEAR(lo, 656, 0.01f);
    EXPECT_NEAR(hi, 656 + 608, 0.01f);
    EXPECT_NEAR((lo + hi) / 2, 960, 0.5f) << "the strip is centred";
}

TEST(ScreenViewport, NarrowWindowsGetBarsAboveAndBelowOnlyWithAMinimumAspect) {
    const float portrait = 9.0f / 16.0f;
    struct Case {
        Vec2 window;
        float minAspect;
        Rect expected;
    };
    for (const Case& c : {
             Case{{540, 960}, portrait, {0, 0, 540, 960}},       // exactly 9:16
             Case{{480, 1040}, portrait, {0, 93, 480, 853}},     // narrower: bars
             Case{{480, 1040}, 0, {0, 0, 480, 1040}},            // no minimum: all of it
             Case{{1920, 1080}, portrait, {656, 0, 608, 1080}},  // wider: side bars as before
         }) {
        // A window narrower than the minimum aspect keeps its width and loses height: 480 / (9 /
        // 16) = 853.3 becomes 853, and the 187 spare pixels put y at 93. The exact comparisons
        // below hold because the viewport is in whole pixels.
        const Rect r = screenViewport(c.window, portrait, c.minAspect);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.w, c.expected.w);
        EXPECT_EQ(r.h, c.expected.h);
    }
}

TEST_F(CanvasTest, ChildrenDrawAfterParentsInSiblingOrder) {
    GameObject& root = canvas();
    Image& back = image("Back", root, {0, 0}, {500, 500});
    Image& a = image("A", back.gameObject(), {0, 0}, {100, 100});
    Image& b = image("B", root, {0, 0}, {50, 50});
    // Three distinct colours let the first vertex of each quad tell which image it belongs to.
    back.setColor({1, 0, 0, 1});
    a.setColor({0, 1, 0, 1});
    b.setColor({0, 0, 1, 1});
    b.gameObject().setSiblingIndex(0);  // B now comes before Back
    frame();

    const auto& v = backend.last.vertices;
    // Each image contributes four vertices, so quads start at 0, 4 and 8. Drawing goes depth
    // first: B, then Back, then Back's child A.
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].color, b.color());
    EXPECT_EQ(v[4].color, back.color());
    EXPECT_EQ(v[8].color, a.color());
}

TEST_F(CanvasTest, CanvasGroupAlphaMultipliesDownTheTree) {
    GameObject& root = canvas();
    GameObject& outer = box("Outer", root, {0, 0}, {300, 300});
    outer.addComponent<CanvasGroup>().setAlpha(0.5f);
    GameObject& inner = box("Inner", outer, {0, 0}, {200, 200});
    inner.addComponent<CanvasGroup>().setAlpha(0.5f);
    Image& img = inner.addComponent<Image>();
    img.setColor({1, 1, 1, 0.8f});
    frame();
    ASSERT_EQ(backend.last.vertices.size(), 4u);
    // Both groups and the image's own alpha multiply: 0.5 * 0.5 * 0.8 = 0.2.
    EXPECT_NEAR(backend.last.vertices[0].color.a, 0.2f, 1e-5f);
    EXPECT_NEAR(img.color().a, 0.8f, 1e-6f) << "the image's own colour is left alone";

    inner.getComponent<CanvasGroup>()->setIgnoreParentGroups(true);
    frame();
    // Ignoring parent groups drops only the outer factor; the inner group still applies, giving
    // 0.5 * 0.8 = 0.4.
    EXPECT_NEAR(backend.last.vertices[0].color.a, 0.4f, 1e-5f);
}

TEST_F(CanvasTest, InactiveAndDisabledGraphicsAreNotDrawn) {
    GameObject& root = canvas();
    Image& hidden = image("Hidden", root, {0, 0}, {10, 10});
    Image& off = image("Off", root, {0, 0}, {10, 10});
    image("Shown", root, {0, 0}, {10, 10});
    hidden.gameObject().setActive(false);
    off.setEnabled(false);
    frame();
    // Four vertices are one quad, so neither the inactive object nor the disabled component added
    // any.
    EXPECT_EQ(backend.last.vertices.size(), 4u);
}

TEST_F(CanvasTest, PicturesAreAskedForAtLaidOutPixelSizeNotAnimatedScale) {
    backend.size = {540, 960};
    GameObject& root = canvas();
    Image& img = image("Cow", root, {0, 0}, {400, 200});
    img.setPicture("animals/cow.svg");
    // If this scale counted, the picture would be requested at 600 by 300 pixels instead of 200 by
    // 100, and again at every step of a scale animation.
    img.gameObject().setLocalScale({3, 3, 1});
    frame();
    ASSERT_EQ(backend.last.commands.size(), 1u);
    const TextureSource* s = ui.textures().source(backend.last.commands[0].texture);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->path, "animals/cow.svg");
    // The 400 by 200 box at canvas scale 0.5 is 200 by 100 pixels; the registry then quantizes
    // each side, so the test applies the same function instead of fixing the result.
    EXPECT_EQ(s->width, TextureRegistry::quantize(200));
    EXPECT_EQ(s->height, TextureRegistry::quantize(100));
}

}  // namespace
}  // namespace bw::test

namespace bw {
namespace {

TEST(TextureRegistryRetiring, UnusedRunsAreRetiredAndTheirIdsReused) {
    TextureRegistry textures;
    const TextureId clock = textures.text("00:29", 32);
    const TextureId title = textures.text("Title", 32);
    const TextureId capture = textures.pixels(std::make_shared<Picture>(4, 4));
    // beginFrame advances the age of entries and a text request renews one. The extra 120 frames
    // go well past the limit, so the test doesn't depend on the exact frame of retirement.
    for (std::int64_t f = 0; f < TextureRegistry::kRetireAfterFrames + 120; ++f) {
        textures.beginFrame();
        EXPECT_EQ(textures.text("Title", 32), title);  // asked for every frame: kept
    }
    EXPECT_EQ(textures.source(clock), nullptr);
    ASSERT_NE(textures.source(title), nullptr);
    ASSERT_NE(textures.source(capture), nullptr);  // pixels belong to their owner
    // Title and capture remain; the retired clock no longer counts.
    EXPECT_EQ(textures.size(), 2u);

    const TextureId next = textures.text("00:28", 32);
    // The freed id now names different text, so an id kept from before retirement must not be used
    // afterwards.
    EXPECT_EQ(next, clock);
    ASSERT_NE(textures.source(next), nullptr);
    EXPECT_EQ(textures.source(next)->path, "00:28");
    // Asking again for the same text and size finds the existing entry instead of taking a new id.
    EXPECT_EQ(textures.text("00:28", 32), next);
}

}  // namespace
}  // namespace bw

namespace bw::test {
namespace {

// Expand fits the whole reference frame into the screen (the smaller ratio), so the canvas is at
// least the frame on both sides; Shrink makes the frame cover it (the larger).
TEST(CanvasScaler, ExpandFitsTheFrameAndShrinkCoversTheScreen) {
    struct Case {
        Vec2 screen;
        float expand, shrink;
    };
    const Case cases[] = {
        {{540, 960}, 0.5f, 0.5f},
        {{390, 844}, 390.0f / 1080, 844.0f / 1920},    // a 9:19.5 phone: by the width
        {{768, 1024}, 1024.0f / 1920, 768.0f / 1080},  // a 3:4 tablet: by the height
        {{1280, 720}, 720.0f / 1920, 1280.0f / 1080},  // a 16:9 window
        {{0, 720}, 1, 1},                              // nothing to scale to
    };
    for (const Case& c : cases) {
        // A new scaler is used for each case without a canvas, so the expected values rely on its
        // default reference frame of 1080 by 1920.
        CanvasScaler scaler;
        scaler.setScreenMatchMode(CanvasScaler::ScreenMatchMode::Expand);
        EXPECT_FLOAT_EQ(scaler.scaleFor(c.screen), c.expand) << c.screen.x << "x" << c.screen.y;
        const Vec2 canvas = c.screen / c.expand;
        // A zero width falls back to scale 1, where the canvas is just 0 by 720 and can't contain
        // the frame. For 768 by 1024 the scale 1024 / 1920 gives a canvas of 1440 by 1920.
        if (c.screen.x > 0) {
            EXPECT_GE(canvas.x, 1080 - 0.01f);
            EXPECT_GE(canvas.y, 1920 - 0.01f);
        }
        scaler.setScreenMatchMode(CanvasScaler::ScreenMatchMode::Shrink);
        EXPECT_FLOAT_EQ(scaler.scaleFor(c.screen), c.shrink) << c.screen.x << "x" << c.screen.y;
    }
}

}  // namespace
}  // namespace bw::test
