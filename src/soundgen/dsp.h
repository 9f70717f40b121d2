// Small synthesis kit for the sound generator: seeded noise, band-limited oscillators, filters,
// envelopes and the buffer helpers the recipes are written with. Mono, 44.1 kHz, float samples.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace soundgen {

constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

using Buffer = std::vector<float>;

inline std::size_t samples(double seconds) {
    return static_cast<std::size_t>(std::lround(seconds * kRate));
}

// Seeded so every build writes the same files.
class Noise {
  public:
    explicit Noise(std::uint64_t seed)
        : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    std::uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    double white() { return 2.0 * uniform() - 1.0; }

  private:
    std::uint64_t state_;
};

// Smoothly wandering value in [-1, 1], for jitter, gusts and gurgles: seeded random points
// `hz` times a second, joined by raised-cosine steps.
class Drift {
  public:
    Drift(std::uint64_t seed, double hz) : noise_(seed), step_(hz / kRate) {
        from_ = noise_.white();
        to_ = noise_.white();
    }
    double next() {
        phase_ += step_;
        if (phase_ >= 1.0) {
            phase_ -= 1.0;
            from_ = to_;
            to_ = noise_.white();
        }
        const double u = 0.5 - 0.5 * std::cos(kPi * phase_);
        return from_ + (to_ - from_) * u;
    }

  private:
    Noise noise_;
    double step_;
    double phase_ = 0, from_ = 0, to_ = 0;
};

// Sawtooth with polyBLEP edges, so high voices do not alias into whistles.
class Saw {
  public:
    double next(double hz) {
        const double dt = hz / kRate;
        phase_ += dt;
        if (phase_ >= 1.0) phase_ -= 1.0;
        double v = 2.0 * phase_ - 1.0;
        v -= blep(phase_, dt);
        return v;
    }

  private:
    static double blep(double t, double dt) {
        if (t < dt) {
            t /= dt;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - dt) {
            t = (t - 1.0) / dt;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }
    double phase_ = 0;
};

class Sine {
  public:
    explicit Sine(double phase = 0) : phase_(phase) {}
    double next(double hz) {
        const double v = std::sin(kTwoPi * phase_);
        phase_ += hz / kRate;
        phase_ -= std::floor(phase_);
        return v;
    }

  private:
    double phase_;
};

class OnePoleLow {
  public:
    explicit OnePoleLow(double hz) { set(hz); }
    void set(double hz) { a_ = 1.0 - std::exp(-kTwoPi * hz / kRate); }
    double next(double x) { return y_ += a_ * (x - y_); }

  private:
    double a_ = 1, y_ = 0;
};

class OnePoleHigh {
  public:
    explicit OnePoleHigh(double hz) : low_(hz) {}
    double next(double x) { return x - low_.next(x); }

  private:
    OnePoleLow low_;
};

// RBJ biquad; coefficients may be changed every sample for sweeps.
class Biquad {
  public:
    enum class Kind { Low, High, Band, Peak };
    Biquad(Kind kind, double hz, double q, double gainDb = 0) : kind_(kind) { set(hz, q, gainDb); }
    void set(double hz, double q, double gainDb = 0) {
        hz = std::clamp(hz, 10.0, kRate * 0.45);
        const double w = kTwoPi * hz / kRate, c = std::cos(w), s = std::sin(w);
        const double alpha = s / (2.0 * q);
        double b0, b1, b2, a0, a1, a2;
        switch (kind_) {
            case Kind::Low:
                b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2;
                a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
                break;
            case Kind::High:
                b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2;
                a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
                break;
            case Kind::Band:  // unity gain at the centre
                b0 = alpha, b1 = 0, b2 = -alpha;
                a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
                break;
            case Kind::Peak:
            default: {
                const double a = std::pow(10.0, gainDb / 40.0);
                b0 = 1 + alpha * a, b1 = -2 * c, b2 = 1 - alpha * a;
                a0 = 1 + alpha / a, a1 = -2 * c, a2 = 1 - alpha / a;
                break;
            }
        }
        b0_ = b0 / a0, b1_ = b1 / a0, b2_ = b2 / a0, a1_ = a1 / a0, a2_ = a2 / a0;
    }
    double next(double x) {
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_, x1_ = x, y2_ = y1_, y1_ = y;
        return y;
    }

  private:
    Kind kind_;
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// A vocal tract as three parallel resonances; the recipes move them for vowel changes.
struct Formants {
    double f1, f2, f3;
    double g1 = 1.0, g2 = 0.5, g3 = 0.25;
};

inline Formants mix(const Formants& a, const Formants& b, double t) {
    auto l = [t](double x, double y) { return x + (y - x) * t; };
    return {l(a.f1, b.f1), l(a.f2, b.f2), l(a.f3, b.f3),
            l(a.g1, b.g1), l(a.g2, b.g2), l(a.g3, b.g3)};
}

class Tract {
  public:
    Tract()
        : b1_(Biquad::Kind::Band, 500, 6),
          b2_(Biquad::Kind::Band, 1500, 8),
          b3_(Biquad::Kind::Band, 2500, 10) {}
    double next(double x, const Formants& f) {
        if (++counter_ >= 16) {  // coefficient updates every 16 samples are smooth enough
            counter_ = 0;
            b1_.set(f.f1, 5 + f.f1 / 200.0);
            b2_.set(f.f2, 8);
            b3_.set(f.f3, 12);
        }
        return f.g1 * b1_.next(x) + f.g2 * b2_.next(x) + f.g3 * b3_.next(x);
    }

  private:
    Biquad b1_, b2_, b3_;
    int counter_ = 16;
};

// 0..1 ramps shaped as raised cosines, so no envelope edge clicks.
inline double smooth(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return 0.5 - 0.5 * std::cos(kPi * t);
}

// Attack, hold and release in seconds; t is the time since the start.
inline double envelope(double t, double attack, double total, double release) {
    if (t < 0 || t > total) return 0;
    double g = attack > 0 ? smooth(t / attack) : 1.0;
    if (t > total - release) g *= smooth((total - t) / release);
    return g;
}

// Percussive: short raised-cosine attack, then exponential decay with a time constant `tau`.
inline double strike(double t, double attack, double tau) {
    if (t < 0) return 0;
    return (attack > 0 ? smooth(t / attack) : 1.0) * std::exp(-std::max(0.0, t - attack) / tau);
}

// Linear interpolation through (time, value) points, held at the ends.
inline double curve(double t, std::initializer_list<std::pair<double, double>> points) {
    const auto* p = points.begin();
    if (t <= p->first) return p->second;
    for (const auto* q = p + 1; q != points.end(); ++q, ++p) {
        if (t <= q->first) {
            const double u = (t - p->first) / (q->first - p->first);
            return p->second + (q->second - p->second) * smooth(u);
        }
    }
    return (points.end() - 1)->second;
}

// Adds `src` into `dst` at `offset` seconds, growing `dst` as needed.
inline void mixInto(Buffer& dst, const Buffer& src, double offset, double gain = 1.0) {
    const std::size_t at = samples(offset);
    if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.0f);
    for (std::size_t i = 0; i < src.size(); ++i)
        dst[at + i] += static_cast<float>(src[i] * gain);
}

// A falling or rising bubble: a damped sine whose pitch glides as the bubble resonates.
inline Buffer bubble(double hz, double glide, double seconds, double tau) {
    Buffer out(samples(seconds));
    Sine osc;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        out[i] = static_cast<float>(osc.next(hz * (1.0 + glide * t / seconds)) *
                                    strike(t, 0.002, tau) * envelope(t, 0, seconds, 0.01));
    }
    return out;
}

}  // namespace soundgen
