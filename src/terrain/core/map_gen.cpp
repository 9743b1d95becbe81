#include "terrain/core/map_gen.hpp"

#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"

namespace rivlo {

using engine::RenderTexture;
using engine::TextureDesc;
using engine::TextureFormat;

namespace {

RenderTexture* FlatMap(engine::TerrainTile* t, TextureDesc d, engine::Color value) {
    engine::GpuDevice& gpu = t->world().gpu();
    RenderTexture* rt = gpu.GetTemporary(d);
    rt->SetWrap(engine::WrapMode::Clamp);
    gpu.Clear(*rt, value);
    return rt;
}

}  // namespace

RenderTexture* MapGen::GenerateNormalMap(engine::TerrainTile* t, TileDictionary<RenderTexture*>&, int width, int height) {
    return FlatMap(t, {width, height, TextureFormat::RGBA8, true, false, false}, {0.5f, 1.0f, 0.5f, 1.0f});
}

RenderTexture* MapGen::GenerateCurvatureMap(engine::TerrainTile* t, TileDictionary<RenderTexture*>&, int width,
                                            int height) {
    return FlatMap(t, {width, height, TextureFormat::R8, true, false, false}, {0.5f, 0, 0, 1});
}

RenderTexture* MapGen::GenerateFlowMap(engine::TerrainTile* t, TileDictionary<RenderTexture*>&) {
    return FlatMap(t, {kFlowMapSize, kFlowMapSize, TextureFormat::R8, false, true, false}, {0, 0, 0, 1});
}

}  // namespace rivlo
