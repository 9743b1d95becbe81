// Falloff filters: property values and keywords per falloff type, overrides from a parent,
// the per-tile spline area and paint area, and the enumeration casts of the restricted menus.
#include <gtest/gtest.h>

#include "engine/gpu/material.hpp"
#include "engine/gpu/texture_2d.hpp"
#include "stamps_world.hpp"
#include "terrain/core/falloff_filter.hpp"
#include "terrain/core/falloff_override.hpp"
#include "terrain/core/paint_falloff_area.hpp"
#include "terrain/splines/spline_area.hpp"

namespace rivlo {
namespace {

using engine::Vector4;
using Keywords = std::vector<std::string>;
using Type = FalloffFilter::FilterType;

// Checks what a falloff filter writes into a material and a keyword list, without drawing
// anything. PrepareMaterial runs once per stamp: it picks the filter in force, which may belong to
// an override higher in the hierarchy, and appends keywords and values. PrepareTerrain follows for
// a tile and adds what depends on it, such as the spline area's field and the paint area's matrix.
// Both append to the list they are given, so a test that reuses a list clears it first. The last
// test covers conversion between the filter type enumerations and needs no scene.
struct Falloffs : ::testing::Test, testing::StampsWorld {
    engine::Transform& stamp = Object("Stamp", {0, 0, 0});
};

TEST_F(Falloffs, PropertiesAndKeywordsPerType) {
    auto tex =
        std::make_shared<engine::Texture2D>(engine::TextureDesc{4, 4, engine::TextureFormat::R8});
    struct Case {
        Type type;
        bool clamp;
        Keywords keywords;
        Vector4 falloff;
        bool hasTexture;
    };
    // Keyword lists are compared in order. A global falloff adds nothing, even with clamping and
    // smoothstep easing set, while a paint mask brings the clamp keyword although clampTexture is
    // false, and replaces the 0.6 to 0.9 range with {1, 1}.
    const Case cases[] = {
        {Type::Global, true, {}, {}, false},
        {Type::Box, false, {"_FALLOFFSMOOTHSTEP", "_USEFALLOFF"}, {0.6f, 0.9f, 0, 0}, false},
        {Type::Range, false, {"_FALLOFFSMOOTHSTEP", "_USEFALLOFFRANGE"}, {0.6f, 0.9f, 0, 0}, false},
        {Type::Texture,
         false,
         {"_FALLOFFSMOOTHSTEP", "_USEFALLOFFTEXTURE"},
         {0.6f, 0.9f, 0, 0},
         true},
        {Type::Texture,
         true,
         {"_FALLOFFSMOOTHSTEP", "_USEFALLOFFTEXTURE", "_CLAMPFALLOFFTEXTURE"},
         {0.6f, 0.9f, 0, 0},
         true},
        {Type::PaintMask,
         false,
         {"_FALLOFFSMOOTHSTEP", "_USEFALLOFFTEXTURE", "_CLAMPFALLOFFTEXTURE"},
         {1, 1, 0, 0},
         true},
        {Type::SplineArea, false, {"_FALLOFFSMOOTHSTEP"}, {}, false},  // its field is set per tile
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // The filter, material and list are new for each case, so a value from an earlier type
        // cannot satisfy a later check. The same settings are filled in for all types, which shows
        // which ones a type ignores.
        FalloffFilter f;
        f.filterType = c.type;
        f.clampTexture = c.clamp;
        f.easing.blend = BlendShape::Smoothstep;
        f.falloffRange = {0.6f, 0.9f};
        f.texture = tex;
        f.textureChannel = TextureChannel::A;
        f.textureParams = {2, 0.5f};
        f.textureRotationScale = {0.3f, 2, 0, 0};
        f.paintMask.size = PaintMask::Size::k64;
        auto m = NewMaterial();
        Keywords k;
        f.PrepareMaterial(*m, stamp, k);
        EXPECT_EQ(k, c.keywords);
        EXPECT_EQ(m->GetVector("_Falloff"), c.falloff);
        EXPECT_EQ(m->Has("_FalloffTexture"), c.hasTexture);
        EXPECT_EQ(m->Has("_FalloffNoise"),
                  c.type != Type::Global);  // the noise's values, even of type None
        if (c.type == Type::Texture) {
            EXPECT_EQ(m->GetTexture("_FalloffTexture"), tex.get());
            // The channel is passed as its number in a float, so A becomes 3.
            EXPECT_EQ(m->GetFloat("_FalloffTextureChannel"), 3.0f);
            EXPECT_EQ(m->GetVector("_FalloffTextureParams"), (Vector4{2, 0.5f, 0, 0}));
            EXPECT_EQ(m->GetVector("_FalloffTextureRotScale"), (Vector4{0.3f, 2, 0, 0}));
        }
        if (c.type == Type::PaintMask) {
            // The mask is unpacked (full) and bound in place of the falloff texture.
            ASSERT_TRUE(f.paintMask.texture);
            EXPECT_EQ(m->GetTexture("_FalloffTexture"), f.paintMask.texture.get());
            // The filter's own texture settings (channel A, {2, 0.5} and {0.3, 2}) must not leak
            // into the mask, which is bound with fixed values instead.
            EXPECT_EQ(m->GetFloat("_FalloffTextureChannel"), 0.0f);
            EXPECT_EQ(m->GetVector("_FalloffTextureParams"), (Vector4{1, 0, 0, 0}));
            EXPECT_EQ(m->GetVector("_FalloffTextureRotScale"), (Vector4{0, 1, 0, 0}));
        }
    }
}

TEST_F(Falloffs, OverrideAboveReplacesTheFalloffButNotTheClamp) {
    engine::Transform& group = Object("Group", {});
    FalloffOverride& o = group.sceneObject().AddComponent<FalloffOverride>();
    o.filter.filterType = Type::Texture;
    o.filter.clampTexture = true;  // the override's own clamp does not count
    o.filter.falloffRange = {0.2f, 0.4f};
    o.SetEnabled(false);  // a disabled override still counts for the falloff
    // Middle carries no override, so the search has to climb past the direct parent to reach
    // Group.
    engine::Transform& below = Object("Below", {}, &Object("Middle", {}, &group));

    FalloffFilter own;
    own.filterType = Type::Box;
    auto m = NewMaterial();
    Keywords k;
    own.PrepareMaterial(*m, below, k);
    // The filter itself is a Box, yet the keyword is that of the override's Texture type. The
    // clamp keyword is absent because the clamp is read from the stamp's own filter, which has it
    // off.
    EXPECT_EQ(k, Keywords{"_USEFALLOFFTEXTURE"});
    EXPECT_EQ(m->GetVector("_Falloff"), (Vector4{0.2f, 0.4f, 0, 0}));
    // The pointer leads into the component and owns nothing, so it holds only while that component
    // exists.
    EXPECT_EQ(own.useFilter(), &o.filter);

    own.clampTexture = true;
    k.clear();
    own.PrepareMaterial(*m, below, k);
    EXPECT_EQ(k, (Keywords{"_USEFALLOFFTEXTURE", "_CLAMPFALLOFFTEXTURE"}));
    // A stamp outside the group keeps its own falloff; the choice is made afresh per stamp.
    k.clear();
    own.PrepareMaterial(*m, stamp, k);
    EXPECT_EQ(k, Keywords{"_USEFALLOFF"});
    EXPECT_EQ(own.useFilter(), &own);
    FalloffFilter copy = own;
    // A copy starts with no chosen filter until it is prepared itself. Had the pointer been copied
    // along, it would still lead to the original, which may be gone or have other settings.
    EXPECT_EQ(copy.useFilter(), nullptr);
}

TEST_F(Falloffs, PerTileSplineAreaAndPaintArea) {
    engine::TerrainTile& tile = Tile({0, 0, 0}, {200, 40, 300}, 33);
    engine::Transform& areaObject = Object("Area", {50, 0, 60});
    areaObject.SetLocalScale({20, 1, 20});
    PaintFalloffArea& area = areaObject.sceneObject().AddComponent<PaintFalloffArea>();
    area.clampOutsideOfBounds = false;
    SplineArea& spline = Object("Spline", {}).sceneObject().AddComponent<SplineArea>();

    FalloffFilter f;
    f.filterType = Type::SplineArea;
    f.splineArea = &spline;
    f.splineAreaFalloff = 5;
    f.splineAreaFalloffBoost = 0.5f;
    f.paintArea = &area;
    auto m = NewMaterial();
    Keywords k;
    // The spline type adds no keyword at this stage, so both keywords below come from
    // PrepareTerrain. They also show that a spline area and a paint area can apply together.
    f.PrepareMaterial(*m, stamp, k);
    f.PrepareTerrain(*m, tile, stamp, k);
    EXPECT_EQ(k, (Keywords{"_USEFALLOFFSPLINEAREA", "_USEFALLOFFPAINTAREA"}));
    // A tile the area has no field for gets none, which the kernels read as outside the area.
    EXPECT_TRUE(m->Has("_FalloffTexture"));
    EXPECT_EQ(m->GetTexture("_FalloffTexture"), nullptr);
    EXPECT_EQ(m->GetFloat("_FalloffAreaRange"), 5.0f);
    EXPECT_EQ(m->GetFloat("_FalloffAreaBoost"), 0.5f);
    ASSERT_TRUE(area.paintMask.texture);
    EXPECT_EQ(m->GetTexture("_PaintAreaFalloffTexture"), area.paintMask.texture.get());
    // The matrix takes world points into the area's own space: with the object at x = 50 and a
    // scale of 20, a point at x = 70 lands on 1.
    EXPECT_EQ(m->GetMatrix("_PaintAreaMatrix"), areaObject.worldToLocalMatrix());
    EXPECT_EQ(m->GetFloat("_PaintAreaClamp"), 0.0f);
    EXPECT_EQ(m->GetVector("_TerrainSize"), (Vector4{200, 40, 300, 0}));

    // Without a spline area the spline type sets nothing per tile.
    FalloffFilter g;
    g.filterType = Type::SplineArea;
    auto m2 = NewMaterial();
    Keywords k2;
    g.PrepareMaterial(*m2, stamp, k2);
    g.PrepareTerrain(*m2, tile, stamp, k2);
    EXPECT_TRUE(k2.empty());
    EXPECT_FALSE(m2->Has("_FalloffTexture"));
}

TEST(FalloffFilterCastEnum, ConvertsByNameOrFallsBack) {
    using NoGlobal = FalloffFilter::FilterTypeNoGlobal;
    using NoPaint = FalloffFilter::FilterTypeNoPaintMask;
    using Neither = FalloffFilter::FilterTypeNoGlobalNoPaintMask;
    // The conversions that succeed are given a fallback different from the expected result, so
    // they cannot pass by falling back.
    EXPECT_EQ(FalloffFilter::CastEnum(Type::Texture, NoGlobal::Box), NoGlobal::Texture);
    // Global has no counterpart in the target enumeration, so the fallback is returned.
    EXPECT_EQ(FalloffFilter::CastEnum(Type::Global, NoGlobal::Range), NoGlobal::Range);
    EXPECT_EQ(FalloffFilter::CastEnum(Type::PaintMask, NoPaint::Global), NoPaint::Global);
    EXPECT_EQ(FalloffFilter::CastEnum(NoGlobal::PaintMask, Type::Box), Type::PaintMask);
    EXPECT_EQ(FalloffFilter::CastEnum(NoPaint::Global, Neither::SplineArea), Neither::SplineArea);
    EXPECT_EQ(FalloffFilter::CastEnum(Neither::SplineArea, NoPaint::Box), NoPaint::SplineArea);
    // 42 matches no enumerator and so has no name to look up; it too ends in the fallback.
    EXPECT_EQ(FalloffFilter::CastEnum(static_cast<Type>(42), NoGlobal::Box), NoGlobal::Box);
}

}  // namespace
}  // namespace rivlo
