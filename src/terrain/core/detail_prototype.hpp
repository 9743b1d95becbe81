#pragma once
// The detail (grass or small mesh) a detail stamp places, as stored in a scene file: the
// fields of the engine's detail prototype, with the comparisons the scatter uses to find the
// prototype again on a tile. Colours compare equal within a squared distance of 1e-10.
#include <memory>
#include <string>

#include "engine/core/color.hpp"
#include "engine/terrain/terrain_prototypes.hpp"

namespace engine {
class TerrainTile;
}

namespace rivlo {

struct DetailPrototypeSerializable {
    static constexpr const char* kTypeName = "DetailPrototypeSerializable";

    std::shared_ptr<engine::Template> prototype;  // mesh template, when usePrototypeMesh
    float alignToGround = 0;
    float density = 1;
    engine::Color dryColor = engine::Color::White();
    engine::Color healthyColor = engine::Color::White();
    float holeEdgePadding = 0;
    float minWidth = 1, maxWidth = 2;
    float minHeight = 1, maxHeight = 2;
    int noiseSeed = 0;
    float noiseSpread = 1;
    float positionJitter = 0;
    std::string prototypeTexture;  // billboard texture, when not usePrototypeMesh
    engine::DetailRenderMode renderMode = engine::DetailRenderMode::VertexLit;
    float targetCoverage = 0;
    bool useInstancing = true;
    bool useDensityScaling = true;
    bool usePrototypeMesh = true;

    DetailPrototypeSerializable() = default;
    explicit DetailPrototypeSerializable(const engine::DetailPrototype& p);

    static void Reflect(engine::Reflector<DetailPrototypeSerializable>& r);

    // A mesh in mesh mode, a texture otherwise.
    bool IsValid() const;
    // The engine prototype: the texture dropped in mesh mode, the mesh (and instancing) otherwise.
    engine::DetailPrototype GetPrototype() const;
    bool Equals(const DetailPrototypeSerializable& o) const;
    // Equals against an installed prototype, useInstancing not compared.
    bool IsEqualToDetail(const engine::DetailPrototype& detail) const;
    bool operator==(const DetailPrototypeSerializable& o) const { return Equals(o); }
};

// Index of the last entry of the tile's detail prototypes this record matches, or −1.
int FindDetailIndex(const engine::TerrainTile& terrain, const DetailPrototypeSerializable& prototype);

}  // namespace rivlo
