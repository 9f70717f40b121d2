/*
 * Turns a label's string into textured quads and sizes the box around it. The string is parsed by
 * styled(), laid out by layout(), and the resulting lines and runs serve both drawing and finding
 * the link under a point. Both steps are cached by comparing values, so the setters need not mark
 * anything dirty; styled() has to come before the layout cache is consulted, because it drops that
 * cache when the text changed. TextBoxGrow uses the same parsed text for a one-line measurement,
 * then widens its rectangle late in the frame.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/textures.h"
#include "engine/ui/ui_system.h"

namespace bw {

bool TextBase::Key::operator==(const Key& o) const {
    return settings.rect == o.settings.rect && settings.fontSize == o.settings.fontSize &&
           settings.alignment == o.settings.alignment && settings.wrap == o.settings.wrap &&
           settings.lineSpacing == o.settings.lineSpacing && fonts == o.fonts &&
           bestFit == o.bestFit && minSize == o.minSize && maxSize == o.maxSize;
}

const StyledText& TextBase::styled() {
    // The flag matters for an empty label: its text equals the initial parsedText_, yet styled_
    // has not been built and lacks styles[0].
    if (!parsed_ || parsedText_ != text_) {
        styled_ = rich() ? parseRichText(text_) : plainText(text_);
        parsedText_ = text_;
        parsed_ = true;
        // The layout key does not hold the text, so a new text has to drop the key here.
        layoutKey_.reset();
    }
    return styled_;
}

const TextLayout& TextBase::layout(const FontMetrics& fonts) {
    const StyledText& st = styled();
    Key key;
    key.settings.rect = rectTransform().rect();
    key.settings.fontSize = fontSize_;
    key.settings.alignment = alignment_;
    key.settings.wrap = wrap_;
    key.settings.lineSpacing = lineSpacing_;
    key.fonts = &fonts;
    key.bestFit = bestFit_;
    key.minSize = minSize_;
    key.maxSize = maxSize_;
    if (layoutKey_ && *layoutKey_ == key) return layout_;
    // The key keeps the label's own fontSize; the best-fit result goes only into this copy, or the
    // next comparison would miss.
    TextLayoutSettings s = key.settings;
    if (bestFit_)
        s.fontSize = static_cast<float>(bestFitFontSize(st, fonts, s, minSize_, maxSize_));
    layout_ = layoutText(st, fonts, s);
    layoutKey_ = key;
    return layout_;
}

float TextBase::shownFontSize(const FontMetrics& fonts) {
    return layout(fonts).fontSize;
}

Vec2 TextBase::preferredSize(const FontMetrics& fonts) {
    return preferredSize(fonts, fontSize_);
}

Vec2 TextBase::preferredSize(const FontMetrics& fonts, float size) {
    TextLayoutSettings s;
    s.fontSize = size;
    s.wrap = false;
    s.lineSpacing = lineSpacing_;
    const TextLayout l = layoutText(styled(), fonts, s);
    return {l.width, l.height};
}

void TextBoxGrow::Start() {
    if (const RectTransform* rt = gameObject().rectTransform()) baseWidth_ = rt->sizeDelta().x;
    if (const TextBase* text = label.get()) fitMax_ = text->bestFitMaxSize();
}

void TextBoxGrow::LateUpdate() {
    TextBase* text = label.get();
    RectTransform* rt = gameObject().rectTransform();
    const UiSystem* ui = engine().services().get<UiSystem>();
    // baseWidth_ stays at -1 when Start finds no RectTransform.
    if (!text || !rt || !ui || baseWidth_ < 0) return;
    const float size =
        text->bestFit() ? static_cast<float>(text->bestFitMinSize()) : text->fontSize();
    // The label's width while this box has its own width.
    const float labelWidth = text->rectTransform().rect().w - (rt->sizeDelta().x - baseWidth_);
    // Laid out again only when the text or its size changes: this runs every frame.
    if (text->text() != measuredText_ || size != measuredSize_) {
        measuredText_ = text->text();
        measuredSize_ = size;
        measuredWidth_ = text->preferredSize(ui->fonts(), size).x;
    }
    // With a base of 200, a label 180 wide there, a text of 230 and padding 10, the lack is 60 and
    // the box becomes 260.
    const float lack = measuredWidth_ + padding - labelWidth;
    float width = baseWidth_ + std::max(0.0f, lack);
    // A maxWidth below the box's own width must not shrink it, hence the inner max.
    if (maxWidth > 0) width = std::min(width, std::max(baseWidth_, maxWidth));
    if (width != rt->sizeDelta().x) rt->setSizeDelta({width, rt->sizeDelta().y});
    // A grown box holds the label at its smallest size, its padding left free, rather than
    // letting the best fit fill the room it was given.
    if (text->bestFit() && fitMax_ > 0) {
        // Setting the maximum to the minimum pins the size; fitMax_ restores the range once the
        // text fits again.
        const int max = lack > 0 ? text->bestFitMinSize() : fitMax_;
        if (text->bestFitMaxSize() != max) text->setBestFit(true, text->bestFitMinSize(), max);
    }
}

void TextBase::populateMesh(UiMesh& mesh, const MeshContext& context) {
    const TextLayout& l = layout(context.fonts);
    const StyledText& st = styled();
    const float rasterPx = l.fontSize * context.canvasScale;
    for (const TextLine& line : l.lines) {
        for (const TextRun& run : line.runs) {
            if (run.blank) continue;
            const TextStyle& style = st.styles[run.style];
            Color c = color();
            // A tag replaces the label's colour but multiplies its alpha, so fading the label
            // fades tagged text too: 0.5 in a tag at label alpha 0.5 draws at 0.25.
            if (style.color)
                c = {style.color->r, style.color->g, style.color->b, style.color->a * color().a};
            quad(mesh, context.textures.text(run.utf8, rasterPx), l.runBox(line, run), c);
        }
    }
}

void TextBase::visit(FieldVisitor& v) {
    Graphic::visit(v);
    v.field("text", text_);
    v.field("fontSize", fontSize_);
    visitAnchor(v, "alignment", alignment_);
    v.field("wrap", wrap_);
    v.field("lineSpacing", lineSpacing_);
    v.field("bestFit", bestFit_);
    v.field("minSize", minSize_);
    v.field("maxSize", maxSize_);
}

std::optional<TextLink> RichText::linkAt(Vec2 screenPoint) {
    UiSystem* ui = engine().services().get<UiSystem>();
    if (!ui || !gameObject().activeInHierarchy()) return std::nullopt;
    // The rectangle must be current before the point is tested against it.
    ui->updateLayout();
    const std::optional<Vec2> local = Affine2::onScreen(gameObject()).inverse(screenPoint);
    if (!local) return std::nullopt;
    const TextLayout& l = layout(ui->fonts());
    const StyledText& st = styled();
    for (const TextLine& line : l.lines) {
        for (const TextRun& run : line.runs) {
            const int link = st.styles[run.style].link;
            // Blank runs are tested as well, so the spaces between a link's words belong to it
            // although they are not drawn.
            if (link >= 0 && l.runBox(line, run).contains(*local))
                return TextLink{link, st.links[static_cast<std::size_t>(link)]};
        }
    }
    return std::nullopt;
}

}  // namespace bw
