#pragma once
// Small, deterministic building blocks for the demo's generated sounds: a seeded noise source,
// envelopes, oscillators and filters. Loops are made seamless by construction: periodic parts
// use whole numbers of cycles per loop, notes write into a ring so their tails wrap to the
// start, and filters run twice round the ring so their state at the seam is the state they
// would have there in an endless loop.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace synth {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2 * kPi;

using Buffer = std::vector<float>;

// SplitMix64: the same numbers on every machine and compiler.
class Noise {
public:
    explicit Noise(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform in [-1, 1).
    double Signed() { return Unit() * 2 - 1; }
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

private:
    std::uint64_t state_;
};

inline Buffer WhiteNoise(std::size_t samples, std::uint64_t seed) {
    Noise n(seed);
    Buffer b(samples);
    for (float& v : b) v = static_cast<float>(n.Signed());
    return b;
}

// An exponential decay with time constant `tau` seconds; 0 before the start.
inline double Decay(double t, double tau) { return t < 0 ? 0 : std::exp(-t / tau); }

// A short linear attack into an exponential decay.
inline double Strike(double t, double attack, double tau) {
    if (t < 0) return 0;
    return t < attack ? t / attack : std::exp(-(t - attack) / tau);
}

// Attack, hold at 1 until `length`, then an exponential release.
inline double Note(double t, double attack, double length, double release) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    if (t < length) return 1;
    return std::exp(-(t - length) / release);
}

// A band-limited sum of harmonics with amplitudes 1/h^rolloff, skipping even ones when `oddOnly`.
inline double Harmonics(double phaseCycles, double frequency, int maxHarmonics, double rolloff, bool oddOnly,
                        double sampleRate) {
    double sum = 0;
    for (int h = 1; h <= maxHarmonics; ++h) {
        if (oddOnly && h % 2 == 0) continue;
        if (h * frequency > sampleRate * 0.45) break;
        sum += std::sin(kTwoPi * h * phaseCycles) / std::pow(h, rolloff);
    }
    return sum;
}

inline double MidiToHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A biquad (RBJ cookbook) run once over a buffer, or twice round it as a ring.
class Biquad {
public:
    static Biquad LowPass(double cutoff, double q, double sampleRate) { return Make(0, cutoff, q, sampleRate); }
    static Biquad HighPass(double cutoff, double q, double sampleRate) { return Make(1, cutoff, q, sampleRate); }
    static Biquad BandPass(double centre, double q, double sampleRate) { return Make(2, centre, q, sampleRate); }

    double Process(double x) {
        double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }
    void Run(Buffer& b) {
        for (float& v : b) v = static_cast<float>(Process(v));
    }
    // Filters a loop: a first pass round the ring settles the state, the second writes.
    void RunRing(Buffer& b) {
        Buffer in = b;
        for (float v : in) Process(v);
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<float>(Process(in[i]));
    }

private:
    static Biquad Make(int kind, double f, double q, double sampleRate) {
        const double w = kTwoPi * f / sampleRate;
        const double alpha = std::sin(w) / (2 * q);
        const double c = std::cos(w);
        double b0 = 0, b1 = 0, b2 = 0;
        if (kind == 0) {
            b0 = (1 - c) / 2;
            b1 = 1 - c;
            b2 = (1 - c) / 2;
        } else if (kind == 1) {
            b0 = (1 + c) / 2;
            b1 = -(1 + c);
            b2 = (1 + c) / 2;
        } else {
            b0 = alpha;
            b2 = -alpha;
        }
        const double a0 = 1 + alpha;
        Biquad q2;
        q2.b0_ = b0 / a0;
        q2.b1_ = b1 / a0;
        q2.b2_ = b2 / a0;
        q2.a1_ = -2 * c / a0;
        q2.a2_ = (1 - alpha) / a0;
        return q2;
    }
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Adds `value` at sample `i` of a ring (index taken modulo its size).
inline void AddRing(Buffer& b, std::int64_t i, double value) {
    const auto n = static_cast<std::int64_t>(b.size());
    b[static_cast<std::size_t>(((i % n) + n) % n)] += static_cast<float>(value);
}

// Scales the buffer so its largest absolute sample is `peak`.
inline void Normalize(Buffer& b, double peak) {
    double m = 0;
    for (float v : b) m = std::max(m, static_cast<double>(std::fabs(v)));
    if (m <= 0) return;
    const double k = peak / m;
    for (float& v : b) v = static_cast<float>(v * k);
}

// Fades the first `in` and last `out` seconds of a one-shot to silence (no clicks).
inline void FadeEdges(Buffer& b, double in, double out, double sampleRate) {
    const auto n = b.size();
    const auto fi = static_cast<std::size_t>(in * sampleRate);
    const auto fo = static_cast<std::size_t>(out * sampleRate);
    for (std::size_t i = 0; i < fi && i < n; ++i) b[i] = static_cast<float>(b[i] * (static_cast<double>(i) / fi));
    for (std::size_t i = 0; i < fo && i < n; ++i) {
        const double g = static_cast<double>(i) / fo;
        b[n - 1 - i] = static_cast<float>(b[n - 1 - i] * g * g);
    }
}

}  // namespace synth
