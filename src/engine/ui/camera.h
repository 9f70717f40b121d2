// The orthographic main camera: what part of the 2D world the game's screen shows, and the
// conversions between world, screen (window pixels, origin bottom-left) and viewport units
// (fractions of the camera's pixel width and height, (0, 0) at its lower-left corner). The
// camera looks down the z axis from its object's position; its rotation is not used. Its pixel
// rectangle is the game's screen as the UI system lays it out.
#pragma once

#include "engine/base/math.h"
#include "engine/core/component.h"

namespace bw {

class Engine;

class Camera final : public Component {
    BW_COMPONENT(Camera)

    // Half the height of the view in world units.
    float orthographicSize() const { return orthographicSize_; }
    void setOrthographicSize(float size) { orthographicSize_ = size; }
    // The colour the camera's part of the screen is cleared to; outside it the window's bars
    // keep the UI system's clear colour.
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(Color color) { backgroundColor_ = color; }

    // The screen rectangle the camera draws into: the UI system's screen viewport when one is
    // registered, otherwise the rectangle set here (1080x1920 at the origin by default).
    Rect pixelRect() const;
    void setPixelRect(Rect rect) { pixelRect_ = rect; }
    float pixelWidth() const { return pixelRect().w; }
    float pixelHeight() const { return pixelRect().h; }
    float aspect() const;

    // Screen points carry in z the distance in front of the camera, as world z minus camera z.
    Vec3 worldToScreenPoint(Vec3 world) const;
    Vec3 screenToWorldPoint(Vec3 screen) const;
    Vec3 worldToViewportPoint(Vec3 world) const;
    Vec3 viewportToWorldPoint(Vec3 viewport) const;
    Vec3 screenToViewportPoint(Vec3 screen) const;
    Vec3 viewportToScreenPoint(Vec3 viewport) const;
    // World units per screen pixel vertically.
    float worldUnitsPerPixel() const;

    // The first active, enabled camera, or null.
    static Camera* main(const Engine& engine);

    void visit(FieldVisitor& v) override {
        v.field("orthographicSize", orthographicSize_);
        v.field("backgroundColor", backgroundColor_);
    }

  private:
    float orthographicSize_ = 5;
    Color backgroundColor_{0.19f, 0.3f, 0.47f, 1};
    Rect pixelRect_{0, 0, 1080, 1920};
};

}  // namespace bw
