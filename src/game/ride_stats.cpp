#include "game/ride_stats.hpp"

#include <algorithm>

#include "bike/ragdoll_activator.hpp"
#include "bike/rivlo_bike_controller.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/world.hpp"

namespace rivlo {

RivloBikeController* RideStats::activeBike() const {
    engine::SceneObject* o = last_.Get();
    return o && o->activeInHierarchy() ? o->GetComponent<RivloBikeController>() : nullptr;
}

void RideStats::OnSceneUnload() {
    // The next scene's bikes are other objects: looked for once it is in place.
    scanPending_ = true;
    ridden_.clear();
    last_ = {};
    previous_ = {};
}

void RideStats::WatchCrashHandlers() {
    // Inactive bikes too: they are the ones a switcher brings in later.
    std::vector<RagdollActivator*> activators;
    world().FindObjectsOfType(activators, true);
    for (RagdollActivator* a : activators) {
        a->onRagdollActivated.AddListener([this] { ++summary_.crashes; });
        a->onBikeReEnabled.AddListener([this] { ++summary_.resets; });
    }
}

void RideStats::OnFrameEnd() {
    if (scanPending_) {
        scanPending_ = false;
        WatchCrashHandlers();
    }
    // One bike rides at a time; a crashed one is inactive and none is measured.
    // Looked for again only when objects came, went or changed activity since the last look.
    if (world().structureVersion() != bikeSearchedAt_) {
        bikeSearchedAt_ = world().structureVersion();
        activeBike_ = world().FindObjectOfType<RivloBikeController>();
    }
    RivloBikeController* bike = activeBike_;
    if (bike == nullptr) {
        last_ = {};
        return;
    }
    const engine::ObjectHandle handle = bike->sceneObject().handle();
    if (!(handle == last_)) {
        // Back from a crash on the same bike is not a change.
        if (previous_ && !(previous_ == handle)) ++summary_.bikeChanges;
        if (std::find(ridden_.begin(), ridden_.end(), handle) == ridden_.end()) {
            ridden_.push_back(handle);
            ++summary_.bikesRidden;
        }
        last_ = previous_ = handle;
        touchedGround_ = false;
        flight_ = 0;
    }
    Measure(*bike);
}

void RideStats::Measure(RivloBikeController& bike) {
    const float dt = world().time().frameDeltaTime();
    const float speed = bike.localBikeVelocity.Length();
    summary_.distance += speed * dt;
    summary_.topSpeed = std::max(summary_.topSpeed, speed);
    summary_.topGear = std::max(summary_.topGear, bike.currentGear);
    if (bike.bikeIsGrounded) {
        touchedGround_ = true;
        flight_ = 0;
        return;
    }
    // The drop onto the ground after a spawn or a reset is not a jump.
    if (!touchedGround_) return;
    if (flight_ == 0) ++summary_.flights;
    flight_ += dt;
    summary_.airtime += dt;
    summary_.longestFlight = std::max(summary_.longestFlight, flight_);
}

}  // namespace rivlo
