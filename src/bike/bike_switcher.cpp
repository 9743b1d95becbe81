/*
 * Runs a wrap-around selection over a list of bikes by switching scene objects on and off.
 * Creation turns off the listed bikes and their rigs, enables the bike at currentBikeIndex and
 * connects the buttons; each step then disables the old index, moves it and enables the new one. A
 * bike and its rig are switched separately because the rig leaves the bike's hierarchy when it is
 * created. A null slot keeps its place in the list, so stepping onto it leaves no bike active.
 */
#include "bike/bike_switcher.hpp"

#include "bike/camera_controller.hpp"
#include "bike/ragdoll_activator.hpp"
#include "bike/rivlo_bike_controller.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/button.hpp"

namespace rivlo {

std::string BikeSwitcher::RemovePrefix(const std::string& name, const std::string& prefix) {
    return CameraController::RemovePrefix(name, prefix);
}

RagdollActivator* BikeSwitcher::ActivatorOf(RivloBikeController& bike) {
    if (RagdollActivator* a = bike.bikeReferences.ragdollActivator) return a;
    // A handler found on the bike's own object counts only if it names this same bike.
    if (RagdollActivator* a = bike.GetComponent<RagdollActivator>(); a && a->bikeController == &bike) return a;
    return nullptr;
}

CameraController* BikeSwitcher::RigOf(RivloBikeController& bike) {
    if (CameraController* c = bike.bikeReferences.cameraController) return c;
    // A rig that has not been created yet has not told its bike about itself.
    std::vector<CameraController*> rigs;
    bike.world().FindObjectsOfType(rigs, true);
    // The match is stored in the bike's references, so later calls return at the first test; a
    // bike without a rig repeats the search on each call.
    for (CameraController* rig : rigs)
        if (rig->bikeController == &bike) return bike.bikeReferences.cameraController = rig;
    return nullptr;
}

RivloBikeController* BikeSwitcher::BikeAt(int index) const {
    if (index < 0 || index >= static_cast<int>(bikes.size())) return nullptr;
    return bikes[index];
}

RivloBikeController* BikeSwitcher::GetCurrentBike() const { return BikeAt(currentBikeIndex); }

void BikeSwitcher::OnCreate() {
    for (RivloBikeController* bike : bikes) {
        if (bike == nullptr) continue;
        bike->sceneObject().SetActive(false);
        if (CameraController* rig = RigOf(*bike)) rig->sceneObject().SetActive(false);
    }
    // This has to follow the loop, which would otherwise switch the chosen bike off again.
    if (!bikes.empty()) EnableBike(currentBikeIndex);
    if (nextBikeButton) nextBikeButton->onClick.AddListener([this] { SwitchToNextBike(); });
    if (previousBikeButton) previousBikeButton->onClick.AddListener([this] { SwitchToPreviousBike(); });
}

void BikeSwitcher::EnableBike(int index) {
    RivloBikeController* bike = BikeAt(index);
    if (bike == nullptr) return;
    bike->sceneObject().SetActive(true);
    // The bike's object is already active here, so the handler restores a bike that is switched
    // on.
    if (RagdollActivator* activator = ActivatorOf(*bike)) activator->ReEnableBike();
    if (CameraController* rig = RigOf(*bike)) {
        rig->sceneObject().SetActive(true);
        rig->sceneObject().SetName(CameraController::RigName(bike->sceneObject().name()));
    }
}

void BikeSwitcher::DisableBike(int index) {
    RivloBikeController* bike = BikeAt(index);
    if (bike == nullptr) return;
    bike->sceneObject().SetActive(false);
    if (CameraController* rig = RigOf(*bike)) rig->sceneObject().SetActive(false);
}

void BikeSwitcher::SwitchToNextBike() {
    if (bikes.empty()) return;
    const int n = static_cast<int>(bikes.size());
    DisableBike(currentBikeIndex);
    currentBikeIndex = (currentBikeIndex + 1) % n;
    EnableBike(currentBikeIndex);
}

void BikeSwitcher::SwitchToPreviousBike() {
    if (bikes.empty()) return;
    const int n = static_cast<int>(bikes.size());
    DisableBike(currentBikeIndex);
    // Adding n keeps the left side from going negative, as % keeps the sign in C++: with 3 bikes,
    // index 0 gives (0 + 3 - 1) % 3 = 2, where (0 - 1) % 3 would give -1.
    currentBikeIndex = (currentBikeIndex + n - 1) % n;
    EnableBike(currentBikeIndex);
}

void BikeSwitcher::Reflect(engine::Reflector<BikeSwitcher>& r) {
    r.Field("bikes", &BikeSwitcher::bikes)
        .Field("nextBikeButton", &BikeSwitcher::nextBikeButton)
        .Field("previousBikeButton", &BikeSwitcher::previousBikeButton)
        .State("currentBikeIndex", &BikeSwitcher::currentBikeIndex)
        .Operation("SwitchToNextBike", &BikeSwitcher::SwitchToNextBike)
        .Operation("SwitchToPreviousBike", &BikeSwitcher::SwitchToPreviousBike)
        .Operation("EnableBike", &BikeSwitcher::EnableBike)
        .Operation("DisableBike", &BikeSwitcher::DisableBike);
}

}  // namespace rivlo
