// Ambience: bird calls for the woods, a brook for the valley and a low bed under everything.
// The wind on the hills is in demo_sounds.cpp.
#include <cmath>
#include <cstdint>

#include "demo_media.hpp"

namespace media {

using namespace synth;

namespace {
constexpr double kRate = kSampleRate;

std::size_t Samples(double seconds) { return static_cast<std::size_t>(std::llround(seconds * kRate)); }

// One syllable of a call: a sine gliding from `fromHz` to `toHz` (with a little second
// harmonic) under a smooth bell envelope.
struct Syllable {
    double start, length, fromHz, toHz, gain;
};

void AddSyllable(Buffer& b, const Syllable& s) {
    const auto first = static_cast<std::size_t>(s.start * kRate);
    const auto count = static_cast<std::size_t>(s.length * kRate);
    double phase = 0;
    for (std::size_t j = 0; j < count && first + j < b.size(); ++j) {
        const double u = static_cast<double>(j) / static_cast<double>(count);  // 0 .. 1 through the syllable
        const double hz = s.fromHz + (s.toHz - s.fromHz) * u * u * (3 - 2 * u);
        phase += hz / kRate;
        const double bell = std::sin(kPi * u) * std::sin(kPi * u);
        b[first + j] += static_cast<float>(s.gain * bell * (std::sin(kTwoPi * phase) + 0.15 * std::sin(kTwoPi * 2 * phase)));
    }
}

Buffer Call(double seconds, const Syllable* syllables, int count) {
    Buffer b(Samples(seconds));
    for (int i = 0; i < count; ++i) AddSyllable(b, syllables[i]);
    Biquad::HighPass(1200, 0.7, kRate).Run(b);
    Normalize(b, 0.6);
    FadeEdges(b, 0.002, 0.02, kRate);
    return b;
}
}  // namespace

Buffer BirdCall1() {
    // Four quick rising chirps, the last held a little longer.
    static const Syllable s[] = {{0.02, 0.07, 2600, 4200, 1.0},
                                 {0.13, 0.07, 2700, 4300, 0.9},
                                 {0.24, 0.07, 2800, 4400, 0.85},
                                 {0.36, 0.14, 3000, 4600, 0.8}};
    return Call(0.6, s, 4);
}

Buffer BirdCall2() {
    // A falling two-note whistle, then a short trill.
    Syllable s[10] = {{0.02, 0.22, 3600, 3200, 1.0}, {0.28, 0.25, 2900, 2500, 0.9}};
    for (int k = 0; k < 8; ++k) s[2 + k] = {0.6 + k * 0.045, 0.035, 4200, 3700, 0.5 - k * 0.03};
    return Call(1.0, s, 10);
}

Buffer BirdCall3() {
    // A warble: alternating high and low syllables.
    Syllable s[7];
    for (int k = 0; k < 7; ++k) {
        const bool high = k % 2 == 0;
        s[k] = {0.02 + k * 0.09, 0.075, high ? 3400.0 : 2200.0, high ? 2800.0 : 2700.0, 0.7 + 0.3 * (high ? 1 : 0)};
    }
    return Call(0.75, s, 7);
}

Buffer BrookLoop() {
    // Rushing water is band-limited noise with a slow waver; the bubbles are short sine blips
    // that rise in pitch as they burst. Everything wraps round the ring, so the loop is seamless.
    const double length = 6.0;
    const std::size_t n = Samples(length);
    Buffer rush = WhiteNoise(n, 0xB0C1);
    Biquad::BandPass(700, 0.5, kRate).RunRing(rush);
    Buffer hiss = WhiteNoise(n, 0xB0C2);
    Biquad::BandPass(2600, 0.9, kRate).RunRing(hiss);
    Buffer b(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double waver = 0.8 + 0.2 * std::sin(kTwoPi * 3 / length * t) * std::sin(kTwoPi * 5 / length * t + 0.4);
        b[i] = static_cast<float>(waver * (rush[i] + 0.35 * hiss[i]));
    }
    Noise rng(0xB0C3);
    for (int k = 0; k < 140; ++k) {
        const double at = rng.Range(0, length);
        const double hz = rng.Range(500, 1400);
        const double tau = rng.Range(0.004, 0.012);
        const double gain = rng.Range(0.15, 0.5);
        const auto first = static_cast<std::int64_t>(at * kRate);
        double phase = 0;
        for (std::int64_t j = 0; j < static_cast<std::int64_t>(tau * 6 * kRate); ++j) {
            const double u = static_cast<double>(j) / kRate;
            phase += hz * (1 + 0.6 * u / (tau * 6)) / kRate;
            AddRing(b, first + j, gain * Strike(u, 0.0008, tau) * std::sin(kTwoPi * phase));
        }
    }
    Biquad::HighPass(60, 0.7, kRate).RunRing(b);
    Normalize(b, 0.6);
    return b;
}

Buffer AmbientBed() {
    // A soft, low air under the whole world: dark noise swelling in whole cycles of the loop.
    const double length = 8.0;
    const std::size_t n = Samples(length);
    Buffer low = WhiteNoise(n, 0xBED1);
    Biquad::LowPass(220, 0.6, kRate).RunRing(low);
    Biquad::LowPass(220, 0.6, kRate).RunRing(low);
    Buffer air = WhiteNoise(n, 0xBED2);
    Biquad::BandPass(600, 0.7, kRate).RunRing(air);
    Buffer b(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double swell = 0.75 + 0.25 * std::sin(kTwoPi * 1 / length * t + 0.3);
        const double breath = 0.5 + 0.5 * std::sin(kTwoPi * 2 / length * t + 2.1);
        b[i] = static_cast<float>(swell * low[i] + 0.12 * breath * air[i]);
    }
    Biquad::HighPass(30, 0.7, kRate).RunRing(b);
    Normalize(b, 0.5);
    return b;
}

}  // namespace media
