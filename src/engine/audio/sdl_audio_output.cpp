/*
 * Plays the mixer through an SDL device by queueing blocks from the calling thread, with no device
 * callback. OpenSdlAudioOutput loads the library, starts the audio subsystem and opens the device,
 * undoing the subsystem start if the device fails; the output object then owns both until it is
 * destroyed. Without SDL2 support the same two functions compile to stubs that report failure.
 */
#include "engine/audio/sdl_audio_output.hpp"

#if defined(RIVLO_HAVE_SDL2)

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio_format.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/platform/sdl_library.hpp"

namespace engine {
namespace {

// SDL's functions, from the library the entry points below load before anything else.
const sdl::Library& Sdl() {
    std::string unused;
    // The result is dereferenced unchecked, which relies on OpenSdlAudioOutput having loaded the
    // library first.
    return *sdl::Load(unused);
}


class SdlAudioOutput final : public AudioOutput {
public:
    SdlAudioOutput(AudioMixer& mixer, SDL_AudioDeviceID device, int queueFrames)
        : mixer_(mixer), device_(device), queueFrames_(queueFrames),
          block_(static_cast<std::size_t>(kBlockFrames) * kAudioChannels) {
        // SDL opens devices paused; 0 starts playback.
        Sdl().PauseAudioDevice(device_, 0);
    }
    ~SdlAudioOutput() override {
        // The device must close before the subsystem it belongs to is released.
        Sdl().CloseAudioDevice(device_);
        Sdl().QuitSubSystem(SDL_INIT_AUDIO);
    }
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    // The elapsed time is ignored: the queue's fill level sets the pace. With 4096 wanted and 1000
    // queued, 3096 frames are mixed as three blocks of 1024 and one of 24.
    void Update(double) override {
        constexpr int kFrameBytes = static_cast<int>(sizeof(float)) * kAudioChannels;
        const int queued = static_cast<int>(Sdl().GetQueuedAudioSize(device_) / kFrameBytes);
        int missing = queueFrames_ - queued;
        while (missing > 0) {
            const int frames = std::min(missing, kBlockFrames);
            const std::size_t count = static_cast<std::size_t>(frames) * kAudioChannels;
            mixer_.Mix(std::span<float>(block_.data(), count));
            // The mix is linear and may exceed full scale; the device may not.
            for (std::size_t i = 0; i < count; ++i) block_[i] = std::clamp(block_[i], -1.0f, 1.0f);
            // A refused block ends this top-up, so a failing device cannot keep the loop going;
            // the next Update measures the queue afresh.
            if (Sdl().QueueAudio(device_, block_.data(), static_cast<Uint32>(count * sizeof(float))) != 0) break;
            missing -= frames;
        }
    }

private:
    static constexpr int kBlockFrames = 1024;

    AudioMixer& mixer_;
    SDL_AudioDeviceID device_;
    int queueFrames_;
    std::vector<float> block_;
};

}  // namespace

bool SdlAudioOutputAvailable() { return true; }

std::unique_ptr<AudioOutput> OpenSdlAudioOutput(AudioMixer& mixer, std::string& error,
                                                SdlAudioOutputSettings settings) {
    if (!sdl::Load(error)) return nullptr;
    if (Sdl().InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("cannot start SDL audio: ") + Sdl().GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = kAudioSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kAudioChannels;
    // The upper bound also keeps the value within 16 bits.
    want.samples = static_cast<Uint16>(std::clamp(settings.deviceFrames, 64, 8192));
    want.callback = nullptr;  // queued from the game thread
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device takes.
    const SDL_AudioDeviceID device = Sdl().OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        error = std::string("cannot open sound device: ") + Sdl().GetError();
        Sdl().QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The queue holds at least two device buffers: a device buffer of 8192 raises the default 4096
    // to 16384.
    return std::make_unique<SdlAudioOutput>(mixer, device, std::max(settings.queueFrames, want.samples * 2));
}

}  // namespace engine

#else

namespace engine {

bool SdlAudioOutputAvailable() { return false; }

std::unique_ptr<AudioOutput> OpenSdlAudioOutput(AudioMixer&, std::string& error, SdlAudioOutputSettings) {
    // AudioSystem::UseSdlOutput logs this reason and keeps its current back end.
    error = "this build has no SDL2 sound output";
    return nullptr;
}

}  // namespace engine

#endif
