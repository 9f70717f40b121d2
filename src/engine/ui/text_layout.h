// Text shaping for labels, kept apart from the components so it can be tested on its own: UTF-8
// decoding, the rich-text markup (colour and link tags), and laying styled text out in a
// rectangle with word wrapping, line breaks and nine alignments. Lines are cut into runs of one
// style; each run becomes one text texture and one quad.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "engine/core/field_visitor.h"
#include "engine/ui/fonts.h"

namespace bw {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
// Lists an alignment field by the names of its values.
inline void visitAnchor(FieldVisitor& v, std::string_view name, TextAnchor& anchor) {
    v.field(name, anchor,
            {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
             "LowerLeft", "LowerCenter", "LowerRight"});
}

// Invalid bytes decode as U+FFFD, so a damaged string still shows something.
std::u32string decodeUtf8(std::string_view utf8);
std::string encodeUtf8(std::u32string_view text);

struct TextStyle {
    std::optional<Color> color;  // none: the label's own colour
    int link = -1;               // index into StyledText::links, -1 for none
    bool operator==(const TextStyle&) const = default;
};

// Characters with a style index each. The index is 32 bits wide: a long text with a link per
// word can hold more than 65,535 styles.
struct StyledText {
    std::u32string chars;
    std::vector<std::uint32_t> styleOf;  // one per character
    std::vector<TextStyle> styles;       // styles[0] is the plain style
    std::vector<std::string> links;      // link ids in order of appearance
};

StyledText plainText(std::string_view utf8);
// <link=ID> (or <link="ID">) ... </link>; <#rgb>, <#rrggbb>, <#rrggbbaa>, <color=#...> and
// <color=name> ... </color>. Any other tag is shown as it is written.
StyledText parseRichText(std::string_view utf8);
// A colour from "#rrggbb", "#rrggbbaa", "#rgb" or a common name ("red", "white", ...).
std::optional<Color> parseColorName(std::string_view text);

struct TextRun {
    std::string utf8;
    float x = 0;  // left edge, in the rectangle's space
    float width = 0;
    std::uint32_t style = 0;  // index into StyledText::styles
    bool blank = false;       // only spaces: nothing to draw
};

struct TextLine {
    float baseline = 0;
    float x = 0;
    float width = 0;
    std::vector<TextRun> runs;
};

struct TextLayoutSettings {
    Rect rect;
    float fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1;
};

struct TextLayout {
    std::vector<TextLine> lines;
    float fontSize = 0;
    float ascent = 0;
    float descent = 0;
    float width = 0;   // widest line
    float height = 0;  // from the first line's top to the last line's bottom
    // The box a run covers: its advance by the face's ascent plus descent around the baseline.
    Rect runBox(const TextLine& line, const TextRun& run) const {
        return {run.x, line.baseline - descent, run.width, ascent + descent};
    }
};

// Lines break between words at spaces; a word wider than the whole line breaks where it must.
// Chinese and Japanese, written without spaces, break where the Unicode line-breaking rules
// (UAX #14) allow next to one of their characters: never before a closing mark or a small kana.
TextLayout layoutText(const StyledText& text, const FontMetrics& fonts,
                      const TextLayoutSettings& settings);

// For each i in 0..size: whether a line may start at chars[i] by the Unicode line-breaking rules,
// where chars[i - 1] or chars[i] is a Chinese or Japanese character (false elsewhere, and at both
// ends).
std::vector<bool> ideographicBreaks(std::u32string_view chars);

// The largest whole font size in [minSize, maxSize] at which the text fits the rectangle
// (minSize when none does).
int bestFitFontSize(const StyledText& text, const FontMetrics& fonts, TextLayoutSettings settings,
                    int minSize, int maxSize);

}  // namespace bw
