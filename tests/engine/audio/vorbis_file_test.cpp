// Reading Ogg Vorbis files through the decoder.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/audio_clip_file.hpp"

using namespace engine;

namespace {
// Decodes a known stereo sine from disk and a broken stream from memory. The sine is checked by
// length and loudness rather than sample by sample, because Vorbis is lossy.
const std::string kData = std::string(RIVLO_SOURCE_DIR) + "/tests/engine/audio/data/";

// Root mean square of one channel; for a sine of amplitude A it is about A / √2, whatever the
// phase. The clip must not be empty, as the sum is divided by its length.
double Rms(const AudioClip& clip, int channel) {
    double sum = 0;
    for (int i = 0; i < clip.Samples(); ++i) sum += clip.Sample(i, channel) * clip.Sample(i, channel);
    return std::sqrt(sum / clip.Samples());
}
}  // namespace

TEST(VorbisFile, DecodesAStereoSine) {
    // Half a second of a 441 Hz sine at 22.05 kHz, amplitude 0.5 left and 0.25 right.
    AudioClipLoadResult r = LoadAudioClip(kData + "sine_441hz_stereo_22k.ogg");
    ASSERT_TRUE(r) << r.error;
    const AudioClip& clip = *r.clip;
    EXPECT_EQ(clip.Name(), "sine_441hz_stereo_22k");
    EXPECT_EQ(clip.Channels(), 2);
    EXPECT_EQ(clip.Frequency(), 22050);
    EXPECT_EQ(clip.Samples(), 11025);
    EXPECT_NEAR(Rms(clip, 0), 0.5 / std::sqrt(2.0), 0.02);
    EXPECT_NEAR(Rms(clip, 1), 0.25 / std::sqrt(2.0), 0.02);
}

TEST(VorbisFile, DamagedStreamIsReportedWithTheFileName) {
    // The valid "OggS" tag gets the bytes recognised as Ogg, so the failure comes from the
    // decoder.
    std::vector<std::uint8_t> bytes = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    AudioClipLoadResult r = DecodeAudioClip(bytes, "music/track1.ogg", "track1");
    EXPECT_FALSE(r);
    // Finding the text at position 0 checks a prefix, so further detail may follow it.
    EXPECT_EQ(r.error.rfind("music/track1.ogg: not a readable Ogg Vorbis stream", 0), 0u) << r.error;
}
