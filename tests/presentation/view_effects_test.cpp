/*
 * Checks three view components by what they leave behind. FontFitter works during frames: it
 * copies a box's height to the label's font size once that height is not zero. Gradient recolours
 * mesh vertices in modifyMesh, which the tests call directly and once through a drawn frame.
 * RepeatImage acts while it is being added, moving a picture from its object to children, so the
 * object's transform and renderer must be set up first and no frame is needed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/image.h"
#include "engine/ui/sprite_renderer.h"
#include "engine/ui/text.h"
#include "presentation/view_effects.h"
#include "support/game_fixture.h"

namespace bw::test {
namespace {

// --- FontFitter -------------------------------------------------------------------------------

struct Fitting : GameFixture {
    GameObject& root = canvas();
    // The height of 37.9 sets cutting, which gives 37, apart from rounding, which would give 38.
    GameObject& labelBox = box("label", root, {}, {300, 37.9f});
    Text& label = labelBox.addComponent<Text>("Moo");
};

TEST(FontFitter, TakesTheBoxHeightCutToAnInteger) {
    Fitting f;
    auto& fitter = f.labelBox.addComponent<FontFitter>();
    f.frame();
    EXPECT_EQ(f.label.fontSize(), 37);
    EXPECT_EQ(fitter.appliedHeight(), 37);

    // Fitted once: a box that grows later keeps the size until SetSize is asked for.
    f.labelBox.rectTransform()->setSizeDelta({300, 80});
    f.frames(2);
    EXPECT_EQ(f.label.fontSize(), 37);
    fitter.SetSize();
    EXPECT_EQ(f.label.fontSize(), 80);
}

TEST(FontFitter, KeepsTryingWhileTheBoxHasNoHeight) {
    Fitting f;
    // 0.6 is cut to 0, which counts as not fitted yet, so the next frame tries again until the cut
    // height is something else.
    f.labelBox.rectTransform()->setSizeDelta({300, 0.6f});
    auto& fitter = f.labelBox.addComponent<FontFitter>();
    f.frames(3);
    EXPECT_EQ(f.label.fontSize(), 36);  // the label's own size, untouched
    EXPECT_EQ(fitter.appliedHeight(), 0);

    f.labelBox.rectTransform()->setSizeDelta({300, 52.5f});
    f.frame();
    EXPECT_EQ(f.label.fontSize(), 52);
}

TEST(FontFitter, NegativeHeightEndsTheFittingWithoutTouchingTheFont) {
    Fitting f;
    // Cut toward zero, -12.5 becomes -12, where rounding down would give -13. That is not 0, so
    // the fitting ends, and the later height of 40 is not picked up.
    f.labelBox.rectTransform()->setSizeDelta({300, -12.5f});
    auto& fitter = f.labelBox.addComponent<FontFitter>();
    f.frame();
    EXPECT_EQ(fitter.appliedHeight(), -12);
    f.labelBox.rectTransform()->setSizeDelta({300, 40});
    f.frames(2);
    EXPECT_EQ(f.label.fontSize(), 36);
}

// --- Gradient ---------------------------------------------------------------------------------

// A quad from (0, 0) to (w, h) in the order bottom-left, bottom-right, top-right, top-left.
std::vector<DrawVertex> quad(float w, float h) {
    const Color c = Color::white();
    return {{{0, 0}, c, {}}, {{w, 0}, c, {}}, {{w, h}, c, {}}, {{0, h}, c, {}}};
}

struct Painting : GameFixture {
    GameObject& root = canvas();
    Image& panel = image("panel", root, {}, {200, 100});
    Gradient& gradient = panel.gameObject().addComponent<Gradient>();
};

// A channel as the gradient writes it: the byte over 255.
float byte(int b) {
    return static_cast<float>(b) / 255.0f;
}

TEST(Gradient, WorkedExamplesOfTheAnchors) {
    // A point's parameter is t = (a + b) / 2, where a runs from anchor1.x to anchor2.x across the
    // width and b does the same in y up the height. With anchor2 (1, 0) the right edge has a = 1,
    // b = 0 and t = 0.5, so 255 - 127.5 = 127.5 is cut to 127. With (2, 2) the bottom-right corner
    // reaches t = 1 and the top-right one t = 2, which is clamped to 1.
    struct Case {
        Vec2 anchor2;
        int bottomLeft, bottomRight, topRight, topLeft;  // red channel, white toward black
    };
    // Red of color1 blended toward 0 by t: 255 - 255 t, cut toward zero.
    const Case cases[] = {
        {{0, 0}, 255, 255, 255, 255},   // default anchors: color1 everywhere
        {{1, 0}, 255, 127, 127, 255},   // left to right, halfway at the right edge
        {{1, 1}, 255, 127, 0, 127},     // diagonal, color2 at the top-right corner
        {{0, 2}, 255, 255, 0, 0},       // bottom to top, color2 along the top
        {{2, 2}, 255, 0, 0, 0},         // beyond 1 the blend is clamped
        {{-1, 0}, 255, 255, 255, 255},  // below 0 too
    };
    for (const Case& c : cases) {
        Painting p;
        p.gradient.anchor2 = c.anchor2;
        std::vector<DrawVertex> mesh = quad(200, 100);
        p.gradient.modifyMesh(mesh);
        const int want[4] = {c.bottomLeft, c.bottomRight, c.topRight, c.topLeft};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(testing::Message()
                         << "anchor2 (" << c.anchor2.x << ", " << c.anchor2.y << ") vertex " << i);
            EXPECT_FLOAT_EQ(mesh[i].color.r, byte(want[i]));
            EXPECT_FLOAT_EQ(mesh[i].color.g, byte(want[i]));
            EXPECT_FLOAT_EQ(mesh[i].color.a, 1.0f);
        }
        // modifyMesh also stores the extent it measured, which GetLeprParam reads when it turns a
        // point into a parameter.
        EXPECT_EQ(p.gradient.xMin, 0);
        EXPECT_EQ(p.gradient.xMax, 200);
        EXPECT_EQ(p.gradient.yMin, 0);
        EXPECT_EQ(p.gradient.yMax, 100);
    }
}

TEST(Gradient, ParameterOfAPointInsideTheExtent) {
    Painting p;
    p.gradient.anchor1 = {0.2f, 0};
    p.gradient.anchor2 = {1, 0.6f};
    std::vector<DrawVertex> mesh = quad(200, 100);
    mesh.push_back({{50, 25}, Color::white(), {}});
    // Must come before GetLeprParam, since it sets the extent to 200 by 100. The point (-50, 400)
    // then counts as the top-left corner: a = 0.2, b = 0.6, t = 0.4.
    p.gradient.modifyMesh(mesh);
    // tx = 0.25, ty = 0.25: a = 0.2 + 0.8 * 0.25 = 0.4, b = 0.6 * 0.25 = 0.15.
    EXPECT_FLOAT_EQ(p.gradient.GetLeprParam({50, 25}), 0.275f);
    // Outside the extent each axis is clamped.
    EXPECT_FLOAT_EQ(p.gradient.GetLeprParam({-50, 400}), (0.2f + 0.6f) * 0.5f);
}

TEST(Gradient, BlendsEveryChannelAndKeepsTheGraphicsAlpha) {
    Painting p;
    // The opacity comes from the graphic: the vertices passed in have alpha 1, yet come out at
    // about 0.5. As a byte 127.5 is rounded to 128, whereas blended colours are cut.
    p.panel.setColor({1, 1, 1, 0.5f});
    p.gradient.color1 = {200, 40, 10, 0};  // the colours' alphas are not used
    p.gradient.color2 = {100, 240, 11, 0};
    // With these anchors t = (0 + 2 * ty) / 2 = ty, so t is 0 at the bottom edge and 1 at the top.
    p.gradient.anchor2 = {0, 2};
    std::vector<DrawVertex> mesh = quad(200, 100);
    mesh.push_back({{100, 50}, Color::white(), {}});  // t = 0.5
    p.gradient.modifyMesh(mesh);
    const Gradient::Color32 mid = p.gradient.blend(0.5f);
    EXPECT_EQ(mid, (Gradient::Color32{150, 140, 10, 0}));  // 10.5 cut to 10
    EXPECT_FLOAT_EQ(mesh[4].color.r, byte(150));
    EXPECT_FLOAT_EQ(mesh[4].color.g, byte(140));
    EXPECT_FLOAT_EQ(mesh[4].color.b, byte(10));
    EXPECT_FLOAT_EQ(mesh[0].color.r, byte(200));
    EXPECT_FLOAT_EQ(mesh[2].color.g, byte(240));
    for (const DrawVertex& v : mesh)
        EXPECT_FLOAT_EQ(v.color.a, byte(128));  // half opacity, as a byte
}

TEST(Gradient, AMeshOnOneLineGivesThatAxisParameterZero) {
    for (bool vertical : {true, false}) {
        SCOPED_TRACE(vertical ? "all on one x" : "all on one y");
        Painting p;
        p.gradient.anchor1 = {0.4f, 0.2f};
        p.gradient.anchor2 = {1, 1};
        const Color c = Color::white();
        std::vector<DrawVertex> mesh;
        for (float s : {0.0f, 50.0f, 100.0f})
            mesh.push_back({vertical ? Vec2{30, s} : Vec2{s, 30}, c, {}});
        p.gradient.modifyMesh(mesh);
        // For a vertical line the middle vertex has a = 0.4 and b = 0.2 + 0.8 * 0.5 = 0.6, so t =
        // 0.5 and red is 127. Without a rule for the flat axis its zero width would give 0 / 0,
        // which is NaN.
        for (std::size_t i = 0; i < mesh.size(); ++i) {
            const float along = static_cast<float>(i) * 0.5f;  // the spanned axis: 0, 0.5, 1
            // The flat axis stays at its low anchor; the spanned one runs between its anchors.
            const float t = vertical ? (0.4f + (0.2f + 0.8f * along)) * 0.5f
                                     : ((0.4f + 0.6f * along) + 0.2f) * 0.5f;
            EXPECT_FALSE(std::isnan(mesh[i].color.r));
            EXPECT_FLOAT_EQ(mesh[i].color.r, byte(static_cast<int>(255 - 255 * t)));
        }
    }
    Painting dot;
    dot.gradient.anchor1 = {0.5f, 0.5f};
    std::vector<DrawVertex> one = {{{7, 7}, Color::white(), {}}};
    dot.gradient.modifyMesh(one);
    EXPECT_FLOAT_EQ(one[0].color.r, byte(127));  // t = 0.5: both axes at their low anchors
}

TEST(Gradient, AnEffectThatIsOffLeavesTheMeshAlone) {
    Painting p;
    p.gradient.anchor2 = {1, 1};
    p.gradient.setEnabled(false);
    std::vector<DrawVertex> mesh = quad(200, 100);
    for (DrawVertex& v : mesh)
        v.color = {0.1f, 0.2f, 0.3f, 0.4f};
    p.gradient.modifyMesh(mesh);
    for (const DrawVertex& v : mesh)
        EXPECT_EQ(v.color, (Color{0.1f, 0.2f, 0.3f, 0.4f}));
    // An empty mesh has no vertex to measure an extent from and must come back empty even with the
    // effect on.
    std::vector<DrawVertex> none;
    p.gradient.setEnabled(true);
    p.gradient.modifyMesh(none);
    EXPECT_TRUE(none.empty());
}

TEST(Gradient, TheUiDrawsTheGraphicWithIt) {
    Painting p;
    p.gradient.anchor2 = {0, 2};
    p.gradient.color2 = {0, 0, 255, 255};
    p.frame();
    const std::vector<DrawVertex>& drawn = p.backend.last.vertices;
    ASSERT_EQ(drawn.size(), 4u);
    float lowest = drawn[0].position.y, highest = lowest;
    for (const DrawVertex& v : drawn) {
        lowest = std::min(lowest, v.position.y);
        highest = std::max(highest, v.position.y);
    }
    for (const DrawVertex& v : drawn) {
        const bool top = v.position.y == highest;
        EXPECT_FLOAT_EQ(v.color.r, top ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(v.color.b, 1.0f);
    }
    // With a flat quad every vertex would count as top, so the two edges must differ.
    EXPECT_LT(lowest, highest);
}

// --- RepeatImage ------------------------------------------------------------------------------

struct Repeating : GameFixture {
    Repeating() { backend.pictures["ui/plank.svg"] = {100, 50}; }  // 1 x 0.5 world units

    // The transform is set before a test adds RepeatImage, which reads it. The sorting order and
    // tint are set so that a test can see them carried over to the child.
    GameObject& picture(Vec3 at, Vec3 rotation, Vec3 scale) {
        GameObject& o = engine.createObject("plank");
        o.setPosition(at);
        o.setRotation(rotation);
        o.setLocalScale(scale);
        auto& sprite = o.addComponent<SpriteRenderer>("ui/plank.svg");
        sprite.setSortingOrder(4);
        sprite.setColor({1, 0.5f, 0.5f, 1});
        return o;
    }
};

void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(RepeatImage, AFlatPictureMovesToOneChildAtWorldScaleOne) {
    Repeating r;
    GameObject& o = r.picture({3, -2, 0}, {0, 0, 30}, {2, 2, 2});
    auto& repeat = o.addComponent<RepeatImage>();

    EXPECT_EQ(repeat.sprite.get(), o.getComponent<SpriteRenderer>());
    EXPECT_FALSE(o.getComponent<SpriteRenderer>()->enabled());
    ASSERT_EQ(o.childCount(), 1u);
    GameObject& child = o.child(0);
    expectNear(child.position(), {3, -2, 0});
    expectNear(child.rotation(), {0, 0, 30});
    // The parent's scale is 2, so a world scale of 1 means that the child's own scale undoes it
    // with 0.5.
    expectNear(child.lossyScale(), {1, 1, 1});
    const SpriteRenderer* shown = child.getComponent<SpriteRenderer>();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->enabled());
    EXPECT_EQ(shown->picture(), "ui/plank.svg");
    EXPECT_EQ(shown->sortingOrder(), 4);
    EXPECT_EQ(shown->color(), (Color{1, 0.5f, 0.5f, 1}));
}

TEST(RepeatImage, APictureWithDepthIsRepeatedAlongZ) {
    Repeating r;
    // Turned a quarter about y, the picture's 1-unit width lies along z: D = 1, S = 2.
    GameObject& o = r.picture({0, 1, 5}, {0, 90, 0}, {1, 1, 2});
    // The depth is 1 although the z scale is 2, because the picture's width lies on its local x
    // axis, whose scale is 1.
    ASSERT_NEAR(o.getComponent<SpriteRenderer>()->bounds().size.z, 1.0f, 1e-4f);
    o.addComponent<RepeatImage>();

    ASSERT_EQ(o.childCount(), 1000u);  // 999 copies, then the first one last
    expectNear(o.child(999).position(), {0, 1, 5});
    // The first, second and last copy are checked: 0.5 apart from 5.5 and 6 up to 5 + 0.5 * 999 =
    // 504.5.
    for (std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{998}}) {
        SCOPED_TRACE(i);
        expectNear(o.child(i).position(), {0, 1, 5 + 0.5f * static_cast<float>(i + 1)});
        expectNear(o.child(i).lossyScale(), {1, 1, 1});
        EXPECT_EQ(o.child(i).getComponent<SpriteRenderer>()->picture(), "ui/plank.svg");
    }
}

TEST(RepeatImage, HalfADepthUnitRoundsToTheEvenNeighbour) {
    Repeating r;
    // Rounding halves upwards would give 1 and make copies, so this depth of 0.5 tells the two
    // rules apart.
    r.backend.pictures["ui/plank.svg"] = {50, 50};  // D = 0.5 rounds to 0: no copies
    GameObject& o = r.picture({}, {0, 90, 0}, {1, 1, 1});
    o.addComponent<RepeatImage>();
    EXPECT_EQ(o.childCount(), 1u);
}

TEST(RepeatImage, ACopyOfAHandedOverObjectIsNotHandedOverAgain) {
    Repeating r;
    GameObject& o = r.picture({1, 1, 0}, {}, {2, 2, 2});
    o.addComponent<RepeatImage>();
    // The clone brings along the child and the switched-off renderer of the original. Handing over
    // again would give it a second child.
    GameObject& copy = r.engine.instantiate(o);
    EXPECT_EQ(copy.childCount(), 1u);
    EXPECT_FALSE(copy.getComponent<SpriteRenderer>()->enabled());
}

TEST(RepeatImage, WithoutAPictureRendererItSaysSo) {
    Repeating r;
    GameObject& o = r.engine.createObject("bare");
    auto& repeat = o.addComponent<RepeatImage>();
    EXPECT_FALSE(repeat.sprite);
    EXPECT_EQ(o.childCount(), 0u);
    EXPECT_TRUE(r.capture.contains("RepeatImage on \"bare\" finds no picture renderer"));
}

}  // namespace
}  // namespace bw::test
