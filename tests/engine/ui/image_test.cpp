#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace bw::test {
namespace {

struct Quad {
    float x0, y0, x1, y1;         // screen corners
    // v runs downwards: 0 is the top edge of the picture and 1 the bottom edge, opposite to the
    // screen's y.
    float u0, u1, vTop, vBottom;  // texture coordinates at those edges
};

struct FillCase {
    const char* name;
    Image::Type type;
    Image::FillMethod method;
    // An int because its meaning depends on the fill method; the constants below convert the two
    // origin enums.
    int origin;
    float amount;
    std::optional<Quad> expected;  // none: nothing drawn
};

class FillGeometry : public ::testing::TestWithParam<FillCase>, public UiFixture {};

// The image covers x 440..640, y 910..1010 on a 1080x1920 screen.
TEST_P(FillGeometry, QuadAndUvAreCroppedTogether) {
    // Position and texture coordinates must be cut by the same share. If just the quad shrank, the
    // picture would be squashed into it instead of being partly uncovered.
    const FillCase& c = GetParam();
    GameObject& root = canvas();
    Image& img = image("Bucket", root, {0, 0}, {200, 100});
    img.setPicture("bucket/milk.svg");
    img.setType(c.type);
    img.setFillMethod(c.method);
    img.setFillOrigin(c.origin);
    img.setFillAmount(c.amount);
    frame();

    const auto& v = backend.last.vertices;
    // Leaves early because dereferencing the empty optional below would be undefined.
    if (!c.expected) {
        EXPECT_TRUE(v.empty()) << c.name;
        return;
    }
    ASSERT_EQ(v.size(), 4u) << c.name;
    const Quad& q = *c.expected;
    // Bottom-left, bottom-right, top-right, top-left.
    EXPECT_NEAR(v[0].position.x, q.x0, 1e-3f) << c.name;
    EXPECT_NEAR(v[0].position.y, q.y0, 1e-3f) << c.name;
    EXPECT_NEAR(v[2].position.x, q.x1, 1e-3f) << c.name;
    EXPECT_NEAR(v[2].position.y, q.y1, 1e-3f) << c.name;
    EXPECT_NEAR(v[0].uv.x, q.u0, 1e-5f) << c.name;
    EXPECT_NEAR(v[2].uv.x, q.u1, 1e-5f) << c.name;
    EXPECT_NEAR(v[2].uv.y, q.vTop, 1e-5f) << c.name;
    EXPECT_NEAR(v[0].uv.y, q.vBottom, 1e-5f) << c.name;
}

using T = Image::Type;
using M = Image::FillMethod;
constexpr int kBottom = static_cast<int>(Image::OriginVertical::Bottom);
constexpr int kTop = static_cast<int>(Image::OriginVertical::Top);
constexpr int kLeft = static_cast<int>(Image::OriginHorizontal::Left);
constexpr int kRight = static_cast<int>(Image::OriginHorizontal::Right);

// A vertical fill of 0.3 from the bottom keeps 0.3 * 100 = 30 pixels, so y runs 910..940 and v
// from 1 up to 1 - 0.3 = 0.7. A horizontal fill of 0.25 from the right keeps 0.25 * 200 = 50
// pixels, so x runs 590..640 and u 0.75..1. Amounts outside 0..1 act like the nearer end, and at 0
// no quad is sent at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillGeometry,
    ::testing::Values(FillCase{"vertical from the bottom", T::Filled, M::Vertical, kBottom, 0.3f,
                               Quad{440, 910, 640, 940, 0, 1, 0.7f, 1}},
                      FillCase{"vertical from the top", T::Filled, M::Vertical, kTop, 0.3f,
                               Quad{440, 980, 640, 1010, 0, 1, 0, 0.3f}},
                      FillCase{"horizontal from the left", T::Filled, M::Horizontal, kLeft, 0.25f,
                               Quad{440, 910, 490, 1010, 0, 0.25f, 0, 1}},
                      FillCase{"horizontal from the right", T::Filled, M::Horizontal, kRight, 0.25f,
                               Quad{590, 910, 640, 1010, 0.75f, 1, 0, 1}},
                      FillCase{"more than full is full", T::Filled, M::Vertical, kBottom, 1.5f,
                               Quad{440, 910, 640, 1010, 0, 1, 0, 1}},
                      FillCase{"below empty draws nothing", T::Filled, M::Vertical, kBottom, -0.2f,
                               std::nullopt},
                      FillCase{"a simple image ignores the fill", T::Simple, M::Vertical, kBottom,
                               0.3f, Quad{440, 910, 640, 1010, 0, 1, 0, 1}}));

class ImageTest : public ::testing::Test, public UiFixture {};

TEST_F(ImageTest, FillAmountIsClampedWhenSet) {
    GameObject& root = canvas();
    Image& img = image("Bucket", root, {0, 0}, {10, 10});
    img.setFillAmount(1.02f);
    // The stored value itself is limited, so a reader never sees the 1.02 that was passed in.
    EXPECT_FLOAT_EQ(img.fillAmount(), 1);
    img.setFillAmount(-3);
    EXPECT_FLOAT_EQ(img.fillAmount(), 0);
}

TEST_F(ImageTest, NativeSizeComesFromTheBackend) {
    // The fake backend answers size queries from this table; a path not listed counts as
    // unreadable.
    backend.pictures["ui/star.svg"] = {120, 80};
    GameObject& root = canvas();
    Image& img = image("Star", root, {0, 0}, {10, 10});
    img.setPicture("ui/star.svg");
    EXPECT_TRUE(img.setNativeSize());
    EXPECT_EQ(img.rectTransform().size(), Vec2(120, 80));
}

TEST_F(ImageTest, UnreadablePictureGivesOneErrorNamingIt) {
    GameObject& root = canvas();
    Image& img = image("Star", root, {0, 0}, {10, 10});
    img.setPicture("ui/missing.svg");
    EXPECT_FALSE(img.setNativeSize());
    // The second failure must stay silent, or a picture asked for repeatedly would flood the log.
    EXPECT_FALSE(img.setNativeSize());
    EXPECT_EQ(capture.count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.contains("ui/missing.svg"));
    // A failed call leaves the old size alone.
    EXPECT_EQ(img.rectTransform().size(), Vec2(10, 10));
}

TEST_F(ImageTest, PreserveAspectFitsThePictureInsideTheRectangle) {
    backend.pictures["ui/wide.svg"] = {200, 100};
    GameObject& root = canvas();
    Image& img = image("Wide", root, {0, 0}, {100, 100});
    img.setPicture("ui/wide.svg");
    img.setPreserveAspect(true);
    // 200x100 must shrink by half to fit a width of 100, giving 100 x 50. The rectangle is
    // relative to the pivot in the centre, so it starts at (-50, -25), with equal gaps above and
    // below.
    EXPECT_EQ(img.drawRect(), (Rect{-50, -25, 100, 50}));
}

TEST_F(ImageTest, NoPictureDrawsAnUntexturedBox) {
    GameObject& root = canvas();
    image("Box", root, {0, 0}, {10, 10}).setColor({0, 0, 1, 0.5f});
    frame();
    ASSERT_EQ(backend.last.commands.size(), 1u);
    // The box still gets a draw command, with kNoTexture in place of a texture id.
    EXPECT_EQ(backend.last.commands[0].texture, kNoTexture);
    EXPECT_EQ(backend.last.vertices[0].color, Color(0, 0, 1, 0.5f));
}

// Paints every vertex by its height: stands in for a gradient effect.
class HeightTint : public MeshEffect {
    BW_COMPONENT(HeightTint)
    void modifyMesh(std::vector<DrawVertex>& vertices) override {
        // The sign test works because the effect sees positions relative to the pivot, here -50
        // and 50. With screen positions, 910 and 1010, both edges would turn red.
        for (DrawVertex& v : vertices)
            v.color = v.position.y > 0 ? Color(1, 0, 0, 1) : Color(0, 0, 1, 1);
    }
};

TEST_F(ImageTest, MeshEffectRewritesVerticesInRectangleSpaceBeforeFading) {
    GameObject& root = canvas();
    Image& img = image("Panel", root, {0, 0}, {100, 100});
    img.gameObject().addComponent<HeightTint>();
    img.gameObject().addComponent<CanvasGroup>().setAlpha(0.5f);
    frame();
    const auto& v = backend.last.vertices;
    ASSERT_EQ(v.size(), 4u);
    // The effect writes alpha 1 and the vertices arrive with 0.5, so the group's fade is applied
    // after the effect. In the other order the effect would overwrite the fade.
    EXPECT_EQ(v[0].color, Color(0, 0, 1, 0.5f)) << "bottom";
    EXPECT_EQ(v[2].color, Color(1, 0, 0, 0.5f)) << "top";
    EXPECT_NEAR(v[2].position.y, 1010, 1e-3f) << "placed on the screen afterwards";

    // A disabled effect is skipped: the image's own white returns, still faded by the group.
    img.gameObject().getComponent<HeightTint>()->setEnabled(false);
    frame();
    EXPECT_EQ(backend.last.vertices[2].color, Color(1, 1, 1, 0.5f));
}

}  // namespace
}  // namespace bw::test

namespace bw::test {
namespace {

// A covering picture fills its whole rectangle at its own aspect, cropped evenly; past its zoom
// limit mirrored copies carry it on. The canvas is 1080x1920 at scale 1; the picture is 100x200
// and the rectangle 300x300 at the screen's middle (x 390..690, y 810..1110).
TEST(ImageCover, CropsEvenlyAndCarriesOnMirroredPastItsZoomLimit) {
    struct Piece {
        float x0, x1;  // screen columns
        float u0, u1;  // texture coordinates there
    };
    struct Case {
        float maxZoom;
        std::vector<Piece> columns;  // left to right; every piece spans the full height
        float vTop, vBottom;
    };
    // Covering: 3x (the width rules), so 300x600 with the top and bottom quarters cut off.
    // Limited to 1.2x the fit (1.5x): 1.8x, tiles 180 wide and 360 high, the middle one whole
    // across x 450..630 and mirrored copies on either side; v keeps within the 360-high tile.
    // Where two pieces meet, their coordinates keep half a texel in from the picture's edge; a
    // lone piece, and the span's outer ends, map the texels one to one (as a plain image does,
    // so a covering picture at the frame's own shape draws exactly as it would uncovered).
    const float e = 0.5f / 180;
    const Case cases[] = {
        {0, {{390, 690, 0, 1}}, 0.25f, 0.75f},
        {1.2f,
         {{390, 450, 60.0f / 180, e}, {450, 630, e, 1 - e}, {630, 690, 1 - e, 120.0f / 180}},
         30.0f / 360,
         330.0f / 360},
    };
    for (const Case& c : cases) {
        UiFixture f;
        f.backend.pictures["bg.svg"] = {100, 200};
        GameObject& root = f.canvas();
        Image& img = f.image("Bg", root, {0, 0}, {300, 300});
        img.setPicture("bg.svg");
        img.setCover(true);
        img.setMaxCoverZoom(c.maxZoom);
        f.frame();
        const auto& v = f.backend.last.vertices;
        ASSERT_EQ(v.size(), 4 * c.columns.size()) << c.maxZoom;
        for (std::size_t i = 0; i < c.columns.size(); ++i) {
            const DrawVertex* q = &v[4 * i];  // bottom-left, bottom-right, top-right, top-left
            const Piece& p = c.columns[i];
            const std::string where = std::to_string(c.maxZoom) + " piece " + std::to_string(i);
            EXPECT_NEAR(q[0].position.x, p.x0, 1e-3f) << where;
            EXPECT_NEAR(q[2].position.x, p.x1, 1e-3f) << where;
            EXPECT_NEAR(q[0].position.y, 810, 1e-3f) << where;
            EXPECT_NEAR(q[2].position.y, 1110, 1e-3f) << where;
            EXPECT_NEAR(q[0].uv.x, p.u0, 1e-4f) << where;
            EXPECT_NEAR(q[2].uv.x, p.u1, 1e-4f) << where;
            EXPECT_NEAR(q[2].uv.y, c.vTop, 1e-4f) << where;
            EXPECT_NEAR(q[0].uv.y, c.vBottom, 1e-4f) << where;
        }
    }
}

// The mirrored copies show the bleed picture, the scene without its lone objects; the tile in
// the middle and a picture that needs no copies show the picture itself.
TEST(ImageCover, MirroredCopiesShowTheBleedPicture) {
    struct Case {
        float maxZoom;
        std::vector<std::string> pictures;  // left to right
    };
    const Case cases[] = {
        {0, {"bg.svg"}},
        {1.2f, {"bg_bleed.svg", "bg.svg", "bg_bleed.svg"}},
    };
    for (const Case& c : cases) {
        UiFixture f;
        f.backend.pictures["bg.svg"] = {100, 200};
        f.backend.pictures["bg_bleed.svg"] = {100, 200};
        Image& img = f.image("Bg", f.canvas(), {0, 0}, {300, 300});
        img.setPicture("bg.svg");
        img.setCover(true);
        img.setMaxCoverZoom(c.maxZoom);
        img.setCoverBleed("bg_bleed.svg");
        f.frame();
        std::vector<std::string> shown;  // the picture of each quad, in drawing order
        for (const DrawCommand& cmd : f.backend.last.commands) {
            const TextureSource* source = f.ui.textures().source(cmd.texture);
            ASSERT_NE(source, nullptr);
            for (std::uint32_t k = 0; k < cmd.indexCount; k += 6)
                shown.push_back(source->path);
        }
        EXPECT_EQ(shown, c.pictures) << c.maxZoom;
    }
}

}  // namespace
}  // namespace bw::test
