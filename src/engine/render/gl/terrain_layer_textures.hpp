#pragma once
// What the terrain shader reads for one tile: the tile's alpha maps as one texture array (four
// layers a slice), its layers' images as another (one slice a layer, every image resampled to one
// size), each layer's tint and tiling, and the hole map (one texel a cell) by which the shader
// cuts the surface exactly where the physics height field has its holes.
//
// Needs a current GL context; GL objects are freed by Release(), not by the destructor, since the
// context may be gone by then.
#include <GLES3/gl3.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/vector.hpp"

namespace engine {

class TerrainData;
class World;

// Layers beyond this many are drawn with the vertex colours' blend only.
inline constexpr int kMaxDrawnTerrainLayers = 32;
// Side of every slice of the layer image array.
inline constexpr int kTerrainLayerImageSize = 256;

// Layer images read once per renderer and resampled to kTerrainLayerImageSize², RGBA. A file
// that cannot be read is logged once and drawn as a white slice (the layer's tint alone).
class TerrainLayerImages {
public:
    const std::vector<std::uint8_t>* Find(World& world, const std::string& file);

private:
    std::unordered_map<std::string, std::vector<std::uint8_t>> images_;  // empty: unreadable
};

// Uniform locations of the terrain part of the mesh program.
struct TerrainUniforms {
    GLint terrain = -1, layerCount = -1, splat = -1, layers = -1, holes = -1, tint = -1, tiling = -1, origin = -1,
          size = -1;
};

class TerrainLayerTextures {
public:
    // Texture units used while a tile is drawn: the splat array, the layer array, the holes.
    static constexpr int kSplatUnit = 2, kLayersUnit = 3, kHolesUnit = 4;

    // Uploads what the shader needs for the tile as it is now; call after its heights, holes or
    // paint changed. `origin` is the tile's −x, −z corner in the world.
    void Prepare(World& world, const TerrainData& data, Vector3 origin, TerrainLayerImages& images);
    // Sets the uniforms and binds the textures for drawing the tile.
    void Bind(const TerrainUniforms& u) const;
    void Release();

    // Layers drawn from their images (0: the vertex colours are drawn).
    int texturedLayers() const { return texturedLayers_; }

private:
    void UploadHoles(const TerrainData& data);
    void UploadSplat(const TerrainData& data, int slices);
    void UploadLayers(World& world, const TerrainData& data, TerrainLayerImages& images);

    GLuint splat_ = 0, layers_ = 0, holes_ = 0;
    int texturedLayers_ = 0;
    float tint_[4 * kMaxDrawnTerrainLayers] = {};
    float tiling_[4 * kMaxDrawnTerrainLayers] = {};
    Vector3 origin_, size_;
    std::vector<std::uint8_t> scratch_;
};

}  // namespace engine
