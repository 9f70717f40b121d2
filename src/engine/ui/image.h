// A picture on the canvas: a file under the art folder (or a plain colour box when none), tinted
// by its colour; shown whole (Simple) or cropped by a fill amount from one edge (Filled), the
// quad and its texture coordinates cut together so the picture is not squeezed. A covering
// picture keeps its aspect and fills the whole rectangle, cropped evenly where it overflows: a
// background that runs past the reference frame on any screen shape.
#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace bw {

class Image final : public Graphic {
    BW_COMPONENT(Image)

    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical };
    // fillOrigin values: Left/Right for Horizontal, Bottom/Top for Vertical.
    enum class OriginHorizontal { Left, Right };
    enum class OriginVertical { Bottom, Top };

    Image() = default;
    explicit Image(std::string picture) : picture_(std::move(picture)) {}

    const std::string& picture() const { return picture_; }
    void setPicture(std::string path) { picture_ = std::move(path); }

    Type type() const { return type_; }
    void setType(Type type) { type_ = type; }
    FillMethod fillMethod() const { return fillMethod_; }
    void setFillMethod(FillMethod method) { fillMethod_ = method; }
    int fillOrigin() const { return fillOrigin_; }
    void setFillOrigin(int origin) { fillOrigin_ = origin; }
    void setFillOrigin(OriginHorizontal o) { fillOrigin_ = static_cast<int>(o); }
    void setFillOrigin(OriginVertical o) { fillOrigin_ = static_cast<int>(o); }
    float fillAmount() const { return clamp01(fillAmount_); }
    void setFillAmount(float amount) { fillAmount_ = clamp01(amount); }

    bool preserveAspect() const { return preserveAspect_; }
    void setPreserveAspect(bool on) { preserveAspect_ = on; }

    // Cover (Simple images with a picture): the picture keeps its aspect and fills the rectangle,
    // centred, cropped at the sides that overflow. Past maxCoverZoom times the size at which it
    // would fit (0: no limit), it stays at that size and mirrored copies carry it on to the
    // edges, so a very wide window shows more of the scene rather than a magnified corner.
    bool cover() const { return cover_; }
    void setCover(bool on) { cover_ = on; }
    float maxCoverZoom() const { return maxCoverZoom_; }
    void setMaxCoverZoom(float zoom) { maxCoverZoom_ = zoom > 0 ? zoom : 0; }
    // The picture the mirrored copies show instead (empty: the picture itself): the same scene
    // of the same size without its lone objects (a sun, a barn), so the wider view does not
    // repeat them. Its edges must match the picture's, where the copies meet it.
    const std::string& coverBleed() const { return coverBleed_; }
    void setCoverBleed(std::string path) { coverBleed_ = std::move(path); }

    // Sizes the rectangle to the picture's natural size. False, after one error line naming the
    // file, when there is no picture or its size cannot be read.
    bool setNativeSize();

    // The part of the rectangle the picture covers (preserveAspect fits it inside), before the
    // fill crop; in rectangle space.
    Rect drawRect() const;

    void populateMesh(UiMesh& mesh, const MeshContext& context) override;
    void visit(FieldVisitor& v) override;

  private:
    std::string picture_;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Vertical;
    int fillOrigin_ = 0;
    float fillAmount_ = 1;
    bool preserveAspect_ = false;
    bool cover_ = false;
    float maxCoverZoom_ = 0;
    std::string coverBleed_;

    void populateCover(UiMesh& mesh, const MeshContext& context, Rect r, Vec2 pictureSize);
};

}  // namespace bw
