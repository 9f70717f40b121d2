// The bucket count's noun in the form its number takes, for the result line and the share
// sentence: "1 bucket", "2 buckets"; "1 ведро", "2 ведра", "5 ведер", "21 ведро".
#pragma once

#include <cstdint>
#include <string>

namespace bw {

// English has one and other; Russian one (1, 21, 101), few (2-4, 22-24) and many (0, 5-20, 25).
enum class PluralForm { One, Few, Many };

PluralForm pluralForm(bool russian, std::int64_t count);

// "bucket" / "buckets", "ведро" / "ведра" / "ведер".
std::string bucketNoun(bool russian, std::int64_t count);

// A text piece that carries the noun's many form ("buckets", "ведер") with that noun in the
// form of `count`; everything else of the piece, its spaces included, stays as it is. A piece
// without the noun comes back unchanged.
std::string withBucketNoun(std::string piece, bool russian, std::int64_t count);

}  // namespace bw
