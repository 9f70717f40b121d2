// Easing curves: how a tween's linear progress maps onto its value's progress.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/base/math.h"

namespace bw {

// Each Out curve is its In curve turned around, 1 - In(1 - t). An InOut curve plays In at half
// scale up to t = 0.5 and Out after it; Back and Elastic change their constants for that.
enum class Ease : std::uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// Holds only while the values run from 0 without gaps and InOutBounce stays last.
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// What a tween uses when nobody names a curve.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Overshoot of the back curves.
inline constexpr float kBackOvershoot = 1.70158f;

const char* toString(Ease curve);
// The curve with that exact name ("OutQuad"), none for an unknown name.
std::optional<Ease> parseEase(std::string_view name);

namespace ease_detail {

inline constexpr float kHalfPi = kPi / 2;

// Four arcs of one parabola, each shifted to its own lowest point: 0, 0.75, 0.9375 and 0.984375.
// Since n1 is d1 squared, neighbouring arcs meet at exactly 1 in the arithmetic, so changing one
// constant alone makes the curve jump. For t = 0.5 the second arc applies: t becomes -0.04545, and
// the result is about 0.0156 + 0.75 = 0.7656.
inline float outBounce(float t) {
    constexpr float n1 = 7.5625f;
    constexpr float d1 = 2.75f;
    if (t < 1 / d1) return n1 * t * t;
    if (t < 2 / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

inline float pow2(float x) {
    return std::exp2(x);
}

}  // namespace ease_detail

// Eased progress for linear progress t; t is clamped to 0..1. Every curve gives 0 at 0 and
// 1 at 1; back and elastic leave 0..1 in between. Inline: tweens call it every frame.
inline float ease(Ease curve, float t) {
    using ease_detail::outBounce;
    using ease_detail::pow2;
    // The ends are returned directly because some formulas only come near them: InExpo at 0 would
    // give 2^-10, about 0.001. Past these two tests t lies strictly between 0 and 1, which also
    // keeps the square roots below real.
    if (!(t > 0)) return 0;  // also catches NaN
    if (t >= 1) return 1;
    switch (curve) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * ease_detail::kHalfPi);
        case Ease::OutSine:
            return std::sin(t * ease_detail::kHalfPi);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            // In the second half 2 - 2t runs from 1 down to 0. t = 0.25 gives 0.125 and t = 0.75
            // gives 1 - 0.25 / 2 = 0.875.
            return t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::InOutCubic: {
            // The factor is 2^3 / 2, so this half ends at 0.5; the quartic and quintic forms use 8
            // and 16 for the same reason.
            if (t < 0.5f) return 4 * t * t * t;
            const float u = 2 - 2 * t;
            return 1 - u * u * u / 2;
        }
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart: {
            const float u = 1 - t;
            return 1 - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8 * t * t * t * t;
            const float u = 2 - 2 * t;
            return 1 - u * u * u * u / 2;
        }
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint: {
            const float u = 1 - t;
            return 1 - u * u * u * u * u;
        }
        case Ease::InOutQuint: {
            if (t < 0.5f) return 16 * t * t * t * t * t;
            const float u = 2 - 2 * t;
            return 1 - u * u * u * u * u / 2;
        }
        case Ease::InExpo:
            return pow2(10 * t - 10);
        case Ease::OutExpo:
            return 1 - pow2(-10 * t);
        case Ease::InOutExpo:
            // Both halves give 0.5 at t = 0.5, where the exponent is 0.
            return t < 0.5f ? pow2(20 * t - 10) / 2 : (2 - pow2(10 - 20 * t)) / 2;
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            if (t < 0.5f) return (1 - std::sqrt(1 - 4 * t * t)) / 2;
            return (std::sqrt(1 - (2 - 2 * t) * (2 - 2 * t)) + 1) / 2;
        case Ease::InBack: {
            constexpr float c1 = kBackOvershoot;
            // The subtracted square wins early on: the curve dips to about -0.1 near t = 0.42
            // before it rises.
            return (c1 + 1) * t * t * t - c1 * t * t;
        }
        case Ease::OutBack: {
            constexpr float c1 = kBackOvershoot;
            const float u = t - 1;
            return 1 + (c1 + 1) * u * u * u + c1 * u * u;
        }
        case Ease::InOutBack: {
            // Each half is drawn at half height, so the larger constant is needed to keep the
            // overshoot at about 0.1.
            constexpr float c2 = kBackOvershoot * 1.525f;
            if (t < 0.5f) return (2 * t) * (2 * t) * ((c2 + 1) * 2 * t - c2) / 2;
            const float u = 2 * t - 2;
            return (u * u * ((c2 + 1) * u + c2) + 2) / 2;
        }
        case Ease::InElastic: {
            constexpr float c4 = 2 * kPi / 3;
            // One swing takes 0.3 of t. The offset 10.75 brings the sine to -1 at t = 1, so the
            // curve arrives at 1.
            return -pow2(10 * t - 10) * std::sin((10 * t - 10.75f) * c4);
        }
        case Ease::OutElastic: {
            constexpr float c4 = 2 * kPi / 3;
            return pow2(-10 * t) * std::sin((10 * t - 0.75f) * c4) + 1;
        }
        case Ease::InOutElastic: {
            // One swing takes 0.225 of t. With the offset 11.125 the sine is -1 at t = 0.5, and
            // both halves meet at 0.5.
            constexpr float c5 = 2 * kPi / 4.5f;
            if (t < 0.5f) return -(pow2(20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2;
            return pow2(-20 * t + 10) * std::sin((20 * t - 11.125f) * c5) / 2 + 1;
        }
        case Ease::InBounce:
            return 1 - outBounce(1 - t);
        case Ease::OutBounce:
            return outBounce(t);
        case Ease::InOutBounce:
            // t = 0.25 gives (1 - outBounce(0.5)) / 2, about 0.117; t = 0.75 gives about 0.883.
            return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value cast to Ease that matches no enumerator; progress then stays linear.
    return t;
}

}  // namespace bw
