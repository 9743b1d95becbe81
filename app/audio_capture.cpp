/*
 * Records a ride's sound between Start and Finish. Start probes the destination, then attaches a
 * recorder to the world's audio system; Finish has it write the WAV and drops it. The recorder
 * pointer alone marks a running capture, so with an empty path both calls succeed and write
 * nothing.
 */
#include "audio_capture.hpp"

#include <fstream>
#include <iostream>
#include <system_error>

#include "engine/audio/audio_recorder.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/scene/world.hpp"

namespace rivlo::app {

// Defined here, where AudioRecorder is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
RideAudioCapture::RideAudioCapture() = default;
RideAudioCapture::~RideAudioCapture() = default;

bool RideAudioCapture::Start(engine::World& world, const std::filesystem::path& path, double seconds) {
    if (path.empty()) return true;
    // Find out now rather than after the ride whether the file can be written at all.
    std::filesystem::path probe = path;
    probe += ".part";
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        if (!out) {
            std::cerr << path.string() << ": cannot write the audio\n";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::remove(probe, ec);
    path_ = path;
    recorder_ = std::make_unique<engine::AudioRecorder>(world.system<engine::AudioSystem>(), seconds);
    return true;
}

bool RideAudioCapture::Finish() {
    if (!recorder_) return true;
    const std::string error = recorder_->WriteWav(path_.string());
    recorder_.reset();
    if (error.empty()) return true;
    std::cerr << error << '\n';
    return false;
}

}  // namespace rivlo::app
