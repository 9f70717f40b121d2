// The base of everything the canvas draws: a colour, a raycast flag and a mesh built in the
// object's own rectangle space. Mesh effects on the same object rewrite that mesh before it is
// placed on the screen, tinted (buttons) and faded (canvas groups).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/base/math.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/draw_list.h"

namespace bw {

class UiSystem;
class FontMetrics;
class TextureRegistry;

// A 2D affine map from an object's local space to screen pixels (UI objects lie flat): its
// world placement moved by `shift` (the world floor's height, UiSystem::worldFloor()).
struct Affine2 {
    Vec2 origin;
    Vec2 ex{1, 0};  // where the local x unit goes
    Vec2 ey{0, 1};

    Vec2 apply(Vec2 p) const { return origin + ex * p.x + ey * p.y; }
    // None when the map squashes everything onto a line (a zero scale).
    std::optional<Vec2> inverse(Vec2 p) const;
    static Affine2 of(const GameObject& object, Vec2 shift = {});
    // The map onto the screen of the object's engine (its UI system's world floor).
    static Affine2 onScreen(const GameObject& object);
};

// A graphic's own triangles, in its rectangle space, before the UI system places them on screen.
using UiMesh = DrawList;

// What a graphic needs while it builds its mesh.
struct MeshContext {
    UiSystem& ui;
    TextureRegistry& textures;
    const FontMetrics& fonts;
    float canvasScale = 1;  // screen pixels per canvas unit: the raster size of pictures
};

class Graphic : public Component {
    BW_ABSTRACT_COMPONENT(Graphic)

    Color color() const { return color_; }
    void setColor(Color color) { color_ = color; }
    float alpha() const { return color_.a; }
    void setAlpha(float alpha) { color_.a = alpha; }
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool on) { raycastTarget_ = on; }

    // The object's layout rectangle (made when it has none yet).
    RectTransform& rectTransform() const { return gameObject().addRectTransform(); }

    // A colour multiplied in when drawn, apart from color(): buttons show their state with it.
    Color tint() const { return tint_; }
    void setTint(Color tint) { tint_ = tint; }

    // The rectangle in screen pixels, as the object's transform and the world floor place it.
    bool containsScreenPoint(Vec2 screenPoint) const;

    // Fills `mesh` (already empty) in rectangle space with the graphic's own colour.
    virtual void populateMesh(UiMesh& mesh, const MeshContext& context) = 0;

    void visit(FieldVisitor& v) override {
        v.field("color", color_);
        v.field("raycastTarget", raycastTarget_);
    }

  protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;
    void Awake() override { gameObject().addRectTransform(); }

    // A quad over `r` with uv corners (u0, v0) at the top-left and (u1, v1) at the bottom-right.
    static void quad(UiMesh& mesh, TextureId texture, Rect r, Color c, float u0 = 0, float v0 = 0,
                     float u1 = 1, float v1 = 1);

  private:
    Color color_ = Color::white();
    Color tint_ = Color::white();
    bool raycastTarget_ = true;
};

// A component beside a graphic that rewrites the graphic's vertices (rectangle space, the
// graphic's own colour) each time the mesh is built, e.g. a colour gradient.
class MeshEffect : public Component {
    BW_ABSTRACT_COMPONENT(MeshEffect)

    virtual void modifyMesh(std::vector<DrawVertex>& vertices) = 0;

  protected:
    MeshEffect() = default;
    MeshEffect(const MeshEffect&) = default;
};

}  // namespace bw
