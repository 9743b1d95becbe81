/*
 * Picks the ad unit for the platform being built, loads it through AdService and shows it on
 * request.
 */
#include "engine/ads/interstitial_ad.hpp"

#include "engine/ads/ad_service.hpp"
#include "engine/scene/world.hpp"
#include "engine/settings/stored_settings.hpp"

namespace engine {

const char* InterstitialAd::PlatformName() {
#if defined(__ANDROID__)
    return "android";
#elif defined(__APPLE__)
    return "ios";
#else
    return "desktop";
#endif
}

void InterstitialAd::OnCreate() {
    AdService& ads = world().system<AdService>();
    if (!ads.initialized()) ads.Initialize();
    adUnit_ = world().settings().GetString(adUnitSetting + "." + PlatformName(), defaultAdUnit);
    ads.Load(adUnit_);
}

void InterstitialAd::ShowAd() {
    AdService& ads = world().system<AdService>();
    // An empty unit is taken to mean that OnCreate has not run yet.
    if (adUnit_.empty()) OnCreate();
    if (!ads.IsLoaded(adUnit_)) {
        log().Warning("InterstitialAd: no advert loaded for " + adUnit_ + "; loading one");
        ads.Load(adUnit_);
        return;
    }
    log().Info("InterstitialAd: showing an interstitial advert for " + adUnit_);
    ads.Show(adUnit_);
    // Has to follow Show: an earlier Load would find the unit still listed and do nothing, and
    // Show would then remove it.
    ads.Load(adUnit_);
}

}  // namespace engine
