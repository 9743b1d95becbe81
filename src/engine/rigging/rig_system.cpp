#include "engine/rigging/rig_system.hpp"

#include <algorithm>
#include <vector>

#include "engine/jobs/job_system.hpp"
#include "engine/rigging/rig.hpp"
#include "engine/rigging/rig_driver.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"

namespace engine {

namespace {
template <typename T>
bool CreatedBefore(const T* a, const T* b) {
    return a->sceneObject().id() < b->sceneObject().id();
}

template <typename T>
void InsertInCreationOrder(std::vector<T*>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) != list.end()) return;
    list.insert(std::upper_bound(list.begin(), list.end(), &item, CreatedBefore<T>), &item);
}

// Drivers and builders per batch: a character's rig costs some microseconds, so a batch is
// worth a hand-off to a worker. Fixed, so that nothing follows the thread count.
constexpr int kPerBatch = 16;
constexpr std::uintptr_t kCacheLine = 64;
// How many drivers or builders ahead the isolation check fetches: each check is short.
constexpr int kCheckAhead = 4;

void AddLines(std::vector<std::uintptr_t>& lines, const void* begin, std::size_t bytes) {
    const auto first = reinterpret_cast<std::uintptr_t>(begin) & ~(kCacheLine - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(begin) + bytes;
    for (std::uintptr_t line = first; line < end; line += kCacheLine) lines.push_back(line);
}

void Prefetch(const std::vector<std::uintptr_t>& lines, const std::vector<int>& start, std::size_t run) {
    // Only a hint: a line whose owner has gone since the gather costs nothing but the fetch
    // (a prefetch never faults).
    if (run + 1 >= start.size()) return;
    for (int k = start[run]; k < start[run + 1]; ++k) __builtin_prefetch(reinterpret_cast<const void*>(lines[k]));
}

bool Drivable(const RigDriver& d) { return d.isActiveAndEnabled() && d.started(); }
}  // namespace

void RigSystem::Add(RigBuilder& builder) {
    InsertInCreationOrder(builders_, builder);
    grouped_ = false;
}

void RigSystem::Remove(RigBuilder& builder) {
    builders_.erase(std::remove(builders_.begin(), builders_.end(), &builder), builders_.end());
    grouped_ = false;
}

void RigSystem::Add(RigDriver& driver) {
    InsertInCreationOrder(drivers_, driver);
    grouped_ = false;
}

void RigSystem::Remove(RigDriver& driver) {
    drivers_.erase(std::remove(drivers_.begin(), drivers_.end(), &driver), drivers_.end());
    grouped_ = false;
}

bool RigSystem::PrepareAll() {
    const int drivers = static_cast<int>(drivers_.size());
    const int n = drivers + static_cast<int>(builders_.size());
    roots_.resize(static_cast<std::size_t>(n));
    // The footprints of the last grouping hold while nothing came or went.
    const bool footprints = grouped_ && memberStart_.size() == static_cast<std::size_t>(n) + 1;
    world().jobs().RunParallelForBatch(n, kPerBatch, [this, drivers, footprints](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            if (footprints && i + kCheckAhead < end)
                Prefetch(memberLines_, memberStart_, static_cast<std::size_t>(i + kCheckAhead));
            roots_[i] = i < drivers ? drivers_[i]->IsolatedRoot() : builders_[i - drivers]->IsolatedRoot();
        }
    });
    return std::none_of(roots_.begin(), roots_.end(), [](const Transform* r) { return r == nullptr; });
}

void RigSystem::GroupByRoot() {
    // The roots move only with the structure, and come or go with drivers and builders.
    const int n = static_cast<int>(roots_.size());
    order_.resize(roots_.size());
    for (int i = 0; i < n; ++i) order_[i] = i;
    // By the root object's id, then drivers before builders, each in creation order: the same
    // order in every run.
    std::sort(order_.begin(), order_.end(), [this](int a, int b) {
        const std::uint64_t ra = roots_[a]->sceneObject().id(), rb = roots_[b]->sceneObject().id();
        return ra != rb ? ra < rb : a < b;
    });
    groupStart_.clear();
    for (int k = 0; k < n; ++k)
        if (k == 0 || roots_[order_[k]] != roots_[order_[k - 1]]) groupStart_.push_back(k);
    groupStart_.push_back(n);
    GatherFootprints();
    grouped_ = true;
    groupedVersion_ = world().structureVersion();
}


void RigSystem::GatherFootprints() {
    // Per hierarchy: the cache lines of every transform its drivers and builders name, with
    // their ancestors, and of the drivers' and builders' own state. Per driver or builder: its
    // own state alone, for the isolation check, which visits them one by one.
    footprintLines_.clear();
    footprintStart_.clear();
    memberLines_.clear();
    memberStart_.clear();
    const int drivers = static_cast<int>(drivers_.size());
    const int n = drivers + static_cast<int>(builders_.size());
    for (int i = 0; i < n; ++i) {
        spanScratch_.clear();
        if (i < drivers) {
            drivers_[i]->CollectFootprint(spanScratch_);
        } else {
            builders_[i - drivers]->CollectFootprint(spanScratch_);
        }
        memberStart_.push_back(static_cast<int>(memberLines_.size()));
        for (const MemorySpan& span : spanScratch_) AddLines(memberLines_, span.begin, span.bytes);
    }
    memberStart_.push_back(static_cast<int>(memberLines_.size()));

    const int groups = static_cast<int>(groupStart_.size()) - 1;
    for (int g = 0; g < groups; ++g) {
        referencedScratch_.clear();
        lineScratch_.clear();
        for (int k = groupStart_[g]; k < groupStart_[g + 1]; ++k) {
            const int i = order_[k];
            if (i < drivers) {
                drivers_[i]->CollectReferenced(referencedScratch_);
            } else {
                builders_[i - drivers]->CollectReferenced(referencedScratch_);
            }
            lineScratch_.insert(lineScratch_.end(), memberLines_.begin() + memberStart_[i],
                                memberLines_.begin() + memberStart_[i + 1]);
        }
        for (const Transform* t : referencedScratch_)
            for (const Transform* a = t; a; a = a->parent()) AddLines(lineScratch_, a, sizeof(Transform));
        std::sort(lineScratch_.begin(), lineScratch_.end());
        lineScratch_.erase(std::unique(lineScratch_.begin(), lineScratch_.end()), lineScratch_.end());
        footprintStart_.push_back(static_cast<int>(footprintLines_.size()));
        footprintLines_.insert(footprintLines_.end(), lineScratch_.begin(), lineScratch_.end());
    }
    footprintStart_.push_back(static_cast<int>(footprintLines_.size()));
}

void RigSystem::RunSerially() {
    for (RigDriver* d : drivers_)
        if (Drivable(*d)) d->Drive();
    for (RigBuilder* b : builders_) b->Evaluate();
}

void RigSystem::RunHierarchy(int group) {
    const int drivers = static_cast<int>(drivers_.size());
    for (int k = groupStart_[group]; k < groupStart_[group + 1]; ++k) {
        const int i = order_[k];
        if (i < drivers) {
            if (Drivable(*drivers_[i])) drivers_[i]->Drive();
        } else {
            builders_[i - drivers]->Evaluate();
        }
    }
}

void RigSystem::OnPoseConstraints() {
    // Driving and evaluating never enables or disables drivers or builders, so the lists are
    // stable here.
    lastParallel_ = drivers_.size() + builders_.size() > 1 && PrepareAll();
    if (!lastParallel_) {
        RunSerially();
        return;
    }
    if (!grouped_ || groupedVersion_ != world().structureVersion()) GroupByRoot();
    const int groups = static_cast<int>(groupStart_.size()) - 1;
    world().jobs().RunParallelForBatch(groups, kPerBatch, [this](int begin, int end) {
        // A thousand riders outgrow the caches: while one hierarchy is posed, the next one's
        // transforms are fetched, instead of each of its lines stalling the solve in turn.
        for (int g = begin; g < end; ++g) {
            if (g + 1 < end) Prefetch(footprintLines_, footprintStart_, static_cast<std::size_t>(g + 1));
            RunHierarchy(g);
        }
    });
}

}  // namespace engine
