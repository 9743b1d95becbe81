/*
 * Adds the interstitial advert component to the type registry.
 */
#include "engine/ads/interstitial_ad.hpp"
#include "engine/scene/type_registry.hpp"

namespace engine {

void RegisterAdsTypes(TypeRegistry& registry) { registry.Register<InterstitialAd>(); }

}  // namespace engine
