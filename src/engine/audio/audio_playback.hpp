#pragma once
// One clip being read by the mixer: a read head in fixed point and the DSP sample it starts
// at. A voice owns one for its own clip; one-shots take theirs from the mixer's pool.
#include <cstdint>
#include <memory>

#include "engine/audio/audio_clip.hpp"

namespace engine {

class AudioVoice;

struct AudioPlayback {
    // The read head counts clip frames in 32.32 fixed point, so pitch 1 at the mixer's rate
    // and every pitch that is a power of two step exactly, and results never depend on how
    // the mix is cut into blocks.
    static constexpr int kFractionBits = 32;
    static constexpr std::uint64_t kOne = std::uint64_t{1} << kFractionBits;

    std::shared_ptr<const AudioClip> clip;
    std::uint64_t position = 0;    // read head in clip frames, 32.32 fixed point
    std::int64_t startSample = 0;  // first DSP sample it sounds in
    float volumeScale = 1.0f;
    bool active = false;
    AudioVoice* owner = nullptr;   // one-shots: the voice whose settings they play with

    int Frame() const { return static_cast<int>(position >> kFractionBits); }
};

}  // namespace engine
