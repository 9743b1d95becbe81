/*
 * Mixes the clips of registered voices and a fixed pool of one-shot slots into interleaved stereo
 * floats. Mix cuts the output into chunks; for each one MixChunk refreshes the gains, picks the
 * loudest voices, and has Render add every playing clip to the buffer. samplesMixed_ is the clock
 * that start times are compared with, and it moves on after a chunk is rendered. Read positions
 * are fixed-point clip frames, with the whole frame index above kFractionBits.
 */
#include "engine/audio/audio_mixer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_voice.hpp"

namespace engine {

// Clip frames to advance per mixed sample, in fixed point. At pitch 1 a 44,100 Hz clip moves 44100
// / 48000 = 0.91875 frames. The sign of the pitch is dropped, so a negative pitch plays forwards,
// and pitch 0 holds the read head still.
std::uint64_t PlaybackStep(float pitch, int clipFrequency) {
    float rate = std::fabs(pitch);
    if (!(rate >= 0.0f)) rate = 0.0f;  // NaN
    rate = std::min(rate, AudioVoice::kMaxPitch);
    const double step = static_cast<double>(rate) * clipFrequency / kAudioSampleRate *
                        static_cast<double>(AudioPlayback::kOne);
    // Rounded up (past a hair of floating-point noise) so that the read head is never behind
    // the exact position: a 44.1 kHz clip then reads sample 441 after exactly 480 mixed
    // samples and ends after exactly its length in mixer samples.
    return static_cast<std::uint64_t>(std::ceil(step - 1e-3));
}

AudioMixer::AudioMixer(AudioMixerSettings settings) : maxMixedVoices_(std::max(settings.maxMixedVoices, 0)) {
    // The master group has to be first: CreateGroup and UpdateGains fall back on groups_.front().
    groups_.push_back(std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(*this, "Master", nullptr)));
    voices_.reserve(static_cast<std::size_t>(std::max(settings.expectedVoices, 0)));
    loudness_.reserve(voices_.capacity());
    // The pool gets its full size here, so starting a one-shot while playing needs no allocation
    // for a slot.
    oneShots_.resize(static_cast<std::size_t>(std::max(settings.maxOneShots, 0)));
}

AudioMixer::~AudioMixer() {
    // Voices may outlive the mixer; they fall silent and stop referring to it.
    for (AudioVoice* v : voices_) {
        v->mixer_ = nullptr;
        v->main_.active = false;
        v->main_.clip.reset();
        v->oneShots_ = 0;
        // Groups are owned by the mixer and die with it, so this pointer must not survive.
        v->outputGroup_ = nullptr;
        v->paused_ = false;
    }
}

std::int64_t AudioMixer::DspTimeToSample(double dspTime) {
    // NaN and the infinities have no sample number, and rounding them to an integer is not
    // defined. For finite times, 0.5 s gives sample 24,000.
    if (!std::isfinite(dspTime)) return 0;
    constexpr double kLimit = 1e12;  // seconds; far beyond any session, far inside int64 samples
    return std::llround(std::clamp(dspTime, -kLimit, kLimit) * kAudioSampleRate);
}

AudioMixerGroup& AudioMixer::CreateGroup(std::string name, AudioMixerGroup* parent) {
    // A parent from another mixer is replaced by the master group, so a group never depends on a
    // mixer that may be destroyed before its own.
    if (!parent || parent->mixer_ != this) parent = groups_.front().get();
    // Groups are held by pointer, so the returned reference and the parent links stay valid when
    // the vector grows.
    groups_.push_back(std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(*this, std::move(name), parent)));
    return *groups_.back();
}

AudioMixerGroup* AudioMixer::FindGroup(const std::string& name) const {
    // Names need not be unique; the group created first wins.
    for (const auto& g : groups_)
        if (g->Name() == name) return g.get();
    return nullptr;
}

void AudioMixer::Register(AudioVoice* voice) {
    voices_.push_back(voice);
    // Registration may allocate; mixing must not.
    if (loudness_.capacity() < voices_.size()) loudness_.reserve(voices_.capacity());
}

// One-shot slots still point at their owner after this. StopOneShots must also have run before the
// voice goes away, because MixChunk follows those pointers.
void AudioMixer::Unregister(AudioVoice* voice) {
    // Order is kept so that the sum, and with it every mixed sample, is reproducible.
    auto it = std::find(voices_.begin(), voices_.end(), voice);
    if (it != voices_.end()) voices_.erase(it);
}

// Takes the first free slot. When all are busy the new sound is dropped and counted, and the ones
// already playing are left alone.
void AudioMixer::StartOneShot(AudioVoice* owner, std::shared_ptr<const AudioClip> clip, float volumeScale) {
    for (AudioPlayback& slot : oneShots_) {
        if (slot.active) continue;
        slot.clip = std::move(clip);
        slot.position = 0;
        // The clock stands at the start of the next chunk, so the sound begins on that chunk's
        // first sample.
        slot.startSample = samplesMixed_;
        slot.volumeScale = volumeScale;
        slot.active = true;
        slot.owner = owner;
        // Both counters must match the active slots: MixChunk uses the owner's count to decide
        // whether its gains need refreshing.
        ++owner->oneShots_;
        ++activeOneShots_;
        return;
    }
    ++droppedOneShots_;
}

void AudioMixer::StopOneShots(AudioVoice* owner) {
    for (AudioPlayback& slot : oneShots_) {
        if (!slot.active || slot.owner != owner) continue;
        slot.active = false;
        slot.clip.reset();
        slot.owner = nullptr;
        --activeOneShots_;
    }
    owner->oneShots_ = 0;
}

void AudioMixer::Mix(std::span<float> out) {
    // Render adds to the buffer, so it has to start from silence. This also clears a last odd
    // float that makes no whole frame.
    std::fill(out.begin(), out.end(), 0.0f);
    const std::size_t total = out.size() / kAudioChannels;
    std::size_t done = 0;
    while (done < total) {
        const int frames = static_cast<int>(std::min<std::size_t>(total - done, kChunkFrames));
        MixChunk(out.data() + done * kAudioChannels, frames);
        done += static_cast<std::size_t>(frames);
    }
}

// A muted voice gets level 0 but is still rendered, so its clip keeps its place. A voice without
// an output group uses the master group's volume.
void AudioMixer::UpdateGains(AudioVoice& voice) const {
    const AudioMixerGroup& group = voice.outputGroup_ ? *voice.outputGroup_ : *groups_.front();
    const float level = voice.mute_ ? 0.0f : voice.volume_ * group.EffectiveVolume();
    voice.gains_ = ComputeVoiceGains(level, voice.spatial_, listener_);
}

// Marks which voices' main clips are heard when more than maxMixedVoices_ are audible. Paused,
// idle and silent voices take no place in the limit, and one-shots are not subject to it.
void AudioMixer::ChooseMixedVoices() {
    loudness_.clear();
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        AudioVoice& v = *voices_[i];
        v.mixed_ = true;
        if (v.paused_ || !v.main_.active) continue;
        const AudioVoiceGains& g = v.gains_;
        // The louder side of each part counts: flat gains 0.2 and 0.3 with spatial gains 0.4 and
        // 0.1 rank as 0.3 + 0.4 = 0.7.
        const float level = std::max(g.flatLeft, g.flatRight) + std::max(g.spatialLeft, g.spatialRight);
        if (level > 0) loudness_.push_back({level, static_cast<int>(i)});
    }
    if (loudness_.size() <= static_cast<std::size_t>(maxMixedVoices_)) return;
    const auto louder = [](const Loudness& a, const Loudness& b) {
        // Equal levels fall back on registration order, so the same voices are chosen on every
        // run.
        return a.level != b.level ? a.level > b.level : a.voice < b.voice;
    };
    const auto cut = loudness_.begin() + maxMixedVoices_;
    // Only the split matters, not the order within each side, so a full sort is not needed. With a
    // limit of 2 and levels 0.9, 0.1 and 0.5, the voice at 0.1 is left out.
    std::nth_element(loudness_.begin(), cut, loudness_.end(), louder);
    for (auto it = cut; it != loudness_.end(); ++it) voices_[static_cast<std::size_t>(it->voice)]->mixed_ = false;
}

void AudioMixer::MixChunk(float* out, int frames) {
    const std::int64_t chunkStart = samplesMixed_;
    for (AudioVoice* voice : voices_)
        if (!voice->paused_ && (voice->main_.active || voice->oneShots_ > 0)) UpdateGains(*voice);
    ChooseMixedVoices();
    static constexpr AudioVoiceGains kUnheard{};
    for (AudioVoice* voice : voices_) {
        if (voice->paused_) continue;
        AudioPlayback& main = voice->main_;
        if (!main.active) continue;
        const std::uint64_t step = PlaybackStep(voice->pitch_, main.clip->Frequency());
        // A voice left out still goes through Render, so its read head keeps moving and it returns
        // at the right place once it is loud enough.
        const AudioVoiceGains& gains = voice->mixed_ ? voice->gains_ : kUnheard;
        if (!Render(main, gains, 1.0f, step, voice->loop_, chunkStart, out, frames)) {
            // The clip has ended. Letting go of it here frees its samples if nobody else holds it.
            main.active = false;
            main.position = 0;
            main.clip.reset();
        }
    }
    for (AudioPlayback& slot : oneShots_) {
        // A one-shot follows its owner's pause, pitch and current gains, but never loops.
        if (!slot.active || slot.owner->paused_) continue;
        const std::uint64_t step = PlaybackStep(slot.owner->pitch_, slot.clip->Frequency());
        if (!Render(slot, slot.owner->gains_, slot.volumeScale, step, false, chunkStart, out, frames)) {
            slot.active = false;
            slot.clip.reset();
            // The owner's count has to drop before the pointer to the owner is cleared.
            --slot.owner->oneShots_;
            slot.owner = nullptr;
            --activeOneShots_;
        }
    }
    samplesMixed_ += frames;
}

// Adds one playback to the chunk and moves its read head. Returns false once a clip that does not
// loop has reached its end, and the caller then releases it.
bool AudioMixer::Render(AudioPlayback& playback, const AudioVoiceGains& gains, float volumeScale,
                        std::uint64_t step, bool loop, std::int64_t chunkStart, float* out, int frames) {
    int first = 0;
    // A scheduled start can fall inside the chunk. For 256 frames from sample 1000, a start at
    // 1100 leaves the first 100 untouched, while a start at 1300 waits for a later chunk. A start
    // in the past plays at once.
    if (playback.startSample > chunkStart) {
        const std::int64_t wait = playback.startSample - chunkStart;
        if (wait >= frames) return true;
        first = static_cast<int>(wait);
    }
    const AudioClip& clip = *playback.clip;
    const std::uint64_t length = static_cast<std::uint64_t>(clip.Samples());
    const std::uint64_t end = length << AudioPlayback::kFractionBits;
    std::uint64_t pos = playback.position;

    if (gains.Silent() || volumeScale == 0.0f) {
        // Nothing to hear: move the read head as the loop below would.
        pos += step * static_cast<std::uint64_t>(frames - first);
    } else {
        const int channels = clip.Channels();
        const float* data = clip.Data().data();
        const float fl = gains.flatLeft * volumeScale, fr = gains.flatRight * volumeScale;
        const float sl = gains.spatialLeft * volumeScale, sr = gains.spatialRight * volumeScale;
        constexpr float kFractionScale = 1.0f / static_cast<float>(AudioPlayback::kOne);
        for (int i = first; i < frames; ++i) {
            if (pos >= end) {
                if (!loop) break;
                // A remainder, not one subtraction, since a single step can pass a very short clip
                // more than once. A clip has at least one frame, so end is not zero.
                pos %= end;
            }
            const std::uint64_t index = pos >> AudioPlayback::kFractionBits;
            std::uint64_t next = index + 1;
            // The last frame blends into the first when looping, which avoids a jump at the seam;
            // otherwise it blends with itself.
            if (next >= length) next = loop ? 0 : index;
            // The low bits are the way to the next frame: position 2.25 reads index 2 with t =
            // 0.25, so three quarters of frame 2 and one quarter of frame 3.
            const float t = static_cast<float>(static_cast<std::uint32_t>(pos)) * kFractionScale;
            const float* a = data + index * static_cast<std::uint64_t>(channels);
            const float* b = data + next * static_cast<std::uint64_t>(channels);
            float left, right, mono;
            if (channels == 1) {
                left = right = mono = a[0] + (b[0] - a[0]) * t;
            } else {
                // The flat part keeps the clip's first two channels as left and right. The spatial
                // part is panned from the average of all channels.
                left = a[0] + (b[0] - a[0]) * t;
                right = a[1] + (b[1] - a[1]) * t;
                float sum = left + right;
                for (int c = 2; c < channels; ++c) sum += a[c] + (b[c] - a[c]) * t;
                mono = sum / static_cast<float>(channels);
            }
            out[2 * i] += fl * left + sl * mono;
            out[2 * i + 1] += fr * right + sr * mono;
            pos += step;
        }
    }
    // Tested after both branches, so heard and unheard playbacks end or wrap in the same chunk.
    if (pos >= end) {
        if (!loop) return false;
        pos %= end;
    }
    playback.position = pos;
    return true;
}

}  // namespace engine
