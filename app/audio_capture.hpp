#pragma once
// `rivlo ride --audio OUT.wav`: everything the ride sounds like (music, engine, skids, crash,
// ambience) mixed by the headless back end and written as a WAV file at the end of the ride.
#include <filesystem>
#include <memory>

namespace engine {
class AudioRecorder;
class World;
}  // namespace engine

namespace rivlo::app {

class RideAudioCapture {
public:
    RideAudioCapture();
    ~RideAudioCapture();

    // Starts recording `world` when `path` is not empty. Fails, printing why, when the file
    // cannot be written, before anything is ridden.
    bool Start(engine::World& world, const std::filesystem::path& path, double seconds);
    // Writes the file (under a temporary name, then renamed); prints the problem on failure.
    bool Finish();
    bool active() const { return recorder_ != nullptr; }

private:
    std::filesystem::path path_;
    std::unique_ptr<engine::AudioRecorder> recorder_;
};

}  // namespace rivlo::app
