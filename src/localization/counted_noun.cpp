/*
 * Chooses a plural form for a count, turns it into the bucket noun and puts that noun into a text
 * piece.
 */
#include "localization/counted_noun.h"

namespace bw {

PluralForm pluralForm(bool russian, std::int64_t count) {
    const std::int64_t n = count < 0 ? -count : count;
    if (!russian) return n == 1 ? PluralForm::One : PluralForm::Many;
    // The last two digits settle the exceptions: 21 is One and 22 is Few, but 11 and 112 fall
    // through to Many.
    const std::int64_t last = n % 10, lastTwo = n % 100;
    if (last == 1 && lastTwo != 11) return PluralForm::One;
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) return PluralForm::Few;
    return PluralForm::Many;
}

std::string bucketNoun(bool russian, std::int64_t count) {
    switch (pluralForm(russian, count)) {
        case PluralForm::One:
            return russian ? "ведро" : "bucket";
        case PluralForm::Few:
            return russian ? "ведра" : "buckets";
        case PluralForm::Many:
            break;
    }
    return russian ? "ведер" : "buckets";
}

std::string withBucketNoun(std::string piece, bool russian, std::int64_t count) {
    // Zero takes the many form in both languages, so it yields the noun to search for; only its
    // first occurrence is replaced.
    const std::string many = bucketNoun(russian, 0);
    const std::size_t at = piece.find(many);
    if (at != std::string::npos) piece.replace(at, many.size(), bucketNoun(russian, count));
    return piece;
}

}  // namespace bw
