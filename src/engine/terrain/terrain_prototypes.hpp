#pragma once
// What a tile scatters: tree prototypes and their instances, detail (grass and small mesh)
// prototypes, and how detail densities are read.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/core/color.hpp"
#include "engine/core/vector.hpp"
#include "engine/scene/template.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

struct TreePrototype {
    static constexpr const char* kTypeName = "TreePrototype";
    std::shared_ptr<Template> prefab;  // the tree drawn at every instance
    float bendFactor = 0;
    int navMeshLod = 0;

    bool operator==(const TreePrototype& o) const {
        return prefab == o.prefab && bendFactor == o.bendFactor && navMeshLod == o.navMeshLod;
    }
    static void Reflect(Reflector<TreePrototype>& r);
};

// One tree. Positions are normalised to the tile: x and z in 0..1 across the tile, y in 0..1
// of the tile's height range (size y).
struct TreeInstance {
    static constexpr const char* kTypeName = "TreeInstance";
    Vector3 position;
    float widthScale = 1;
    float heightScale = 1;
    float rotation = 0;  // radians about +y
    Color32 color{255, 255, 255, 255};
    Color32 lightmapColor{255, 255, 255, 255};
    int prototypeIndex = 0;

    bool operator==(const TreeInstance&) const = default;
    static void Reflect(Reflector<TreeInstance>& r);
};

// How a detail prototype draws: 0 billboarded grass, 1 lit mesh, 2 grass mesh.
enum class DetailRenderMode : std::int32_t { GrassBillboard = 0, VertexLit = 1, Grass = 2 };
std::span<const EnumEntry> EnumEntries(DetailRenderMode*);

// What the integers of a tile's detail layers mean: a coverage density (the prototype's
// density scales them) or a plain instance count per detail texel.
enum class DetailScatterMode : std::int32_t { CoverageMode = 0, InstanceCountMode = 1 };
std::span<const EnumEntry> EnumEntries(DetailScatterMode*);

struct DetailPrototype {
    static constexpr const char* kTypeName = "DetailPrototype";
    std::shared_ptr<Template> prototype;  // mesh template, when usePrototypeMesh
    std::string prototypeTexture;          // billboard texture file, otherwise
    float alignToGround = 0;
    float density = 1;
    Color dryColor = Color::White();
    Color healthyColor = Color::White();
    float holeEdgePadding = 0;
    float minWidth = 1, maxWidth = 2;
    float minHeight = 1, maxHeight = 2;
    int noiseSeed = 0;
    float noiseSpread = 1;
    float positionJitter = 0;
    DetailRenderMode renderMode = DetailRenderMode::VertexLit;
    float targetCoverage = 0;
    bool useInstancing = true;
    bool useDensityScaling = true;
    bool usePrototypeMesh = true;

    bool operator==(const DetailPrototype&) const;
    static void Reflect(Reflector<DetailPrototype>& r);
};

}  // namespace engine
