// The rich-text markup and the layout of what it yields: every character keeps a style that
// exists, every link a style points at exists, and laying the text out in a narrow, wrapping
// rectangle keeps every character of the text but the newlines and the spaces where lines break,
// in order and in its own style.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/fonts.h"
#include "engine/ui/text_layout.h"
#include "fuzz_support.h"

using namespace bw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::asText(data, size);
    const StyledText text = parseRichText(input);
    BW_FUZZ_CHECK(text.styleOf.size() == text.chars.size());
    BW_FUZZ_CHECK(!text.styles.empty() && text.styles[0] == TextStyle{});
    for (std::uint32_t style : text.styleOf)
        BW_FUZZ_CHECK(style < text.styles.size());
    for (const TextStyle& style : text.styles)
        BW_FUZZ_CHECK(style.link >= -1 && style.link < static_cast<int>(text.links.size()));

    // Plain text keeps every decoded character.
    BW_FUZZ_CHECK(plainText(input).chars == decodeUtf8(input));

    const ApproxFontMetrics fonts;
    TextLayoutSettings settings;
    settings.rect = {0, 0, 120, 400};
    settings.fontSize = 12;
    settings.alignment = static_cast<TextAnchor>(size % 9);
    const TextLayout layout = layoutText(text, fonts, settings);
    // Spaces and newlines are what wrapping may drop; everything else must show, in its style.
    using Shown = std::vector<std::pair<char32_t, std::uint32_t>>;
    Shown parsed, laidOut;
    for (std::size_t i = 0; i < text.chars.size(); ++i)
        if (text.chars[i] != U' ' && text.chars[i] != U'\n')
            parsed.emplace_back(text.chars[i], text.styleOf[i]);
    for (const TextLine& line : layout.lines)
        for (const TextRun& run : line.runs) {
            BW_FUZZ_CHECK(run.style < text.styles.size());
            const std::u32string chars = decodeUtf8(run.utf8);
            BW_FUZZ_CHECK(!chars.empty());
            BW_FUZZ_CHECK(chars.find(U'\n') == std::u32string::npos);
            BW_FUZZ_CHECK(run.blank == (chars.find_first_not_of(U' ') == std::u32string::npos));
            for (char32_t c : chars)
                if (c != U' ') laidOut.emplace_back(c, run.style);
        }
    BW_FUZZ_CHECK(laidOut == parsed);
    if (size < 512) bestFitFontSize(text, fonts, settings, 4, 40);

    if (size >= 1 && size <= 64) parseColorName(input);
    return 0;
}
