/*
 * Compares the strtod-based float reader with the standard library's from_chars, so the library
 * supplies the expected value, error code and stop position for each text. The general number
 * reader and the bit cast are checked against fixed results instead.
 */
#include "engine/base/compat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace bw {
namespace {

// The strtod stand-in must read what the library's from_chars reads, stop where it stops, and
// refuse what it refuses; the library is the reference here.
TEST(Compat, FloatParsingByStrtodAgreesWithTheLibrary) {
    const char* cases[] = {"0",   "1.5",  "-2.25", "1e3",   "1E-2",   "3.", ".5",    "12px", "7,8",
                           "inf", "-inf", "nan",   "1e39",  "-1e39",  "+1", " 1",    "",     "-",
                           "x",   "0x1A", "1e",    "1.2.3", "100 50", "-0", "5e-1px"};
    for (const std::string text : cases) {
        // Both outputs start from the same value, so when a text is refused, comparing them also
        // shows whether the failed call left its output alone.
        float expected = 42.0f, actual = 42.0f;
        const char* first = text.data();
        const char* last = text.data() + text.size();
        const auto want = std::from_chars(first, last, expected);
        const auto got = fromCharsByStrtod(first, last, actual);
        EXPECT_EQ(got.ec, want.ec) << '"' << text << '"';
        EXPECT_EQ(got.ptr - first, want.ptr - first) << '"' << text << '"';
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(actual)) << text;
        else
            EXPECT_EQ(actual, expected) << '"' << text << '"';
    }
}

TEST(Compat, FromCharsReadsIntegersAndFloats) {
    const std::string text = "-17 2.5";
    int whole = 0;
    double fraction = 0;
    auto r = fromChars(text.data(), text.data() + text.size(), whole);
    EXPECT_EQ(whole, -17);
    // The integer ends at the space, and from_chars skips no leading whitespace, so + 1 steps over
    // it.
    r = fromChars(r.ptr + 1, text.data() + text.size(), fraction);
    EXPECT_EQ(r.ec, std::errc());
    EXPECT_EQ(fraction, 2.5);
}

TEST(Compat, BitCastKeepsTheBits) {
    // 1.0f has sign 0, biased exponent 127 and a zero fraction, which gives 0x3f800000.
    EXPECT_EQ(bitCast<std::uint32_t>(1.0f), 0x3f800000u);
    EXPECT_EQ(bitCast<float>(0xbf800000u), -1.0f);
}

}  // namespace
}  // namespace bw
