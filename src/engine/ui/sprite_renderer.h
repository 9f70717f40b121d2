// A picture in the 2D world (not on a canvas): drawn at its object's world transform through the
// main camera, before any canvas, in ascending sorting order (ties in hierarchy order). Its size
// in world units is the picture's natural size divided by pixelsPerUnit.
#pragma once

#include <string>

#include "engine/base/math.h"
#include "engine/core/component.h"

namespace bw {

struct Bounds {
    Vec3 center;
    Vec3 size;
    Vec3 min() const { return center - size * 0.5f; }
    Vec3 max() const { return center + size * 0.5f; }
};

class SpriteRenderer final : public Component {
    BW_COMPONENT(SpriteRenderer)

    SpriteRenderer() = default;
    explicit SpriteRenderer(std::string picture) : picture_(std::move(picture)) {}

    const std::string& picture() const { return picture_; }
    void setPicture(std::string path) { picture_ = std::move(path); }
    Color color() const { return color_; }
    void setColor(Color color) { color_ = color; }
    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int order) { sortingOrder_ = order; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    void setPixelsPerUnit(float ppu) { pixelsPerUnit_ = ppu; }
    Vec2 pivot() const { return pivot_; }  // fractions of the picture, (0.5, 0.5) its centre
    void setPivot(Vec2 pivot) { pivot_ = pivot; }
    bool flipX() const { return flipX_; }
    void setFlipX(bool on) { flipX_ = on; }
    bool flipY() const { return flipY_; }
    void setFlipY(bool on) { flipY_ = on; }

    // The picture's size in local world units (zero when it cannot be read: no UI system, no
    // picture, or an unreadable file).
    Vec2 localSize() const;
    // The box around the transformed picture in world space; a flat picture has zero depth.
    Bounds bounds() const;

    void visit(FieldVisitor& v) override;

  private:
    std::string picture_;
    Color color_ = Color::white();
    int sortingOrder_ = 0;
    float pixelsPerUnit_ = 100;
    Vec2 pivot_{0.5f, 0.5f};
    bool flipX_ = false;
    bool flipY_ = false;
};

}  // namespace bw
