#pragma once
// What a ride amounted to, for the demo's summary and its scenario tests: distance, top speed,
// highest gear, time in the air, crashes, resets and bike changes. It watches whichever bike
// is active each frame and listens to the crash handlers of the scene's bikes; it lives as
// long as the world, so a ride that goes through the menu and back keeps counting.
#include <cstdint>
#include <vector>

#include "engine/scene/object_handle.hpp"
#include "engine/scene/world_system.hpp"

namespace rivlo {

class RivloBikeController;

struct RideSummary {
    float distance = 0;      // metres ridden, integrated from the bike's speed
    float topSpeed = 0;      // m/s
    int topGear = 0;         // highest gear reached, 0 before any bike rode
    float airtime = 0;       // seconds off the ground after having touched it
    float longestFlight = 0; // seconds of the longest single flight
    int flights = 0;         // take-offs after having touched the ground
    int crashes = 0;         // onRagdollActivated events
    int resets = 0;          // onBikeReEnabled events (bike back after a crash)
    int bikeChanges = 0;     // times the active bike became a different one
    int bikesRidden = 0;     // different bikes active at some point (counted again after a scene load)
};

class RideStats : public engine::WorldSystem {
public:
    explicit RideStats(engine::World& world) : WorldSystem(world) { ridden_.reserve(8); }

    const RideSummary& summary() const { return summary_; }
    // The bike measured in the last frame, or null while none is active (after a crash).
    RivloBikeController* activeBike() const;

    void OnFrameEnd() override;
    void OnSceneUnload() override;

private:
    void WatchCrashHandlers();
    void Measure(RivloBikeController& bike);

    RideSummary summary_;
    bool scanPending_ = true;
    std::vector<engine::ObjectHandle> ridden_;  // distinct bikes seen active in this scene
    engine::ObjectHandle last_;                 // the bike measured last frame, if any
    engine::ObjectHandle previous_;             // the bike ridden before, across crashes
    bool touchedGround_ = false;                // since the bike became active
    float flight_ = 0;                          // seconds of the current flight
    RivloBikeController* activeBike_ = nullptr;  // found at the world's structure version below
    std::uint64_t bikeSearchedAt_ = ~std::uint64_t{0};
};

}  // namespace rivlo
