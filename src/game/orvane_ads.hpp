#pragma once
// Offers the plain restart and menu buttons, or on every second start of the scene the ones
// that show an interstitial advert first.
#include <cstdint>

#include "engine/ads/interstitial_ad.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace rivlo {

class OrvaneAds : public engine::Component {
public:
    static constexpr const char* kTypeName = "OrvaneAds";
    static constexpr const char* kDescription = "Offers plain or advert-gated restart and menu buttons, alternating with each start.";

    engine::InterstitialAd* adloader = nullptr;
    // Starts of this scene since the last advert, for the whole process.
    static std::int32_t reklamSayisi;
    engine::SceneObject* restartBtn = nullptr;
    engine::SceneObject* menuBtn = nullptr;
    engine::SceneObject* restartBtnAds = nullptr;
    engine::SceneObject* menuBtnAds = nullptr;

    void restartWithsAdsMethods();
    void menuWithAdsMethod();

    void OnStart() override;

    static void Reflect(engine::Reflector<OrvaneAds>& r) {
        r.Field("adloader", &OrvaneAds::adloader)
            .Field("restartBtn", &OrvaneAds::restartBtn)
            .Field("menuBtn", &OrvaneAds::menuBtn)
            .Field("restartBtnAds", &OrvaneAds::restartBtnAds)
            .Field("menuBtnAds", &OrvaneAds::menuBtnAds)
            .Operation("restartWithsAdsMethods", &OrvaneAds::restartWithsAdsMethods)
            .Operation("menuWithAdsMethod", &OrvaneAds::menuWithAdsMethod);
    }

private:
    void ShowAdvert();
};

}  // namespace rivlo
