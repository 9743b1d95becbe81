#pragma once
// A stored piece of terrain, captured from tiles (`rivlo copy`) and pasted back by copy-paste
// stamps: its heights, layer cover and holes as raw texel bytes, the layers its index map refers
// to by position, and optionally its trees and details (copy_vegetation.hpp). A data asset
// ({"type": "CopyStamp", "fields": {...}}); the bytes are saved as base64 text and become
// textures the first time a stamp uses the copy.
//
// Stored texel layouts (rows from y = 0 up, texels left to right, no gaps, no mips):
//   heightData              R16: 2 bytes a texel, little-endian, heightSize texels
//   indexData, weightData   4 bytes a texel in A, R, G, B order (the index and weight encoding
//                           of docs/gpu-conventions.md), indexWeightSize texels
//   holeData                R8: 1 byte a texel, 255 solid, holeSize texels
// A stored height s stands for bottom + s · heightRenorm.x + heightRenorm.y (fractions of the
// tile's RealHeight), bottom being the pasting stamp's height above the tile.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/vector.hpp"
#include "engine/terrain/terrain_layer.hpp"
#include "terrain/copy/copy_texels.hpp"
#include "terrain/copy/copy_vegetation.hpp"

namespace rivlo {

inline constexpr const char* kCopyHeightMapName = "CopyStampHeightMap";
inline constexpr const char* kCopyIndexMapName = "CopyStampIndexMap";
inline constexpr const char* kCopyWeightMapName = "CopyStampWeightMap";
inline constexpr const char* kCopyHoleMapName = "CopyStampHoleMap";

struct CopyStamp {
    static constexpr const char* kTypeName = "CopyStamp";

    std::vector<std::shared_ptr<engine::TerrainLayer>> layers;
    engine::Vector2 heightRenorm{1, 0};
    std::shared_ptr<TreeCopyData> treeData;      // none: no trees stored
    std::shared_ptr<DetailCopyData> detailData;  // none: no details stored
    std::string heightData;  // base64 of the raw texels (layouts above); empty: none
    std::string indexData;
    std::string weightData;
    std::string holeData;
    TexelSize heightSize;
    TexelSize indexWeightSize;
    TexelSize holeSize;

    // Built by Unpack, never saved.
    std::shared_ptr<engine::Texture2D> heightMap;
    std::shared_ptr<engine::Texture2D> indexMap;
    std::shared_ptr<engine::Texture2D> weightMap;
    std::shared_ptr<engine::Texture2D> holeMap;

    static void Reflect(engine::Reflector<CopyStamp>& r);

    // A copy of the textures given (R16 heights, RGBA8 index and weight maps, R8 holes; any may
    // be null, and the index and weight maps count only together), their bytes stored as above,
    // with the trees and details given (either may be null).
    static std::shared_ptr<CopyStamp> Create(const engine::Texture* height, const engine::Texture* index,
                                             const engine::Texture* weight, const engine::Texture* hole,
                                             std::vector<std::shared_ptr<engine::TerrainLayer>> tLayers,
                                             engine::Vector2 heightRenorm,
                                             std::shared_ptr<TreeCopyData> treeData = nullptr,
                                             std::shared_ptr<DetailCopyData> detailData = nullptr);

    // Builds each texture that is not built yet from its bytes: no mips, clamped, no longer
    // readable; the index map point-filtered; then those of the trees and details. Bytes that are not base64 or do not match their
    // size are reported to `log` (when given) and leave that texture unbuilt.
    void Unpack(engine::Log* log = nullptr);

    // Hole bytes are present (whether or not the hole map is built yet).
    bool HasHoleData() const { return !holeData.empty() && holeSize.x > 0 && holeSize.y > 0; }
};

}  // namespace rivlo
