// Engine, gear shift, skid and crash sounds.
#include <cmath>
#include <cstdint>

#include "demo_media.hpp"

namespace media {

using namespace synth;

namespace {
constexpr double kRate = kSampleRate;

std::size_t Samples(double seconds) { return static_cast<std::size_t>(std::llround(seconds * kRate)); }

// A decaying partial: amplitude × decay × sine, from `start` seconds on.
double Partial(double t, double start, double hz, double tau, double amplitude, double phase = 0) {
    const double u = t - start;
    return u < 0 ? 0 : amplitude * Decay(u, tau) * std::sin(kTwoPi * hz * u + phase);
}

// A hit: a falling thump, a noise burst and a set of inharmonic partials.
struct Hit {
    double start, thumpHz, thumpTau, gain;
};
}  // namespace

Buffer EngineLoop() {
    // One second holds exactly 40 firing cycles, so every periodic part closes on itself.
    const std::size_t n = Samples(1.0);
    const int cycles = static_cast<int>(kEngineFiringHz);
    const double period = 1.0 / kEngineFiringHz;
    Noise rng(0xE61E);
    std::vector<double> offset(static_cast<std::size_t>(cycles)), strength(offset.size());
    for (std::size_t k = 0; k < offset.size(); ++k) {
        offset[k] = rng.Range(-0.0004, 0.0004);  // uneven firing
        strength[k] = rng.Range(0.85, 1.1);
    }
    Buffer noise = WhiteNoise(n, 0xE61F);
    Biquad::BandPass(900, 0.8, kRate).RunRing(noise);

    Buffer b(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0.22 * std::sin(kTwoPi * kEngineFiringHz * t) + 0.1 * std::sin(kTwoPi * 2 * kEngineFiringHz * t + 0.7) +
                   0.025 * std::sin(kTwoPi * 720 * t);  // valve train whine
        // The last three firings still ring; their times wrap round the loop.
        const int current = static_cast<int>(std::floor(t / period));
        for (int back = 0; back < 3; ++back) {
            const int k = ((current - back) % cycles + cycles) % cycles;
            double tau = t - (k * period + offset[static_cast<std::size_t>(k)]);
            if (tau < 0) tau += 1.0;
            if (tau >= 1.0) tau -= 1.0;
            const double s = strength[static_cast<std::size_t>(k)];
            v += s * (0.9 * Strike(tau, 0.0006, 0.007) * std::sin(kTwoPi * 115 * tau) +
                      0.45 * Strike(tau, 0.0003, 0.0035) * std::sin(kTwoPi * 390 * tau + 1.1) +
                      0.5 * Decay(tau, 0.004) * noise[i]);
        }
        b[i] = static_cast<float>(v);
    }
    Biquad::LowPass(2800, 0.7, kRate).RunRing(b);
    Biquad::HighPass(15, 0.7, kRate).RunRing(b);  // the pulses are one-sided: take out their offset
    Normalize(b, 0.8);
    return b;
}

Buffer GearShift() {
    const std::size_t n = Samples(0.3);
    Buffer noise = WhiteNoise(n, 0x6EA5);
    Biquad::BandPass(2400, 1.5, kRate).Run(noise);
    Buffer b(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = Partial(t, 0.0, 72, 0.035, 0.9) + 0.8 * Strike(t, 0.0005, 0.006) * noise[i];
        // The selector drum's click, then the dog engaging a little later.
        v += Partial(t, 0.002, 1250, 0.018, 0.35) + Partial(t, 0.002, 2310, 0.012, 0.25, 0.4) +
             Partial(t, 0.002, 3470, 0.008, 0.15, 1.3);
        v += Partial(t, 0.055, 95, 0.025, 0.5) + Partial(t, 0.056, 1780, 0.01, 0.22) +
             0.35 * Strike(t - 0.055, 0.0005, 0.004) * noise[i];
        b[i] = static_cast<float>(v);
    }
    Normalize(b, 0.7);
    FadeEdges(b, 0.001, 0.05, kRate);
    return b;
}

Buffer SkidLoop() {
    // 1.5 s: the squeal's carrier makes 1425 cycles and its wobble 2, so both close the loop.
    const double length = 1.5;
    const std::size_t n = Samples(length);
    Buffer hiss = WhiteNoise(n, 0x5C1D);
    Biquad::BandPass(1800, 2.5, kRate).RunRing(hiss);
    Buffer rumble = WhiteNoise(n, 0x5C1E);
    Biquad::LowPass(300, 0.7, kRate).RunRing(rumble);
    Buffer b(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double wobble = std::sin(kTwoPi * (2 / length) * t);
        const double phase = 950 * t + 18 * wobble / kTwoPi;  // in cycles
        const double level = 0.75 + 0.25 * std::sin(kTwoPi * (3 / length) * t + 0.5);
        double v = level * (0.55 * std::sin(kTwoPi * phase) + 0.18 * std::sin(kTwoPi * 2 * phase + 0.3));
        v += 1.6 * hiss[i] + 0.8 * rumble[i];
        b[i] = static_cast<float>(v);
    }
    Normalize(b, 0.7);
    return b;
}

namespace {
// Inharmonic ringing of a struck panel or frame; `seed` picks the amplitudes and phases.
double Ring(double t, double start, const double* hz, int count, double tau, double gain, std::uint64_t seed) {
    Noise rng(seed);
    double v = 0;
    for (int k = 0; k < count; ++k) {
        // One draw per statement: the order of evaluation of arguments is up to the compiler.
        const double a = rng.Range(0.4, 1.0) / (1 + k * 0.4);
        const double decay = tau * rng.Range(0.6, 1.2);
        const double phase = rng.Range(0, kTwoPi);
        v += Partial(t, start, hz[k], decay, a * gain, phase);
    }
    return v;
}
}  // namespace

Buffer Crash1() {
    const std::size_t n = Samples(1.4);
    Buffer burst = WhiteNoise(n, 0xC4A1);
    Biquad::LowPass(3500, 0.7, kRate).Run(burst);
    Buffer scrape = WhiteNoise(n, 0xC4A2);
    Biquad::BandPass(2600, 3, kRate).Run(scrape);
    static const double metal[] = {420, 1130, 1870, 2650, 3720, 5110};
    static const Hit hits[] = {{0.0, 58, 0.09, 1.0}, {0.18, 70, 0.06, 0.55}, {0.37, 82, 0.05, 0.35}, {0.62, 90, 0.04, 0.22}};
    Buffer b(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0;
        for (const Hit& h : hits) {
            const double u = t - h.start;
            if (u < 0) continue;
            // The thump falls in pitch as the body settles.
            const double hz = h.thumpHz * (1 + 0.6 * Decay(u, 0.03));
            v += h.gain * (Decay(u, h.thumpTau) * std::sin(kTwoPi * hz * u) + 0.9 * Strike(u, 0.001, 0.05) * burst[i]);
            v += Ring(t, h.start, metal, 6, 0.35, 0.35 * h.gain, 0xB0 + static_cast<std::uint64_t>(h.start * 100));
        }
        // Sliding along the ground after the bounces, with a rough grain.
        const double slide = t < 0.4 ? 0 : std::sin(kPi * std::min(1.0, (t - 0.4) / 0.9));
        const double grain = 0.6 + 0.4 * std::sin(kTwoPi * 23 * t) * std::sin(kTwoPi * 7 * t);
        v += 0.9 * slide * grain * scrape[i];
        b[i] = static_cast<float>(v);
    }
    Normalize(b, 0.9);
    FadeEdges(b, 0.0005, 0.15, kRate);
    return b;
}

Buffer Crash2() {
    const std::size_t n = Samples(1.1);
    Buffer crunch(n);
    Noise rng(0xC4B1);
    // A dense shower of small cracks over the first 0.3 s, thinning out.
    for (int k = 0; k < 260; ++k) {
        const double at = 0.3 * std::pow(rng.Unit(), 1.8);
        const auto i = static_cast<std::size_t>(at * kRate);
        const double a = rng.Range(0.3, 1.0) * (1 - at / 0.35);
        for (std::size_t j = 0; j < 40 && i + j < n; ++j) crunch[i + j] += static_cast<float>(a * rng.Signed() * std::exp(-static_cast<double>(j) / 8));
    }
    Biquad::BandPass(1500, 0.9, kRate).Run(crunch);
    Buffer body = WhiteNoise(n, 0xC4B2);
    Biquad::LowPass(900, 0.7, kRate).Run(body);
    static const double plastic[] = {310, 740, 1320, 2050};
    static const double tinkle[] = {4100, 5230, 6180, 7350};
    Buffer b(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 2.2 * crunch[i];
        v += Decay(t, 0.07) * std::sin(kTwoPi * 80 * (1 + 0.4 * Decay(t, 0.02)) * t) + 0.8 * Strike(t, 0.001, 0.08) * body[i];
        v += Ring(t, 0.0, plastic, 4, 0.08, 0.5, 0xD1);
        v += Ring(t, 0.24, tinkle, 4, 0.25, 0.12, 0xD2) + Ring(t, 0.41, tinkle, 4, 0.2, 0.07, 0xD3);
        v += Decay(t - 0.33, 0.05) * (t > 0.33 ? 0.5 * std::sin(kTwoPi * 120 * (t - 0.33)) : 0);  // a part lands
        b[i] = static_cast<float>(v);
    }
    Normalize(b, 0.9);
    FadeEdges(b, 0.0005, 0.12, kRate);
    return b;
}

Buffer WindLoop() {
    // Low, slowly swelling noise; the swell makes two and three cycles per loop.
    const double length = 6.0;
    const std::size_t n = Samples(length);
    Buffer low = WhiteNoise(n, 0x3111);
    Biquad::LowPass(420, 0.6, kRate).RunRing(low);
    Buffer gust = WhiteNoise(n, 0x3112);
    Biquad::BandPass(900, 1.2, kRate).RunRing(gust);
    Buffer b(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double swell = 0.6 + 0.25 * std::sin(kTwoPi * 2 / length * t) + 0.15 * std::sin(kTwoPi * 3 / length * t + 1.2);
        const double gusts = std::max(0.0, std::sin(kTwoPi * 3 / length * t - 0.8));
        b[i] = static_cast<float>(swell * low[i] + 0.5 * gusts * gusts * gust[i]);
    }
    Normalize(b, 0.5);
    return b;
}

}  // namespace media
