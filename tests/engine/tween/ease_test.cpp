/*
 * Pins the easing curves by their end points, known values, range, clamping and names. Several
 * tests walk all curves by casting 0 to kEaseCount - 1 to Ease, which relies on the enum values
 * running from 0 without gaps. A table of single points then tells the curves apart, since sharing
 * the same ends proves little about the shape between them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/ease.h"

namespace bw {
namespace {

TEST(Ease, EveryCurveRunsFromZeroToOne) {
    for (int i = 0; i < kEaseCount; ++i) {
        const Ease e = static_cast<Ease>(i);
        SCOPED_TRACE(toString(e));
        EXPECT_NEAR(ease(e, 0), 0, 1e-5);
        EXPECT_NEAR(ease(e, 1), 1, 1e-5);
        // Just inside the ends the curves stay close to them (circ is steep at its ends).
        EXPECT_NEAR(ease(e, 1e-6f), 0, 5e-3);
        // InCirc shows why the tolerance is wider here: 1 - sqrt(1 - t * t) at this t is still
        // about 0.0014 short of 1, far outside 1e-5 but within 5e-3.
        EXPECT_NEAR(ease(e, 1 - 1e-6f), 1, 5e-3);
    }
}

struct MidValue {
    Ease curve;
    float t;
    float expected;
};

class EaseMid : public ::testing::TestWithParam<MidValue> {};

TEST_P(EaseMid, KnownValue) {
    const MidValue m = GetParam();
    EXPECT_NEAR(ease(m.curve, m.t), m.expected, 1e-5) << toString(m.curve) << " at " << m.t;
}

// Most values can be checked against each other. An Out curve mirrors its In curve, so InBounce
// 0.234375 and OutBounce 0.765625 at 0.5 add up to 1. An InOut curve at 0.25 is usually half its
// In curve at 0.5: InQuart's 0.0625 gives 0.03125. InOutBack is an exception, with -0.0997 where
// halving InBack would give -0.0438, because it overshoots further.
INSTANTIATE_TEST_SUITE_P(
    Curves, EaseMid,
    ::testing::Values(
        MidValue{Ease::Linear, 0.3f, 0.3f}, MidValue{Ease::InQuad, 0.5f, 0.25f},
        MidValue{Ease::OutQuad, 0.5f, 0.75f}, MidValue{Ease::InOutQuad, 0.25f, 0.125f},
        MidValue{Ease::InOutQuad, 0.75f, 0.875f}, MidValue{Ease::InCubic, 0.5f, 0.125f},
        MidValue{Ease::OutCubic, 0.5f, 0.875f}, MidValue{Ease::InOutCubic, 0.5f, 0.5f},
        MidValue{Ease::InQuart, 0.5f, 0.0625f}, MidValue{Ease::OutQuint, 0.5f, 0.96875f},
        MidValue{Ease::InSine, 0.5f, 0.29289322f}, MidValue{Ease::OutSine, 0.5f, 0.70710678f},
        MidValue{Ease::InOutSine, 0.5f, 0.5f}, MidValue{Ease::InExpo, 0.5f, 0.03125f},
        MidValue{Ease::OutExpo, 0.5f, 0.96875f}, MidValue{Ease::InCirc, 0.5f, 0.13397460f},
        MidValue{Ease::OutCirc, 0.5f, 0.86602540f}, MidValue{Ease::InBack, 0.5f, -0.0876975f},
        MidValue{Ease::OutBack, 0.5f, 1.0876975f}, MidValue{Ease::OutBounce, 0.5f, 0.765625f},
        MidValue{Ease::InBounce, 0.5f, 0.234375f}, MidValue{Ease::OutElastic, 0.5f, 1.015625f},
        MidValue{Ease::InOutElastic, 0.5f, 0.5f}, MidValue{Ease::OutQuart, 0.5f, 0.9375f},
        MidValue{Ease::InQuint, 0.5f, 0.03125f},
        // The in-out curves at a quarter and three quarters, so each half is pinned.
        MidValue{Ease::InOutQuart, 0.25f, 0.03125f}, MidValue{Ease::InOutQuart, 0.75f, 0.96875f},
        MidValue{Ease::InOutQuint, 0.25f, 0.015625f}, MidValue{Ease::InOutQuint, 0.75f, 0.984375f},
        MidValue{Ease::InOutExpo, 0.25f, 0.015625f}, MidValue{Ease::InOutExpo, 0.75f, 0.984375f},
        MidValue{Ease::InOutCirc, 0.25f, 0.06698730f},
        MidValue{Ease::InOutCirc, 0.75f, 0.93301270f},
        MidValue{Ease::InOutBack, 0.25f, -0.09968184f},
        MidValue{Ease::InOutBack, 0.75f, 1.09968184f}, MidValue{Ease::InElastic, 0.5f, -0.015625f},
        MidValue{Ease::InElastic, 0.75f, 0.08838835f},
        MidValue{Ease::InOutBounce, 0.25f, 0.1171875f},
        MidValue{Ease::InOutBounce, 0.75f, 0.8828125f}));

TEST(Ease, BackAndElasticLeaveTheRangeOthersDoNot) {
    for (int i = 0; i < kEaseCount; ++i) {
        const Ease e = static_cast<Ease>(i);
        // Starting from the normal range means lo and hi move only when a sample falls outside 0
        // to 1.
        float lo = 0, hi = 1;
        for (int k = 0; k <= 1000; ++k) {
            const float v = ease(e, static_cast<float>(k) / 1000);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        const std::string name = toString(e);
        const bool overshoots =
            name.find("Back") != std::string::npos || name.find("Elastic") != std::string::npos;
        // Compares both ways: a Back or Elastic curve that stays inside fails, and so does another
        // curve that leaves. The 1e-4 margin absorbs float rounding.
        EXPECT_EQ(overshoots, lo < -1e-4f || hi > 1 + 1e-4f) << name;
    }
}

TEST(Ease, ProgressOutsideZeroToOneIsClamped) {
    EXPECT_EQ(ease(Ease::OutBack, -0.5f), 0);
    EXPECT_EQ(ease(Ease::InQuad, 2.0f), 1);
    // NaN compares false with everything, so it can slip through a plain min/max clamp; the
    // expected result is the start of the curve.
    EXPECT_EQ(ease(Ease::Linear, std::nanf("")), 0);
}

TEST(Ease, DefaultIsOutQuad) {
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

// The round trip also proves the names distinct, since a shared name could parse back to just one
// of its curves. Parsing is case-sensitive and gives an empty optional for unknown names.
TEST(Ease, NamesRoundTrip) {
    for (int i = 0; i < kEaseCount; ++i) {
        const Ease e = static_cast<Ease>(i);
        EXPECT_EQ(parseEase(toString(e)), e);
    }
    EXPECT_EQ(parseEase("OutQuad"), Ease::OutQuad);
    EXPECT_FALSE(parseEase("outquad").has_value());
    EXPECT_FALSE(parseEase("").has_value());
}

}  // namespace
}  // namespace bw
