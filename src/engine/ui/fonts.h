// Font metrics the UI lays text out with. The backend that rasterises text provides the real
// ones (kerning off, so a run's width is the sum of its advances and layout matches the
// rasterised texture); ApproxFontMetrics stands in where no font is loaded.
#pragma once

namespace bw {

class FontMetrics {
  public:
    virtual ~FontMetrics() = default;
    virtual float ascent(float px) const = 0;      // above the baseline, positive
    virtual float descent(float px) const = 0;     // below the baseline, positive
    virtual float lineHeight(float px) const = 0;  // baseline to baseline
    virtual float advance(char32_t codepoint, float px) const = 0;
};

// Proportions of a typical sans-serif face: deterministic, no font file needed.
class ApproxFontMetrics final : public FontMetrics {
  public:
    float ascent(float px) const override { return px * 0.76f; }
    float descent(float px) const override { return px * 0.24f; }
    float lineHeight(float px) const override { return px * 1.17f; }
    float advance(char32_t c, float px) const override {
        if (c == U' ') return px * 0.32f;
        if (c == U'i' || c == U'l' || c == U'.' || c == U',' || c == U':' || c == U'|' ||
            c == U'!' || c == U'\'')
            return px * 0.28f;
        if (c == U'm' || c == U'w' || c == U'M' || c == U'W') return px * 0.86f;
        if (c >= U'0' && c <= U'9') return px * 0.64f;
        return px * 0.6f;
    }
};

}  // namespace bw
