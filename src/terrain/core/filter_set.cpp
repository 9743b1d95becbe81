/*
 * Turns the set's rules into the properties and keywords a stamp's material needs, and upgrades
 * older slope data after reading. Two tables drive the work: one pairs each band filter with its
 * material names, the other does the same for the three weight noises, so the preparing code is
 * mostly loops over them. PrepareMaterial sets what holds for the whole stamp, and
 * PrepareTransform adds what depends on the tile, including the height range that the first leaves
 * out. Both append to the keyword list they are given and never clear it. Texture weights and
 * distance rules are prepared by separate calls.
 */
#include "terrain/core/filter_set.hpp"

#include <algorithm>
#include <numbers>

#include "engine/gpu/gpu_device.hpp"
#include "engine/gpu/material.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_layer.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/occlusion_data.hpp"
#include "terrain/core/spawner.hpp"
#include "terrain/core/terrain_util.hpp"

namespace rivlo {

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

namespace {

// The numbers match the enumerators of FilterType; a new type needs an entry here as well.
constexpr engine::EnumEntry kFilterTypes[] = {{0, "Simple"}, {1, "Curve"}};
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
// The slope filter's numbers were once stored on a scale of 57 for 90 degrees.
constexpr float kSlopeUpgrade = 90.0f / 57.0f;

// What one filter is handed to the material as.
struct FilterNames {
    const char* weight;
    const char* range;  // null: set per tile (the height filter)
    const char* smoothness;
    NoisePropertyNames noise;
    const char* mipBias;  // null: none
    float rangeScale;     // degrees to radians for slope and angle
    const char* keyword;  // "_" + X: the prefix of the filter's noise keyword
    const char* filterKeyword;
    const char* curveKeyword;
    const char* curve;
};

using FilterMember = FilterSet::Filter FilterSet::*;
// Pointers to members let one loop visit the five filters of whichever set it is given. Position i
// here and entry i of Names() describe the same filter, so an insertion or a reorder has to be
// made in both.
constexpr FilterMember kFilterOrder[] = {&FilterSet::heightFilter, &FilterSet::slopeFilter,
                                         &FilterSet::angleFilter, &FilterSet::curvatureFilter,
                                         &FilterSet::flowFilter};

// In the order of kFilterOrder. The height noise's first vector is "_HeightNoise1" and its
// second "_HeightNoise", unlike the other filters.
const std::array<FilterNames, 5>& Names() {
    // Built on the first call and shared by all sets afterwards. The null range and smoothness of
    // the height entry make PrepareMaterial leave them to PrepareTransform, which knows the tile's
    // height.
    static const std::array<FilterNames, 5> names = {{
        {"_HeightWeight",
         nullptr,
         nullptr,
         {"_HeightNoise1", "_HeightNoise", "_HeightNoiseTexture", "_HeightNoiseChannel"},
         nullptr,
         1,
         "_HEIGHT",
         "_HEIGHTFILTER",
         "_HEIGHTCURVE",
         "_HeightCurve"},
        {"_SlopeWeight", "_SlopeRange", "_SlopeSmoothness",
         NoisePropertyNames::FromPrefix("_Slope"), nullptr, kDegToRad, "_SLOPE", "_SLOPEFILTER",
         "_SLOPECURVE", "_SlopeCurve"},
        {"_AngleWeight", "_AngleRange", "_AngleSmoothness",
         NoisePropertyNames::FromPrefix("_Angle"), nullptr, kDegToRad, "_ANGLE", "_ANGLEFILTER",
         "_ANGLECURVE", "_AngleCurve"},
        {"_CurvatureWeight", "_CurvatureRange", "_CurvatureSmoothness",
         NoisePropertyNames::FromPrefix("_Curvature"), "_CurvatureMipBias", 1, "_CURVATURE",
         "_CURVATUREFILTER", "_CURVATURECURVE", "_CurvatureCurve"},
        {"_FlowWeight", "_FlowRange", "_FlowSmoothness", NoisePropertyNames::FromPrefix("_Flow"),
         nullptr, 1, "_FLOW", "_FLOWFILTER", "_FLOWCURVE", "_FlowCurve"},
    }};
    return names;
}

// Ties a weight noise of the set to its material names. The first noise has nothing before it to
// be combined with, so its op and opName are both null.
struct WeightNoise {
    Noise FilterSet::*noise;
    NoiseOp FilterSet::*op;  // null for the first
    const char* prefix;      // properties
    const char* opName;
    const char* keyword;
};
constexpr WeightNoise kWeightNoises[] = {
    {&FilterSet::weightNoise, nullptr, "_Weight", nullptr, "_WEIGHT"},
    {&FilterSet::weight2Noise, &FilterSet::weight2NoiseOp, "_Weight2", "_Weight2NoiseOp",
     "_WEIGHT2"},
    {&FilterSet::weight3Noise, &FilterSet::weight3NoiseOp, "_Weight3", "_Weight3NoiseOp",
     "_WEIGHT3"},
};

// Entry i belongs to kWeightNoises[i], and PrepareMaterial indexes both with the same i. A fourth
// noise needs a line here and a larger array size, or that index would run past the end.
const std::array<NoisePropertyNames, 3>& WeightNoiseNames() {
    static const std::array<NoisePropertyNames, 3> names = {
        NoisePropertyNames::FromPrefix(kWeightNoises[0].prefix),
        NoisePropertyNames::FromPrefix(kWeightNoises[1].prefix),
        NoisePropertyNames::FromPrefix(kWeightNoises[2].prefix)};
    return names;
}

// Fills z and w with 0, since the material takes four-component vectors.
Vector4 Scaled(Vector2 v, float s) {
    return {v.x * s, v.y * s, 0, 0};
}

}  // namespace

// The pointer is not used; its type alone picks this overload.
std::span<const engine::EnumEntry> EnumEntries(FilterSet::Filter::FilterType*) {
    return kFilterTypes;
}

// The texture made from the curve is left out, because curveTexture() can build it again from the
// curve field.
void FilterSet::Filter::Reflect(engine::Reflector<Filter>& r) {
    r.Field("enabled", &Filter::enabled)
        .Field("filterType", &Filter::filterType)
        .Field("weight", &Filter::weight)
        .Field("range", &Filter::range)
        .Field("smoothness", &Filter::smoothness)
        .Field("noise", &Filter::noise)
        .Field("mipBias", &Filter::mipBias)
        .Field("curve", &Filter::curve);
}

// Builds the texture once and keeps it in the filter, which owns it; the caller gets a plain
// pointer that must not be deleted. Later calls return the same texture without evaluating the
// curve again.
engine::Texture2D* FilterSet::Filter::curveTexture() {
    if (!_curveTexture) {
        constexpr int kWidth = 128;
        auto t = std::make_unique<engine::Texture2D>(
            engine::TextureDesc{kWidth, 1, engine::TextureFormat::R8, false, false, false},
            "FilterCurve");
        // Texel i holds the curve at i / 128, so the last texel is at 127/128, not at 1.
        for (int i = 0; i < kWidth; ++i)
            t->Store(i, 0,
                     Vector4(1, 1, 1, 1) *
                         curve.Evaluate(static_cast<float>(i) / static_cast<float>(kWidth)));
        t->Apply(false);
        _curveTexture.reset(std::move(t));
    }
    return _curveTexture.get();
}

void FilterSet::TextureFilter::Reflect(engine::Reflector<TextureFilter>& r) {
    r.Field("layer", &TextureFilter::layer)
        .Field("weight", &TextureFilter::weight)
        .Field("amplitude", &TextureFilter::amplitude)
        .Field("balance", &TextureFilter::balance);
}

// terrainLayerWeights is left out because GetTextureWeights fills it anew. version has to be among
// the fields, as OnAfterRead decides from it whether the slope numbers need converting.
void FilterSet::Reflect(engine::Reflector<FilterSet>& r) {
    r.Field("falloffFilter", &FilterSet::falloffFilter)
        .Field("weight", &FilterSet::weight)
        .Field("weightNoise", &FilterSet::weightNoise)
        .Field("weight2Noise", &FilterSet::weight2Noise)
        .Field("weight3Noise", &FilterSet::weight3Noise)
        .Field("weight2NoiseOp", &FilterSet::weight2NoiseOp)
        .Field("weight3NoiseOp", &FilterSet::weight3NoiseOp)
        .Field("version", &FilterSet::version)
        .Field("heightFilter", &FilterSet::heightFilter)
        .Field("slopeFilter", &FilterSet::slopeFilter)
        .Field("angleFilter", &FilterSet::angleFilter)
        .Field("curvatureFilter", &FilterSet::curvatureFilter)
        .Field("flowFilter", &FilterSet::flowFilter)
        .Field("textureFilterEnabled", &FilterSet::textureFilterEnabled)
        .Field("otherTextureWeight", &FilterSet::otherTextureWeight)
        .Field("textureFilters", &FilterSet::textureFilters);
}

// Runs on the values just read. Setting the version at the end keeps a second call from scaling
// the slope numbers twice.
void FilterSet::OnAfterRead() {
    if (version == 0 || version == 1) {
        slopeFilter.range = slopeFilter.range * kSlopeUpgrade;
        slopeFilter.smoothness = slopeFilter.smoothness * kSlopeUpgrade;
        // Data of version 1 is also held to 0 to 90 degrees: a stored 60 scales to about 94.7 and
        // becomes 90. Version 0 is scaled without this limit.
        if (version == 1)
            for (float* v : {&slopeFilter.range.x, &slopeFilter.range.y, &slopeFilter.smoothness.x,
                             &slopeFilter.smoothness.y})
                *v = std::clamp(*v, 0.0f, 90.0f);
    }
    version = kCurrentVersion;
}

// Goes through the filters twice, first for numbers and noise settings, then for keywords and
// curve textures. The order in which keywords are appended is fixed by the table, not by the order
// in which filters were enabled. Disabled filters set nothing, so their properties keep whatever
// the material held before.
void FilterSet::PrepareMaterial(const engine::Transform& transform, engine::Material& material,
                                std::vector<std::string>& keywords) {
    falloffFilter.PrepareMaterial(material, transform, keywords);
    material.SetFloat("_Weight", weight);
    for (std::size_t i = 0; i < std::size(kWeightNoises); ++i) {
        const WeightNoise& w = kWeightNoises[i];
        const Noise& n = this->*w.noise;
        // A noise of type None leaves its properties and its operator unset.
        if (n.noiseType == NoiseType::None) continue;
        n.SetProperties(material, WeightNoiseNames()[i]);
        if (w.op) material.SetFloat(w.opName, static_cast<float>(this->*w.op));
    }

    const auto& names = Names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Filter& f = this->*kFilterOrder[i];
        if (!f.enabled) continue;
        const FilterNames& n = names[i];
        material.SetFloat(n.weight, f.weight);
        // False only for the height filter, whose range in metres cannot be converted without a
        // tile.
        if (n.range) {
            material.SetVector(n.range, Scaled(f.range, n.rangeScale));
            material.SetVector(n.smoothness, Scaled(f.smoothness, n.rangeScale));
        }
        f.noise.SetProperties(material, n.noise);
        if (n.mipBias) material.SetFloat(n.mipBias, f.mipBias);
    }

    for (std::size_t i = 0; i < names.size(); ++i) {
        // Not const, unlike in the loop above, because curveTexture() may have to build and store
        // the texture.
        Filter& f = this->*kFilterOrder[i];
        if (!f.enabled) continue;
        const FilterNames& n = names[i];
        keywords.emplace_back(n.filterKeyword);
        // The curve keyword comes on top of the filter's own keyword, not in place of it.
        if (f.filterType == Filter::FilterType::Curve) {
            keywords.emplace_back(n.curveKeyword);
            material.SetTexture(n.curve, f.curveTexture());
        }
        f.noise.EnableKeyword(n.keyword, keywords);
    }
    if (textureFilterEnabled) keywords.emplace_back("_TEXTUREFILTER");
    for (const WeightNoise& w : kWeightNoises) (this->*w.noise).EnableKeyword(w.keyword, keywords);
}

// Call it for each tile the stamp touches, since the values it sets differ from tile to tile. The
// tile must have terrain data; the pointer is followed without a test.
void FilterSet::PrepareTransform(const engine::Transform& transform, engine::TerrainTile& terrain,
                                 engine::Material& material, std::vector<std::string>& keywords,
                                 float densityScale) {
    const engine::TerrainData& data = *terrain.terrainData;
    material.SetMatrix("_Transform", TerrainUtil::ComputeStampMatrix(terrain, transform, false));
    material.SetVector("_RealSize", TerrainUtil::ComputeTerrainSize(terrain));
    material.SetVector("_TerrainSize", data.size);
    // The world origin offset that other code may publish; normally zero.
    const Vector3 origin =
        terrain.world().gpu().Globals().GetMatrix("_GlobalOriginMTX").GetPosition();
    const Vector3 corner = terrain.GetPosition();
    // The tile's corner counted in tile sizes, which lets noise carry on across the border of
    // equally sized tiles. A corner at x = 2000 with a tile 1000 wide gives 2, and its neighbour
    // on the right starts at 3.
    material.SetVector("_NoiseUV", Vector4{(corner.x + origin.x) / data.size.x,
                                           (corner.z + origin.z) / data.size.z, densityScale, 0});
    if (heightFilter.enabled) {
        // Heights in the tile's stored scale, where the top of the range is 0.5.
        const float realHeight = 2 * data.heightmapScale().y;
        material.SetVector("_HeightRange", Scaled(heightFilter.range, 1 / realHeight));
        material.SetVector("_HeightSmoothness", Scaled(heightFilter.smoothness, 1 / realHeight));
    }
    falloffFilter.PrepareTerrain(material, terrain, transform, keywords);
}

// Returns a reference to a member of the set, so a second call overwrites what the first one
// returned.
const FilterSet::TextureWeights& FilterSet::GetTextureWeights(
    std::span<const std::shared_ptr<engine::TerrainLayer>> layers) {
    // Every slot gets the default first, so null layers, layers no filter names and slots past the
    // end of the list are covered as well. With otherTextureWeight at 1 the first component is 0.
    terrainLayerWeights.fill(Vector4{1 - otherTextureWeight, 1, 0, 0});
    // Layers past the table's 32 slots are ignored rather than written out of range.
    const std::size_t count = std::min<std::size_t>(layers.size(), kMaxTextureLayers);
    for (std::size_t i = 0; i < count; ++i) {
        if (!layers[i]) continue;
        // The loop does not stop at a match, so when two filters name the same layer the later one
        // wins.
        for (const TextureFilter& tf : textureFilters)
            if (tf.layer == layers[i])
                terrainLayerWeights[i] = Vector4{1 - tf.weight, tf.amplitude, tf.balance, 0};
    }
    return terrainLayerWeights;
}

// Sets up distance filtering only if at least one rule is in force; otherwise neither the keyword
// nor a property is touched.
void FilterSet::PrepareSDFFilter(std::vector<std::string>& keywords, engine::Material& material,
                                 const engine::Transform& transform, const OcclusionData& od,
                                 float ratio, bool sdfClamp, float minTree, float maxTree,
                                 float minObj, float maxObj, float minParent, float maxParent) {
    // Has to come before the tests below, or an unset maximum of 255 would count as a rule. With
    // minTree 0 and maxTree 255 both become 0 and trees play no part; with minTree 10 both become
    // 10.
    if (maxTree >= 255) maxTree = minTree;
    if (maxObj >= 255) maxObj = minObj;
    if (maxParent >= 255) maxParent = minParent;
    // A parent distance means nothing for a stamp without a parent transform, so it cannot switch
    // the filter on by itself.
    const bool parentRule = (minParent > 0 || maxParent > 0) && transform.parent();
    if (!(minTree + minObj + maxObj + maxTree > 0) && !parentRule) return;

    keywords.emplace_back("_SDFFILTERING");
    // Each kind of distance is bound only when one of its own limits is above 0, even if another
    // kind turned the keyword on.
    if (minTree > 0 || maxTree > 0) {
        material.SetVector("_DistancesFromTrees", Vector4{ratio * minTree, ratio * maxTree, 0, 0});
        material.SetTexture("_PlacementSDF", od.treeSDF);
    }
    if (minObj > 0 || maxObj > 0) {
        material.SetVector("_DistancesFromObject", Vector4{ratio * minObj, ratio * maxObj, 0, 0});
        material.SetTexture("_PlacementSDF2", od.objectSDF);
    }
    if (parentRule) {
        // The search starts at the parent's object, so a spawner on the stamp itself is not taken
        // for the one above it.
        ISpawner* spawner = transform.parent()->sceneObject().GetComponentInParent<ISpawner>(true);
        // The distances and the texture are set together, and only when a spawner was found and
        // has a distance field for this tile.
        if (engine::Texture* sdf = spawner ? spawner->GetSDF(od.terrain) : nullptr) {
            material.SetVector("_DistancesFromParent",
                               Vector4{ratio * minParent, ratio * maxParent, 0, 0});
            material.SetTexture("_PlacementSDF3", sdf);
        }
    }
    material.SetFloat("_SDFClamp", sdfClamp ? 1.0f : 0.0f);
}

// Changes the stored frequencies in place, so repeated calls multiply: a factor of 2 followed by
// 0.5 restores the start. The list names the three weight noises, the five filter noises and the
// falloff's; a noise added to the set must be added here too.
void FilterSet::ScaleAllNoises(float factor) {
    for (Noise* n :
         {&weightNoise, &weight2Noise, &weight3Noise, &angleFilter.noise, &slopeFilter.noise,
          &curvatureFilter.noise, &flowFilter.noise, &heightFilter.noise, &falloffFilter.noise})
        n->frequency *= factor;
}

}  // namespace rivlo
