/*
 * Three independent components that share no state: one sizes a label's font to its rect, one
 * stacks copies of a picture along z, and one colours a mesh with a two-colour gradient. The first
 * measures in Update until it gets a height, and the second does all its work in Awake. The
 * gradient works in two passes inside modifyMesh: it finds the mesh's limits, then GetLeprParam
 * turns each vertex position into a parameter and blend turns that into a colour.
 */
#include "presentation/view_effects.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/rect_transform.h"
#include "engine/ui/text.h"

namespace bw {

// --- FontFitter -------------------------------------------------------------------------------

void FontFitter::Update() {
    // Zero means not measured yet, so a rect without a height is tried again each frame. Once a
    // height is stored, later resizing is not followed from here.
    if (height == 0) SetSize();
}

void FontFitter::SetSize() {
    const RectTransform* rt = gameObject().rectTransform();
    height = rt ? static_cast<int>(rt->rect().h) : 0;  // toward zero, as the font sizes are whole
    if (height < 1) return;
    if (Text* label = getComponent<Text>()) label->setFontSize(static_cast<float>(height));
}

// --- RepeatImage ------------------------------------------------------------------------------

void RepeatImage::Awake() {
    SpriteRenderer* own = getComponent<SpriteRenderer>();
    sprite = Ref<SpriteRenderer>(own);
    if (!own) {
        engine().log().error("RepeatImage on \"" + gameObject().name() +
                             "\" finds no picture renderer on its object; add one first.");
        return;
    }
    if (!own->enabled()) return;  // handed over already: this object is a copy of one that was

    GameObject& self = gameObject();
    const float depth = own->bounds().size.z;
    float scaleZ = self.localScale().z;
    if (scaleZ == 0) {
        // A squashed z would put every copy at infinity; space them by the depth itself.
        engine().log().warning("RepeatImage on \"" + self.name() +
                               "\" has a z scale of 0; its copies are spaced by the depth alone.");
        scaleZ = 1;
    }
    const Vec3 origin = self.position();
    const Vec3 rotation = self.rotation();

    GameObject& first = engine().createObject(self.name() + "_picture");
    first.setPosition(origin);
    first.setRotation(rotation);
    // The new object gets a renderer but no RepeatImage, so copying it below does not start this
    // work again.
    SpriteRenderer& copy = first.addComponent<SpriteRenderer>(own->picture());
    copy.setColor(own->color());
    copy.setSortingOrder(own->sortingOrder());
    copy.setPixelsPerUnit(own->pixelsPerUnit());
    copy.setPivot(own->pivot());
    copy.setFlipX(own->flipX());
    copy.setFlipY(own->flipY());

    // std::nearbyint rounds a half to the even neighbour in the default rounding mode.
    const int count = 1000 * static_cast<int>(std::nearbyint(depth));
    // Place 0 belongs to first, so i starts at 1. A depth of 1.5 rounds to 2 and makes 1999
    // further copies; a depth of 0.5 rounds to 0 and first stands alone.
    for (int i = 1; i < count; ++i) {
        // The offset is not turned by the rotation, so the row runs along z even for a rotated
        // object.
        const Vec3 at = origin + Vec3{0, 0, depth / scaleZ * static_cast<float>(i)};
        GameObject& layer = engine().instantiate(first, at, rotation);
        layer.setParent(&self, true);
    }
    first.setParent(&self, true);
    // first now draws in its place. The disabled renderer is also the mark that the early return
    // above looks for.
    own->setEnabled(false);
}

// --- Gradient ---------------------------------------------------------------------------------

namespace {

std::uint8_t toByte(int value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

float channel(std::uint8_t c) {
    return static_cast<float>(c) / 255.0f;
}

// The parameter of one axis: where `v` lies in [lo, hi], 0 when the mesh does not span the axis.
float axisParam(float v, float lo, float hi) {
    // Written as a negation so that NaN limits also end here, along with the zero width that would
    // divide by zero.
    if (!(hi > lo)) return 0;
    return std::clamp((v - lo) / (hi - lo), 0.0f, 1.0f);
}

}  // namespace

// The channels pass through int so that an edited value is clamped before it is narrowed: 300
// becomes 255 instead of wrapping to 44.
void Gradient::Color32::visit(FieldVisitor& v) {
    int cr = r, cg = g, cb = b, ca = a;
    v.field("r", cr);
    v.field("g", cg);
    v.field("b", cb);
    v.field("a", ca);
    r = toByte(cr);
    g = toByte(cg);
    b = toByte(cb);
    a = toByte(ca);
}

// Averages the two axes, using the limits modifyMesh has just stored. With anchors (0, 0) and (1,
// 1) and a mesh from 0 to 100 both ways, the vertex (50, 100) gives (0.5 + 1) / 2 = 0.75.
float Gradient::GetLeprParam(Vec2 vertPos) const {
    const float tx = axisParam(vertPos.x, xMin, xMax);
    const float ty = axisParam(vertPos.y, yMin, yMax);
    const float a = anchor1.x + (anchor2.x - anchor1.x) * tx;
    const float b = anchor1.y + (anchor2.y - anchor1.y) * ty;
    return (a + b) * 0.5f;
}

Gradient::Color32 Gradient::blend(float t) const {
    // NaN needs its own test because clamp lets it through, and converting it to int is undefined.
    const float k = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
    auto mix = [k](std::uint8_t c1, std::uint8_t c2) {
        const float c =
            static_cast<float>(c1) + (static_cast<float>(c2) - static_cast<float>(c1)) * k;
        // The cast drops the fraction: halfway between 0 and 255 is 127.5, stored as 127.
        return toByte(static_cast<int>(c));
    };
    return {mix(color1.r, color2.r), mix(color1.g, color2.g), mix(color1.b, color2.b),
            mix(color1.a, color2.a)};
}

void Gradient::modifyMesh(std::vector<DrawVertex>& vertices) {
    if (!isActiveAndEnabled() || vertices.empty()) return;

    // Both limits start at the same vertex, so the minimum never exceeds the maximum and one
    // else-if per axis is enough.
    xMin = xMax = vertices.front().position.x;
    yMin = yMax = vertices.front().position.y;
    for (std::size_t i = 1; i < vertices.size(); ++i) {
        const Vec2 p = vertices[i].position;
        if (p.x > xMax)
            xMax = p.x;
        else if (p.x < xMin)
            xMin = p.x;
        if (p.y > yMax)
            yMax = p.y;
        else if (p.y < yMin)
            yMin = p.y;
    }

    // The graphic's alpha as a byte, the way a 32-bit colour would carry it.
    const Graphic* graphic = getComponent<Graphic>();
    const float ownAlpha = graphic ? graphic->alpha() : 1.0f;
    // An alpha of 0.5 becomes 127.5, rounds to 128 and ends as about 0.502.
    const float alpha = std::round(std::clamp(ownAlpha, 0.0f, 1.0f) * 255.0f) / 255.0f;
    for (DrawVertex& vertex : vertices) {
        const Color32 c = blend(GetLeprParam(vertex.position));
        // Replaces the vertex's colour outright but keeps the graphic's own opacity.
        vertex.color = {channel(c.r), channel(c.g), channel(c.b), alpha};
    }
}

// The four limits are results, overwritten by the next mesh that is coloured.
void Gradient::visit(FieldVisitor& v) {
    v.field("anchor1", anchor1);
    v.field("anchor2", anchor2);
    v.field("color1", color1);
    v.field("color2", color2);
    v.field("xMin", xMin);
    v.field("xMax", xMax);
    v.field("yMin", yMin);
    v.field("yMax", yMax);
}

}  // namespace bw
