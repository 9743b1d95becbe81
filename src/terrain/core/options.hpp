#pragma once
// The composer's settings record: where tiles are found, layer sync, height save-back pacing,
// and editor-only culling distances and preview colours (none of which affects composition).
#include <cstdint>
#include <span>

#include "engine/core/color.hpp"
#include "engine/scene/field_type.hpp"
#include "engine/scene/type_info.hpp"

namespace rivlo {

enum class TerrainSearchMethod : std::int32_t { Hierarchy = 0, AllInScene = 1 };
std::span<const engine::EnumEntry> EnumEntries(TerrainSearchMethod*);

struct Options {
    static constexpr const char* kTypeName = "Options";

    struct Settings {
        static constexpr const char* kTypeName = "Options.Settings";
        TerrainSearchMethod terrainSearchMethod = TerrainSearchMethod::Hierarchy;
        bool keepLayersInSync = false;        // give every tile the same layer list
        int maxHeightSaveBackPerFrame = 1;    // tiles synced per RequestHeightSaveback call
        bool useSceneCulling = false;         // editor only
        float sceneTerrainCullingDistance = 2500;     // editor only, metres
        float sceneVegetationCullingDistance = 1500;  // editor only, metres
        float sceneCameraCullingDistance = 12000;     // editor only, metres
        static void Reflect(engine::Reflector<Settings>& r);
    };

    // Editor preview colours.
    struct Colors {
        static constexpr const char* kTypeName = "Options.Colors";
        bool drawStampPreviews = true;
        engine::Color heightStampColor{0.2f, 0.6f, 1.0f, 0.5f};
        engine::Color textureStampColor{0.2f, 1.0f, 0.2f, 0.5f};
        engine::Color treeStampColor{0.1f, 0.5f, 0.1f, 0.5f};
        engine::Color detailStampColor{0.6f, 0.9f, 0.3f, 0.5f};
        engine::Color occluderStampColor{1.0f, 0.2f, 0.2f, 0.5f};
        engine::Color copyStampColor{1.0f, 1.0f, 0.2f, 0.5f};
        engine::Color pasteStampColor{1.0f, 0.6f, 0.2f, 0.5f};
        engine::Color maskStampColor{0.6f, 0.6f, 0.6f, 0.5f};
        engine::Color objectStampColor{0.8f, 0.4f, 1.0f, 0.5f};
        engine::Color ambientAreaColor{0.2f, 1.0f, 1.0f, 0.5f};
        engine::Color noisePreviewColor{1.0f, 1.0f, 1.0f, 0.5f};
        engine::Color filterPreviewColor{1.0f, 0.2f, 1.0f, 0.5f};
        static void Reflect(engine::Reflector<Colors>& r);
    };

    Settings settings;
    Colors colors;
    static void Reflect(engine::Reflector<Options>& r);
};

}  // namespace rivlo
