#include "ambiance/clip_player.hpp"

#include <array>

#include "ambiance/ambiance_mgr.hpp"
#include "engine/audio/audio_settings.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"

namespace rivlo {

namespace {
constexpr std::array<engine::EnumEntry, 2> kPlayOrders{{{0, "Sequencial"}, {1, "Random"}}};
// A next clip is scheduled when the current one has less than this left, in seconds: well
// over any frame, so the start is always booked before the current clip ends.
constexpr double kScheduleAhead = 1.0;
}  // namespace

std::span<const engine::EnumEntry> EnumEntries(PlayOrder*) { return kPlayOrders; }

ClipPlayer::ClipPlayer(engine::World& world, std::vector<ClipPtr> c, std::shared_ptr<engine::AudioMixerGroupAsset> g,
                       PlayOrder po)
    : clips(std::move(c)), audioMixerGroup(std::move(g)), playOrder(po), world_(world) {
    clipList.reserve(clips.size());
}

ClipPlayer::ClipPtr ClipPlayer::GetNextClip() {
    if (clips.empty()) {
        world_.log().Error("Clip List is empty");
        return nullptr;
    }
    const bool random = playOrder == PlayOrder::Random;
    if (clipList.empty()) {
        clipList.assign(clips.begin(), clips.end());
        if (random) {
            for (int i = 0; i + 1 < static_cast<int>(clipList.size()); ++i) {
                const int j = world_.random().Range(i, static_cast<int>(clipList.size()));
                std::swap(clipList[static_cast<std::size_t>(i)], clipList[static_cast<std::size_t>(j)]);
            }
        }
    }
    if (random && clipList.size() == 1 && clips.size() >= 2) {
        // The last clip of a pass: the next pass, in stored order, leaves it out at first so
        // that it never plays twice in a row.
        ClipPtr taken = clipList.front();
        clipList.assign(clips.begin(), clips.end());
        for (auto it = clipList.begin(); it != clipList.end(); ++it) {
            if (*it == taken) {
                clipList.erase(it);
                break;
            }
        }
        return taken;
    }
    ClipPtr next = clipList.front();
    clipList.erase(clipList.begin());
    return next;
}

void ClipPlayer::UpdatePlayer(float audioLevel) {
    if ((audioLevel <= 0 && oldVolume <= 0) || clips.empty()) return;
    const bool chained = clips.size() > 1;
    if (!curClip) {
        curClip = GetNextClip();
        src = &AmbianceMgr::GetAudioSource(world_, curClip, chained);
        src->SetClip(curClip);
        src->SetOutputAudioMixerGroup(audioMixerGroup);
        src->SetLoop(!chained);
    }

    const float v = audioLevel * audioLevel;
    if (v != oldVolume) {
        if (v > 0 && oldVolume <= 0) {
            // Back from silence: a held clip carries on where it was.
            if (src->isPaused())
                src->UnPause();
            else
                src->Play();
        } else if (v <= 0 && oldVolume > 0) {
            src->Pause();
        }
        oldVolume = v;
        src->SetVolume(v);
    }

    if (!chained || !src->clip()) return;
    const engine::AudioClip& clip = *src->clip();
    const double remaining = static_cast<double>(clip.Samples() - src->timeSamples()) / clip.Frequency();
    if (remaining >= kScheduleAhead) return;
    curClip = GetNextClip();
    engine::AudioSource& next = AmbianceMgr::GetAudioSource(world_, curClip, true);
    next.SetOutputAudioMixerGroup(audioMixerGroup);
    // The next clip starts at the level the current one plays at, not at whatever level its
    // pooled source was last left with.
    next.SetVolume(oldVolume);
    next.PlayScheduled(engine::AudioSettings::dspTime(world_) + remaining);
    src = &next;
}

void ClipPlayer::StopAndRelease() {
    if (!src) return;
    if (src->sceneObject().destroyed()) {  // the world is being torn down
        src = nullptr;
        return;
    }
    src->Stop();
    src->SetLoop(false);
    AmbianceMgr::ReleaseAudioSource(*src);
    src = nullptr;
}

}  // namespace rivlo
