#pragma once
// The contracts between the terrain composer and its stamps. Every stamp is a component that
// implements IModifier plus one or more of the kind interfaces; the composer finds them with a
// search for IModifier below itself and sorts them into lists by kind, in hierarchy order.
//
// The kind interfaces inherit IModifier virtually, so a stamp of several kinds (a copy-paste
// stamp is height, texture and hole at once) has one IModifier.
#include <memory>
#include <vector>

#include "engine/core/bounds.hpp"

namespace engine {
class RenderTexture;
class TerrainTile;
struct TerrainLayer;
}  // namespace engine

namespace rivlo {

class HeightmapData;
class TextureData;
class HoleData;
class OcclusionData;

// Centre at the origin, every extent this large: the box of a modifier that touches everything.
inline constexpr float kUnboundedExtent = 1.7014117e38f;
inline engine::Bounds UnboundedBox() {
    engine::Bounds b;
    b.extents = {kUnboundedExtent, kUnboundedExtent, kUnboundedExtent};
    return b;
}

class IModifier {
public:
    virtual ~IModifier() = default;
    // Builds materials and cached state for one composition.
    virtual void Initialize() = 0;
    // Frees what Initialize built.
    virtual void Dispose() = 0;
    // The world region the modifier touches.
    virtual engine::Bounds GetBounds() const = 0;
    // Active in the hierarchy and enabled.
    virtual bool IsEnabled() const = 0;
    // Removes the modifier from a built world; not called while playing.
    virtual void StripInBuild() = 0;
};

class IHeightModifier : public virtual IModifier {
public:
    // Reads the current heights `source` and may write `dest`; true when it wrote `dest`, so the
    // two buffers swap roles.
    virtual bool ApplyHeightStamp(engine::RenderTexture* source, engine::RenderTexture* dest,
                                  HeightmapData& heightmapData, OcclusionData& od) = 0;
};

using TerrainLayerList = std::vector<std::shared_ptr<engine::TerrainLayer>>;

class ITextureModifier : public virtual IModifier {
public:
    // True when it wrote both destination maps (then the index and weight buffers swap).
    virtual bool ApplyTextureStamp(engine::RenderTexture* indexSrc, engine::RenderTexture* indexDest,
                                   engine::RenderTexture* weightSrc, engine::RenderTexture* weightDest,
                                   TextureData& splatmapData, OcclusionData& od) = 0;
    // Appends the layers it will paint on this tile.
    virtual void InqTerrainLayers(engine::TerrainTile& terrain, TerrainLayerList& prototypes) = 0;
    virtual bool NeedCurvatureMap() const = 0;
    virtual bool NeedFlowMap() const = 0;
};

class IHoleModifier : public virtual IModifier {
public:
    // No result: the hole buffers always swap after the call.
    virtual void ApplyHoleStamp(engine::RenderTexture* src, engine::RenderTexture* dest, HoleData& holeData,
                                OcclusionData& od) = 0;
    // Only valid hole modifiers are collected and applied.
    virtual bool IsValidHoleStamp() const = 0;
    virtual bool NeedCurvatureMap() const = 0;
    virtual bool NeedFlowMap() const = 0;
};

}  // namespace rivlo
