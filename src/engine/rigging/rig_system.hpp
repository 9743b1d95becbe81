#pragma once
// The pose-constraint phase of the frame: every started RigDriver drives its targets, in the
// order the drivers' objects were created, then every enabled RigBuilder is evaluated, in the
// order the builders' objects were created, so that a rig that reads another rig's bones sees
// them already posed.
//
// Drivers and builders whose references stay inside their own hierarchies (every transform
// they name has their topmost ancestor as its root) share no pose with those under other
// roots. When all of them are like that, the hierarchies are done in parallel on the world's
// job system, in fixed batches; within a hierarchy its drivers, then its builders, in creation
// order. No pose then depends on another hierarchy's, so the result is the same bit for bit on
// any number of threads. Otherwise everything runs in the order above on the calling thread.
#include <cstdint>
#include <vector>

#include "engine/scene/world_system.hpp"

namespace engine {

class RigBuilder;
class RigDriver;
class Transform;

class RigSystem : public WorldSystem {
public:
    using WorldSystem::WorldSystem;

    void Add(RigBuilder& builder);
    void Remove(RigBuilder& builder);
    void Add(RigDriver& driver);
    void Remove(RigDriver& driver);
    const std::vector<RigBuilder*>& builders() const { return builders_; }

    void OnPoseConstraints() override;

    // How the last frame ran: by hierarchy, in parallel batches, or everything in order.
    bool lastPhaseParallel() const { return lastParallel_; }

private:
    bool PrepareAll();
    void GroupByRoot();
    void RunSerially();
    void RunHierarchy(int group);

    std::vector<RigDriver*> drivers_;
    std::vector<RigBuilder*> builders_;
    // Per driver, then per builder: the hierarchy root (null: it reaches outside its own).
    std::vector<const Transform*> roots_;
    // Drivers (index < drivers_.size()) and builders (drivers_.size() + index) sorted by
    // (root, drivers first, creation); hierarchy g is order_[groupStart_[g] .. groupStart_[g + 1]).
    // Rebuilt when drivers or builders come or go, or the world's structure changes.
    std::vector<int> order_;
    std::vector<int> groupStart_;
    bool grouped_ = false;
    std::uint64_t groupedVersion_ = 0;
    bool lastParallel_ = false;
};

}  // namespace engine
