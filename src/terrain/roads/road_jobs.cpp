/*
 * Bends mesh vertices and places objects along a spline. CacheSplineJob samples frames and shape
 * offsets into a cache, which BendVertexJob and ObjectSpawnJob read through LookupCache, so it has
 * to finish before they start. Both turn the model so its length runs along one axis, convert that
 * coordinate to a spline parameter s, and set the remaining cross-section on the frame found
 * there. They overwrite their input arrays, so a rerun needs fresh source data. ObjSpawnJobLinear
 * evaluates the spline directly and appends evenly spaced points.
 */
#include "terrain/roads/road_jobs.hpp"

#include <cmath>
#include <limits>

#include "terrain/roads/quat_util.hpp"
#include "terrain/roads/road_random.hpp"

namespace rivlo {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using namespace road_math;

namespace {

// The spline frame's rotation for a sample evaluated at t. A tangent parallel to up has no look
// rotation; such a sample takes the rotation of the nearest earlier sample (`step` apart) that
// has one, else of the nearest later one, else none.
Quaternion FrameRotation(const engine::NativeSpline& spline, const engine::SplineSample& sample, float t, float step) {
    // The search stops at the spline's ends or after 4096 steps. At t = 0 the backward pass ends
    // at once and the first usable later sample is taken.
    bool ok = false;
    Quaternion q = LookRotation(Normalize(sample.tangent), Normalize(sample.up), &ok);
    if (ok || step <= 0) return ok ? q : Quaternion::Identity();
    for (int dir : {-1, 1}) {
        for (int k = 1; k <= 4096; ++k) {
            float tk = t + static_cast<float>(dir * k) * step;
            if (tk < 0 || tk > 1) break;
            engine::SplineSample s = spline.Evaluate(tk);
            q = LookRotation(Normalize(s.tangent), Normalize(s.up), &ok);
            if (ok) return q;
        }
    }
    return Quaternion::Identity();
}

// The spline's end extension of CullMode::Overflow: parameters outside [0, 1] continue
// straight along the end frame, one spline length (meshLength / range) per unit of s.
Vector3 Overflow(Vector3 p, Quaternion q, float s, float meshLength, float range) {
    // With meshLength 12 and range 0.1 the spline counts as 120 long, so s = 1.05 moves p forward
    // by 6. Inside [0, 1] p is unchanged.
    float splineLength = range > 0 ? meshLength / range : 0;
    if (s < 0) p -= QuatUtil::ExtractForward(q) * (splineLength * std::fabs(s));
    if (s > 1) p += QuatUtil::ExtractForward(q) * ((s - 1) * splineLength);
    return p;
}

Vector3 Multiply3x3(const engine::Matrix4x4& m, Vector3 v) { return m.MultiplyVector(v); }

}  // namespace

// A quarter turn about y: the model's +x becomes +z and its +z becomes -x. It is a rotation, not a
// mirror, so triangle winding survives.
Vector3 PreRotate(Vector3 v, int orientation) {
    if (orientation != static_cast<int>(RoadConfig::Orientation::X)) return v;
    return {-v.z, v.y, v.x};
}

engine::Matrix4x4 PreRotate(const engine::Matrix4x4& m, int orientation) {
    if (orientation != static_cast<int>(RoadConfig::Orientation::X)) return m;
    engine::Matrix4x4 r = m;
    // Equals multiplying by the turn from the left. Column 3 is included so that the translation
    // turns too.
    for (int col = 0; col < 4; ++col) {
        float x = m.m[0][col], z = m.m[2][col];
        r.m[0][col] = -z;
        r.m[2][col] = x;
    }
    return r;
}

CacheSample LookupCache(std::span<const PosQuat> cache, float s) {
    const int n = static_cast<int>(cache.size());
    if (n == 0) return {{}, Quaternion::Identity(), {}};
    // With 11 samples, s = 0.25 gives v = 2.5, halfway between samples 2 and 3. For s above 1 both
    // neighbours are the last sample, so the result stays there.
    float v = s * static_cast<float>(n - 1);
    float fl = std::floor(v);
    int k = static_cast<int>(std::fmax(0.0f, std::fmin(fl, static_cast<float>(n - 1))));
    int k1 = k + 1 < n ? k + 1 : n - 1;
    float f = v - fl;
    const PosQuat& a = cache[static_cast<std::size_t>(k)];
    const PosQuat& b = cache[static_cast<std::size_t>(k1)];
    return {LerpUnclamped(a.pos, b.pos, f), Slerp(a.quat, b.quat, f),
            {Lerp(a.scale.x, b.scale.x, f), Lerp(a.scale.y, b.scale.y, f)}};
}

Vector2 FindShapeValue(std::span<const Vector3> shape, float t) {
    if (shape.empty()) return {};
    const Vector3& first = shape.front();
    if (t < first.x) {
        float f = first.x != 0 ? Clamp01(t / first.x) : 0;
        return {first.y * f, first.z * f};
    }
    std::size_t j = 0;
    // Takes the last entry at or before t, so among entries with equal x the later one wins.
    for (std::size_t i = 0; i < shape.size() && shape[i].x <= t; ++i) j = i;
    const Vector3& a = shape[j];
    Vector2 from{a.y, a.z}, to{0, 0};
    float f = 0;
    if (j + 1 < shape.size()) {
        const Vector3& b = shape[j + 1];
        to = {b.y, b.z};
        f = b.x != a.x ? Clamp01((t - a.x) / (b.x - a.x)) : 0;
    } else {
        // An entry exactly at 1 has no room to fade and keeps its full value.
        f = a.x != 1 ? Clamp01((t - a.x) / (1 - a.x)) : 0;
    }
    return {Lerp(from.x, to.x, f), Lerp(from.y, to.y, f)};
}

void CacheSplineJob::Execute(int i) const {
    const int n = static_cast<int>(cache.size());
    // At least two samples are laid, so t is always defined.
    const float step = n > 1 ? 1.0f / static_cast<float>(n - 1) : 0.0f;
    const float t = static_cast<float>(i) * step;
    engine::SplineSample s = spline.Evaluate(t);
    // Writes only slot i, so no index depends on another. The shape offset travels in the sample's
    // scale field.
    cache[static_cast<std::size_t>(i)] = {s.position, FrameRotation(spline, s, t, step), FindShapeValue(shape, t)};
}

void BendVertexJob::Execute() const {
    const int a = kAlongAxis, c = kCrossAxis;
    // The model's own axes, before the turn of an X model: the stretch and the cross-section
    // scale act on them in the mesh's space; the walk along the spline reads the turned ones.
    const bool modelX = orientation == static_cast<int>(RoadConfig::Orientation::X);
    const int modelAxis = modelX ? 0 : 2;
    const int modelCross = modelX ? 2 : 0;
    const engine::Matrix4x4 l2w = PreRotate(localToWorld, orientation);
    const float l = meshLength;
    // MultiplyVector leaves the translation out, so av is an offset and not a place.
    const float av = Get(Multiply3x3(localToWorld, localPos), modelCross);
    // Arrays of another length, such as those of a mesh without normals or tangents, are left
    // untouched.
    const bool eachNormal = normals.size() == positions.size();
    const bool eachTangent = tangents.size() == positions.size();
    const float big = std::numeric_limits<float>::max();
    Vector3 lo{big, big, big}, hi{-big, -big, -big};
    for (std::size_t i = 0; i < positions.size(); ++i) {
        Vector3 stretched = positions[i];
        Set(stretched, modelAxis, Get(stretched, modelAxis) * meshScale);
        Vector3 h = l2w.MultiplyPoint3x4(stretched);
        // Maps -l/2 ... l/2 to 0 ... 1, so the piece has to be centred on its origin and l must
        // not be zero. With l = 12, a coordinate of -3 gives o = 0.25; start 0.5 and range 0.1
        // then give s = 0.525.
        float o = (l / 2 + Get(h, a)) / l;
        float r = Clamp01(start + range * o);
        // Cross-section scale towards the spline ends, about the object's own position.
        Vector3 gs = stretched;
        // With av = 2 and a factor of 0.5, a cross value of 1 becomes (1 + 2) * 0.5 - 2 = -0.5.
        Set(gs, modelCross, (Get(gs, modelCross) + av) * Lerp(globalScaleBegin.x, globalScaleEnd.x, r) - av);
        gs.y *= Lerp(globalScaleBegin.y, globalScaleEnd.y, r);
        h = l2w.MultiplyPoint3x4(gs);
        // Vertices beyond the piece's ends are drawn back to its end frame; in the other modes
        // they run on past the piece's own range.
        if (cullingMode == CullMode::Clamp) o = Clamp01(o);
        float s = start + range * o;
        CacheSample cs = LookupCache(posQuats, s);
        Quaternion q = cs.rotation;
        if (!allowRoll) {
            bool ok = false;
            // Rebuilding the frame with a level up drops the roll but keeps the slope. A vertical
            // forward has no such frame, so the cached rotation stays.
            Quaternion flat = LookRotation(QuatUtil::ExtractForward(q), {0, 1, 0}, &ok);
            if (ok) q = flat;
        }
        Vector3 p = cs.position;
        if (cullingMode == CullMode::Overflow) p = Overflow(p, q, s, l, range);
        // The cached position already accounts for the distance along the spline; keeping this
        // coordinate would count it twice.
        Set(h, a, 0);
        // The offset is taken relative to the piece length: 3 on a length of 12 widens by 1.25.
        Set(h, c, Get(h, c) * (1 + cs.shape.x / l));
        h.y *= 1 + cs.shape.y / l;
        Vector3 w = p + q * h;
        if (eachNormal) normals[i] = worldToLocal.MultiplyVector(q * Multiply3x3(l2w, normals[i]));
        if (eachTangent) {
            engine::Vector4 tg = tangents[i];
            Vector3 d = worldToLocal.MultiplyVector(q * Multiply3x3(l2w, Vector3{tg.x, tg.y, tg.z}));
            // w carries the handedness of the tangent frame, which bending does not change.
            tangents[i] = {d.x, d.y, d.z, tg.w};
        }
        Vector3 out = worldToLocal.MultiplyPoint3x4(w);
        positions[i] = out;
        for (int k = 0; k < 3; ++k) {
            float v = Get(out, k);
            // A NaN component is kept out of the box, which then comes from the remaining values.
            if (std::isnan(v)) continue;
            if (v < Get(lo, k)) Set(lo, k, v);
            // Not an else branch: the first value has to set both limits.
            if (v > Get(hi, k)) Set(hi, k, v);
        }
    }
    if (!bounds.empty()) {
        engine::Bounds b;
        b.center = (lo + hi) * 0.5f;
        b.extents = (hi - lo) * 0.5f;
        bounds[0] = b;
    }
}

void ObjectSpawnJob::Execute() const {
    // One generator serves all entries in order, so a seed repeats its layout only while the
    // entries and the number of draws for each stay the same.
    RoadRandom random(kSeed);
    const int a = kAlongAxis, c = kCrossAxis;
    for (ObjEntry& e : entries) {
        const float l = e.meshLength;
        Vector3 p = PreRotate(e.position, orientation);
        // s stays unclamped for the Overflow and Cull tests below; only the end scale uses the
        // clamped t.
        float s = e.start + e.range * (l / 2 + Get(p, a)) / l;
        float t = Clamp01(s);
        Set(p, c, Get(p, c) * Lerp(globalScaleBegin.x, globalScaleEnd.x, t));
        p.y *= Lerp(globalScaleBegin.y, globalScaleEnd.y, t);
        CacheSample cs = LookupCache(posQuats, s);
        Vector3 at = cs.position;
        if (e.cullingMode == CullMode::Overflow) at = Overflow(at, cs.rotation, s, l, e.range);
        Set(p, a, 0);
        Set(p, c, Get(p, c) * (1 + cs.shape.x / l));
        p.y *= 1 + cs.shape.y / l;
        Vector3 position = at + cs.rotation * p;
        Quaternion rotation = Quaternion::Identity();
        if (e.bendRule == BendRules::Mode::PlaceRotate) {
            rotation = cs.rotation;
        } else if (e.bendRule == BendRules::Mode::PlaceRotateNoSlope) {
            // Flattening forward removes the slope. If nothing usable is left, as on a vertical
            // stretch, the full rotation is used.
            Vector3 f = QuatUtil::ExtractForward(cs.rotation);
            f.y = 0;
            bool ok = false;
            Quaternion flat = LookRotation(Normalize(f), Normalize(QuatUtil::ExtractUp(cs.rotation)), &ok);
            rotation = ok ? flat : cs.rotation;
        }
        const Vector3 pv = e.positionVariance;
        if (pv.x > 0 || pv.y > 0 || pv.z > 0) {
            float x = random.NextRange(pv.x), y = random.NextRange(pv.y), z = random.NextRange(pv.z);
            // Added along the fixed axes, not those of the spline frame.
            position += Vector3{x, y, z};
        }
        const Vector3 rv = e.rotationVariance;
        // Drawn even when the variance is zero, so switching a rotation variance on does not shift
        // later draws.
        float rx = random.NextRange(rv.x), ry = random.NextRange(rv.y), rz = random.NextRange(rv.z);
        // Multiplying on the right turns the object about its own, already turned axes.
        if (rv.x > 0) rotation = rotation * Quaternion::AngleAxis(rx, {1, 0, 0});
        if (rv.y > 0) rotation = rotation * Quaternion::AngleAxis(ry, {0, 1, 0});
        if (rv.z > 0) rotation = rotation * Quaternion::AngleAxis(rz, {0, 0, 1});
        const Vector3 sv = e.scaleVariance;
        Vector3 scale;
        if (e.scaleUniform) {
            // Uniform scale reads only the x variance, and one draw serves all three axes.
            float u = random.NextRange(sv.x);
            scale = {u, u, u};
        } else if (sv.x > 0 || sv.y > 0 || sv.z > 0) {
            float x = random.NextRange(sv.x), y = random.NextRange(sv.y), z = random.NextRange(sv.z);
            scale = {x, y, z};
        }
        // An all-zero quaternion is no rotation, so it marks the entry as culled. Setting it after
        // the draws keeps the random sequence the same for later entries.
        if (e.cullingMode == CullMode::Cull && s >= 1) rotation = {0, 0, 0, 0};
        e.position = position;
        e.quaternion = rotation;
        e.scale = scale;
    }
}

void ObjSpawnJobLinear::Evaluate(float t, Vector3& position, Quaternion& rotation) const {
    engine::SplineSample s = spline.Evaluate(t);
    float length = spline.GetLength();
    position = s.position;
    // The search step is about one unit of length: 0.02 on a spline 50 long. A zero length gives
    // step 0 and no search.
    rotation = FrameRotation(spline, s, t, length > 0 ? 1.0f / length : 0.0f);
}

// Finds the point whose straight-line distance from the point at fromT is |d|; a negative d walks
// backwards.
ObjSpawnJobLinear::Point ObjSpawnJobLinear::GetPointAtLinearDistance(float fromT, float d) const {
    const float length = spline.GetLength();
    float e = length * fromT;
    Point result;
    auto at = [&](float t) {
        Point p;
        p.t = t;
        Vector3 pos;
        Evaluate(t, pos, p.rotation);
        // The offset is applied in the local frame, so spacing is measured between the offset
        // points, not along the spline itself.
        p.position = pos + p.rotation * offset;
        return p;
    };
    if (fromT < 0) return at(0);
    // Reaching the end returns t = 1, which stops Execute. A zero-length spline leaves here or at
    // the next test, before the division by length.
    if (length <= e + d) return at(1);
    if (e + d <= 0) return at(0);
    result = at(fromT);
    const Vector3 p0 = result.position;
    float rem = std::fabs(d);
    while (rem > 0.001f && (d >= 0 ? result.t < 1 : result.t > 0)) {
        e += d >= 0 ? rem : -rem;
        result = at(Clamp01(e / length));
        // On a curve the straight distance falls short of the arc, so the shortfall is added and
        // tried again: for d = 5, a first distance of 4.8 moves the arc guess from 5 to 5.2.
        rem = std::fabs(d) - Distance(result.position, p0);
    }
    return result;
}

void ObjSpawnJobLinear::Execute() {
    // The first step is beginOffset, the later ones linearDistance, which must exceed the 0.001
    // tolerance or t would never advance. A straight spline 10 long with offset 0 and distance 4
    // gets points at 0, 4 and 8.
    float t = 0, step = beginOffset;
    for (;;) {
        Point p = GetPointAtLinearDistance(t, step);
        // The end point itself is not laid.
        if (p.t >= 1) break;
        positions.Add(p.position);
        quaternions.Add(p.rotation);
        t = p.t;
        step = linearDistance;
    }
}

}  // namespace rivlo
