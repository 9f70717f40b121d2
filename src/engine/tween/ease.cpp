/*
 * Converts Ease values to names and back through one table indexed by the enum's number, so the
 * table must keep the enum's order.
 */
#include "engine/tween/ease.h"

namespace bw {

namespace {

constexpr const char* kNames[kEaseCount] = {
    "Linear",      "InSine",    "OutSine",    "InOutSine",    "InQuad",   "OutQuad",
    "InOutQuad",   "InCubic",   "OutCubic",   "InOutCubic",   "InQuart",  "OutQuart",
    "InOutQuart",  "InQuint",   "OutQuint",   "InOutQuint",   "InExpo",   "OutExpo",
    "InOutExpo",   "InCirc",    "OutCirc",    "InOutCirc",    "InBack",   "OutBack",
    "InOutBack",   "InElastic", "OutElastic", "InOutElastic", "InBounce", "OutBounce",
    "InOutBounce",
};

}  // namespace

const char* toString(Ease curve) {
    const int i = static_cast<int>(curve);
    return i >= 0 && i < kEaseCount ? kNames[i] : "Unknown";
}

// Needs an exact match, case included: "InSine" is found, "insine" gives nothing, and so does
// toString()'s "Unknown".
std::optional<Ease> parseEase(std::string_view name) {
    for (int i = 0; i < kEaseCount; ++i) {
        if (name == kNames[i]) return static_cast<Ease>(i);
    }
    return std::nullopt;
}

}  // namespace bw
