#pragma once
// The background jobs of a road build. Each job reads and writes only the buffers handed to
// it; the road waits for a job's handle before it reads the results or frees the buffers.
//
//  - CacheSplineJob: one frame (position, rotation, shape offsets) per world unit of spline.
//  - BendVertexJob: one bent mesh, vertex by vertex, onto the cache.
//  - ObjectSpawnJob: every placed object of a build, onto the cache.
//  - ObjSpawnJobLinear: objects repeated at even distances along the spline.
//
// Axes: a model's along axis a is z (orientation Z) or x (orientation X). An X model is first
// turned by -90 degrees about y, (x, y, z) -> (-z, y, x), so that its cross-section stays
// across the road; after that turn every job works with a = z and the cross axis c = x.
#include <span>

#include "engine/core/bounds.hpp"
#include "engine/core/matrix4x4.hpp"
#include "engine/core/quaternion.hpp"
#include "engine/core/vector.hpp"
#include "engine/jobs/native_array.hpp"
#include "engine/jobs/native_list.hpp"
#include "engine/splines/native_spline.hpp"
#include "terrain/roads/bend_rules.hpp"
#include "terrain/roads/road_config.hpp"

namespace rivlo {

struct PosQuat {
    engine::Vector3 pos;      // container space
    engine::Quaternion quat;  // the spline frame
    engine::Vector2 scale;    // shape offsets x (width) and y (height), metres
};

// One lookup into the cache at parameter s (not clamped; s > 1 reads the last sample).
struct CacheSample {
    engine::Vector3 position;
    engine::Quaternion rotation;
    engine::Vector2 shape;
};
CacheSample LookupCache(std::span<const PosQuat> cache, float s);

// Shape offsets at t over (index, x, y) triples in order.
engine::Vector2 FindShapeValue(std::span<const engine::Vector3> shape, float t);

struct CacheSplineJob {
    engine::NativeSpline spline;                 // container space
    std::span<const engine::Vector3> shape;      // (index, x, y) triples
    std::span<PosQuat> cache;

    void Execute(int i) const;
};

// One source mesh read once and shared by every road that bends it.
struct MeshCacheData {
    engine::NativeArray<engine::Vector3> vertices;
    engine::NativeArray<engine::Vector3> normals;   // one element when the mesh's count differs
    engine::NativeArray<engine::Vector4> tangents;  // likewise
    void Dispose() {
        vertices.Dispose();
        normals.Dispose();
        tangents.Dispose();
    }
};

struct BendVertexJob {
    engine::Matrix4x4 localToWorld;  // of the mesh's object, the piece standing at the origin
    engine::Matrix4x4 worldToLocal;
    std::span<const PosQuat> posQuats;
    float start = 0;       // spline parameter of the piece start
    float range = 0;       // piece length as a fraction of the spline length
    float meshLength = 0;  // piece length, metres
    float meshScale = 1;   // stretch of the piece along its axis
    int orientation = 2;   // RoadConfig::Orientation
    bool allowRoll = false;
    CullMode cullingMode = CullMode::Cull;
    engine::Vector2 globalScaleBegin{1, 1};
    engine::Vector2 globalScaleEnd{1, 1};
    engine::Vector3 localPos;  // the object's local position
    std::span<engine::Vector3> positions;
    std::span<engine::Vector3> normals;   // used only when one per vertex
    std::span<engine::Vector4> tangents;  // likewise
    std::span<engine::Bounds> bounds;     // one box, written

    void Execute() const;
};

// One placed object of a build.
struct ObjEntry {
    float start = 0, range = 0, meshLength = 0;
    BendRules::Mode bendRule = BendRules::Mode::Place;
    engine::Vector3 positionVariance, rotationVariance, scaleVariance;
    bool scaleUniform = false;
    float chance = 0;  // not read
    CullMode cullingMode = CullMode::Cull;
    engine::Vector3 position;       // in: local position in the piece; out: on the spline
    engine::Quaternion quaternion{0, 0, 0, 0};  // out; (0, 0, 0, 0) = deactivate
    engine::Vector3 scale;          // out: scale offsets
};

struct ObjectSpawnJob {
    static constexpr std::uint32_t kSeed = 11642319;
    std::span<const PosQuat> posQuats;
    float meshLength = 0;
    int orientation = 2;
    engine::Vector2 globalScaleBegin{1, 1};
    engine::Vector2 globalScaleEnd{1, 1};
    std::span<ObjEntry> entries;

    void Execute() const;
};

struct ObjSpawnJobLinear {
    float linearDistance = 2;
    float beginOffset = 1;
    engine::NativeSpline spline;  // container space
    engine::Vector3 offset;       // from the spline frame
    engine::NativeList<engine::Vector3> positions;
    engine::NativeList<engine::Quaternion> quaternions;

    struct Point {
        float t = 0;
        engine::Vector3 position;
        engine::Quaternion rotation;
    };
    void Execute();
    Point GetPointAtLinearDistance(float fromT, float relativeDistance) const;
    // The frame at t: spline position and look rotation (tangent, up).
    void Evaluate(float t, engine::Vector3& position, engine::Quaternion& rotation) const;
};

// The turn an X-oriented model gets before it is laid, and the along and cross axes after it.
constexpr int kAlongAxis = 2;
constexpr int kCrossAxis = 0;
engine::Vector3 PreRotate(engine::Vector3 v, int orientation);
engine::Matrix4x4 PreRotate(const engine::Matrix4x4& m, int orientation);

}  // namespace rivlo
