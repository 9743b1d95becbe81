#pragma once
// Keeps everything the world's headless back end mixes (interleaved stereo at 48 kHz), for
// tools and tests that want to hear or check a whole run, and writes it as a WAV file. The
// recording is sample-exact: a headless world mixes exactly its frame time, so the same run
// records the same samples every time.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioSystem;

class AudioRecorder {
public:
    // Starts recording at once; `expectedSeconds` reserves room so that recording does not
    // reallocate while the run plays. Replaces the system's headless sink until destroyed.
    explicit AudioRecorder(AudioSystem& system, double expectedSeconds = 0);
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    // Interleaved left, right.
    std::span<const float> Samples() const { return samples_; }
    std::int64_t Frames() const { return static_cast<std::int64_t>(samples_.size() / 2); }
    // The DSP sample at which the recording started.
    std::int64_t StartSample() const { return startSample_; }

    // Writes the recording as a 32-bit float stereo WAV file (beside `path`, then renamed over
    // it). Returns an empty string, or the problem naming the file.
    std::string WriteWav(const std::string& path) const;

private:
    AudioSystem& system_;
    std::vector<float> samples_;
    std::int64_t startSample_ = 0;
};

}  // namespace engine
