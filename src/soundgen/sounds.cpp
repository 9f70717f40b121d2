/*
 * Synthesises the game's sounds from oscillators, filters and seeded noise. The table from
 * recipes() pairs each name with a function that builds its samples; render looks a name up and
 * runs that function, and nothing rendered is cached. A recipe sums its layers into a Buffer,
 * usually low-passes it, and ends in finishOneShot or finishLoop, which set length, edges and
 * level. Oscillators, filters and Drift carry state from sample to sample, so a layer must be
 * computed once per sample in time order. Noise seeds come from the sound's name, so a sound
 * repeats exactly when rendered again.
 */
#include "soundgen/sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace soundgen {

namespace {

using Fn = std::function<double(double)>;

double timeOf(std::size_t i) {
    return static_cast<double>(i) / kRate;
}

// The name alone decides the seed, so renaming a clip changes its noise. Recipes use seed + 1,
// seed + 2 and so on for further streams.
std::uint64_t seedOf(const std::string& name) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a: each clip keeps its own noise
    // Read as unsigned char, so a name with non-ASCII letters hashes alike whether plain char is
    // signed or not.
    for (unsigned char c : name)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

// Equal temperament: note 69 is 440 Hz and every 12 notes double it, so 81 gives 880 Hz and 72
// about 523 Hz.
double midi(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// --- the mix -----------------------------------------------------------------------------
// Every source plays at full volume, so each clip carries its own level. The stroke sounds are
// the foreground and stand well over the barn's loop: their RMS at least twice the loop's
// (6 dB), so each pull is heard. No clip peaks past -1 dBFS.
constexpr double kOneShotPeak = 0.708;    // -3 dBFS: clicks, popups, jingles, calls, machine
// Passed by milk, raspberry, candy and splash; the other one-shots take the default peak.
constexpr double kStrokePeak = 0.8;       // -1.9 dBFS: a stroke's squirt
// Used by idle alone; machineIdle is levelled by its peak.
constexpr double kBackgroundRms = 0.055;  // -25 dBFS: the barn's loop under everything

// --- finishing ---------------------------------------------------------------------------

void scale(Buffer& b, double g) {
    for (float& s : b)
        s = static_cast<float>(s * g);
}

void normalise(Buffer& b, double peak) {
    double max = 0;
    for (float s : b)
        max = std::max(max, std::abs(static_cast<double>(s)));
    // Scales down as well as up: a peak of 0.4 with 0.8 wanted doubles each sample. An empty or
    // silent buffer stays as it is, which avoids dividing by zero.
    if (max > 0) scale(b, peak / max);
}

void normaliseRms(Buffer& b, double rms) {
    double sum = 0;
    for (float s : b)
        sum += static_cast<double>(s) * s;
    // The gain is the wanted level over the present one. A sum of zero covers both the empty and
    // the silent buffer, so neither division meets a zero.
    if (sum > 0) scale(b, rms / std::sqrt(sum / static_cast<double>(b.size())));
}

// One-shots: no DC, soft edges so nothing clicks at the start or the end, peaking at `peak`.
Buffer finishOneShot(Buffer b, double seconds, double peak = kOneShotPeak) {
    // Cut or padded to the final length first, so that the fade-out below lands on the real end.
    b.resize(samples(seconds), 0.0f);
    OnePoleHigh dc(25);
    for (float& s : b)
        s = static_cast<float>(dc.next(s));
    // 88 and 529 samples. Both ramps start at weight 0, so the first and last samples are exactly
    // zero. They come after the DC filter, whose output need not end at zero.
    const std::size_t fadeIn = samples(0.002), fadeOut = samples(0.012);
    for (std::size_t i = 0; i < fadeIn && i < b.size(); ++i) {
        b[i] = static_cast<float>(b[i] * smooth(static_cast<double>(i) / fadeIn));
    }
    for (std::size_t i = 0; i < fadeOut && i < b.size(); ++i) {
        b[b.size() - 1 - i] = static_cast<float>(b[b.size() - 1 - i] * smooth(double(i) / fadeOut));
    }
    // Last, because the filter and the fades can both change the peak; scaling leaves the zero
    // ends at zero.
    normalise(b, peak);
    return b;
}

// Loops are rendered `overlap` seconds longer than they play; that tail is faded into the
// head, so the last sample runs on into the first as it did in the rendering. A loop peaks at
// -3 dBFS, or with `rms` keeps that average level.
Buffer finishLoop(Buffer b, double loopSeconds, double overlap, bool equalPower, double rms = 0) {
    OnePoleHigh dc(25);
    for (float& s : b)
        s = static_cast<float>(dc.next(s));
    const std::size_t n = samples(loopSeconds), x = samples(overlap);
    // Makes b[n + i] valid below even if the rendering came out short. The overlap must not exceed
    // the loop, or out[i] would run past its end. For idle, n is 352800 and x is 26460.
    b.resize(n + x, 0.0f);
    Buffer out(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
    for (std::size_t i = 0; i < x; ++i) {
        // At i = 0 the head weighs 0 and the tail 1, so out[0] is b[n], the very sample that
        // followed b[n - 1] in the rendering. By the end of the overlap the head has taken over.
        const double w = smooth(static_cast<double>(i) / x);  // head weight
        // Noise in head and tail is unrelated, so its powers add: square-root weights, 0.707 each
        // halfway, hold the loudness. Tones that repeat exactly add as amplitudes, so there the
        // plain weights, 0.5 each, are right.
        const double head = equalPower ? std::sqrt(w) : w;
        const double tail = equalPower ? std::sqrt(1 - w) : 1 - w;
        out[i] = static_cast<float>(b[i] * head + b[n + i] * tail);
    }
    if (rms > 0)
        normaliseRms(out, rms);
    else
        normalise(out, kOneShotPeak);
    return out;
}

// Calls f once per sample in rising time from 0, which is what lets the recipes' lambdas advance
// oscillators, filters and noise they hold.
Buffer render(double seconds, const std::function<double(double)>& f) {
    Buffer out(samples(seconds));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(f(timeOf(i)));
    return out;
}

// Filters in place, starting from silence. Recipes call it before finishing, so the level is set
// on what is really heard. The default q gives a flat passband without a bump at the cutoff.
void lowpass(Buffer& b, double hz, double q = 0.707) {
    Biquad f(Biquad::Kind::Low, hz, q);
    for (float& s : b)
        s = static_cast<float>(f.next(s));
}

// --- building blocks ---------------------------------------------------------------------

// A struck bell or mallet: a few partials, the higher ones dying faster.
Buffer bell(double hz, double seconds, double tau,
            std::initializer_list<std::pair<double, double>> partials) {
    return render(seconds, [=, p = std::vector<std::pair<double, double>>(partials)](double t) {
        double v = 0;
        int k = 0;
        for (const auto& [ratio, gain] : p) {
            // Partial k dies with time constant tau / (1 + k): for tau 0.12 that is 0.12, 0.06 and
            // 0.04 s. The list must therefore run from the lowest ratio to the highest.
            v += gain * std::sin(kTwoPi * hz * ratio * t) * std::exp(-t * (1.0 + k) / tau);
            ++k;
        }
        // A 2 ms attack, and a 20 ms release that reaches zero at `seconds`, so a bell still
        // ringing when its buffer ends does not click.
        return v * smooth(t / 0.002) * envelope(t, 0, seconds, 0.02);
    });
}

// A brass-like note: sawtooth through a lowpass that opens on the attack, with late vibrato.
Buffer brass(double hz, double seconds, double release, std::uint64_t seed) {
    Saw saw, saw2;
    Biquad tone(Biquad::Kind::Low, 1000, 1.2);
    Drift jitter(seed, 6);
    Buffer out(samples(seconds));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        // Vibrato of 0.6 % fades in between 0.15 and 0.35 s, so the 0.16 s notes of result stay
        // practically straight while its held ones sway.
        const double vib = 1.0 + 0.006 * std::sin(kTwoPi * 5.5 * t) * smooth((t - 0.15) / 0.2) +
                           0.002 * jitter.next();
        // The cutoff rises from 1300 Hz to 4500 Hz in the first 20 ms, then sinks back with a time
        // constant of 0.18 s. Updating every 16 samples spares the trigonometry; the filter's
        // memory runs on undisturbed.
        if (i % 16 == 0) tone.set(700 + 3200 * strike(t, 0.02, 0.18) + 600, 1.1);
        // The second sawtooth is 0.3 % sharp, so the two beat slowly, about 1.6 times a second at
        // 523 Hz.
        const double src = saw.next(hz * vib) + 0.5 * saw2.next(hz * vib * 1.003);
        out[i] = static_cast<float>(tone.next(src) * envelope(t, 0.018, seconds, release));
    }
    return out;
}

// A voiced call: a sawtooth glottis with breath noise through moving formants.
struct Voice {
    // voice calls the functions below once per sample in time order, so they may advance a Drift.
    // The recipes' lambdas capture locals by reference, so a Voice must not outlive the recipe
    // that builds it.
    double seconds;
    Fn pitch;  // Hz over time
    std::function<Formants(double)> tract;
    Fn amp;              // 0..1 over time
    Fn breath;           // share of noise in the source, 0..1
    double tone = 4000;  // lowpass of the source (a softer glottis)
};

Buffer voice(const Voice& v, std::uint64_t seed) {
    Saw saw;
    Tract tract;
    Noise noise(seed);
    OnePoleLow soften(v.tone), breathColour(3500);
    Buffer out(samples(v.seconds));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        const double b = std::clamp(v.breath(t), 0.0, 1.0);
        // Breath crossfades the source: at 0.05 it is 95 % sawtooth. The clamp above keeps a
        // wandering breath function from turning either share negative.
        const double src = soften.next(saw.next(v.pitch(t))) * (1.0 - b) +
                           breathColour.next(noise.white()) * b * 1.5;
        // Amplitude is applied after the resonances, so their ringing fades with the call.
        out[i] = static_cast<float>(tract.next(src, v.tract(t)) * v.amp(t));
    }
    return out;
}

// Milk leaving a teat: a hissing stream of band-passed noise with a liquid flutter, ending in
// the small drop it makes landing.
struct Squirt {
    double centre;   // Hz of the hiss
    double seconds;  // length of the stream
    // Depth of the level's flutter: at 0.35 the stream moves between 0.65 and full level, at 0 it
    // is steady.
    double flutter = 0.35;
    double body = 0.0;  // extra low resonance: a juicier, thicker stream
};

// Draws on seed to seed + 3, so a caller's own streams need other numbers to be independent of it.
Buffer squirt(const Squirt& s, std::uint64_t seed) {
    Noise noise(seed);
    Drift stream(seed + 1, 45), wobble(seed + 2, 7);
    Biquad band(Biquad::Kind::Band, s.centre, 1.3), sheen(Biquad::Kind::Band, s.centre * 2.1, 4);
    Biquad low(Biquad::Kind::Band, s.centre * 0.35, 2.5);
    Biquad air(Biquad::Kind::High, 700, 0.7), top(Biquad::Kind::Low, 9000, 0.707);
    // The extra 0.08 s holds the drop, which starts 0.05 s before the stream ends and lasts 0.07
    // s.
    const double total = s.seconds + 0.08;
    Buffer out(samples(total));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeOf(i);
        const double u = std::min(t / s.seconds, 1.0);
        if (i % 16 == 0) {
            // The hiss sinks as the stream runs out: a centre of 2600 Hz goes from 3250 to 2210
            // Hz, give or take 6 %. The other two bands follow at fixed ratios.
            const double c = s.centre * (1.25 - 0.4 * u) * (1.0 + 0.06 * wobble.next());
            band.set(c, 1.3);
            sheen.set(c * 2.1, 4);
            low.set(c * 0.35, 2.5);
        }
        const double n = noise.white();
        double v = band.next(n) + 0.35 * sheen.next(n) + s.body * low.next(n);
        v *= (1.0 - s.flutter) + s.flutter * (0.5 + 0.5 * stream.next());
        // Also falls to 65 % along the stream, and is zero past s.seconds, leaving the drop alone
        // at the end.
        const double env = envelope(t, 0.012, s.seconds, 0.09) * (1.0 - 0.35 * u);
        out[i] = static_cast<float>(top.next(air.next(v)) * env);
    }
    Noise pick(seed + 3);
    mixInto(out, bubble(pick.range(550, 900), pick.range(1.0, 1.8), 0.07, 0.022), s.seconds - 0.05,
            0.22);
    return out;
}

// --- the interface sounds ----------------------------------------------------------------

Buffer click() {
    Noise noise(seedOf("click"));
    Biquad band(Biquad::Kind::Band, 3200, 1.0);
    Buffer b = render(0.07, [&](double t) {
        // Three layers of unequal length: the low tone decays in 9 ms, its octave in 4 and the
        // noise in 3, so the start is bright and the remainder soft.
        return 0.6 * std::sin(kTwoPi * 1750 * t) * strike(t, 0.0008, 0.009) +
               0.15 * std::sin(kTwoPi * 3500 * t) * strike(t, 0.0008, 0.004) +
               0.5 * band.next(noise.white()) * strike(t, 0.0004, 0.003);
    });
    lowpass(b, 7000);
    return finishOneShot(b, 0.07);
}

Buffer pop(bool rising) {
    Noise noise(seedOf(rising ? "popOn" : "popOff"));
    Biquad lip(Biquad::Kind::Band, 1400, 1.5);
    Sine a, b2;
    Buffer b = render(0.18, [&](double t) {
        // Rising goes from 260 to 1040 Hz in 90 ms, falling from 950 to 285 Hz in 100 ms; std::min
        // then holds the last pitch. Sine accumulates phase, so the glide has no jumps.
        const double hz = rising ? 260.0 * std::pow(4.0, std::min(t, 0.09) / 0.09)
                                 : 950.0 * std::pow(0.3, std::min(t, 0.1) / 0.1);
        return (a.next(hz) + 0.25 * b2.next(hz * 2)) * strike(t, 0.004, 0.045) +
               0.3 * lip.next(noise.white()) * strike(t, 0.0005, 0.004);
    });
    lowpass(b, 6000);
    return finishOneShot(b, 0.18);
}

Buffer share() {
    Noise noise(seedOf("share"));
    Biquad band(Biquad::Kind::Band, 2600, 0.9);
    // The shutter: two mechanical clicks, then a bright chime.
    Buffer b = render(0.48, [&](double t) {
        // Drawn outside the loop, so the filter advances once per sample although two clicks share
        // its output.
        const double n = band.next(noise.white());
        double v = 0;
        for (double at : {0.0, 0.065}) {
            // Negative until the second click is due, and strike returns 0 for negative time, so
            // no test is needed.
            const double u = t - at;
            v += 0.8 * n * strike(u, 0.0005, 0.006) +
                 0.4 * std::sin(kTwoPi * 190 * u) * strike(u, 0.001, 0.012);
        }
        return v;
    });
    // Both bells end at 0.47 s, just inside the 0.48 s to which the clip is cut.
    mixInto(b, bell(midi(91), 0.36, 0.12, {{1, 1}, {2.0, 0.35}, {3.0, 0.15}, {4.2, 0.06}}), 0.11,
            0.55);
    mixInto(b, bell(midi(96), 0.3, 0.1, {{1, 1}, {2.0, 0.3}, {3.0, 0.12}}), 0.17, 0.4);
    lowpass(b, 11000);
    return finishOneShot(b, 0.48);
}

Buffer result() {
    const std::uint64_t seed = seedOf("result");
    Buffer b;
    // Da-da-da-daaa up the major chord, the last note held over its chord.
    const double notes[] = {72, 76, 79};
    // Notes start 0.13 s apart but last 0.16 s, so each runs into the next and the third into the
    // long note at 0.39.
    for (int i = 0; i < 3; ++i)
        mixInto(b, brass(midi(notes[i]), 0.16, 0.05, seed + i), 0.13 * i, 0.5);
    // The chord's voices enter 10 ms apart, with a separate seed for each one's jitter. The
    // longest ends at 1.47 s, within the 1.5 s clip.
    mixInto(b, brass(midi(84), 1.08, 0.4, seed + 5), 0.39, 0.55);
    mixInto(b, brass(midi(76), 1.05, 0.4, seed + 6), 0.40, 0.28);
    mixInto(b, brass(midi(79), 1.05, 0.4, seed + 7), 0.41, 0.28);
    mixInto(b, bell(midi(96), 0.8, 0.25, {{1, 1}, {2.76, 0.2}, {5.4, 0.05}}), 0.39, 0.2);
    lowpass(b, 6500);
    return finishOneShot(b, 1.5);
}

Buffer level() {
    Buffer b;
    const double notes[] = {79, 84, 88, 91};
    for (int i = 0; i < 4; ++i) {
        mixInto(b, bell(midi(notes[i]), 0.3, 0.14, {{1, 1}, {4.0, 0.18}, {10.0, 0.04}}), 0.09 * i,
                0.6);
    }
    // Falls at 0.36 s, the next step of the 0.09 s rhythm above, and ends at 0.98 s, before the
    // cut at 1.0.
    mixInto(b, bell(midi(96), 0.62, 0.3, {{1, 1}, {4.0, 0.2}, {10.0, 0.05}}), 0.36, 0.7);
    mixInto(b, bell(midi(91), 0.6, 0.3, {{1, 1}, {4.0, 0.15}}), 0.37, 0.35);
    lowpass(b, 9000);
    return finishOneShot(b, 1.0);
}

// --- ambience and the machine ------------------------------------------------------------

// A songbird's chirp: a quick sweep with a touch of its octave.
Buffer chirp(double from, double to, double seconds) {
    Sine a, b2;
    // The oscillators are captured by value and advance inside the lambda, hence mutable.
    return render(seconds, [=](double t) mutable {
        const double u = t / seconds;
        // A quarter sine moves fast at first and settles on `to`: from 3600 to 4700 Hz it has
        // reached about 4378 halfway. The squared sine below is zero at both ends, so a chirp
        // needs no fades.
        const double hz = from + (to - from) * std::sin(kPi * 0.5 * u);
        return (a.next(hz) + 0.15 * b2.next(hz * 2)) * std::pow(std::sin(kPi * u), 2.0);
    });
}

Buffer idle() {
    const double loop = 8.0, overlap = 0.6;
    const std::uint64_t seed = seedOf("idle");
    Noise noise(seed);
    Drift gust(seed + 1, 0.35), sweep(seed + 2, 0.25), rustle(seed + 3, 1.3);
    Biquad wind(Biquad::Kind::Band, 400, 0.8), leaves(Biquad::Kind::Band, 3200, 1.2);
    Biquad leavesTop(Biquad::Kind::Low, 5000, 0.707);
    OnePoleLow windTop(1400);
    Buffer b = render(loop + overlap, [&](double t) {
        (void)t;
        // One noise sample feeds both wind and leaves; the two differ by their filters and by the
        // drifts that move their levels.
        const double n = noise.white();
        wind.set(380 + 180 * sweep.next(), 0.8);
        const double g = 0.55 + 0.3 * gust.next();
        // The negative half of the drift becomes silence and the rest is squared on use, so the
        // leaves stir in separate bursts.
        const double r = std::max(0.0, rustle.next());
        return windTop.next(wind.next(n)) * g + 0.05 * leavesTop.next(leaves.next(n)) * r * r;
    });

    // Distant birds: little phrases away from the loop's seam.
    Buffer birds;
    const struct {
        double at, from, to, seconds;
    } calls[] = {
        {1.10, 3600, 4700, 0.07}, {1.26, 3600, 4800, 0.07}, {3.80, 5200, 3900, 0.11},
        {4.02, 4400, 5200, 0.05}, {4.10, 4400, 5200, 0.05}, {4.18, 4400, 5300, 0.05},
        {6.30, 3900, 4600, 0.09}, {6.50, 4600, 3700, 0.12},
    };
    // The first bird starts at 1.10 s and the last ends at 6.62, clear of the 0.6 s crossfade at
    // the head and of the loop's end at 8.0, so none is doubled or cut.
    for (const auto& c : calls)
        mixInto(birds, chirp(c.from, c.to, c.seconds), c.at, 1.0);
    lowpass(birds, 5500);
    mixInto(b, birds, 0, 0.12);

    // A cricket: three-pulse chirps on a 4.6 kHz carrier.
    Sine carrier;
    Buffer cricket = render(1.4, [&](double t) {
        const double inChirp = std::fmod(t, 0.35);
        const double pulse = std::fmod(inChirp, 0.022);
        // Pulses come every 22 ms and sound for 14; the min holds the sine at its zero for the
        // other 8. Three fit into 0.066 s, and the pattern returns every 0.35 s, four times in 1.4
        // s.
        const double on =
            inChirp < 0.066 ? std::pow(std::sin(kPi * std::min(pulse / 0.014, 1.0)), 2) : 0.0;
        return carrier.next(4600) * on * envelope(t, 0.2, 1.4, 0.3);
    });
    mixInto(b, cricket, 5.1, 0.03);
    // Wind and leaves do not repeat, hence the equal-power crossfade, and the level is set by
    // average.
    return finishLoop(b, loop, overlap, true, kBackgroundRms);
}

Buffer machineIdle() {
    const double loop = 3.0, overlap = 0.4;
    const std::uint64_t seed = seedOf("m_idle");
    Noise noise(seed);
    Biquad vacuum(Biquad::Kind::Band, 700, 0.9);
    OnePoleLow rumble(180);
    // Tones are whole cycles of the loop (50 Hz mains hum, a 300 Hz motor whine, a 2 Hz
    // wobble), so they repeat exactly; only the noise leans on the crossfade.
    Buffer b = render(loop + overlap, [&](double t) {
        double hum = 0;
        // Harmonics of 50 Hz up to 1200 Hz. The second and third are set by hand, the others fall
        // off as k to the power 1.3; the phase step 0.7 * k keeps them from all starting at zero
        // together.
        for (int k = 1; k <= 24; ++k) {
            const double g = (k == 2 ? 1.0 : k == 3 ? 0.7 : 0.8 / std::pow(k, 1.3));
            hum += g * std::sin(kTwoPi * 50.0 * k * t + 0.7 * k);
        }
        const double whine = 0.12 * std::sin(kTwoPi * 300 * t) + 0.05 * std::sin(kTwoPi * 600 * t);
        const double wobble = 1.0 + 0.1 * std::sin(kTwoPi * 2.0 * t);
        const double n = noise.white();
        // One suction beat a second, strongest at 0.2, 1.2 and 2.2 s. Squaring narrows it, and the
        // air noise swings between 0.6 and 1.0 of its level. A new loop length must still hold a
        // whole number of these beats.
        const double beat = 0.5 + 0.5 * std::cos(kTwoPi * 1.0 * (t - 0.2));
        return 0.25 * hum * wobble + whine + 0.35 * vacuum.next(n) * (0.6 + 0.4 * beat * beat) +
               0.4 * rumble.next(n);
    });
    lowpass(b, 4000);
    // Plain weights: the tones in head and tail are identical, and equal-power weights would swell
    // them to 1.41 times halfway through the crossfade.
    return finishLoop(b, loop, overlap, false);
}

// Pump strokes: m1 draws in (a falling suck), m2 lets go (a pneumatic puff).
Buffer pump(bool suck) {
    const std::uint64_t seed = seedOf(suck ? "m1" : "m2");
    Noise noise(seed);
    Biquad band(Biquad::Kind::Band, 1500, 2.0);
    Biquad hiss(Biquad::Kind::High, 1500, 0.7);
    Sine thud;
    const double seconds = suck ? 0.5 : 0.42;
    Buffer b = render(seconds, [&](double t) {
        const double n = noise.white();
        if (suck) {
            // The centre falls by equal ratios from 1500 to 350 Hz over 0.32 s, passing about 725
            // Hz halfway, and then stays there.
            band.set(1500 * std::pow(350.0 / 1500.0, std::min(t / 0.32, 1.0)), 2.2);
            // The air stops at 0.42 s of the 0.5 s clip. Under it, a thump drops quickly from 105
            // towards 70 Hz.
            return 0.9 * band.next(n) * envelope(t, 0.06, 0.42, 0.2) +
                   0.6 * thud.next(70 * (1.0 + 0.5 * std::exp(-t / 0.02))) * strike(t, 0.003, 0.06);
        }
        return 0.5 * hiss.next(n) * strike(t, 0.004, 0.07) +
               0.35 * hiss.next(n) * envelope(t - 0.02, 0.02, 0.25, 0.15) * 0.5 +
               0.8 * thud.next(95 * (1.0 + 0.8 * std::exp(-t / 0.015))) * strike(t, 0.002, 0.05);
    });
    lowpass(b, 7000);
    return finishOneShot(b, seconds);
}

// --- the animals' calls ------------------------------------------------------------------

Buffer cow() {
    const std::uint64_t seed = seedOf("cow_start");
    Drift jitter(seed + 1, 8);
    // Three mouth shapes: nearly shut at the start, open for the body of the call, half shut at
    // the end. They differ mostly in how much the upper resonances are heard.
    const Formants closed{260, 900, 2200, 1.0, 0.08, 0.03}, open{430, 820, 2450, 1.0, 0.45, 0.14},
        close{320, 700, 2200, 1.0, 0.2, 0.05};
    Voice v{1.7,
            [&](double t) {
                // curve eases from point to point: up from 92 to 120 Hz in 0.28 s, then down to 80
                // at the end. Vibrato and jitter multiply it, so their depth stays in proportion
                // to the pitch.
                return curve(t, {{0, 92}, {0.28, 120}, {0.9, 112}, {1.45, 88}, {1.7, 80}}) *
                       (1.0 + 0.012 * std::sin(kTwoPi * 4.5 * t) + 0.008 * jitter.next());
            },
            [&](double t) {
                // The mouth opens over 0.35 s, holds, and closes from 1.1 to 1.6 s. smooth clamps
                // negative input to 0, so the second branch starts at fully open and the two meet
                // without a jump.
                return t < 0.35 ? mix(closed, open, smooth(t / 0.35))
                                : mix(open, close, smooth((t - 1.1) / 0.5));
            },
            [](double t) { return envelope(t, 0.2, 1.7, 0.4) * (0.8 + 0.2 * smooth(t / 0.5)); },
            [](double) { return 0.05; },
            2500};
    Buffer b = voice(v, seed);
    lowpass(b, 3500);
    return finishOneShot(b, 1.7);
}

// Bleats: a nasal "meh" shaken by tremolo and vibrato. The goat is higher, faster, edgier.
Buffer bleat(bool goat) {
    const std::uint64_t seed = seedOf(goat ? "goat_start" : "sheep_start");
    Drift jitter(seed + 1, goat ? 14 : 8), shake(seed + 2, 3);
    const double seconds = goat ? 1.1 : 1.3;
    const double rate = goat ? 10.5 : 7.0;
    // Both animals begin with this closed shape and reach their own vowel within 80 ms, which
    // makes the "m" of the bleat.
    const Formants onset{300, 1100, 2400, 1.0, 0.2, 0.08};
    const Formants vowel = goat ? Formants{560, 1850, 2800, 1.0, 0.7, 0.35}
                                : Formants{720, 1300, 2600, 1.0, 0.6, 0.25};
    Voice v{seconds,
            [&, goat](double t) {
                // The last point of each curve sits at that animal's length, so a change to
                // `seconds` needs the curve changed with it.
                const double base = goat ? curve(t, {{0, 380}, {0.12, 480}, {0.8, 445}, {1.1, 360}})
                                         : curve(t, {{0, 245}, {0.1, 300}, {0.9, 285}, {1.3, 220}});
                const double rateNow = rate * (1.0 + 0.1 * shake.next());
                return base * (1.0 + (goat ? 0.035 : 0.02) * std::sin(kTwoPi * rateNow * t) +
                               (goat ? 0.025 : 0.01) * jitter.next());
            },
            [=](double t) { return mix(onset, vowel, smooth(t / 0.08)); },
            [=](double t) {
                // The goat's level swings between 0.45 and 1, 10.5 times a second; the sheep's
                // between 0.65 and 1, 7 times.
                const double trem =
                    1.0 - (goat ? 0.55 : 0.35) * (0.5 + 0.5 * std::sin(kTwoPi * rate * t));
                return envelope(t, 0.05, seconds, 0.25) * trem;
            },
            [goat](double) { return goat ? 0.13 : 0.08; },
            goat ? 5000.0 : 4000.0};
    Buffer b = voice(v, seed);
    // A nasal edge: the resonance of the nose at about 1 kHz.
    Biquad nose(Biquad::Kind::Peak, goat ? 1200 : 950, 2.0, 5.0);
    // Lifts the nasal resonance by 5 dB, about 1.78 times, before the lowpass and the final
    // levelling.
    for (float& s : b)
        s = static_cast<float>(nose.next(s));
    lowpass(b, goat ? 6000 : 5000);
    return finishOneShot(b, seconds);
}

Buffer camel() {
    const std::uint64_t seed = seedOf("camel_start");
    Drift jitter(seed + 1, 15), gurgle(seed + 2, 18), throat(seed + 3, 6);
    const double seconds = 2.0;
    Voice v{
        seconds,
        [&](double t) {
            // The pitch stays under 90 Hz before jitter, and the wandering of up to 8 % makes it
            // growl rather than sing.
            return curve(t, {{0, 70}, {0.5, 86}, {1.4, 66}, {2.0, 55}}) *
                   (1.0 + 0.08 * jitter.next());
        },
        [&](double) {
            // The drift moves the first resonance between 350 and 590 Hz while the upper two stand
            // still. Another drift shakes the level, between 0.1 and 1 of the envelope.
            const double f1 = 470 + 120 * throat.next();
            return Formants{f1, 900, 2300, 1.0, 0.35, 0.1};
        },
        [&](double t) { return envelope(t, 0.2, seconds, 0.45) * (0.55 + 0.45 * gurgle.next()); },
        [](double t) { return 0.15 + 0.1 * smooth((t - 1.2) / 0.6); },
        1800};
    Buffer b = voice(v, seed);
    Noise pick(seed + 4);
    for (int i = 0; i < 9; ++i) {  // the wet gurgle in its throat
        // A bubble starts by 1.6 s at the latest and lasts 0.06 s, so none reaches the end of the
        // 2 s clip.
        mixInto(b, bubble(pick.range(180, 380), pick.range(0.5, 1.2), 0.06, 0.025),
                pick.range(0.35, 1.6), 0.25);
    }
    lowpass(b, 2500);
    return finishOneShot(b, seconds);
}

Buffer elk() {
    const std::uint64_t seed = seedOf("elk_start");
    Drift jitter(seed + 1, 9);
    const double seconds = 2.3;
    // Shared by the growl and the whistle below, so that both climb and fall together and sound
    // like one animal.
    auto pitch = [](double t) {
        return curve(t, {{0, 140}, {0.25, 150}, {0.7, 780}, {1.5, 820}, {2.0, 260}, {2.3, 120}});
    };
    Voice v{seconds,
            [&](double t) {
                return pitch(t) * (1.0 + 0.01 * std::sin(kTwoPi * 5 * t) * smooth((t - 0.7) / 0.3) +
                                   0.006 * jitter.next());
            },
            [](double t) {
                return mix(Formants{500, 1100, 2500, 1.0, 0.4, 0.15},
                           Formants{800, 1500, 2900, 1.0, 0.5, 0.2}, smooth((t - 0.3) / 0.4));
            },
            [](double t) { return envelope(t, 0.08, 2.3, 0.3); },
            [](double t) {
                // Breath grows from 0.08 to 0.23 between 0.5 and 0.8 s and goes back between 1.6
                // and 2.0, following the high part of the call.
                return 0.08 + 0.15 * smooth((t - 0.5) / 0.3) * (1 - smooth((t - 1.6) / 0.4));
            },
            3000};
    Buffer growl = voice(v, seed);
    // The bugle's whistle: nearly pure at the top of its rise.
    Sine whistle, over;
    Drift breathy(seed + 2, 30);
    Buffer b = render(seconds, [&](double t) {
        const double hz =
            pitch(t) * (1.0 + 0.01 * std::sin(kTwoPi * 5 * t) * smooth((t - 0.7) / 0.3));
        // Silent up to 220 Hz and full from 670; at 445 Hz w is 0.5 and, squared below, gives a
        // quarter. The whistle is thus heard at the top, and the low start and end belong to the
        // growl.
        const double w = std::clamp((hz - 220.0) / 450.0, 0.0, 1.0);
        const double tone = whistle.next(hz) + 0.2 * over.next(hz * 2);
        return tone * w * w * (0.9 + 0.1 * breathy.next()) * envelope(t, 0.08, seconds, 0.3);
    });
    // Both buffers are rendered from the same `seconds`, so one index serves both.
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<float>(0.5 * b[i] + 3.0 * growl[i]);
    lowpass(b, 5000);
    return finishOneShot(b, seconds);
}

Buffer horse() {
    const std::uint64_t seed = seedOf("horse_start");
    Drift jitter(seed + 1, 12);
    const double seconds = 1.6;
    Voice v{seconds,
            [&](double t) {
                // The whinny's shake deepens from 3 to 7 % over the first second.
                const double depth = 0.03 + 0.04 * smooth(t / 1.0);
                return curve(t, {{0, 900}, {0.15, 1050}, {0.9, 700}, {1.25, 420}, {1.45, 300}}) *
                       (1.0 + depth * std::sin(kTwoPi * 16 * t) + 0.01 * jitter.next());
            },
            [](double t) {
                return mix(Formants{420, 2200, 3000, 1.0, 0.6, 0.3},
                           Formants{820, 1300, 2700, 1.0, 0.55, 0.2}, smooth((t - 0.2) / 0.9));
            },
            [](double t) {
                // The level shakes at the same 16 Hz as the pitch, dipping to 0.6 where the pitch
                // is highest. The voice ends at 1.4 s, before the clip does, to leave room for the
                // snort.
                return envelope(t, 0.04, 1.4, 0.25) *
                       (1.0 - 0.4 * (0.5 + 0.5 * std::sin(kTwoPi * 16 * t)));
            },
            [](double) { return 0.1; },
            6000};
    Buffer b = voice(v, seed);
    // The closing snort: a fluttering puff through the nostrils.
    Noise noise(seed + 2);
    Biquad nostril(Biquad::Kind::Band, 700, 1.2);
    Buffer snort = render(0.3, [&](double t) {
        const double lips = 0.5 + 0.5 * std::sin(kTwoPi * 32 * t);
        return nostril.next(noise.white()) * lips * envelope(t, 0.03, 0.3, 0.12);
    });
    // Starts while the voice is fading and ends at 1.58 s, within the 1.6 s clip.
    mixInto(b, snort, 1.28, 0.9);
    lowpass(b, 7000);
    return finishOneShot(b, seconds);
}

// --- milk and splashes -------------------------------------------------------------------

Buffer milk(const std::string& name, double centre, double seconds) {
    const std::uint64_t seed = seedOf(name);
    Noise take(seed);
    // The name's seed varies each take: the cow's 2600 Hz and 0.38 s become 2340 to 2860 Hz and
    // 0.32 to 0.42 s. Braces fix the order of the two draws, centre first.
    const Squirt s{centre * take.range(0.9, 1.1), seconds * take.range(0.85, 1.1)};
    // Uses the varied length plus the same 0.08 s that squirt adds, so the drop is not cut off.
    return finishOneShot(squirt(s, seed + 1), s.seconds + 0.08, kStrokePeak);
}

Buffer raspberry(const std::string& name) {
    const std::uint64_t seed = seedOf(name);
    Noise take(seed);
    // Deeper flutter and a strong low band, which milk leaves at zero, make this stream thicker.
    const Squirt s{1900 * take.range(0.9, 1.1), 0.36 * take.range(0.9, 1.1), 0.55, 1.2};
    Buffer b = squirt(s, seed + 1);
    // The squelch: a resonant lowpass wah riding on the stream.
    Drift wah(seed + 2, 11);
    Biquad squelch(Biquad::Kind::Low, 1200, 4);
    for (std::size_t i = 0; i < b.size(); ++i) {
        // The cutoff wanders between 600 and 2000 Hz, and the high q of 4 makes it ring at the
        // cutoff, which gives the squelch.
        if (i % 16 == 0) squelch.set(1300 + 700 * wah.next(), 4);
        b[i] = static_cast<float>(0.5 * b[i] + 0.6 * squelch.next(b[i]));
    }
    for (int i = 0; i < 5; ++i) {
        // Start times depend on the varied stream length, so the bubbles stay with the stream; the
        // last can end 0.03 s after it, inside the 0.1 s added below.
        mixInto(b, bubble(take.range(280, 650), take.range(1.5, 2.5), 0.05, 0.018),
                take.range(0.04, s.seconds - 0.02), 0.3);
    }
    return finishOneShot(b, s.seconds + 0.1, kStrokePeak);
}

Buffer candy(const std::string& name) {
    const std::uint64_t seed = seedOf(name);
    Noise take(seed);
    const Squirt s{2700 * take.range(0.92, 1.08), 0.34 * take.range(0.9, 1.1)};
    Buffer b = squirt(s, seed + 1);
    // Little candy shells ticking against each other.
    for (int i = 0; i < 8; ++i) {
        // Seeds from seed + 10 up keep the shells' noise apart from the streams that squirt draws
        // on from seed + 1.
        Noise grain(seed + 10 + i);
        Biquad shell(Biquad::Kind::Band, take.range(4000, 7000), 6);
        const double ring = take.range(3000, 5500);
        Buffer tick = render(0.09, [&](double t) {
            return (1.6 * shell.next(grain.white()) * strike(t, 0.0003, 0.004) +
                    0.35 * std::sin(kTwoPi * ring * t) * strike(t, 0.001, 0.018)) *
                   envelope(t, 0, 0.09, 0.03);
        });
        // A tick may start as late as the end of the stream; it lasts 0.09 s and so fits the 0.1 s
        // tail.
        mixInto(b, tick, take.range(0.03, s.seconds), take.range(0.25, 0.45));
    }
    return finishOneShot(b, s.seconds + 0.1, kStrokePeak);
}

Buffer splash(const std::string& name) {
    const std::uint64_t seed = seedOf(name);
    Noise take(seed), noise(seed + 1);
    OnePoleLow wet(2200);
    const double seconds = 0.45;
    Buffer b = render(
        seconds, [&](double t) { return 0.45 * wet.next(noise.white()) * strike(t, 0.002, 0.03); });
    mixInto(b, bubble(take.range(340, 480), take.range(1.2, 1.8), 0.13, 0.045), 0.005, 1.0);
    // The bubbly tail: smaller bubbles, higher and fainter as they go.
    double at = take.range(0.05, 0.08);
    // Bubbles follow at random gaps of 25 to 60 ms until 0.36 s, so their number varies by take.
    // Gains run 0.38, 0.30, 0.23 and on. The last ends by 0.43 s, inside the 0.45 s clip.
    for (int i = 0; at < 0.36; ++i) {
        const double gain = 0.38 * std::pow(0.78, i);
        mixInto(b,
                bubble(take.range(600, 1400), take.range(0.7, 2.0), take.range(0.035, 0.07), 0.015),
                at, gain);
        at += take.range(0.025, 0.06);
    }
    lowpass(b, 8000);
    return finishOneShot(b, seconds);
}

}  // namespace

const std::vector<Recipe>& recipes() {
    // Built on the first call and kept, so references to the table and its names stay valid.
    // Building it renders nothing.
    static const std::vector<Recipe> all = [] {
        std::vector<Recipe> r;
        // The loop flag is passed on to the player of the sound and does not shape the samples: a
        // recipe marked as a loop must itself end in finishLoop, as idle and machineIdle do.
        auto add = [&](std::string name, std::function<Buffer()> make, bool loop = false) {
            r.push_back({std::move(name), std::move(make), loop});
        };
        add("click", [] { return click(); });
        add("popOn", [] { return pop(true); });
        add("popOff", [] { return pop(false); });
        add("share", [] { return share(); });
        add("result", [] { return result(); });
        add("level", [] { return level(); });
        add(
            "idle", [] { return idle(); }, true);
        add(
            "m_idle", [] { return machineIdle(); }, true);
        add("m1", [] { return pump(true); });
        add("m2", [] { return pump(false); });

        add("cow_start", [] { return cow(); });
        add("goat_start", [] { return bleat(true); });
        add("sheep_start", [] { return bleat(false); });
        add("camel_start", [] { return camel(); });
        add("elk_start", [] { return elk(); });
        add("horse_start", [] { return horse(); });

        // Each animal's squirt: centre of the hiss (Hz) and length of the stream (s).
        const struct {
            const char* animal;
            double centre, seconds;
        } animals[] = {{"cow", 2600, 0.38},   {"goat", 3300, 0.29}, {"sheep", 3000, 0.32},
                       {"camel", 2100, 0.44}, {"elk", 2400, 0.41},  {"horse", 2000, 0.40}};
        for (const auto& a : animals) {
            for (int take = 1; take <= 3; ++take) {
                const std::string name = std::string(a.animal) + "_milk_" + std::to_string(take);
                // name and a are captured by value, because the function runs long after these
                // loop variables are gone.
                add(name, [name, a] { return milk(name, a.centre, a.seconds); });
            }
        }
        add("malin_1", [] { return raspberry("malin_1"); });
        add("malin_2", [] { return raspberry("malin_2"); });
        add("mandms_1", [] { return candy("mandms_1"); });
        add("mandms_2", [] { return candy("mandms_2"); });
        for (int take = 1; take <= 3; ++take) {
            const std::string name = "splash_" + std::to_string(take);
            add(name, [name] { return splash(name); });
        }
        return r;
    }();
    return all;
}

// Needs the exact name and gives nullopt for an unknown one. Every call synthesises the sound
// again, so a caller that plays it often should keep the result.
std::optional<Sound> render(std::string_view name) {
    for (const Recipe& recipe : recipes()) {
        if (recipe.name == name) return Sound{recipe.name, recipe.make(), recipe.loop};
    }
    return std::nullopt;
}

// Renders the whole table in its order, so the results line up with recipes().
std::vector<Sound> renderAll() {
    std::vector<Sound> all;
    for (const Recipe& recipe : recipes())
        all.push_back({recipe.name, recipe.make(), recipe.loop});
    return all;
}

}  // namespace soundgen
