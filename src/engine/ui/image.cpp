/*
 * Sizes a picture and emits at most one quad for it. drawRect first fits the picture into the
 * layout rectangle, then populateMesh asks for a texture at that size in screen pixels and, for a
 * Filled image, trims the quad and its uv range by the same fraction. Picture sizes come from the
 * running UI system, so without one setNativeSize fails while drawRect falls back to the whole
 * rectangle.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"

namespace bw {

bool Image::setNativeSize() {
    if (picture_.empty()) {
        log().error("Image '" + gameObject().name() + "' has no picture to take a size from.");
        return false;
    }
    UiSystem* ui = engine().services().get<UiSystem>();
    if (!ui) {
        log().error("Image '" + gameObject().name() +
                    "' cannot read the size of its picture: no UI system is running.");
        return false;
    }
    const std::optional<Vec2> size = ui->pictureSize(picture_);
    if (!size) return false;  // the UI system logged the file
    rectTransform().setSize(*size);
    return true;
}

Rect Image::drawRect() const {
    Rect r = rectTransform().rect();
    // The size test also guards the division by r.h below.
    if (!preserveAspect_ || picture_.empty() || r.w <= 0 || r.h <= 0) return r;
    UiSystem* ui = engine().services().get<UiSystem>();
    const std::optional<Vec2> size = ui ? ui->pictureSize(picture_) : std::nullopt;
    if (!size || size->x <= 0 || size->y <= 0) return r;
    const float pictureAspect = size->x / size->y;
    const Vec2 pivot = rectTransform().pivot();
    // The rectangle is wider than the picture, so the height stays and the width shrinks. The
    // pivot decides how the spare room is split: a 200x100 rectangle with a square picture gives w
    // = 100, and pivot.x = 0.5 moves x by 50.
    if (r.w / r.h > pictureAspect) {
        const float w = r.h * pictureAspect;
        r.x += (r.w - w) * pivot.x;
        r.w = w;
    } else {
        const float h = r.w / pictureAspect;
        r.y += (r.h - h) * pivot.y;
        r.h = h;
    }
    return r;
}

void Image::populateMesh(UiMesh& mesh, const MeshContext& context) {
    const Rect full = drawRect();
    if (full.w <= 0 || full.h <= 0) return;
    TextureId texture = kNoTexture;
    if (!picture_.empty()) {
        // The raster size comes from the full rectangle, not the filled part, so a changing fill
        // amount asks for the same texture size. Rounding up avoids a request for zero pixels.
        const auto w = static_cast<int>(std::ceil(full.w * context.canvasScale));
        const auto h = static_cast<int>(std::ceil(full.h * context.canvasScale));
        texture = context.textures.picture(picture_, w, h);
    }
    if (type_ == Type::Simple) {
        quad(mesh, texture, full, color());
        return;
    }
    const float f = fillAmount();
    if (f <= 0) return;
    Rect r = full;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // v0 at the top edge, v1 at the bottom
    if (fillMethod_ == FillMethod::Vertical) {
        r.h = full.h * f;
        // With height 200 and f = 0.25, the top origin gives a strip 50 high, raised by 150,
        // showing v from 0 to 0.25. The bottom origin leaves y alone and shows v from 0.75 to 1.
        if (fillOrigin_ == static_cast<int>(OriginVertical::Top)) {
            r.y = full.y + full.h - r.h;
            v1 = f;
        } else {
            v0 = 1 - f;
        }
    } else {
        r.w = full.w * f;
        // Any origin value other than Right fills from the left, just as any value other than Top
        // fills from the bottom above.
        if (fillOrigin_ == static_cast<int>(OriginHorizontal::Right)) {
            r.x = full.x + full.w - r.w;
            u0 = 1 - f;
        } else {
            u1 = f;
        }
    }
    quad(mesh, texture, r, color(), u0, v0, u1, v1);
}

void Image::visit(FieldVisitor& v) {
    Graphic::visit(v);
    v.field("picture", picture_);
    v.field("type", type_, {"Simple", "Filled"});
    v.field("fillMethod", fillMethod_, {"Horizontal", "Vertical"});
    v.field("fillOrigin", fillOrigin_);
    v.field("fillAmount", fillAmount_);
    v.field("preserveAspect", preserveAspect_);
    fillAmount_ = clamp01(fillAmount_);  // a visitor may have written any value
}

}  // namespace bw
