// Whether the bike's frame step may run beside other bikes' on the world's workers: it
// writes the bike's own transforms, sounds, smoke and skidmark ring, and casts two ground
// rays, so it keeps to itself while those all lie in the bike's hierarchy (the skidmark
// object it spawned aside), no listener waits on its take-off and landing events, and its
// rays can meet only colliders nothing moves meanwhile.
#include "bike/rivlo_bike_controller.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/world.hpp"

namespace rivlo {

const engine::Transform* RivloBikeController::IsolatedStepRoot(engine::IsolatedStep step) {
    if (step != engine::IsolatedStep::kFrame) return nullptr;
    if (bikeEvents.OnGrounded.listenerCount() != 0 || bikeEvents.OnTakeOff.listenerCount() != 0) return nullptr;
    // Marks go only into the ring this bike made, once it exists.
    if (skidmarkController != nullptr && (skidmarkController != ownSkidmarks_ || !skidmarkController->prepared()))
        return nullptr;
    if (referencesReady) {
        const engine::PhysicsWorld* physics = world().findSystem<engine::PhysicsWorld>();
        if (physics == nullptr || physics->RaysMaySeeBodies(bikeSettings.drivableLayerMask)) return nullptr;
    }
    std::vector<engine::Transform*>& refs = isolationScratch_;
    refs.clear();
    const BikeReferences& r = bikeReferences;
    for (engine::Transform* t : {r.Rotator, r.WheelieTransform, r.LeanTransform, r.FrontWheelParent,
                                 r.RearWheelParent, r.FrontWheel, r.RearWheel, r.BikeSteering,
                                 r.BikeSteeringParent, r.SteeringMeshes, r.BikeModel, r.BodyMesh})
        if (t != nullptr) refs.push_back(t);
    const engine::Component* parts[] = {r.BikeRb, r.collider, bikeAudio.engineSound, bikeAudio.SkidSound,
                                        bikeAudio.gearShiftSound, tireSmoke_ps};
    for (const engine::Component* c : parts)
        if (c != nullptr) refs.push_back(&c->transform());
    return isolation_.RootOf(transform(), refs, world().structureVersion());
}

}  // namespace rivlo
