#pragma once
// A node of the mixer's group tree. A source routed into a group is scaled by the group's
// volume and by the volume of every group above it, up to the master group; a muted group
// silences everything routed through it.
#include <string>

namespace engine {

class AudioMixer;

class AudioMixerGroup {
public:
    AudioMixerGroup(const AudioMixerGroup&) = delete;
    AudioMixerGroup& operator=(const AudioMixerGroup&) = delete;

    const std::string& Name() const { return name_; }
    // Linear gain, default 1; negative values are stored as 0.
    float Volume() const { return volume_; }
    void SetVolume(float volume) { volume_ = volume > 0 ? volume : 0; }
    bool Mute() const { return mute_; }
    void SetMute(bool mute) { mute_ = mute; }
    // The group this one feeds; null for the master group.
    AudioMixerGroup* Parent() const { return parent_; }
    // The mixer that owns this group.
    const AudioMixer& Mixer() const { return *mixer_; }
    // This group's volume times that of every group above it; 0 when any of them is muted.
    float EffectiveVolume() const;

private:
    friend class AudioMixer;
    AudioMixerGroup(const AudioMixer& mixer, std::string name, AudioMixerGroup* parent)
        : mixer_(&mixer), name_(std::move(name)), parent_(parent) {}

    const AudioMixer* mixer_;
    std::string name_;
    float volume_ = 1.0f;
    bool mute_ = false;
    AudioMixerGroup* parent_ = nullptr;
};

}  // namespace engine
