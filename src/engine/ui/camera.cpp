/*
 * Converts points between world, viewport and screen, with viewport fractions as the middle step
 * in both directions. The pixel rectangle is read afresh for each conversion, so a changed screen
 * size needs no update call here.
 */
#include "engine/ui/camera.h"

#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"

namespace bw {

Rect Camera::pixelRect() const {
    if (const UiSystem* ui = engine().services().get<UiSystem>()) return ui->screenRect();
    return pixelRect_;
}

float Camera::aspect() const {
    const Rect r = pixelRect();
    return r.h > 0 ? r.w / r.h : 1;
}

// With size 5 on a 1080x1920 screen the aspect is 0.5625 and halfW 2.8125, so a point 2.8125 units
// right of the camera gets x = 1, the right edge.
Vec3 Camera::worldToViewportPoint(Vec3 world) const {
    const Vec3 at = gameObject().position();
    const float halfH = orthographicSize_;
    const float halfW = orthographicSize_ * aspect();
    // A view without extent would divide by zero, so x and y fall back to the centre.
    if (halfH == 0 || halfW == 0) return {0.5f, 0.5f, world.z - at.z};
    return {(world.x - at.x) / (2 * halfW) + 0.5f, (world.y - at.y) / (2 * halfH) + 0.5f,
            world.z - at.z};
}

Vec3 Camera::viewportToWorldPoint(Vec3 viewport) const {
    const Vec3 at = gameObject().position();
    const float halfH = orthographicSize_;
    const float halfW = orthographicSize_ * aspect();
    return {at.x + (viewport.x - 0.5f) * 2 * halfW, at.y + (viewport.y - 0.5f) * 2 * halfH,
            at.z + viewport.z};
}

Vec3 Camera::screenToViewportPoint(Vec3 screen) const {
    const Rect r = pixelRect();
    // An empty rectangle gives the lower-left corner instead of a division by zero.
    if (r.w <= 0 || r.h <= 0) return {0, 0, screen.z};
    return {(screen.x - r.x) / r.w, (screen.y - r.y) / r.h, screen.z};
}

Vec3 Camera::viewportToScreenPoint(Vec3 viewport) const {
    const Rect r = pixelRect();
    return {r.x + viewport.x * r.w, r.y + viewport.y * r.h, viewport.z};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    return viewportToScreenPoint(worldToViewportPoint(world));
}

Vec3 Camera::screenToWorldPoint(Vec3 screen) const {
    return viewportToWorldPoint(screenToViewportPoint(screen));
}

float Camera::worldUnitsPerPixel() const {
    const Rect r = pixelRect();
    // For example, size 5 on 1920 pixels gives 10 / 1920, about 0.0052.
    return r.h > 0 ? 2 * orthographicSize_ / r.h : 0;
}

Camera* Camera::main(const Engine& engine) {
    for (Camera* c : engine.findObjectsOfType<Camera>())
        if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

}  // namespace bw
