#pragma once
// Roads and road systems as the composer sees them: a road's background jobs are launched
// during a composition, polled every frame and cancelled with it. The road layout arrives with
// the road issue; until then a road has no jobs.
#include "engine/scene/component.hpp"

namespace rivlo {

class SplinePath;

class RoadSystem : public engine::Component {
public:
    static constexpr const char* kTypeName = "RoadSystem";
    SplinePath* splinePath = nullptr;  // the system's spline path stamp, if any
};

class Road : public engine::Component {
public:
    static constexpr const char* kTypeName = "Road";
    void LaunchJobs(RoadSystem& rs) { (void)rs; }
    void ProcessJobs(RoadSystem& rs) { (void)rs; }
    void CancelJobs() {}
};

}  // namespace rivlo
