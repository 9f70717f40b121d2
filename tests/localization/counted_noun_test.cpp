/*
 * Checks the noun that follows a bucket count in English and Russian, first as a bare word and
 * then inside a piece of a sentence.
 */
#include "localization/counted_noun.h"

#include <gtest/gtest.h>

namespace bw::test {
namespace {

TEST(CountedNoun, TheBucketTakesTheFormOfItsNumber) {
    struct Case {
        bool russian;
        int count;
        const char* noun;
    };
    // English uses the singular for 1 alone, so 21 is still "buckets". Russian goes by the last
    // digit, except that numbers ending in 11 to 14 take the plural: 21 gives "ведро", but 111
    // gives "ведер".
    for (const Case c : {Case{false, 0, "buckets"}, {false, 1, "bucket"},   {false, 2, "buckets"},
                         {false, 11, "buckets"},    {false, 19, "buckets"}, {false, 21, "buckets"},
                         {true, 0, "ведер"},        {true, 1, "ведро"},     {true, 2, "ведра"},
                         {true, 4, "ведра"},        {true, 5, "ведер"},     {true, 11, "ведер"},
                         {true, 12, "ведер"},       {true, 14, "ведер"},    {true, 19, "ведер"},
                         {true, 21, "ведро"},       {true, 22, "ведра"},    {true, 25, "ведер"},
                         {true, 101, "ведро"},      {true, 111, "ведер"},   {true, 112, "ведер"}})
        EXPECT_EQ(bucketNoun(c.russian, c.count), c.noun) << c.count;
}

TEST(CountedNoun, APieceKeepsItsSpacesAroundTheNoun) {
    // The piece comes in with its plural form, and only the noun is exchanged: the spaces and the
    // full stop must survive, since the piece is joined to other text.
    EXPECT_EQ(withBucketNoun(" buckets.", false, 1), " bucket.");
    EXPECT_EQ(withBucketNoun(" buckets.", false, 7), " buckets.");
    EXPECT_EQ(withBucketNoun(" ведер. ", true, 2), " ведра. ");
    EXPECT_EQ(withBucketNoun(" ведер. ", true, 21), " ведро. ");
    EXPECT_EQ(withBucketNoun(" ведер. ", true, 5), " ведер. ");
    // A missing table row comes back as its key, which names no bucket.
    EXPECT_EQ(withBucketNoun("share2_2", true, 1), "share2_2");
}

}  // namespace
}  // namespace bw::test
