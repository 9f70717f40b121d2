#include "engine/base/utf8.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(Utf8, DecodesValidSequencesAndRefusesMalformedOnes) {
    struct Case {
        const char* bytes;
        std::size_t length;  // 0: malformed
        char32_t cp;
    };
    const Case cases[] = {
        {"A", 1, U'A'},
        {"\xD0\x96", 2, U'Ж'},
        {"\xE2\x82\xAC", 3, U'€'},
        {"\xF0\x9F\x90\x84", 4, U'\U0001F404'},
        {"\xC0\xAF", 0, 0},          // overlong '/'
        {"\xED\xA0\x80", 0, 0},      // a surrogate
        {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
        {"\xE2\x82", 0, 0},          // cut short by the end
        {"\xE2z", 0, 0},             // cut short by a byte that does not continue it
        {"\x80", 0, 0},              // a lone continuation byte
    };
    for (const Case& c : cases) {
        char32_t cp = 0;
        EXPECT_EQ(decodeUtf8At(c.bytes, 0, cp), c.length) << c.bytes;
        if (c.length) {
            EXPECT_EQ(cp, c.cp) << c.bytes;
        }
    }
}

TEST(Utf8, MalformedSequenceSpansItsLeadAndContinuations) {
    EXPECT_EQ(malformedUtf8Length("\xE2z", 0), 1u);
    EXPECT_EQ(malformedUtf8Length("\xE2\x82z", 0), 2u);
    EXPECT_EQ(malformedUtf8Length("\x80\x80\x80\x80\x80", 0), 4u);
}

TEST(Utf8, EncodingRoundTrips) {
    for (char32_t cp : {U'A', U'Ж', U'€', U'\U0001F404'}) {
        std::string bytes;
        appendUtf8(bytes, cp);
        char32_t back = 0;
        EXPECT_EQ(decodeUtf8At(bytes, 0, back), bytes.size());
        EXPECT_EQ(back, cp);
    }
}

}  // namespace
}  // namespace bw
