#pragma once
// A stand-in for a mobile advertising SDK. It never fails towards the game: loading and
// showing only record what was asked. A window back end reads `showing()` to draw a
// full-screen advert panel for `showSeconds`; headless runs just count the requests.
#include <string>
#include <vector>

#include "engine/scene/world_system.hpp"

namespace engine {

struct AdRequest {
    std::string adUnit;
    long frame = 0;
};

class AdService : public WorldSystem {
public:
    explicit AdService(World& world) : WorldSystem(world) {}

    float showSeconds = 3;  // how long a shown interstitial covers the screen, seconds

    void Initialize() { initialized_ = true; }
    bool initialized() const { return initialized_; }
    // Loads are instant here; a real SDK would fetch an advert over the network.
    void Load(const std::string& adUnit);
    bool IsLoaded(const std::string& adUnit) const;
    // Starts showing an advert; returns at once.
    void Show(const std::string& adUnit);

    const std::vector<AdRequest>& showRequests() const { return shows_; }
    bool showing() const { return remaining_ > 0; }

    void OnFrameEnd() override;

private:
    bool initialized_ = false;
    std::vector<std::string> loaded_;
    std::vector<AdRequest> shows_;
    float remaining_ = 0;
};

}  // namespace engine
