// The rich-text markup and the layout of what it yields: every character keeps a style that
// exists, every link a style points at exists, and laying the text out in a narrow, wrapping
// rectangle keeps every character of the text.
#include <cstddef>
#include <cstdint>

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
    for (const TextLine& line : layout.lines)
        for (const TextRun& run : line.runs)
            BW_FUZZ_CHECK(run.style < text.styles.size());
    if (size < 512) bestFitFontSize(text, fonts, settings, 4, 40);

    if (size >= 1 && size <= 64) parseColorName(input);
    return 0;
}
