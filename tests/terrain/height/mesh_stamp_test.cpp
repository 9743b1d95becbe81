// Mesh stamps: a box raises a rectangular plateau to its top on a tile that does not sit at
// y = 0; a stamp without a target, or without a depth image, leaves the heights alone.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/mesh.hpp"
#include "engine/render/lod_group.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "terrain/core/mesh_stamp.hpp"
#include "terrain/height/height_world.hpp"

using namespace rivlo;
using namespace rivlo::test;
using engine::TerrainTile;
using engine::Vector3;

namespace {

constexpr float kTileY = 20;

// A unit cube about the origin.
std::shared_ptr<engine::Mesh> Cube() {
    auto m = std::make_shared<engine::Mesh>("cube");
    const Vector3 v[] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},
                         {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {0.5f, 0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f}};
    const int t[] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                     3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
    m->SetVertices(v);
    EXPECT_TRUE(m->SetTriangles(t));
    return m;
}

struct BoxWorld {
    ComposerWorld w;
    engine::SceneObject* box = nullptr;
    MeshStamp* stamp = nullptr;

    // A 30 × 10 × 20 m box whose top is 12 m above the tile (world y 32), on a 100 m tile at y 20.
    BoxWorld() {
        w.Grid(1, 1, {100, 50, 100}, 65, {0, kTileY, 0});
        box = &w.world.CreateObject("box");
        box->transform().SetPosition({40, kTileY + 7, 55});
        box->transform().SetLocalScale({30, 10, 20});
        box->AddComponent<engine::MeshFilter>().SetMesh(Cube());
        engine::SceneObject& o = w.world.CreateObject("mesh stamp", &w.composerObject->transform());
        o.SetActive(false);
        o.transform().SetPosition({40, kTileY, 55});
        stamp = &o.AddComponent<MeshStamp>();
        stamp->targetObject = box;
        stamp->resolution = MeshStamp::Resolution::k128;
        o.SetActive(true);  // captures the depth image, then invalidates the composer
    }
    float Height(int x, int z) const { return ComposerWorld::HeightAt(*w.tiles[0], x, z); }
};

}  // namespace

TEST(MeshStamp, BoxRaisesARectangularPlateauToItsTop) {
    BoxWorld b;
    ASSERT_NE(b.stamp->targetDepthTexture, nullptr);
    // Padded by 3 m in x and z; vertical extent the stamp's constant.
    const engine::Bounds bounds = b.stamp->GetBounds();
    EXPECT_FLOAT_EQ(bounds.extents.x, 16.5f);
    EXPECT_FLOAT_EQ(bounds.extents.z, 11.5f);
    EXPECT_FLOAT_EQ(bounds.extents.y, MeshStamp::kBoundsHalfHeight);
    b.w.Tick();
    // 1.5625 m a texel: the box covers x 25 … 55, z 45 … 65.
    const float top = R16(12.0f / 100.0f);
    int plateau = 0;
    for (int z = 0; z < 65; ++z)
        for (int x = 0; x < 65; ++x) {
            const float wx = (static_cast<float>(x) + 0.5f) * 1.5625f, wz = (static_cast<float>(z) + 0.5f) * 1.5625f;
            const bool inside = wx > 26 && wx < 54 && wz > 46 && wz < 64;
            const bool outside = wx < 24 || wx > 56 || wz < 44 || wz > 66;
            if (inside) {
                EXPECT_NEAR(b.Height(x, z), top, 2.0f / 65535) << x << "," << z;
                ++plateau;
            }
            if (outside) {
                EXPECT_EQ(b.Height(x, z), 0.0f) << x << "," << z;
            }
        }
    EXPECT_GT(plateau, 150);
}

TEST(MeshStamp, WithoutTargetOrDepthImageItAnswersFalseAndLeavesHeights) {
    BoxWorld b;
    HeightmapData data(b.w.tiles[0]);
    const engine::TextureDesc d = b.w.tiles[0]->terrainData->heightmapTexture().Desc();
    engine::RenderTexture source(d, "source"), dest(d, "dest");
    OcclusionData od(b.w.tiles[0], 512);
    b.stamp->Initialize();
    EXPECT_TRUE(b.stamp->ApplyHeightStamp(&source, &dest, data, od));
    // The target is gone but its image stays.
    b.stamp->targetObject = nullptr;
    EXPECT_FALSE(b.stamp->ApplyHeightStamp(&source, &dest, data, od));
    EXPECT_EQ(b.stamp->GetBounds(), engine::Bounds{});
    EXPECT_FALSE(b.stamp->CaptureTargetDepth());
    // A target but no image.
    b.stamp->targetObject = b.box;
    b.stamp->targetDepthTexture.reset();
    EXPECT_FALSE(b.stamp->ApplyHeightStamp(&source, &dest, data, od));
    od.Dispose();
}

// Under a level-of-detail group only the first level's meshes are stamped.
TEST(MeshStamp, LevelOfDetailGroupStampsOnlyItsFirstLevel) {
    BoxWorld b;
    auto& detailed = b.box->AddComponent<engine::MeshRenderer>();
    engine::SceneObject& coarse = b.w.world.CreateObject("coarse", &b.box->transform());
    coarse.transform().SetLocalScale({2, 2, 2});  // 60 × 20 × 40 m about the same centre
    coarse.AddComponent<engine::MeshFilter>().SetMesh(Cube());
    auto& coarseRenderer = coarse.AddComponent<engine::MeshRenderer>();
    auto& lod = b.box->AddComponent<engine::LodGroup>();
    lod.levels.resize(2);
    lod.levels[0].renderers = {&detailed};
    lod.levels[1].renderers = {&coarseRenderer};
    ASSERT_TRUE(b.stamp->CaptureTargetDepth());
    EXPECT_FLOAT_EQ(b.stamp->GetBounds().extents.x, 16.5f);
    b.w.composer->Invalidate(std::nullopt, InvalidateType::All);
    b.w.Tick();
    EXPECT_NEAR(b.Height(25, 35), R16(0.12f), 2.0f / 65535);  // (39.8, 55.5) m: the detailed box's top
    EXPECT_EQ(b.Height(10, 35), 0.0f);                        // x = 16.4 m: only the coarse box
    // Without the group both levels count: the coarse box shows around the detailed one.
    lod.levels.clear();
    ASSERT_TRUE(b.stamp->CaptureTargetDepth());
    EXPECT_FLOAT_EQ(b.stamp->GetBounds().extents.x, 31.5f);
}
