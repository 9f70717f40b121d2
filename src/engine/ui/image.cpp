#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

namespace {

// One axis of a covering picture: the tiles of `tile` length centred on the span [lo, hi], each
// cut to the span, with the texture coordinates of its ends (mirrored on every other tile).
struct Piece {
    float lo, hi, t0, t1;
    bool copy;  // a mirrored copy, not the tile centred on the span
};
// `texels`: the texture's pixels along the axis. Where two pieces meet, their coordinates keep
// half a texel off the picture's edge, whose blend with nothing would show as a seam; a lone
// piece maps its texels one to one, as a plain image does.
std::vector<Piece> coverPieces(float lo, float hi, float tile, int texels) {
    std::vector<Piece> out;
    if (!(tile > 0) || !(hi > lo)) return out;
    const float centre = (lo + hi) / 2;
    const float first = centre - tile / 2;  // the start of tile 0
    const int kMin = static_cast<int>(std::floor((lo - first) / tile));
    const int kMax = static_cast<int>(std::ceil((hi - first) / tile)) - 1;
    for (int k = std::max(kMin, -64); k <= std::min(kMax, 64); ++k) {
        const float start = first + static_cast<float>(k) * tile;
        const float a = std::max(lo, start), b = std::min(hi, start + tile);
        if (b <= a) continue;
        float t0 = (a - start) / tile, t1 = (b - start) / tile;
        if (k % 2 != 0) {
            t0 = 1 - t0;
            t1 = 1 - t1;
        }
        const float e = texels > 1 ? 0.5f / static_cast<float>(texels) : 0.0f;
        if (a > lo) t0 = std::clamp(t0, e, 1 - e);
        if (b < hi) t1 = std::clamp(t1, e, 1 - e);
        out.push_back({a, b, t0, t1, k != 0});
    }
    return out;
}

}  // namespace

void Image::populateCover(UiMesh& mesh, const MeshContext& context, Rect r, Vec2 size) {
    const float fit = std::min(r.w / size.x, r.h / size.y);
    float s = std::max(r.w / size.x, r.h / size.y);
    if (maxCoverZoom_ > 0) s = std::min(s, fit * std::max(1.0f, maxCoverZoom_));
    const Vec2 tile{size.x * s, size.y * s};
    const int texelsX = static_cast<int>(std::ceil(tile.x * context.canvasScale));
    const int texelsY = static_cast<int>(std::ceil(tile.y * context.canvasScale));
    const TextureId texture = context.textures.picture(picture_, texelsX, texelsY);
    // Rows run down from the top edge, as the texture's v does.
    const std::vector<Piece> columns = coverPieces(r.x, r.x + r.w, tile.x, texelsX);
    const std::vector<Piece> rows = coverPieces(-(r.y + r.h), -r.y, tile.y, texelsY);
    const bool copies =
        std::any_of(columns.begin(), columns.end(), [](const Piece& p) { return p.copy; }) ||
        std::any_of(rows.begin(), rows.end(), [](const Piece& p) { return p.copy; });
    const TextureId bleed = copies && !coverBleed_.empty()
                                ? context.textures.picture(coverBleed_, texelsX, texelsY)
                                : texture;
    for (const Piece& row : rows)
        for (const Piece& column : columns)
            quad(mesh, row.copy || column.copy ? bleed : texture,
                 {column.lo, -row.hi, column.hi - column.lo, row.hi - row.lo}, color(), column.t0,
                 row.t0, column.t1, row.t1);
}

void Image::populateMesh(UiMesh& mesh, const MeshContext& context) {
    if (cover_ && type_ == Type::Simple && !picture_.empty()) {
        const Rect r = rectTransform().rect();
        if (r.w <= 0 || r.h <= 0) return;
        const std::optional<Vec2> size = context.ui.pictureSize(picture_);
        if (size && size->x > 0 && size->y > 0) {
            populateCover(mesh, context, r, *size);
            return;
        }
    }
    const Rect full = drawRect();
    if (full.w <= 0 || full.h <= 0) return;
    TextureId texture = kNoTexture;
    if (!picture_.empty()) {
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
        if (fillOrigin_ == static_cast<int>(OriginVertical::Top)) {
            r.y = full.y + full.h - r.h;
            v1 = f;
        } else {
            v0 = 1 - f;
        }
    } else {
        r.w = full.w * f;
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
    v.field("cover", cover_);
    v.field("maxCoverZoom", maxCoverZoom_);
    v.field("coverBleed", coverBleed_);
    fillAmount_ = clamp01(fillAmount_);  // a visitor may have written any value
}

}  // namespace bw
