/*
 * Ties a world's audio to its frames: it owns the mixer and one output back end, tracks live
 * sources and listeners, and gathers a report per frame. Events pass through Record into current_
 * while the frame runs. OnFrameEnd then copies poses into the mixer and the voices, lets the back
 * end mix, and swaps current_ with last_ for callers to read. headless_ decides which mixing path
 * a frame takes, so it must stay matched to output_ on every switch.
 */
#include "engine/audio/audio_system.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_listener_pose.hpp"
#include "engine/audio/audio_mixer_group_asset.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_voice.hpp"
#include "engine/audio/sdl_audio_output.hpp"
#include "engine/core/log.hpp"
#include "engine/jobs/job_system.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"

namespace engine {

namespace {
// Sources and events a frame may hold before the lists grow.
constexpr std::size_t kExpectedSources = 256;
constexpr std::size_t kExpectedEvents = 256;
// A group asset's parent chain deeper than this is taken for a loop.
constexpr int kMaxGroupDepth = 32;
// Root objects per batch of the pose reads: fixed, whatever the thread count.
constexpr int kRootsPerBatch = 16;
}  // namespace

AudioSystem::AudioSystem(World& world) : WorldSystem(world), mixer_(std::make_unique<AudioMixer>()) {
    live_.reserve(kExpectedSources);
    byRoot_.reserve(kExpectedSources);
    rootStart_.reserve(kExpectedSources + 1);
    rootScratch_.reserve(kExpectedSources);
    current_.events.reserve(kExpectedEvents);
    last_.events.reserve(kExpectedEvents);
    UseNullOutput();
}

// Members are destroyed in reverse order of declaration, so output_, which mixes through a
// reference to the mixer, goes before mixer_.
AudioSystem::~AudioSystem() {
    // Sources outlive nothing of ours: once the mixer goes their voices fall silent.
    for (AudioSource* s : live_) s->liveIndex_ = -1;
}

// --- back ends ----------------------------------------------------------------------------

bool AudioSystem::UseSdlOutput(std::string* error) {
    std::string reason;
    std::unique_ptr<AudioOutput> sdl = OpenSdlAudioOutput(*mixer_, reason);
    if (!sdl) {
        world().log().Warning("Sound device unavailable, audio stays headless: " + reason);
        if (error) *error = reason;
        return false;
    }
    // This assignment destroys the headless back end, so headless_ must be cleared with it:
    // OnFrameEnd would otherwise mix through a dangling pointer.
    output_ = std::move(sdl);
    headless_ = nullptr;
    usingSdl_ = true;
    return true;
}

// Clock bases are taken at the switch, so the first headless frame mixes only the time since then
// and not the world's whole past. The callback looks up userSink_ at each block, so a sink
// survives a change of back end.
void AudioSystem::UseNullOutput() {
    auto headless = std::make_unique<NullAudioOutput>(*mixer_, [this](std::span<const float> block) { OnHeadlessBlock(block); });
    headless_ = headless.get();
    output_ = std::move(headless);
    headlessBaseMicros_ = world().time().frameTimeMicros();
    headlessBaseSamples_ = mixer_->SamplesMixed();
    usingSdl_ = false;
}

void AudioSystem::SetHeadlessSink(NullAudioOutput::Sink sink) { userSink_ = std::move(sink); }

void AudioSystem::OnHeadlessBlock(std::span<const float> block) {
    float peak = current_.peak;
    // The absolute value makes a swing to -0.8 count as 0.8. Only headless blocks come through
    // here, so the peak stays 0 on a device.
    for (float v : block) peak = std::max(peak, std::fabs(v));
    current_.peak = peak;
    if (userSink_) userSink_(block);
}

// --- mixer groups ---------------------------------------------------------------------------

AudioMixerGroup& AudioSystem::Group(const std::string& name, const std::string& parent) {
    if (name.empty() || name == mixer_->Master().Name()) return mixer_->Master();
    // `parent` matters only when the group is made; an existing group keeps its place.
    if (AudioMixerGroup* g = mixer_->FindGroup(name)) return *g;
    AudioMixerGroup* p = parent.empty() ? nullptr : mixer_->FindGroup(parent);
    return mixer_->CreateGroup(name, p);
}

AudioMixerGroup& AudioSystem::GroupFor(const AudioMixerGroupAsset& asset) { return GroupFor(asset, 0); }

// Parents are made before children. If A and B name each other as parent, the recursion stops at
// the depth limit with A, which is made without a parent; B is then made under A, and the outer
// calls find both by name and make no duplicates.
AudioMixerGroup& AudioSystem::GroupFor(const AudioMixerGroupAsset& asset, int depth) {
    if (asset.name.empty() || asset.name == mixer_->Master().Name()) return mixer_->Master();
    if (AudioMixerGroup* g = mixer_->FindGroup(asset.name)) return *g;
    AudioMixerGroup* parent = nullptr;
    if (asset.parent) {
        if (depth >= kMaxGroupDepth) {
            world().log().Error("Audio mixer group \"" + asset.name + "\": its parent groups form a loop");
        } else {
            parent = &GroupFor(*asset.parent, depth + 1);
            // The parent chain may have come back to this name.
            if (AudioMixerGroup* g = mixer_->FindGroup(asset.name)) return *g;
        }
    }
    AudioMixerGroup& g = mixer_->CreateGroup(asset.name, parent);
    g.SetVolume(asset.volume);
    g.SetMute(asset.mute);
    return g;
}

// --- sources and listeners ----------------------------------------------------------------

void AudioSystem::AddLive(AudioSource& source) {
    // liveIndex_ is both the slot in live_ and the membership mark, with -1 for not live, so
    // adding twice does nothing.
    if (source.liveIndex_ >= 0) return;
    source.liveIndex_ = static_cast<int>(live_.size());
    live_.push_back(&source);
    groupsDirty_ = true;
}

void AudioSystem::RemoveLive(AudioSource& source) {
    const int i = source.liveIndex_;
    if (i < 0) return;
    // Swap-remove: the order of sources does not matter to the mix.
    live_[static_cast<std::size_t>(i)] = live_.back();
    // The moved source must learn its new slot: removing slot 1 of 4 puts the source from slot 3
    // there. When the source is itself the last one, this writes its own index back, so the reset
    // to -1 has to come afterwards.
    live_[static_cast<std::size_t>(i)]->liveIndex_ = i;
    live_.pop_back();
    source.liveIndex_ = -1;
    groupsDirty_ = true;
}

// Sorting by root id puts each hierarchy's sources in one run. Roots 7, 3, 7 become 3, 7, 7 with
// rootStart_ {0, 1, 3}, the final 3 being the end. Ties go by live index, which keeps the order
// independent of the sort. With no sources rootStart_ is just {0}.
void AudioSystem::GroupByRoot() {
    rootScratch_.clear();
    for (AudioSource* s : live_) rootScratch_.emplace_back(s->transform().root().sceneObject().id(), s);
    std::sort(rootScratch_.begin(), rootScratch_.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->liveIndex_ < b.second->liveIndex_;
    });
    byRoot_.clear();
    rootStart_.clear();
    for (std::size_t i = 0; i < rootScratch_.size(); ++i) {
        if (i == 0 || rootScratch_[i].first != rootScratch_[i - 1].first) rootStart_.push_back(static_cast<int>(i));
        byRoot_.push_back(rootScratch_[i].second);
    }
    rootStart_.push_back(static_cast<int>(byRoot_.size()));
    groupsDirty_ = false;
    groupsVersion_ = world().structureVersion();
}

void AudioSystem::AddListener(AudioListener& listener) {
    // The first listener added is the active one; when it leaves, the next oldest takes over,
    // since removal keeps the order.
    if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end()) listeners_.push_back(&listener);
}

void AudioSystem::RemoveListener(AudioListener& listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &listener), listeners_.end());
}

void AudioSystem::Record(const AudioEvent& event) {
    current_.events.push_back(event);
    switch (event.kind) {
        // A scheduled play falls through on purpose and counts in both totals.
        case AudioEventKind::PlayScheduled: ++totals_.scheduledPlays; [[fallthrough]];
        case AudioEventKind::Play: ++totals_.plays; break;
        case AudioEventKind::PlayOneShot: ++totals_.oneShots; break;
        case AudioEventKind::Pause: ++totals_.pauses; break;
        case AudioEventKind::UnPause: ++totals_.unpauses; break;
        case AudioEventKind::Stop: ++totals_.stops; break;
    }
}

// --- the frame ----------------------------------------------------------------------------

void AudioSystem::OnFrameEnd() {
    if (AudioListener* l = activeListener()) {
        const Transform& t = l->transform();
        mixer_->SetListener(AudioListenerPose::FromTransform(t.position(), t.rotation()));
    } else {
        mixer_->SetListener(AudioListenerPose{});
    }
    // Reparenting moves the structure version, and may move a source under another root.
    if (groupsDirty_ || groupsVersion_ != world().structureVersion()) GroupByRoot();
    std::atomic<int> sounding = 0;
    const int roots = static_cast<int>(rootStart_.size()) - 1;
    world().jobs().RunParallelForBatch(roots, kRootsPerBatch, [this, &sounding](int begin, int end) {
        // Each batch counts locally and touches the shared atomic once. A source waiting for its
        // scheduled start counts too, because IsPlaying is already true for it.
        int count = 0;
        for (int i = rootStart_[static_cast<std::size_t>(begin)]; i < rootStart_[static_cast<std::size_t>(end)]; ++i) {
            AudioSource* s = byRoot_[static_cast<std::size_t>(i)];
            s->voice_->SetPosition(s->transform().position());
            if (s->voice_->IsPlaying() && !s->mute() && s->volume() > 0) ++count;
        }
        sounding += count;
    });
    current_.soundingSources = sounding;
    current_.frame = world().time().frameCount();

    if (headless_) {
        // The target is worked out from the base each time, so rounding never adds up: three
        // frames of 16666 µs reach 799, 1599 and 2399 samples, where rounding each frame alone
        // would give 2397. If world time stands still, nothing is mixed.
        const std::int64_t micros = world().time().frameTimeMicros() - headlessBaseMicros_;
        const std::int64_t target = headlessBaseSamples_ + micros * kAudioSampleRate / 1000000;
        if (target > mixer_->SamplesMixed()) headless_->MixSamples(target - mixer_->SamplesMixed());
    } else {
        output_->Update(world().time().frameDeltaTime());
    }

    current_.dspSampleEnd = mixer_->SamplesMixed();
    // Swapping hands the old report's event storage back for reuse. Only the fields that build up
    // during a frame need clearing; the frame number and end sample are overwritten at the next
    // frame end.
    std::swap(current_, last_);
    current_.events.clear();
    current_.peak = 0;
    current_.soundingSources = 0;
}

}  // namespace engine
