#pragma once
// Modifiers for composer tests and benchmarks that implement the kind interfaces directly:
// a height modifier that raises the heights inside a box by a fixed amount, a texture modifier
// that reports layers and map needs, and a hole modifier that cuts a box out of the hole map.
// Each records what the composer asked of it.
#include <memory>
#include <string>
#include <vector>

#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/modifier.hpp"
#include "terrain/core/occlusion_data.hpp"
#include "terrain/core/stamp_data.hpp"

namespace rivlo::test {

// Counts the calls every modifier receives.
struct ModifierCalls {
    int initialized = 0;
    int disposed = 0;
    std::vector<engine::TerrainTile*> applied;
};

// Raises the heights whose world x, z fall inside `box` by `add` (a fraction of the stored
// range, where 0.5 is the tile's top); elsewhere the source passes through. With `writes`
// false it answers false without writing, so the buffers must not swap.
class TestHeightModifier : public engine::Component, public IHeightModifier {
public:
    static constexpr const char* kShader = "Hidden/Test/RaiseHeights";
    engine::Bounds box = UnboundedBox();
    float add = 0.125f;
    bool writes = true;
    ModifierCalls calls;
    int lastMaskSize = 0;

    void Initialize() override {
        ++calls.initialized;
        engine::GpuDevice& gpu = world().gpu();
        if (!gpu.FindShader(kShader)) gpu.Shaders().Register(kShader, {{"Raise", RaisePass()}});
        material_ = gpu.CreateMaterial(kShader);
    }
    void Dispose() override {
        ++calls.disposed;
        material_.reset();
    }
    engine::Bounds GetBounds() const override { return box; }
    bool IsEnabled() const override { return isActiveAndEnabled(); }
    void StripInBuild() override {}

    bool ApplyHeightStamp(engine::RenderTexture* source, engine::RenderTexture* dest, HeightmapData& data,
                          OcclusionData& od) override {
        calls.applied.push_back(data.terrain);
        lastMaskSize = od.terrainMask ? od.terrainMask->Width() : 0;
        if (!writes) return false;
        const engine::Vector3 corner = data.terrain->GetPosition();
        const engine::Vector2 real = data.RealSize();
        const engine::Vector3 lo = box.min(), hi = box.max();
        material_->SetFloat("_Add", add);
        material_->SetVector("_Corner", engine::Vector4{corner.x, corner.z, real.x, real.y});
        material_->SetVector("_Box", engine::Vector4{lo.x, lo.z, hi.x, hi.z});
        return world().gpu().Blit(source, *dest, *material_);
    }

private:
    // Row by row, with the values read once a row.
    static engine::PassFunction RaisePass() {
        return [](const engine::PassContext& c, const engine::PassRow& row) {
            static constexpr engine::PropertyId kCorner = engine::PropertyToId("_Corner");
            static constexpr engine::PropertyId kBox = engine::PropertyToId("_Box");
            static constexpr engine::PropertyId kAdd = engine::PropertyToId("_Add");
            const engine::Texture& src = *c.MainTex();
            const engine::Vector4 corner = c.Vector(kCorner), area = c.Vector(kBox);
            const float amount = c.Float(kAdd);
            const float wz = corner.y + row.V() * corner.w;
            const bool rowInside = wz >= area.y && wz <= area.w;
            for (int x = 0; x < row.width; ++x) {
                const float h = src.LoadChannel(x, row.y, 0);
                const float wx = corner.x + row.U(x) * corner.z;
                row.out[0][x] = rowInside && wx >= area.x && wx <= area.z ? h + amount : h;
            }
        };
    }
    std::unique_ptr<engine::Material> material_;
};

// Reports `layers` for every tile it reaches and the map needs it is given; never paints.
class TestTextureModifier : public engine::Component, public ITextureModifier {
public:
    engine::Bounds box = UnboundedBox();
    TerrainLayerList layers;
    bool needCurvature = false, needFlow = false;
    ModifierCalls calls;

    void Initialize() override { ++calls.initialized; }
    void Dispose() override { ++calls.disposed; }
    engine::Bounds GetBounds() const override { return box; }
    bool IsEnabled() const override { return isActiveAndEnabled(); }
    void StripInBuild() override {}
    bool ApplyTextureStamp(engine::RenderTexture*, engine::RenderTexture*, engine::RenderTexture*,
                           engine::RenderTexture*, TextureData& data, OcclusionData&) override {
        calls.applied.push_back(data.terrain);
        return false;
    }
    void InqTerrainLayers(engine::TerrainTile&, TerrainLayerList& prototypes) override {
        prototypes.insert(prototypes.end(), layers.begin(), layers.end());
    }
    bool NeedCurvatureMap() const override { return needCurvature; }
    bool NeedFlowMap() const override { return needFlow; }
};

// Cuts a hole wherever the cell centre's world x, z fall inside `box` (the hole pass applies
// it to every tile: it has no bounds test).
class TestHoleModifier : public engine::Component, public IHoleModifier {
public:
    static constexpr const char* kShader = "Hidden/Test/CutHoles";
    engine::Bounds box;
    bool valid = true;
    ModifierCalls calls;

    void Initialize() override {
        ++calls.initialized;
        engine::GpuDevice& gpu = world().gpu();
        if (!gpu.FindShader(kShader)) gpu.Shaders().Register(kShader, {{"Cut", CutPass()}});
        material_ = gpu.CreateMaterial(kShader);
    }
    void Dispose() override {
        ++calls.disposed;
        material_.reset();
    }
    engine::Bounds GetBounds() const override { return box; }
    bool IsEnabled() const override { return isActiveAndEnabled(); }
    void StripInBuild() override {}
    bool IsValidHoleStamp() const override { return valid; }
    bool NeedCurvatureMap() const override { return false; }
    bool NeedFlowMap() const override { return false; }
    void ApplyHoleStamp(engine::RenderTexture* src, engine::RenderTexture* dest, HoleData& data,
                        OcclusionData&) override {
        calls.applied.push_back(data.terrain);
        const engine::Vector3 corner = data.terrain->GetPosition();
        const engine::Vector3 size = data.terrain->terrainData->size;
        const engine::Vector3 lo = box.min(), hi = box.max();
        material_->SetVector("_Corner", engine::Vector4{corner.x, corner.z, size.x, size.z});
        material_->SetVector("_Box", engine::Vector4{lo.x, lo.z, hi.x, hi.z});
        world().gpu().Blit(src, *dest, *material_);
    }

private:
    static engine::PassFunction CutPass() {
        return engine::TexelPass([](const engine::PassContext& c, engine::Vector2 uv, int x, int y) {
            const float solid = c.MainTex()->LoadChannel(x, y, 0);
            const engine::Vector4 corner = c.Vector(engine::PropertyToId("_Corner"));
            const engine::Vector4 area = c.Vector(engine::PropertyToId("_Box"));
            const float wx = corner.x + uv.x * corner.z, wz = corner.y + uv.y * corner.w;
            const bool inside = wx >= area.x && wx <= area.z && wz >= area.y && wz <= area.w;
            return engine::Vector4{inside ? 0.0f : solid, 0, 0, 1};
        });
    }
    std::unique_ptr<engine::Material> material_;
};

}  // namespace rivlo::test
