#pragma once
// The trees and details of a stored piece of terrain (parts of a CopyStamp, each optional).
//
// TreeCopyData: tree candidates in two RGBA16F textures of dataSize texels, one tree a texel:
//   positionsData (x, y, z, weight): x and z across the copied area in 0 … 1 (its stamp uv),
//     y the tree's height above the ground in metres; a weight ≤ 0 is no tree;
//   randomsData (prototype, height scale, width scale, rotation in radians): the prototype's
//     position in `prototypes`.
// DetailCopyData: one layer a detail prototype, its densities over the copied area as one byte
// a texel (R8, 0 … 255) of the layer's dataSize.
#include <memory>
#include <string>
#include <vector>

#include "terrain/copy/copy_texels.hpp"
#include "terrain/core/detail_prototype.hpp"
#include "terrain/core/tree_prototype.hpp"

namespace rivlo {

inline constexpr const char* kCopyTreePositionsName = "CopyStampTreePositionsMap";
inline constexpr const char* kCopyTreeRandomsName = "CopyStampRandomsMap";
inline constexpr const char* kCopyDetailMapName = "CopyStampDetailMap";

struct TreeCopyData {
    static constexpr const char* kTypeName = "TreeCopyData";

    std::vector<TreePrototypeSerializable> prototypes;
    std::string randomsData;    // base64 of the raw texels
    std::string positionsData;
    TexelSize dataSize;         // shared by both textures

    // Built by Unpack, never saved.
    std::shared_ptr<engine::Texture2D> positonsTex;
    std::shared_ptr<engine::Texture2D> randomsTex;

    static void Reflect(engine::Reflector<TreeCopyData>& r);
    // Builds the two textures that are not built yet (bad bytes are reported and leave theirs
    // unbuilt).
    void Unpack(engine::Log* log = nullptr);
};

struct DetailCopyData {
    static constexpr const char* kTypeName = "DetailCopyData";

    struct Layer {
        static constexpr const char* kTypeName = "DetailCopyData.Layer";
        std::string bytes;  // base64 of the raw texels
        DetailPrototypeSerializable prototype;
        TexelSize dataSize;
        std::shared_ptr<engine::Texture2D> texture;  // built by Unpack, never saved
        static void Reflect(engine::Reflector<Layer>& r);
    };

    std::vector<Layer> layers;

    static void Reflect(engine::Reflector<DetailCopyData>& r);
    // The first layer whose prototype equals `prototype`, else a new one appended.
    Layer& FindOrCreateLayer(const DetailPrototypeSerializable& prototype);
    void Unpack(engine::Log* log = nullptr);
};

}  // namespace rivlo
