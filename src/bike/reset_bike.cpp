/*
 * Connects two buttons to recovery actions on the current bike. The bike is looked up at each
 * click, so a switch of bikes needs no new listeners. Both actions end in ReEnableBike, which
 * returns at once for a bike that has not crashed.
 */
#include "bike/reset_bike.hpp"

#include "bike/bike_switcher.hpp"
#include "bike/ragdoll_activator.hpp"
#include "bike/rivlo_bike_controller.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/button.hpp"

namespace rivlo {

void ResetBike::OnStart() {
    if (UnRagdollBikeButton) UnRagdollBikeButton->onClick.AddListener([this] { UnRagdollBike(); });
    if (resetBikeButton) resetBikeButton->onClick.AddListener([this] { ResetCurrentBike(); });
}

void ResetBike::UnRagdollBike() {
    // A missing switcher is treated like having no current bike: the click does nothing.
    RivloBikeController* bike = bikeSwitcher ? bikeSwitcher->GetCurrentBike() : nullptr;
    if (bike == nullptr) return;
    if (RagdollActivator* activator = BikeSwitcher::ActivatorOf(*bike)) activator->ReEnableBike();
}

void ResetBike::ResetCurrentBike() {
    RivloBikeController* bike = bikeSwitcher ? bikeSwitcher->GetCurrentBike() : nullptr;
    if (bike == nullptr) return;
    BikeReferences& refs = bike->bikeReferences;
    // ReEnableBike clears the motion of a crashed bike only, so this is what stops one that is
    // still riding.
    if (refs.BikeRb) {
        refs.BikeRb->SetVelocity(engine::Vector3::Zero());
        refs.BikeRb->SetAngularVelocity(engine::Vector3::Zero());
    }
    // Heading and ground alignment live on the rotator: straight again, as the root is.
    if (refs.Rotator) refs.Rotator->SetLocalRotation(engine::Quaternion::Identity());
    // Moved before ReEnableBike, so a crashed bike is switched on at its parent's origin and not
    // at the crash site.
    bike->transform().SetLocalPosition(engine::Vector3::Zero());
    if (RagdollActivator* activator = BikeSwitcher::ActivatorOf(*bike)) activator->ReEnableBike();
}

void ResetBike::Reflect(engine::Reflector<ResetBike>& r) {
    r.Field("bikeSwitcher", &ResetBike::bikeSwitcher)
        .Field("UnRagdollBikeButton", &ResetBike::UnRagdollBikeButton)
        .Field("resetBikeButton", &ResetBike::resetBikeButton)
        .Operation("UnRagdollBike", &ResetBike::UnRagdollBike)
        .Operation("ResetCurrentBike", &ResetBike::ResetCurrentBike);
}

}  // namespace rivlo
