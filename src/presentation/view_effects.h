// Small components that change how one element looks: a label whose font follows its box's
// height, a world picture handed over to child copies (repeated along z when it has depth), a
// two-colour vertex gradient on a UI graphic, and the background marker that does nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite_renderer.h"

namespace bw {

// Sets the font size of the plain label on its object to its rectangle's height, cut to an
// integer: every frame until a height has been taken (a box that is still 0 high keeps trying).
class FontFitter final : public Component {
    BW_COMPONENT(FontFitter)

    // Takes the height and applies it now, whatever was applied before.
    void SetSize();
    int appliedHeight() const { return height; }

    void visit(FieldVisitor& v) override { v.field("height", height); }

  protected:
    void Update() override;

  private:
    int height = 0;  // the height last taken; 0 is not fitted yet
};

// At creation, moves its object's world picture to a child at world scale 1, and for a picture
// with depth D adds 1000 x round(D) - 1 copies spaced D along z, the object's own renderer then
// off. A renderer already off (a copy of a handed-over object) is left as it is.
class RepeatImage final : public Component {
    BW_COMPONENT(RepeatImage)

    Ref<SpriteRenderer> sprite;

    void visit(FieldVisitor& v) override { v.field("sprite", sprite); }

  protected:
    void Awake() override;
};

// Colours the vertices of the UI graphic on its object from color1 to color2. The parameter of
// a vertex is the mean of its x and y placed between the anchors over the mesh's extent, so
// anchors (0, 0) to (0, 2) run bottom to top, (1, 1) bottom-left to top-right. The graphic's
// own alpha is kept; the colours' alphas are not used.
class Gradient final : public MeshEffect {
    BW_COMPONENT(Gradient)

    // A colour of 8 bits per channel.
    struct Color32 {
        std::uint8_t r = 255, g = 255, b = 255, a = 255;
        bool operator==(const Color32&) const = default;
        void visit(FieldVisitor& v);
    };

    Vec2 anchor1{0, 0};
    Vec2 anchor2{0, 0};
    Color32 color1{255, 255, 255, 255};
    Color32 color2{0, 0, 0, 255};
    // The mesh's extent, taken at every rebuild.
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;

    void modifyMesh(std::vector<DrawVertex>& vertices) override;
    // The gradient parameter of a point in the extent last taken; an axis the mesh does not
    // span (all vertices on one x or one y) contributes 0 from its low anchor.
    float GetLeprParam(Vec2 vertPos) const;
    // color1 blended toward color2 by t (clamped to 0..1), each channel cut to an integer.
    Color32 blend(float t) const;

    void visit(FieldVisitor& v) override;
};

// Marks a scene's background; it has no behaviour.
class bgChanger final : public Component {
    BW_COMPONENT(bgChanger)
};

}  // namespace bw
