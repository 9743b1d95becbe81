#pragma once
// An output back end: the thing that pulls mixed audio from a mixer and hands it to a device
// (or to nobody). The world calls Update once per frame on its own thread, which is also the
// thread that drives the voices, so mixing never races with changes to them.
namespace engine {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Mixes whatever this back end needs after `elapsedSeconds` of frame time.
    virtual void Update(double elapsedSeconds) = 0;
};

}  // namespace engine
