// Two short music loops. Notes are written into a ring, so whatever rings past the end of the
// loop sounds again at its start, exactly as it will when the loop repeats.
#include <array>
#include <cmath>
#include <cstdint>

#include "demo_media.hpp"

namespace media {

using namespace synth;

namespace {
constexpr double kRate = kSampleRate;

// AddNote switches on this twice, once for the envelope times and once for the waveform. A new
// tone needs a case in both: without the second, `v` stays 0 and the note is silent.
enum class Tone { Bass, Pad, Pluck, Keys, Lead };

// Adds one note at `start` seconds lasting `length` seconds (its release rings on after).
void AddNote(Buffer& ring, double start, double length, int midi, double gain, Tone tone) {
    const double hz = MidiToHz(midi);
    // `tail` is how long past `length` the note is still computed; whatever sounds after that is
    // cut off. Each tone's tail is at least five times its release (0.3 s to 0.06 s for the bass),
    // so a longer release needs a longer tail.
    double attack = 0.005, release = 0.08, tail = 0.5;
    switch (tone) {
        case Tone::Bass: attack = 0.004; release = 0.06; tail = 0.3; break;
        case Tone::Pad: attack = 0.35; release = 0.5; tail = 2.5; break;
        case Tone::Pluck: attack = 0.002; release = 0.05; tail = 0.6; break;
        case Tone::Keys: attack = 0.003; release = 0.3; tail = 1.5; break;
        case Tone::Lead: attack = 0.02; release = 0.12; tail = 0.6; break;
    }
    // Rounded to the nearest sample. The index may run past the ring's end and is handed on
    // unreduced, as AddRing does the wrapping.
    const auto first = static_cast<std::int64_t>(std::llround(start * kRate));
    const auto count = static_cast<std::int64_t>((length + tail) * kRate);
    for (std::int64_t j = 0; j < count; ++j) {
        const double t = static_cast<double>(j) / kRate;
        const double cycles = hz * t;
        double v = 0;
        switch (tone) {
            case Tone::Bass:
                v = Note(t, attack, length, release) * (Harmonics(cycles, hz, 6, 1.6, false, kRate) * 0.8);
                break;
            case Tone::Pad:
                // The second partial is at 2.003 times the pitch, not 2, so it slides slowly
                // against the others: at 110 Hz by 0.33 of a cycle a second, which keeps a held
                // chord moving.
                v = Note(t, attack, length, release) *
                    (std::sin(kTwoPi * cycles) + 0.3 * std::sin(kTwoPi * 2.003 * cycles) + 0.15 * std::sin(kTwoPi * 3 * cycles));
                break;
            case Tone::Pluck:
                // Strike gets the attack and Note an attack of 0, so the onset is shaped once and
                // not twice.
                v = Strike(t, attack, 0.12) * Harmonics(cycles, hz, 7, 1.3, true, kRate) * Note(t, 0, length, release);
                break;
            case Tone::Keys: {
                // Two-operator FM: a bell-ish attack that mellows.
                const double index = 1.6 * Decay(t, 0.25);
                v = Strike(t, attack, 0.9) * std::sin(kTwoPi * cycles + index * std::sin(kTwoPi * cycles)) *
                    Note(t, 0, length, release);
                break;
            }
            case Tone::Lead: {
                const double vibrato = t > 0.15 ? 0.004 * std::sin(kTwoPi * 5.5 * t) : 0;
                v = Note(t, attack, length, release) * Harmonics(cycles * (1 + vibrato), hz, 5, 1.2, true, kRate);
                break;
            }
        }
        AddRing(ring, first + j, gain * v);
    }
}

void Kick(Buffer& ring, double start, double gain) {
    const auto first = static_cast<std::int64_t>(std::llround(start * kRate));
    double phase = 0;
    for (std::int64_t j = 0; j < static_cast<std::int64_t>(0.35 * kRate); ++j) {
        const double t = static_cast<double>(j) / kRate;
        // The pitch falls from about 130 Hz towards 45 Hz, so the phase is summed sample by
        // sample, in cycles. Multiplying the current pitch by `t` would also rescale the cycles
        // already played and bend the sweep.
        phase += (45 + 85 * Decay(t, 0.03)) / kRate;
        AddRing(ring, first + j, gain * Strike(t, 0.001, 0.12) * std::sin(kTwoPi * phase));
    }
}

// Noise hits share one noise table per loop so that a given hit sounds the same each time.
void NoiseHit(Buffer& ring, const Buffer& noise, double start, double tau, double toneHz, double toneGain, double gain) {
    const auto first = static_cast<std::int64_t>(std::llround(start * kRate));
    const auto count = static_cast<std::int64_t>(tau * 8 * kRate);
    for (std::int64_t j = 0; j < count; ++j) {
        const double t = static_cast<double>(j) / kRate;
        // Read at the ring position, not from the table's start, so hits on different beats get
        // different noise. The modulo lets a hit near the end read on from the front; the table
        // must not be empty, nor `start` negative. With `toneHz` 0 the sine adds nothing.
        const double v = noise[static_cast<std::size_t>((first + j) % static_cast<std::int64_t>(noise.size()))] +
                         toneGain * std::sin(kTwoPi * toneHz * t);
        AddRing(ring, first + j, gain * Decay(t, tau) * v);
    }
}

// The root is kept apart from the chord because the bass lines add semitone steps to it, while the
// chord may be in any inversion: F is root 41 under 57 60 65 69, which is A C F A.
struct Chord {
    int root;                 // MIDI note of the bass
    std::array<int, 4> notes; // MIDI notes of the chord, low to high
};

// `b` must be at least as long as `a`, whose length sets the result. The sum isn't clipped and can
// pass 1, so both callers normalize it.
Buffer Mix(const Buffer& a, double ga, const Buffer& b, double gb) {
    Buffer m(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) m[i] = static_cast<float>(ga * a[i] + gb * b[i]);
    return m;
}
}  // namespace

Buffer Music1() {
    // 120 bpm, four bars of 4/4: Am  F  C  G.
    const double beat = 0.5;
    const std::size_t n = static_cast<std::size_t>(16 * beat * kRate);
    static const Chord chords[] = {{45, {57, 60, 64, 69}}, {41, {57, 60, 65, 69}}, {48, {55, 60, 64, 67}}, {43, {55, 59, 62, 67}}};
    Buffer tonal(n), drums(n);
    Buffer snareNoise = WhiteNoise(n, 0xA11);
    Biquad::BandPass(2200, 0.7, kRate).RunRing(snareNoise);
    Buffer hatNoise = WhiteNoise(n, 0xA12);
    Biquad::HighPass(7000, 0.7, kRate).RunRing(hatNoise);
    static const int arp[] = {0, 1, 2, 3, 2, 1, 2, 3};
    // Semitones above the bar's root. Over Am (root 45) they give 45 45 57 45 45 57 52 45.
    static const int bassSteps[] = {0, 0, 12, 0, 0, 12, 7, 0};
    for (int bar = 0; bar < 4; ++bar) {
        const Chord& c = chords[bar];
        const double t0 = bar * 4 * beat;
        // The three lowest chord notes, an octave down. The last bar's pad starts at 6 s and is
        // written up to 10.2 s in an 8 s ring, so its final 2.2 s lie under the first bar.
        for (int k = 0; k < 3; ++k) AddNote(tonal, t0, 4 * beat - 0.3, c.notes[static_cast<std::size_t>(k)] - 12, 0.1, Tone::Pad);
        for (int e = 0; e < 8; ++e)
            AddNote(tonal, t0 + e * beat / 2, beat / 2 * 0.7, c.root + bassSteps[e], 0.3, Tone::Bass);
        for (int s = 0; s < 16; ++s)
            AddNote(tonal, t0 + s * beat / 4, beat / 4 * 0.5, c.notes[static_cast<std::size_t>(arp[s % 8])] + 12, s % 4 == 0 ? 0.12 : 0.08,
                    Tone::Pluck);
        for (int b = 0; b < 4; ++b) {
            const double tb = t0 + b * beat;
            if (b % 2 == 0) Kick(drums, tb, 0.9);
            if (b % 2 == 1) NoiseHit(drums, snareNoise, tb, 0.06, 185, 0.4, 0.5);
            NoiseHit(drums, hatNoise, tb, 0.012, 0, 0, 0.25);
            NoiseHit(drums, hatNoise, tb + beat / 2, 0.01, 0, 0, 0.18);
        }
    }
    // A short lead phrase over the last two bars.
    static const int phrase[] = {76, 74, 72, 71, 72, 74, 76, 79};
    for (int k = 0; k < 8; ++k) AddNote(tonal, 8 * beat + k * beat, beat * 0.85, phrase[k], 0.09, Tone::Lead);
    // Done before the mix, so the 6 kHz cut softens the notes but leaves the hats, which were
    // high-passed at 7 kHz, alone.
    Biquad::LowPass(6000, 0.7, kRate).RunRing(tonal);
    Buffer m = Mix(tonal, 1.0, drums, 0.8);
    Normalize(m, 0.85);
    return m;
}

Buffer Music2() {
    // 96 bpm, four bars: Dm7  G7  Bbmaj7  C, keys and a walking bass, brushed drums.
    const double beat = 60.0 / 96.0;
    const std::size_t n = static_cast<std::size_t>(16 * beat * kRate);
    static const Chord chords[] = {{38, {57, 60, 62, 65}}, {43, {55, 59, 62, 65}}, {46, {57, 58, 62, 65}}, {48, {55, 60, 64, 67}}};
    // Semitones above the root, one row per bar and one step per beat: the first bar walks 38 41
    // 43 45.
    static const int walk[4][4] = {{0, 3, 5, 7}, {0, 4, 7, 5}, {0, 2, 4, 7}, {0, 7, 5, 2}};
    Buffer tonal(n), drums(n);
    Buffer brush = WhiteNoise(n, 0xB21);
    Biquad::BandPass(3500, 0.6, kRate).RunRing(brush);
    for (int bar = 0; bar < 4; ++bar) {
        const Chord& c = chords[bar];
        const double t0 = bar * 4 * beat;
        // Keys: the chord on beat 1 and a pushed stab on the "and" of 2.
        for (int k = 0; k < 4; ++k) {
            const int note = c.notes[static_cast<std::size_t>(k)];
            // Held for 1.4 beats, so it lets go just before the stab at 1.5 beats, though its
            // release rings on beneath it.
            AddNote(tonal, t0, 1.4 * beat, note, 0.09, Tone::Keys);
            AddNote(tonal, t0 + 1.5 * beat, 0.6 * beat, note, 0.06, Tone::Keys);
        }
        for (int b = 0; b < 4; ++b) AddNote(tonal, t0 + b * beat, beat * 0.8, c.root + walk[bar][b], 0.32, Tone::Bass);
        for (int b = 0; b < 4; ++b) {
            const double tb = t0 + b * beat;
            if (b == 0 || b == 2) Kick(drums, tb, b == 0 ? 0.8 : 0.6);
            if (b % 2 == 1) NoiseHit(drums, brush, tb, 0.09, 0, 0, 0.45);
            NoiseHit(drums, brush, tb + beat * 2 / 3, 0.02, 0, 0, 0.15);  // swung ride
        }
    }
    // One entry per beat; 0 is a rest. It is tested before the octave is added, since afterwards
    // it would pass as note 12.
    static const int melody[] = {74, 77, 76, 74, 72, 74, 69, 0, 70, 72, 74, 77, 76, 72, 74, 0};
    for (int k = 0; k < 16; ++k)
        if (melody[k]) AddNote(tonal, k * beat, beat * 0.9, melody[k] + 12, 0.05, Tone::Pluck);
    Biquad::LowPass(5000, 0.7, kRate).RunRing(tonal);
    Buffer m = Mix(tonal, 1.0, drums, 0.7);
    Normalize(m, 0.85);
    return m;
}

// The flag is true for the sounds built to repeat and false for the one-shots. Each call renders
// everything anew. Pushing the entries one at a time lets each temporary be moved in, where a
// braced list for the vector would copy the sample buffers.
std::vector<MediaFile> AllMedia() {
    std::vector<MediaFile> files;
    files.push_back({"engine_loop", EngineLoop(), true});
    files.push_back({"gear_shift", GearShift(), false});
    files.push_back({"skid_loop", SkidLoop(), true});
    files.push_back({"crash_1", Crash1(), false});
    files.push_back({"crash_2", Crash2(), false});
    files.push_back({"music_1", Music1(), true});
    files.push_back({"music_2", Music2(), true});
    files.push_back({"ambient_wind", WindLoop(), true});
    files.push_back({"bird_1", BirdCall1(), false});
    files.push_back({"bird_2", BirdCall2(), false});
    files.push_back({"bird_3", BirdCall3(), false});
    files.push_back({"ambient_brook", BrookLoop(), true});
    files.push_back({"ambient_bed", AmbientBed(), true});
    return files;
}

}  // namespace media
