/*
 * Parses label text into characters with a style index each, and lays them out as positioned lines
 * and runs. Both parsers feed a Builder, which stores equal styles once and keeps the plain style
 * at index 0. layoutText() splits the characters at newlines, has wrapParagraph() cut each
 * paragraph into spans of indices into the whole text, then places the spans by alignment and cuts
 * them where the style changes. bestFitFontSize() repeats that layout at different sizes. Vertical
 * positions grow upwards, so later lines have smaller baselines when the line step is positive.
 */
#include "engine/ui/text_layout.h"

#include "engine/base/compat.h"
#include "engine/base/utf8.h"

#include <linebreak.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <unordered_map>

namespace bw {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes the digits without the '#'. Other lengths, or one character that is no hex digit, reject
// the whole colour, and parseRichText() then shows the tag as text.
std::optional<Color> parseHex(std::string_view hex) {
    if (hex.size() != 3 && hex.size() != 6 && hex.size() != 8) return std::nullopt;
    int v[8] = {};
    for (std::size_t i = 0; i < hex.size(); ++i) {
        v[i] = hexDigit(hex[i]);
        if (v[i] < 0) return std::nullopt;
    }
    // A short digit stands for itself doubled: 8 gives 8/15, the same as 0x88/255.
    if (hex.size() == 3) return Color(v[0] / 15.0f, v[1] / 15.0f, v[2] / 15.0f, 1);
    const auto byte = [&](int i) { return static_cast<float>(v[i] * 16 + v[i + 1]) / 255.0f; };
    return Color(byte(0), byte(2), byte(4), hex.size() == 8 ? byte(6) : 1.0f);
}

// The length check keeps a lone quote from counting as both its opening and its closing one.
std::string_view unquote(std::string_view s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

std::size_t hashFloat(float f) {
    // 0 and -0 are equal styles, so they must hash alike.
    return f == 0.0f ? 0 : std::hash<std::uint32_t>{}(bitCast<std::uint32_t>(f));
}

// Equal styles must hash alike for the lookup in Builder to find them. A member missing here would
// only cost collisions, not wrong matches.
struct StyleHash {
    std::size_t operator()(const TextStyle& s) const {
        std::size_t h = std::hash<int>{}(s.link);
        const auto mix = [&h](std::size_t v) {
            h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        };
        mix(s.color.has_value());
        if (s.color) {
            mix(hashFloat(s.color->r));
            mix(hashFloat(s.color->g));
            mix(hashFloat(s.color->b));
            mix(hashFloat(s.color->a));
        }
        return h;
    }
};

struct Builder {
    StyledText out;
    // Every link makes a new style, so a scan of the styles so far would be quadratic.
    std::unordered_map<TextStyle, std::uint32_t, StyleHash> known;
    std::uint32_t styleIndex(const TextStyle& style) {
        // The size is read before the push, so a new style maps to the slot it is about to take;
        // map and vector must grow together.
        const auto [it, added] =
            known.try_emplace(style, static_cast<std::uint32_t>(out.styles.size()));
        if (added) out.styles.push_back(style);
        return it->second;
    }
    // Extends chars and styleOf by the same count, which keeps one style index per character.
    void append(std::u32string_view chars, const TextStyle& style) {
        const std::uint32_t s = styleIndex(style);
        out.chars.append(chars);
        out.styleOf.insert(out.styleOf.end(), chars.size(), s);
    }
};

}  // namespace

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        // A length of zero marks a malformed sequence.
        if (const std::size_t len = decodeUtf8At(s, i, cp)) {
            out.push_back(cp);
            i += len;
        } else {
            // One replacement for the broken sequence; what follows is read afresh.
            out.push_back(kReplacement);
            i += malformedUtf8Length(s, i);
        }
    }
    return out;
}

std::string encodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text)
        appendUtf8(out, c);
    return out;
}

// Names match in lower case only. parseRichText() passes the value as written, so <COLOR=red>
// works while <color=Red> stays visible as text.
std::optional<Color> parseColorName(std::string_view text) {
    text = unquote(text);
    if (!text.empty() && text.front() == '#') return parseHex(text.substr(1));
    struct Named {
        std::string_view name;
        Color color;
    };
    static constexpr Named kNames[] = {
        {"black", {0, 0, 0, 1}},
        {"blue", {0, 0, 1, 1}},
        {"green", {0, 1, 0, 1}},
        {"orange", {1, 0.5f, 0, 1}},
        {"purple", {0.63f, 0.12f, 0.94f, 1}},
        {"red", {1, 0, 0, 1}},
        {"white", {1, 1, 1, 1}},
        {"yellow", {1, 1, 0, 1}},
    };
    for (const Named& n : kNames)
        if (n.name == text) return n.color;
    return std::nullopt;
}

StyledText plainText(std::string_view utf8) {
    Builder b;
    // Registered first so that styles[0] is the plain style even when the text is empty.
    b.styleIndex({});
    b.append(decodeUtf8(utf8), {});
    // A member of a local is not moved implicitly on return, so without the move the whole text
    // would be copied.
    return std::move(b.out);
}

// Text between tags is appended with the style in force. Colours nest on a stack, while a link is
// a single value that a new link tag replaces. For "a<#f00>b</color>c" the characters are "abc"
// and the style indices 0, 1, 0.
StyledText parseRichText(std::string_view utf8) {
    Builder b;
    b.styleIndex({});
    const std::u32string chars = decodeUtf8(utf8);
    std::vector<Color> colors;
    int link = -1;
    const auto current = [&] {
        TextStyle s;
        if (!colors.empty()) s.color = colors.back();
        s.link = link;
        return s;
    };
    std::size_t textStart = 0;
    std::size_t i = 0;
    // Appends the pending text from textStart to `end`. It reads the current colour and link, so
    // it has to run before a tag changes them.
    const auto flush = [&](std::size_t end) {
        if (end > textStart)
            b.append(std::u32string_view(chars).substr(textStart, end - textStart), current());
    };
    while (i < chars.size()) {
        if (chars[i] != U'<') {
            ++i;
            continue;
        }
        const std::size_t close = chars.find(U'>', i + 1);
        // With no closing '>' left, the rest is plain text, and the last flush appends it.
        if (close == std::u32string::npos) break;
        const std::string tag = encodeUtf8(std::u32string_view(chars).substr(i + 1, close - i - 1));
        // Lower case serves only to recognise the tag; values are cut from the original, so link
        // ids keep their case.
        std::string lower = tag;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        bool known = true;
        std::optional<Color> push;
        int newLink = link;
        bool popColor = false;
        if (!tag.empty() && tag.front() == '#') {
            push = parseHex(std::string_view(tag).substr(1));
            known = push.has_value();
        } else if (lower.rfind("color=", 0) == 0) {
            push = parseColorName(std::string_view(tag).substr(6));
            known = push.has_value();
        } else if (lower == "/color") {
            // Closes the innermost colour whichever form opened it. With no colour open, the tag
            // is still removed from the text.
            popColor = true;
        } else if (lower.rfind("link=", 0) == 0) {
            // Each link tag adds an entry even when its id repeats, so the two stretches stay
            // separate links.
            b.out.links.emplace_back(unquote(std::string_view(tag).substr(5)));
            newLink = static_cast<int>(b.out.links.size()) - 1;
        } else if (lower == "/link") {
            newLink = -1;
        } else {
            known = false;
        }
        // textStart is left alone, which keeps the unknown tag inside the pending text.
        if (!known) {
            i = close + 1;
            continue;
        }
        flush(i);
        if (push) colors.push_back(*push);
        if (popColor && !colors.empty()) colors.pop_back();
        link = newLink;
        i = close + 1;
        textStart = i;
    }
    flush(chars.size());
    return std::move(b.out);
}

namespace {

struct LineSpan {
    std::size_t begin, end;  // end excludes trailing spaces
    float width;
};

float spanWidth(const std::u32string& chars, std::size_t b, std::size_t e, const FontMetrics& f,
                float px) {
    float w = 0;
    for (std::size_t i = b; i < e; ++i)
        w += f.advance(chars[i], px);
    return w;
}

// Leading spaces stay; a span of nothing but spaces shrinks to an empty one at `b`.
std::size_t trimEnd(const std::u32string& chars, std::size_t b, std::size_t e) {
    while (e > b && chars[e - 1] == U' ')
        --e;
    return e;
}

// Written without spaces between words: the ideographs, kana and their punctuation, and the
// full-width forms.
bool ideographic(char32_t c) {
    return (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Greedy wrapping: break at the last space, or the last break the Unicode rules allow beside a
// Chinese or Japanese character, that keeps the line within `maxWidth`, or inside a word that
// is wider than the whole line.
void wrapParagraph(const std::u32string& chars, std::size_t b, std::size_t e, const FontMetrics& f,
                   float px, bool wrap, float maxWidth, std::vector<LineSpan>& out) {
    // Absorbs rounding in the summed advances, so a box exactly as wide as its text does not wrap
    // it. bestFitFontSize() allows the same amount.
    constexpr float kSlack = 0.01f;
    // Indexed from the paragraph's start, unlike the other positions here, hence breaks[i - b]
    // below.
    const std::vector<bool> breaks =
        wrap ? ideographicBreaks(std::u32string_view(chars).substr(b, e - b))
             : std::vector<bool>(e - b + 1, false);
    std::size_t start = b;
    std::size_t lastSpace = std::u32string::npos;
    std::size_t lastBreak = std::u32string::npos;  // a line may start here
    bool wordSeen = false;                         // a non-space before lastSpace on this line
    float width = 0;
    for (std::size_t i = b; i < e; ++i) {
        const char32_t c = chars[i];
        const float a = f.advance(c, px);
        if (c == U' ') {
            // A space before the first word is no break point, since breaking there would leave an
            // empty line.
            if (wordSeen) lastSpace = i;
            width += a;
            continue;
        }
        // A space never starts a new line itself; the next visible character does. Requiring i >
        // start puts at least one character on each line cut here, even in a box narrower than
        // that character.
        if (wrap && i > start && width + a > maxWidth + kSlack) {
            // A break right before this character is the latest possible one, so it is preferred
            // over the remembered one.
            const std::size_t at = breaks[i - b] ? i : lastBreak;
            if (at != std::u32string::npos &&
                (lastSpace == std::u32string::npos || at > lastSpace)) {
                const std::size_t end = trimEnd(chars, start, at);
                out.push_back({start, end, spanWidth(chars, start, end, f, px)});
                start = at;
                width = spanWidth(chars, start, i, f, px);
            } else if (lastSpace != std::u32string::npos) {
                // With advances of 10 and a width of 50, "aaa bbb" overflows at its second b:
                // "aaa" is emitted with width 30, and the new line starts after the space with
                // width 10 already used.
                const std::size_t end = trimEnd(chars, start, lastSpace);
                out.push_back({start, end, spanWidth(chars, start, end, f, px)});
                start = lastSpace + 1;
                width = spanWidth(chars, start, i, f, px);
            } else {
                const std::size_t end = trimEnd(chars, start, i);
                out.push_back({start, end, spanWidth(chars, start, end, f, px)});
                start = i;
                width = 0;
            }
            // Both positions belong to the finished line; kept, they could place a break before
            // the new start.
            lastSpace = std::u32string::npos;
            lastBreak = std::u32string::npos;
        }
        if (i > start && breaks[i - b]) lastBreak = i;
        wordSeen = true;
        width += a;
    }
    const std::size_t end = trimEnd(chars, start, e);
    // Runs for an empty paragraph too, so blank lines take up height and layoutText() has at least
    // one span.
    out.push_back({start, end, spanWidth(chars, start, end, f, px)});
}

}  // namespace

std::vector<bool> ideographicBreaks(std::u32string_view chars) {
    std::vector<bool> out(chars.size() + 1, false);
    // Without such characters the result is false throughout, so the library is not needed.
    if (std::none_of(chars.begin(), chars.end(), ideographic)) return out;
    // The static initialiser runs the library's setup once, before its first use.
    static const bool ready = [] {
        init_linebreak();
        return true;
    }();
    static_cast<void>(ready);
    // The cast below reads the characters in place, which needs units of equal size.
    static_assert(sizeof(utf32_t) == sizeof(char32_t));
    std::vector<char> allowed(chars.size());
    set_linebreaks_utf32(reinterpret_cast<const utf32_t*>(chars.data()), chars.size(), nullptr,
                         allowed.data());
    // allowed[i] says whether a line may end after chars[i].
    for (std::size_t i = 1; i < chars.size(); ++i)
        out[i] = allowed[i - 1] == LINEBREAK_ALLOWBREAK &&
                 (ideographic(chars[i - 1]) || ideographic(chars[i]));
    return out;
}

TextLayout layoutText(const StyledText& text, const FontMetrics& fonts,
                      const TextLayoutSettings& s) {
    TextLayout layout;
    const float px = s.fontSize;
    layout.fontSize = px;
    layout.ascent = fonts.ascent(px);
    layout.descent = fonts.descent(px);
    // No lines and zero width and height, but the font size, ascent and descent are already filled
    // in.
    if (text.chars.empty() || px <= 0) return layout;

    std::vector<LineSpan> spans;
    std::size_t b = 0;
    const std::u32string& chars = text.chars;
    for (;;) {
        // The newline belongs to no span. A text ending in one gets a last empty line.
        const std::size_t nl = chars.find(U'\n', b);
        const std::size_t e = nl == std::u32string::npos ? chars.size() : nl;
        wrapParagraph(chars, b, e, fonts, px, s.wrap, s.rect.w, spans);
        if (nl == std::u32string::npos) break;
        b = nl + 1;
    }

    // Line spacing counts only between baselines: with ascent 30, descent 10 and a step of 48,
    // three lines are 40 + 96 = 136 high.
    const float step = fonts.lineHeight(px) * s.lineSpacing;
    const float height =
        layout.ascent + layout.descent + step * static_cast<float>(spans.size() - 1);
    layout.height = height;
    // Relies on the order of TextAnchor, three columns to a row: MiddleRight is 5, so column 2 and
    // row 1.
    const int column = static_cast<int>(s.alignment) % 3;
    const int row = static_cast<int>(s.alignment) / 3;
    // The top edge of the text block. In a rectangle from 0 to 200, a middle-aligned block 136
    // high has its top at 168, leaving 32 above and below.
    float top = s.rect.y + s.rect.h;
    if (row == 1) top = s.rect.y + (s.rect.h + height) / 2;
    if (row == 2) top = s.rect.y + height;

    float baseline = top - layout.ascent;
    for (const LineSpan& span : spans) {
        TextLine line;
        line.baseline = baseline;
        line.width = span.width;
        line.x = s.rect.x;
        // The width excludes trailing spaces, so they do not shift centred or right-aligned lines.
        if (column == 1) line.x = s.rect.x + (s.rect.w - span.width) / 2;
        if (column == 2) line.x = s.rect.x + s.rect.w - span.width;
        float x = line.x;
        std::size_t i = span.begin;
        // Cuts the span into stretches of one style, each starting where the previous one ended.
        // An empty span gives a line without runs, which still moves the baseline down.
        while (i < span.end) {
            const std::uint32_t style = text.styleOf[i];
            std::size_t j = i;
            bool blank = true;
            float w = 0;
            while (j < span.end && text.styleOf[j] == style) {
                if (chars[j] != U' ') blank = false;
                w += fonts.advance(chars[j], px);
                ++j;
            }
            TextRun run;
            run.utf8 = encodeUtf8(std::u32string_view(chars).substr(i, j - i));
            run.x = x;
            run.width = w;
            run.style = style;
            run.blank = blank;
            line.runs.push_back(std::move(run));
            x += w;
            i = j;
        }
        layout.width = std::max(layout.width, span.width);
        layout.lines.push_back(std::move(line));
        baseline -= step;
    }
    return layout;
}

// A binary search that assumes a text fitting at one size also fits at smaller ones. The settings
// come by value because each trial overwrites the font size.
int bestFitFontSize(const StyledText& text, const FontMetrics& fonts, TextLayoutSettings settings,
                    int minSize, int maxSize) {
    if (maxSize < minSize) maxSize = minSize;
    const auto fits = [&](int size) {
        settings.fontSize = static_cast<float>(size);
        const TextLayout l = layoutText(text, fonts, settings);
        // Width is checked even with wrapping on, as a single character can be wider than the
        // rectangle.
        return l.height <= settings.rect.h + 0.01f && l.width <= settings.rect.w + 0.01f;
    };
    int lo = minSize, hi = maxSize;
    // From here on `lo` is a size that fits, so the loop can return it without another trial.
    if (!fits(lo)) return minSize;
    while (lo < hi) {
        // Rounds up so that the range always shrinks: from 10 and 11 it tries 11, whereas rounding
        // down would try 10 again without end. For 10 to 40 with 22 the largest fit, it tries 25,
        // 17, 21, 23 and 22.
        const int mid = lo + (hi - lo + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

}  // namespace bw
