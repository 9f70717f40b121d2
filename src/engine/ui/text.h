// Labels: UTF-8 text (Cyrillic included) laid out in the object's rectangle with a font size,
// a colour, one of nine alignments, `\n` line breaks and word wrapping; optionally the largest
// size that fits (best fit). Text shows the string as it is; RichText reads colour and link tags
// and can tell which link lies under a screen point.
#pragma once

#include <optional>
#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/text_layout.h"

namespace bw {

// The smallest font size a label may show at, in canvas units of the 1080x1920 reference: 11
// points on the narrowest phone the frame fits (360 points wide, a third of a point per unit),
// more on every larger screen; anything smaller does not read at arm's length.
inline constexpr int kMinLegibleFontSize = 33;

class TextBase : public Graphic {
    BW_ABSTRACT_COMPONENT(TextBase)

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    float fontSize() const { return fontSize_; }
    void setFontSize(float size) { fontSize_ = size; }
    TextAnchor alignment() const { return alignment_; }
    void setAlignment(TextAnchor anchor) { alignment_ = anchor; }
    bool wrap() const { return wrap_; }
    void setWrap(bool on) { wrap_ = on; }
    float lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(float factor) { lineSpacing_ = factor; }
    // Best fit: the font size becomes the largest in [minSize, maxSize] that fits the rectangle.
    bool bestFit() const { return bestFit_; }
    void setBestFit(bool on, int minSize = 10, int maxSize = 40) {
        bestFit_ = on;
        minSize_ = minSize;
        maxSize_ = maxSize;
    }
    int bestFitMinSize() const { return minSize_; }
    int bestFitMaxSize() const { return maxSize_; }
    // The size the text is drawn at (fontSize, or the best fit).
    float shownFontSize(const FontMetrics& fonts);

    // The laid-out lines in rectangle space; kept until the text or the rectangle changes.
    const TextLayout& layout(const FontMetrics& fonts);
    // Width and height of the text unwrapped, at fontSize (or at `size`).
    Vec2 preferredSize(const FontMetrics& fonts);
    Vec2 preferredSize(const FontMetrics& fonts, float size);
    // The parsed text: characters, styles and links.
    const StyledText& styled();

    void populateMesh(UiMesh& mesh, const MeshContext& context) override;
    void visit(FieldVisitor& v) override;

  protected:
    TextBase() = default;
    TextBase(const TextBase&) = default;
    explicit TextBase(std::string text) : text_(std::move(text)) {}
    virtual bool rich() const = 0;

  private:
    std::string text_;
    float fontSize_ = 36;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool wrap_ = true;
    float lineSpacing_ = 1;
    bool bestFit_ = false;
    int minSize_ = 10;
    int maxSize_ = 40;

    // Caches.
    std::string parsedText_;
    bool parsed_ = false;
    StyledText styled_;
    struct Key {
        TextLayoutSettings settings;
        const FontMetrics* fonts = nullptr;
        bool bestFit = false;
        int minSize = 0, maxSize = 0;
        bool operator==(const Key& o) const;
    };
    std::optional<Key> layoutKey_;
    TextLayout layout_;
};

class Text final : public TextBase {
    BW_COMPONENT(Text)
    Text() = default;
    explicit Text(std::string text) : TextBase(std::move(text)) {}

  protected:
    bool rich() const override { return false; }
};

// A row label's box: a label that stands in a row with neighbours stays on one line, shrinking
// to its best fit's smallest size; when even that is too wide, this object's rectangle (the
// label's, or a plate holding it) widens into the free space beside it, by as much as the
// label lacks plus `padding`, to at most `maxWidth` canvas units, the label then held at its
// smallest size; it narrows back for a shorter text. Runs after the frame's updates, so a text
// set this frame is measured this frame.
class TextBoxGrow final : public Component {
    BW_COMPONENT(TextBoxGrow)

    Ref<TextBase> label;
    float padding = 0;
    float maxWidth = 0;  // 0: no limit

    void visit(FieldVisitor& v) override {
        v.field("label", label);
        v.field("padding", padding);
        v.field("maxWidth", maxWidth);
        v.field("baseWidth", baseWidth_);
        v.field("fitMax", fitMax_);
    }

  protected:
    void Start() override;
    void LateUpdate() override;

  private:
    float baseWidth_ = -1;  // the rectangle's own width (sizeDelta.x), taken at start
    int fitMax_ = 0;        // the label's own largest best-fit size, taken at start
    // The label's one-line width at its smallest size, and what it was measured for.
    std::string measuredText_;
    float measuredSize_ = -1;
    float measuredWidth_ = 0;
};

struct TextLink {
    int index = -1;  // among the text's links, in order of appearance
    std::string id;  // what follows "link=" in the tag
    bool operator==(const TextLink&) const = default;
};

class RichText final : public TextBase {
    BW_COMPONENT(RichText)
    RichText() = default;
    explicit RichText(std::string text) : TextBase(std::move(text)) {}

    // The link whose text lies under a screen point (window pixels, origin bottom-left), or none.
    std::optional<TextLink> linkAt(Vec2 screenPoint);
    const std::vector<std::string>& links() { return styled().links; }

  protected:
    bool rich() const override { return true; }
};

}  // namespace bw
