/*
 * Plays a random clip through audioSource on the first call that has both a clip list and a
 * source; sesCaldi then blocks later calls.
 */
#include "game/kazasesi.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"

namespace rivlo {

void Kazasesi::Reflect(engine::Reflector<Kazasesi>& r) {
    r.Field("kazaseslist", &Kazasesi::kazaseslist)
        .Field("audioSource", &Kazasesi::audioSource)
        .State("sesCaldi", &Kazasesi::sesCaldi)
        .Operation("CarpmaSesiCal", &Kazasesi::CarpmaSesiCal);
}

void Kazasesi::OnStart() {
    if (kazaseslist.empty()) log().Warning("Kazaseslist boş! Lütfen editörden ses klipleri ekleyin.");
    if (!audioSource) log().Warning("AudioSource atanmamış! Lütfen editörden bir AudioSource ekleyin.");
}

void Kazasesi::CarpmaSesiCal() {
    // Returning here leaves sesCaldi unset, so a call made before the setup is complete does not
    // use up the one sound.
    if (sesCaldi || kazaseslist.empty() || !audioSource) return;
    // Relies on Range leaving out its upper bound: 3 clips need a pick of 0, 1 or 2.
    const int pick = random().Range(0, static_cast<int>(kazaseslist.size()));
    audioSource->PlayOneShot(kazaseslist[static_cast<std::size_t>(pick)]);
    sesCaldi = true;
}

}  // namespace rivlo
