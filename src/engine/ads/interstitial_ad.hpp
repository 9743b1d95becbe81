#pragma once
// The game's handle on interstitial adverts: initialises the advert service, keeps one
// advert loaded for this platform's ad unit and shows it on request. The ad unit comes from
// the stored setting named by `adUnitSetting` (with the platform appended, e.g.
// "InterstitialAdUnit.android"), else from the scene's `defaultAdUnit`.
#include <string>

#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

class InterstitialAd : public Component {
public:
    static constexpr const char* kTypeName = "InterstitialAd";
    static constexpr const char* kDescription = "Loads and shows full-screen interstitial adverts through the advert service.";

    std::string adUnitSetting = "InterstitialAdUnit";
    std::string defaultAdUnit = "test-interstitial";

    // Never fails towards the caller: without a loaded advert it logs and loads one.
    void ShowAd();
    const std::string& adUnit() const { return adUnit_; }

    void OnCreate() override;

    static void Reflect(Reflector<InterstitialAd>& r) {
        r.Field("adUnitSetting", &InterstitialAd::adUnitSetting)
            .Field("defaultAdUnit", &InterstitialAd::defaultAdUnit)
            .Operation("ShowAd", &InterstitialAd::ShowAd);
    }

    static const char* PlatformName();

private:
    std::string adUnit_;
};

}  // namespace engine
