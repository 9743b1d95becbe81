#pragma once
// An area's background: plays its loops one after another without a gap, at the square of the
// level it is given. One clip simply loops; with several, each next clip is scheduled on the
// DSP clock to start on the exact sample where the current one ends.
#include <memory>
#include <span>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_mixer_group_asset.hpp"
#include "engine/scene/field_type.hpp"

namespace engine {
class AudioSource;
class World;
}  // namespace engine

namespace rivlo {

enum class PlayOrder { Sequencial = 0, Random = 1 };
std::span<const engine::EnumEntry> EnumEntries(PlayOrder*);

class ClipPlayer {
public:
    using ClipPtr = std::shared_ptr<engine::AudioClip>;

    ClipPlayer(engine::World& world, std::vector<ClipPtr> c, std::shared_ptr<engine::AudioMixerGroupAsset> g, PlayOrder po);

    // The next clip to play; null, with the error "Clip List is empty", when there are none.
    ClipPtr GetNextClip();
    // Once a frame with the area's level (0..1).
    void UpdatePlayer(float audioLevel);
    // Stops the current source and hands it back to the manager's pool (the area went away).
    void StopAndRelease();

    std::vector<ClipPtr> clipList;  // still to play in this pass through the clips
    ClipPtr curClip;
    std::vector<ClipPtr> clips;
    std::shared_ptr<engine::AudioMixerGroupAsset> audioMixerGroup;
    PlayOrder playOrder;
    float oldVolume = 0;  // the level last given to the source (already squared)
    engine::AudioSource* src = nullptr;

private:
    engine::World& world_;
};

}  // namespace rivlo
