/*
 * Maps points between an object's flat local space and screen pixels, and builds the quads
 * graphics draw. The hit test runs the on-screen map, floor shift included, backwards.
 */
#include "engine/ui/graphic.h"

#include <cmath>

#include "engine/ui/ui_system.h"

namespace bw {

std::optional<Vec2> Affine2::inverse(Vec2 p) const {
    const float det = ex.x * ey.y - ey.x * ex.y;
    if (std::abs(det) < 1e-12f) return std::nullopt;
    const Vec2 d = p - origin;
    // Cramer's rule: with ex (2, 0), ey (0, 2) and d (10, 20), det is 4 and the result (5, 10).
    return Vec2((d.x * ey.y - ey.x * d.y) / det, (ex.x * d.y - d.x * ex.y) / det);
}

Affine2 Affine2::of(const GameObject& object, Vec2 shift) {
    const Vec3 o = object.transformPoint({0, 0, 0});
    const Vec3 x = object.transformVector({1, 0, 0});
    const Vec3 y = object.transformVector({0, 1, 0});
    return {o.xy() + shift, x.xy(), y.xy()};
}

Affine2 Affine2::onScreen(const GameObject& object) {
    const UiSystem* ui = object.engine().services().get<UiSystem>();
    return of(object, {0, ui ? ui->worldFloor() : 0});
}

bool Graphic::containsScreenPoint(Vec2 screenPoint) const {
    const RectTransform* rt = gameObject().rectTransform();
    if (!rt) return false;
    const std::optional<Vec2> local = Affine2::onScreen(gameObject()).inverse(screenPoint);
    // Testing in local space keeps the hit area right for a rotated or scaled object.
    return local && rt->rect().contains(*local);
}

void Graphic::quad(UiMesh& mesh, TextureId texture, Rect r, Color c, float u0, float v0, float u1,
                   float v1) {
    // v grows downwards while y grows upwards, so the two lower corners take v1.
    const DrawVertex corners[4] = {
        {{r.x, r.y}, c, {u0, v1}},
        {{r.x + r.w, r.y}, c, {u1, v1}},
        {{r.x + r.w, r.y + r.h}, c, {u1, v0}},
        {{r.x, r.y + r.h}, c, {u0, v0}},
    };
    mesh.addQuad(texture, corners);
}

}  // namespace bw
