/*
 * Keeps the list of loaded ad units and a countdown for the advert on screen, which Show starts
 * and OnFrameEnd runs down to zero.
 */
#include "engine/ads/ad_service.hpp"

#include <algorithm>

#include "engine/scene/world.hpp"

namespace engine {

void AdService::Load(const std::string& adUnit) {
    if (!IsLoaded(adUnit)) loaded_.push_back(adUnit);
}

bool AdService::IsLoaded(const std::string& adUnit) const {
    return std::find(loaded_.begin(), loaded_.end(), adUnit) != loaded_.end();
}

// Each call is recorded and restarts the countdown, even while an earlier advert is showing.
void AdService::Show(const std::string& adUnit) {
    shows_.push_back({adUnit, static_cast<long>(world().time().frameCount())});
    remaining_ = showSeconds;
    // A shown interstitial is used up; the integration loads the next one.
    loaded_.erase(std::remove(loaded_.begin(), loaded_.end(), adUnit), loaded_.end());
}

void AdService::OnFrameEnd() {
    if (remaining_ > 0) remaining_ = std::max(0.0f, remaining_ - world().time().frameDeltaTime());
}

}  // namespace engine
