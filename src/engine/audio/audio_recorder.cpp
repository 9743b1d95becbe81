/*
 * Collects the mixed blocks the audio system hands to its headless sink in one growing buffer,
 * then copies that buffer into a clip to write it out.
 */
#include "engine/audio/audio_recorder.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_clip_file.hpp"
#include "engine/audio/audio_format.hpp"
#include "engine/audio/audio_system.hpp"

namespace engine {

AudioRecorder::AudioRecorder(AudioSystem& system, double expectedSeconds) : system_(system) {
    if (std::isfinite(expectedSeconds) && expectedSeconds > 0)
        samples_.reserve(static_cast<std::size_t>(std::ceil(expectedSeconds * kAudioSampleRate)) * kAudioChannels +
                         kAudioChannels * 4096);
    startSample_ = system.dspSamples();
    // The sink captures this object, which is why it cannot be copied and why the destructor must
    // clear the sink before the buffer goes.
    system_.SetHeadlessSink([this](std::span<const float> block) { samples_.insert(samples_.end(), block.begin(), block.end()); });
}

AudioRecorder::~AudioRecorder() { system_.SetHeadlessSink({}); }

std::string AudioRecorder::WriteWav(const std::string& path) const {
    const auto frames = static_cast<int>(Frames());
    // An empty recording still asks for one frame, and SetData is then skipped.
    auto clip = AudioClip::Create("recording", std::max(frames, 1), kAudioChannels, kAudioSampleRate);
    if (!clip) return path + ": the recording is too long for one file";
    if (frames > 0) clip->SetData(samples_);
    return WriteWavFile(path, *clip, WavSampleFormat::Float32);
}

}  // namespace engine
