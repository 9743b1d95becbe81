/*
 * Fills three render targets with object candidates, one per texel. ObjectFilterRow reads the pass
 * inputs once per row, then takes each candidate through grid position, template choice, weight
 * and transform before Write stores it. Draws supplies the random numbers from a state built
 * afresh for each candidate, so texels share nothing and rows can run in any order. The order of
 * the draws within a candidate decides its result: inserting or removing one changes the values
 * that follow it. The two functions at the end make the kernel known to a shader library under its
 * name.
 */
#include "terrain/core/object_filter_kernel.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/quaternion.hpp"
#include "engine/gpu/graphics_buffer.hpp"
#include "engine/gpu/sampler.hpp"
#include "terrain/core/filter_evaluator.hpp"
#include "terrain/core/object_stamp.hpp"
#include "terrain/core/scatter_rules.hpp"

namespace rivlo {

using namespace engine;

namespace {

constexpr PropertyId kDisc = PropertyToId("_Disc");
constexpr PropertyId kDiscStrength = PropertyToId("_DiscStrength");
constexpr PropertyId kInstanceCount = PropertyToId("_InstanceCount");
constexpr PropertyId kSeed = PropertyToId("_Seed");
constexpr PropertyId kMinHeight = PropertyToId("_MinHeight");
constexpr PropertyId kNumObjectIndexes = PropertyToId("_NumObjectIndexes");
constexpr PropertyId kTotalWeights = PropertyToId("_TotalWeights");
constexpr PropertyId kTerrainSize = PropertyToId("_TerrainSize");
constexpr PropertyId kObjectMask = PropertyToId("_ObjectMask");
constexpr PropertyId kHeightOffset = PropertyToId("_HeightOffset");
constexpr PropertyId kRandomizations = PropertyToId("_Randomizations");

using Randomization = ObjectStamp::Randomization;
// ObjectStamp::ApplyObjectStamp uploads this same struct with its sizeof as the stride, so a field
// added there changes the record size here too.
static_assert(sizeof(Randomization) == 88, "the kernel reads 88-byte records");


// Draws in [0, 1) from a xorshift state seeded by the stamp seed and the candidate.
struct Draws {
    std::uint32_t s;
    Draws(std::uint32_t seed, std::uint32_t index) : s((seed * 0x9E3779B9u) ^ (index * 0x85EBCA6Bu + 0x2545F491u)) {
        // A xorshift state of 0 stays 0 for good, so it is replaced. The three discarded steps
        // that follow mix the bits before the first value is used.
        if (s == 0) s = 0x6D2B79F5u;
        for (int i = 0; i < 3; ++i) Next();
    }
    float Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // The top 24 bits fit a float exactly, so the largest result is 16777215 / 16777216 and 1
        // is never reached.
        return static_cast<float>(s >> 8) * (1.0f / 16777216.0f);
    }
    // Takes one draw even when both ends are equal, so a fixed range does not shift the draws
    // after it.
    float Range(Vector2 r) { return r.x + (r.y - r.x) * Next(); }
};

// The stored height (0 .. 0.5) of a corner-sampled height map at tile uv.
float StoredHeight(const Texture* heights, Vector2 uv) {
    if (!heights) return 0.0f;
    // Tile edges fall on the centres of the border texels, not on their outer edges: with 513
    // texels, uv 0 samples at 0.5 / 513 and uv 1 at 512.5 / 513.
    const float w = static_cast<float>(heights->Width()), h = static_cast<float>(heights->Height());
    const Vector2 s{(uv.x * (w - 1) + 0.5f) / w, (uv.y * (h - 1) + 0.5f) / h};
    return SampleBilinearChannel(*heights, s, 0, WrapMode::Clamp);
}

Vector3 GroundNormal(const Texture* normals, Vector2 uv) {
    if (!normals) return {0, 1, 0};
    const Vector4 n = SampleBilinear(*normals, uv, WrapMode::Clamp);
    Vector3 v{2 * n.x - 1, 2 * n.y - 1, 2 * n.z - 1};
    // Blending neighbouring normals shortens them, so the length is restored; a vector too short
    // to have a direction falls back to straight up.
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return len > 1e-6f ? Vector3{v.x / len, v.y / len, v.z / len} : Vector3{0, 1, 0};
}

// Locked axes copy the first axis named in the lock, so YZ gives (x, y, y). The draw for a
// replaced axis has been spent by then, which keeps the random sequence the same for every lock.
Vector3 LockedScale(Vector3 s, ObjectStamp::Lock lock) {
    switch (lock) {
        case ObjectStamp::Lock::XYZ: return {s.x, s.x, s.x};
        case ObjectStamp::Lock::XY: return {s.x, s.x, s.z};
        case ObjectStamp::Lock::XZ: return {s.x, s.y, s.x};
        case ObjectStamp::Lock::YZ: return {s.x, s.y, s.y};
        case ObjectStamp::Lock::None: break;
    }
    return s;
}

struct Candidate {
    Vector4 position, rotation, scale;
};

// Copies as many floats as each target has channels, reading on from x through w, so a target may
// have at most four channels. Targets beyond the third are left alone.
void Write(const PassRow& row, int x, const Candidate& c) {
    const Vector4* values[3] = {&c.position, &c.rotation, &c.scale};
    for (int k = 0; k < row.targetCount && k < 3; ++k) {
        const int n = row.channels[static_cast<std::size_t>(k)];
        float* o = row.out[static_cast<std::size_t>(k)] + static_cast<std::size_t>(x) * static_cast<std::size_t>(n);
        const float* src = &values[k]->x;
        for (int ch = 0; ch < n; ++ch) o[ch] = src[ch];
    }
}

void ObjectFilterRow(const PassContext& c, const PassRow& row) {
    FilterSetParams p = ReadFilterSet(c, row.width);
    // No placement mask takes part in the filter set here; occlusion enters through the object
    // mask further down.
    p.placementMask = nullptr;
    const ClearRule clear = ReadClearRule(c);
    const SpawnerDistanceRules distances = ReadDistanceRules(c, p.heightmap ? p.heightmap->Width() : 0);
    const Texture* disc = c.Tex(kDisc);
    const Texture* objectMask = c.Tex(kObjectMask);
    const float discStrength = c.Float(kDiscStrength);
    const int count = static_cast<int>(std::lround(c.Float(kInstanceCount)));
    // Converting a negative float to an unsigned integer is undefined, so negative seeds are
    // raised to 0 and share its layout.
    const std::uint32_t seed = static_cast<std::uint32_t>(std::max(0.0f, c.Float(kSeed)));
    const float minHeight = c.Float(kMinHeight);
    const int templates = static_cast<int>(std::lround(c.Float(kNumObjectIndexes)));
    const float total = c.Float(kTotalWeights);
    const Vector4 size = c.Vector(kTerrainSize);
    const float heightOffset = c.Float(kHeightOffset);
    const GraphicsBuffer* records = c.Buffer(kRandomizations);
    const bool haveRecords = records && records->Stride() == static_cast<int>(sizeof(Randomization));
    // The smallest square grid that holds the candidates: 1000 of them give a side of 32, and the
    // last 24 of the 1024 cells stay empty.
    const int side = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(std::max(count, 1))))));
    const int discTexels = disc ? disc->Width() * disc->Height() : 0;

    for (int x = 0; x < row.width; ++x) {
        const int i = row.y * row.width + x;
        // The starting value means "no object" (weight -1) with an identity rotation and unit
        // scale; texels past the count are written like this, so no target texel is left
        // undefined.
        Candidate out{{0, 0, 0, -1}, {0, 0, 0, 1}, {1, 1, 1, 0}};
        if (i >= count || templates <= 0) {
            Write(row, x, out);
            continue;
        }
        Draws r(seed, static_cast<std::uint32_t>(i));
        // Both draws are spent even when the disc replaces them below, so binding a disc leaves
        // the template, sink, rotation and scale draws unchanged.
        Vector2 jitter{r.Next(), r.Next()};
        if (discTexels > 0) {
            const Vector4 d = disc->Load((i % discTexels) % disc->Width(), (i % discTexels) / disc->Width());
            // Strength 0 puts the candidate in the centre of its cell, 1 uses the disc's point as
            // it is. Candidates beyond the disc's last texel start again at its first.
            jitter = {0.5f + (d.x - 0.5f) * discStrength, 0.5f + (d.y - 0.5f) * discStrength};
        }
        // The clamp keeps a candidate inside its own cell even for strengths above 1. With side
        // 32, candidate 70 lands in column 6, row 2; a jitter of 0.5 puts it at uv (6.5 / 32, 2.5
        // / 32).
        const Vector2 uv{(static_cast<float>(i % side) + std::clamp(jitter.x, 0.0f, 0.999f)) / static_cast<float>(side),
                         (static_cast<float>(i / side) + std::clamp(jitter.y, 0.0f, 0.999f)) / static_cast<float>(side)};

        // The template, by the records' weights (+1 each).
        int index = 0;
        Randomization rec;
        if (haveRecords) {
            // Record weights 0 and 3 count as 1 and 4, so the total is 5; a pick of 2.5 passes the
            // first run of 1 and stops at the second of 5. The total must be the same sum the
            // stamp computed, or the shares shift. The last template is the fallback when rounding
            // leaves the pick at or above the final run.
            float pick = r.Next() * total, run = 0;
            index = templates - 1;
            for (int t = 0; t < templates && t < records->Count(); ++t) {
                run += records->Get<Randomization>(t).weight + 1;
                if (pick < run) {
                    index = t;
                    break;
                }
            }
            if (index < records->Count()) rec = records->Get<Randomization>(index);
        }

        float w = EvaluateFilterSet(p, uv);
        if (rec.disabled()) w = 0;
        // From here on each factor is looked up only while the weight is still positive, so a
        // rejected candidate skips the remaining lookups.
        if (w > 0 && objectMask) w *= 1.0f - std::clamp(SamplePoint(*objectMask, uv, WrapMode::Clamp).x, 0.0f, 1.0f);
        if (w > 0) w *= 1.0f - ClearAmount(clear, uv);
        if (w > 0) w *= distances.Weight(uv);
        // The range rejects and does not rescale: with a range of 0.2 to 1, a weight of 0.1 drops
        // the object and 0.5 stays 0.5.
        if (w > 0 && (w < rec.weightRange.x || w > rec.weightRange.y)) w = 0;
        const float stored = StoredHeight(p.heightmap, uv);
        const float heightY = size.y > 0 ? size.y : 1.0f;
        // Twice the stored height times the tile height gives metres: 0.25 on a 600 m tile is 300
        // m.
        if (2 * stored * heightY < minHeight) w = 0;

        // Sink is in metres and is divided by the tile height for the target: 3 m on a 600 m tile
        // lowers y by 0.005.
        const float sink = r.Range(rec.sink);
        // The ground under the object is raised by the stamp's height effect after this pass.
        out.position = {uv.x, 2 * stored + (heightOffset - sink) / heightY, uv.y, w > 0 ? w : -1};

        // Rotation: the drawn angles, tilted towards the ground normal by slopeAlignment.
        const Vector3 euler{r.Range(rec.rotationRangeX), r.Range(rec.rotationRangeY), r.Range(rec.rotationRangeZ)};
        Quaternion q = Quaternion::Euler(euler.x, euler.y, euler.z);
        if (rec.slopeAlignment > 0) {
            const Vector3 n = GroundNormal(p.normalmap, uv);
            const Quaternion tilt = Quaternion::FromToRotation({0, 1, 0}, n);
            // Slerp from the identity scales the tilt, so an alignment of 0.5 leans halfway to the
            // ground normal. The tilt multiplies from the left and acts on the already rotated
            // object.
            q = Quaternion::Slerp(Quaternion::Identity(), tilt, std::clamp(rec.slopeAlignment, 0.0f, 1.0f)) * q;
        }
        out.rotation = {q.x, q.y, q.z, q.w};
        // Braces evaluate left to right, which fixes the order of the X, Y and Z draws; plain
        // function arguments would not guarantee it.
        const Vector3 s = LockedScale({r.Range(rec.scaleRangeX), r.Range(rec.scaleRangeY), r.Range(rec.scaleRangeZ)},
                                      rec.scaleLock);
        out.scale = {s.x, s.y, s.z, static_cast<float>(index)};
        Write(row, x, out);
    }
}

}  // namespace

// Gives back the library's own answer to the registration.
bool RegisterObjectFilterKernel(ShaderLibrary& library) {
    return library.Register(kObjectFilterShader, {{"ObjectFilter", ObjectFilterRow}});
}

void EnsureObjectFilterKernel(GpuDevice& gpu) {
    if (!gpu.FindShader(kObjectFilterShader)) RegisterObjectFilterKernel(gpu.Shaders());
}

}  // namespace rivlo
