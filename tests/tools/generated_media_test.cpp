// The committed demo clips: they load, have the stated lengths, sit at sane levels, loops
// close on themselves without a click and one-shots start and end in silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_clip_file.hpp"

namespace {

// Loads each clip named in a table from the source tree's audio folder and measures its samples.
// The table gives the file name, which must also be the clip's name, the length, and whether the
// clip loops. That last flag picks the check at the ends: a loop is compared across its seam with
// its own interior, while a one-shot must begin and end near zero. A last test measures the firing
// rate of the engine loop by correlating it with itself.
struct Expected {
    const char* name;
    double seconds;
    bool loops;
};

constexpr Expected kMedia[] = {
    {"engine_loop", 1.0, true}, {"gear_shift", 0.3, false}, {"skid_loop", 1.5, true},   {"crash_1", 1.4, false},
    {"crash_2", 1.1, false},    {"music_1", 8.0, true},     {"music_2", 10.0, true},    {"ambient_wind", 6.0, true},
    {"bird_1", 0.6, false},     {"bird_2", 1.0, false},     {"bird_3", 0.75, false},    {"ambient_brook", 6.0, true},
    {"ambient_bed", 8.0, true},
};

// Reads channel 0 alone, which is the whole signal because the clips are required to be mono.
std::vector<float> Samples(const engine::AudioClip& clip) {
    std::vector<float> s(static_cast<std::size_t>(clip.Samples()));
    for (int i = 0; i < clip.Samples(); ++i) s[static_cast<std::size_t>(i)] = clip.Sample(i, 0);
    return s;
}

// The q-quantile of the values (0 <= q <= 1).
float Quantile(std::vector<float> v, double q) {
    // The index is rounded down, so 101 values at q = 0.995 give k = 99. The values must not be
    // empty, or size() − 1 would wrap round. They are taken by copy because nth_element reorders
    // them.
    const auto k = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

TEST(GeneratedMedia, EveryClipLoadsWithItsLengthAndLevels) {
    for (const Expected& e : kMedia) {
        SCOPED_TRACE(e.name);
        auto r = engine::LoadAudioClip(std::string(RIVLO_SOURCE_DIR) + "/assets/audio/" + e.name + ".wav");
        ASSERT_TRUE(r) << r.error;
        EXPECT_EQ(r.clip->Name(), e.name);
        EXPECT_EQ(r.clip->Channels(), 1);
        EXPECT_EQ(r.clip->Frequency(), 22050);
        // Rounds halves away from zero: 0.75 s is 16537.5 samples and must be stored as 16538.
        EXPECT_EQ(r.clip->Samples(), static_cast<int>(std::lround(e.seconds * 22050)));
        const std::vector<float> s = Samples(*r.clip);
        float peak = 0;
        double sum = 0;
        for (float v : s) {
            peak = std::max(peak, std::fabs(v));
            sum += v;
        }
        EXPECT_GT(peak, 0.3f) << "audible";
        EXPECT_LT(peak, 0.95f) << "headroom, no clipping";
        // The mean is the constant offset of the signal; summing in double keeps rounding small
        // over many samples.
        EXPECT_LT(std::fabs(sum / static_cast<double>(s.size())), 0.01) << "no offset to click when it starts";
    }
}

TEST(GeneratedMedia, LoopsAreSeamlessAndOneShotsStartAndEndInSilence) {
    for (const Expected& e : kMedia) {
        SCOPED_TRACE(e.name);
        auto r = engine::LoadAudioClip(std::string(RIVLO_SOURCE_DIR) + "/assets/audio/" + e.name + ".wav");
        ASSERT_TRUE(r) << r.error;
        const std::vector<float> s = Samples(*r.clip);
        const std::size_t n = s.size();
        if (!e.loops) {
            EXPECT_LT(std::fabs(s.front()), 0.01f);
            EXPECT_LT(std::fabs(s.back()), 0.01f);
            continue;
        }
        // Across the seam the signal must step and bend like it does anywhere else inside.
        std::vector<float> steps, bends;
        // Stays inside the clip so that both neighbours exist and the seam itself does not enter
        // the statistics it is judged by.
        for (std::size_t i = 1; i + 1 < n; ++i) {
            steps.push_back(std::fabs(s[i] - s[i - 1]));
            bends.push_back(std::fabs(s[i + 1] - 2 * s[i] + s[i - 1]));
        }
        const float seamStep = std::fabs(s[0] - s[n - 1]);
        // Two bends span the seam, one centred on the last sample and one on the first, and the
        // sharper one counts.
        const float seamBend = std::max(std::fabs(s[0] - 2 * s[n - 1] + s[n - 2]), std::fabs(s[1] - 2 * s[0] + s[n - 1]));
        // The quantile rather than the maximum is the limit, so a few extreme steps inside the
        // clip cannot excuse an equally harsh seam.
        EXPECT_LE(seamStep, Quantile(steps, 0.995));
        EXPECT_LE(seamBend, Quantile(bends, 0.995));
    }
}

TEST(GeneratedMedia, TheEngineLoopFiresFortyTimesASecondAtPitchOne) {
    auto r = engine::LoadAudioClip(std::string(RIVLO_SOURCE_DIR) + "/assets/audio/engine_loop.wav");
    ASSERT_TRUE(r) << r.error;
    const std::vector<float> s = Samples(*r.clip);
    const int n = static_cast<int>(s.size());
    // The strongest repetition between 12 ms and 40 ms, taken round the loop.
    int best = 0;
    double bestScore = -1e300;
    // At 22050 Hz, 12 ms is about 265 samples and 40 ms about 882. Stopping there keeps out twice
    // the expected period, 1102, which would also match well.
    for (int lag = 265; lag <= 880; ++lag) {
        double acc = 0;
        // The index wraps at the end, so each lag is scored over the same n products and the
        // loop's seam is included.
        for (int i = 0; i < n; ++i) acc += static_cast<double>(s[static_cast<std::size_t>(i)]) * s[static_cast<std::size_t>((i + lag) % n)];
        if (acc > bestScore) {
            bestScore = acc;
            best = lag;
        }
    }
    // Forty firings a second are 551.25 samples apart. That is no whole lag, so 549 to 554 are
    // accepted.
    EXPECT_NEAR(best, 22050.0 / 40, 3);
}

}  // namespace
