/*
 * Picks the plain or the advert buttons from a start count that outlives the scene. The advert
 * buttons run ShowAdvert, which resets that count, before they load a scene.
 */
#include "game/orvane_ads.hpp"

#include <limits>

#include "engine/scene/scene_manager.hpp"
#include "engine/scene/world.hpp"

namespace rivlo {

std::int32_t OrvaneAds::reklamSayisi = 0;

namespace {
void SetActive(engine::SceneObject* o, bool active) {
    if (o) o->SetActive(active);
}
}  // namespace

void OrvaneAds::OnStart() {
    SetActive(restartBtn, true);
    SetActive(menuBtn, true);
    SetActive(restartBtnAds, false);
    SetActive(menuBtnAds, false);
    // The count before this start decides: the first start reads 0 and keeps the plain buttons,
    // the second reads 1 and swaps in the advert ones.
    const std::int32_t read = reklamSayisi;
    // Saturates instead of overflowing; the cycle never gets near it.
    if (reklamSayisi < std::numeric_limits<std::int32_t>::max()) ++reklamSayisi;
    if (read == 1) {
        SetActive(restartBtn, false);
        SetActive(menuBtn, false);
        SetActive(restartBtnAds, true);
        SetActive(menuBtnAds, true);
    }
}

void OrvaneAds::ShowAdvert() {
    if (adloader) adloader->ShowAd();
    // Reset even without an adloader, so the next start reads 0.
    reklamSayisi = 0;
}

void OrvaneAds::restartWithsAdsMethods() {
    ShowAdvert();
    world().scenes().LoadScene(world().scenes().activeBuildIndex());
}

void OrvaneAds::menuWithAdsMethod() {
    ShowAdvert();
    world().scenes().LoadScene("menu");
}

}  // namespace rivlo
