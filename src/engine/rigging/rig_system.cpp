#include "engine/rigging/rig_system.hpp"

#include <algorithm>
#include <vector>

#include "engine/jobs/job_system.hpp"
#include "engine/rigging/rig.hpp"
#include "engine/rigging/rig_driver.hpp"
#include "engine/scene/scene_object.hpp"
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
    world().jobs().RunParallelForBatch(n, kPerBatch, [this, drivers](int begin, int end) {
        for (int i = begin; i < end; ++i)
            roots_[i] = i < drivers ? drivers_[i]->IsolatedRoot() : builders_[i - drivers]->IsolatedRoot();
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
    grouped_ = true;
    groupedVersion_ = world().structureVersion();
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
    // On one thread the hierarchies would run one after another anyway, and isolated ones give
    // the creation order's results in any order: the isolation sweep would only cost.
    lastParallel_ = world().jobs().ThreadCount() > 1 && drivers_.size() + builders_.size() > 1 &&
                    PrepareAll();
    if (!lastParallel_) {
        RunSerially();
        return;
    }
    if (!grouped_ || groupedVersion_ != world().structureVersion()) GroupByRoot();
    const int groups = static_cast<int>(groupStart_.size()) - 1;
    world().jobs().RunParallelForBatch(groups, kPerBatch, [this](int begin, int end) {
        for (int g = begin; g < end; ++g) RunHierarchy(g);
    });
}

}  // namespace engine
