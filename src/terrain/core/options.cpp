/*
 * Lists the option fields for the engine's reflector. Settings and Colors each describe their own
 * members, and Options then lists those two groups as nested fields. The quoted names are separate
 * from the member pointers, so renaming a member does not change the name it is listed under.
 */
#include "terrain/core/options.hpp"

namespace rivlo {

namespace {
// The numbers must match the values of TerrainSearchMethod in the header, because the table
// repeats them by hand: a value added there needs an entry here too.
constexpr engine::EnumEntry kSearchMethods[] = {{0, "Hierarchy"}, {1, "AllInScene"}};
}

// The unnamed pointer is never read; its type alone picks this overload for the enum.
std::span<const engine::EnumEntry> EnumEntries(TerrainSearchMethod*) { return kSearchMethods; }

void Options::Settings::Reflect(engine::Reflector<Settings>& r) {
    r.Field("terrainSearchMethod", &Settings::terrainSearchMethod)
        .Field("keepLayersInSync", &Settings::keepLayersInSync)
        .Field("maxHeightSaveBackPerFrame", &Settings::maxHeightSaveBackPerFrame)
        .Field("useSceneCulling", &Settings::useSceneCulling)
        .Field("sceneTerrainCullingDistance", &Settings::sceneTerrainCullingDistance)
        .Field("sceneVegetationCullingDistance", &Settings::sceneVegetationCullingDistance)
        .Field("sceneCameraCullingDistance", &Settings::sceneCameraCullingDistance);
}

void Options::Colors::Reflect(engine::Reflector<Colors>& r) {
    r.Field("drawStampPreviews", &Colors::drawStampPreviews)
        .Field("heightStampColor", &Colors::heightStampColor)
        .Field("textureStampColor", &Colors::textureStampColor)
        .Field("treeStampColor", &Colors::treeStampColor)
        .Field("detailStampColor", &Colors::detailStampColor)
        .Field("occluderStampColor", &Colors::occluderStampColor)
        .Field("copyStampColor", &Colors::copyStampColor)
        .Field("pasteStampColor", &Colors::pasteStampColor)
        .Field("maskStampColor", &Colors::maskStampColor)
        .Field("objectStampColor", &Colors::objectStampColor)
        .Field("ambientAreaColor", &Colors::ambientAreaColor)
        .Field("noisePreviewColor", &Colors::noisePreviewColor)
        .Field("filterPreviewColor", &Colors::filterPreviewColor);
}

void Options::Reflect(engine::Reflector<Options>& r) {
    r.Field("settings", &Options::settings).Field("colors", &Options::colors);
}

}  // namespace rivlo
