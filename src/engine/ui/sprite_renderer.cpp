/*
 * Works out how large a picture is in the world and the axis-aligned box it fills. The box starts
 * from the local size, which comes from the UI system, so a picture that cannot be measured
 * shrinks it to a point at the object's position.
 */
#include "engine/ui/sprite_renderer.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"

namespace bw {

Vec2 SpriteRenderer::localSize() const {
    if (picture_.empty() || pixelsPerUnit_ <= 0) return {};
    UiSystem* ui = engine().services().get<UiSystem>();
    const std::optional<Vec2> size = ui ? ui->pictureSize(picture_) : std::nullopt;
    return size ? *size / pixelsPerUnit_ : Vec2{};
}

Bounds SpriteRenderer::bounds() const {
    const Vec2 s = localSize();
    // A 200 x 100 picture at 100 pixels per unit is 2 x 1, so a centred pivot puts this corner at
    // (-1, -0.5).
    const float x0 = -pivot_.x * s.x, y0 = -pivot_.y * s.y;
    const Vec3 corners[4] = {
        gameObject().transformPoint({x0, y0, 0}),
        gameObject().transformPoint({x0 + s.x, y0, 0}),
        gameObject().transformPoint({x0 + s.x, y0 + s.y, 0}),
        gameObject().transformPoint({x0, y0 + s.y, 0}),
    };
    // Rotation can make any corner the extreme one, so all four are compared.
    Vec3 lo = corners[0], hi = corners[0];
    for (const Vec3& c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
    }
    return {(lo + hi) * 0.5f, hi - lo};
}

void SpriteRenderer::visit(FieldVisitor& v) {
    v.field("picture", picture_);
    v.field("color", color_);
    v.field("sortingOrder", sortingOrder_);
    v.field("pixelsPerUnit", pixelsPerUnit_);
    v.field("pivot", pivot_);
    v.field("flipX", flipX_);
    v.field("flipY", flipY_);
}

}  // namespace bw
