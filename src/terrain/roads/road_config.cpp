/*
 * Exposes the road settings to the reflection system under fixed string keys and looks up the
 * overlays an entry can use. Each Reflect pairs a key with a member, so a key has to stay the same
 * for data stored under it to be found. The two lookups go through the shared overlays before the
 * entry's own and hand out pointers into those lists, not copies.
 */
#include "terrain/roads/road_config.hpp"

namespace rivlo {

namespace {
// The numbers must equal the values of Orientation; the road jobs also compare their plain int
// orientation with that enum.
constexpr engine::EnumEntry kOrientations[] = {{0, "X"}, {2, "Z"}};
}

std::span<const engine::EnumEntry> EnumEntries(RoadConfig::Orientation*) { return kOrientations; }

void RoadConfig::Overlay::Reflect(engine::Reflector<Overlay>& r) {
    r.Field("label", &Overlay::label)
        .Field("templates", &Overlay::templates)
        .Field("spawnFirstAsDefault", &Overlay::spawnFirstAsDefault)
        .Field("overlayChance", &Overlay::overlayChance);
}

void RoadConfig::Entry::Reflect(engine::Reflector<Entry>& r) {
    r.Field("size", &Entry::size).Field("template", &Entry::templ).Field("overlays", &Entry::overlays);
}

void RoadConfig::Reflect(engine::Reflector<RoadConfig>& r) {
    r.Field("entries", &RoadConfig::entries)
        .Field("sharedOverlays", &RoadConfig::sharedOverlays)
        .Field("orientation", &RoadConfig::orientation)
        .Field("modelWidth", &RoadConfig::modelWidth)
        .Field("stretchToFit", &RoadConfig::stretchToFit)
        .Field("stretchToFitBoost", &RoadConfig::stretchToFitBoost);
}

void RoadSystemConfig::Reflect(engine::Reflector<RoadSystemConfig>& r) {
    r.Field("namePrefix", &RoadSystemConfig::namePrefix)
        .Field("allowShaping", &RoadSystemConfig::allowShaping)
        .Field("shapingSizeHandleStart", &RoadSystemConfig::shapingSizeHandleStart)
        .Field("splinePaintDefault", &RoadSystemConfig::splinePaintDefault)
        .Field("modifyTerrainByDefault", &RoadSystemConfig::modifyTerrainByDefault);
}

// The pointers stay valid only while neither overlay vector is resized or destroyed.
std::vector<const RoadConfig::Overlay*> RoadConfig::GetAllOverlays(const Entry& entry) const {
    std::vector<const Overlay*> all;
    for (const Overlay& o : sharedOverlays) all.push_back(&o);
    for (const Overlay& o : entry.overlays) all.push_back(&o);
    return all;
}

// Labels must match exactly. A shared overlay hides an entry's overlay with the same label.
const RoadConfig::Overlay* RoadConfig::FindOverlay(const Entry& entry, std::string_view name) const {
    for (const Overlay& o : sharedOverlays)
        if (o.label == name) return &o;
    for (const Overlay& o : entry.overlays)
        if (o.label == name) return &o;
    return nullptr;
}

}  // namespace rivlo
