/*
 * Checks the random source and the log helpers. Seeds are fixed, so the statistical checks give
 * the same result on every run. The log tests cover what a capture keeps and how raw text is made
 * printable.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/base/log.h"
#include "engine/base/random.h"

namespace bw {
namespace {

TEST(RandomSource, IntegerRangesNeverReachTheUpperBound) {
    Random random(3);
    struct Case {
        int min, max;
    };
    // The widest range has 7 values, so 2000 draws are ample for each to turn up.
    for (const Case c : {Case{0, 2}, Case{-3, 3}, Case{5, 6}, Case{0, 7}}) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = random.range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.max - c.min)) << "every value comes up";
    }
    EXPECT_EQ(random.range(4, 4), 4) << "an empty range gives its lower end";
    EXPECT_EQ(random.range(4, 1), 4);
}

TEST(RandomSource, ValuesLieInTheUnitInterval) {
    Random random(11);
    // Both start at the wrong end, so the final checks pass only if draws came close to 0 and to
    // 1.
    float low = 1, high = 0;
    for (int i = 0; i < 10000; ++i) {
        const float v = random.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        low = std::min(low, v), high = std::max(high, v);
        const float r = random.range(-2.0f, 2.0f);
        ASSERT_GE(r, -2.0f);
        ASSERT_LE(r, 2.0f);
    }
    EXPECT_LT(low, 0.01f);
    EXPECT_GT(high, 0.99f);
}

TEST(RandomSource, SameSeedSameSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const auto va = a.next();
        EXPECT_EQ(va, b.next());
        // One difference in 100 draws is enough; single values of two seeds may coincide.
        differs |= va != c.next();
    }
    EXPECT_TRUE(differs);
    // By now a has made 100 draws, so reseeding must discard its progress to match a fresh source.
    a.reseed(42);
    Random fresh(42);
    EXPECT_EQ(a.range(0, 1000), fresh.range(0, 1000));
}

TEST(LogCaptureSink, KeepsEveryLineWithItsLevel) {
    LogCapture capture;
    Log log(capture.sink());
    log.info("restart mb");
    log.error("level missing");
    log.warning("odd");
    log.error("again");
    ASSERT_EQ(capture.lines.size(), 4u);
    EXPECT_EQ(capture.lines[0].text, "restart mb");
    EXPECT_EQ(capture.lines[1].level, LogLevel::Error);
    EXPECT_EQ(capture.count(LogLevel::Error), 2);
    EXPECT_EQ(capture.count(LogLevel::Info), 1);
    EXPECT_TRUE(capture.contains("missing"));
    EXPECT_FALSE(capture.contains("absent"));
    EXPECT_STREQ(toString(LogLevel::Warning), "warning");
}

}  // namespace
}  // namespace bw

TEST(LogText, PrintableEscapesControlBytesAndCutsLongText) {
    // The length is given because the text holds a zero byte, where a plain C string would end.
    EXPECT_EQ(bw::printable(std::string_view("a\0b\n\t\x7f", 6)), "a\\0b\\n\\t\\x7f");
    EXPECT_EQ(bw::printable("молоко"), "молоко");
    // The limit counts the kept text; the three dots come on top.
    EXPECT_EQ(bw::printable(std::string(100, 'x'), 10), "xxxxxxxxxx...");
    // A cut never splits a character: "мо" is four bytes, a cut at 3 keeps "м".
    EXPECT_EQ(bw::printable("молоко", 3), "м...");
}
