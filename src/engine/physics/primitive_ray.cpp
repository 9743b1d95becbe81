/*
 * Intersects rays with boxes, spheres and capsules by direct formulas, and tests whether a point
 * lies inside one. Both functions read the pose from the collider's transform and scaled sizes
 * from the collider, except that the box containment test works in local space. Maximum distance,
 * layers and trigger state are not looked at here, so they are left to the caller.
 */
#include "engine/physics/primitive_ray.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/physics/primitive_colliders.hpp"
#include "engine/scene/scene_object.hpp"

namespace engine {

// The direction must have unit length: the sphere and capsule quadratics leave out its squared
// length. The distance and normal are written only for a Hit. NotPrimitive means the kind has no
// formula here, which differs from a Miss.
PrimitiveRayResult RayPrimitive(const Collider& c, Vector3 origin, Vector3 direction,
                                float& hitDistance, Vector3& n) {
    const Transform& t = c.transform();
    Vector3 s = ShapeScale(t);
    switch (c.kind()) {
        case ColliderKind::Box: {
            auto& box = static_cast<const BoxCollider&>(c);
            Quaternion inv = t.rotation().Inverse();
            // Only rotation and position are undone. The scale goes into the half extents instead,
            // so distances along the ray stay in world units.
            Vector3 o = inv * (origin - t.TransformPoint(box.center));
            Vector3 d = inv * direction;
            Vector3 h =
                Scale(Vector3(std::fabs(box.size.x), std::fabs(box.size.y), std::fabs(box.size.z)),
                      s) *
                0.5f;
            // The ray is inside the box from the latest entry to the earliest exit over the three
            // pairs of faces.
            float enter = -std::numeric_limits<float>::max(),
                  exit = std::numeric_limits<float>::max();
            int axis = -1;
            float sign = 0;
            for (int i = 0; i < 3; ++i) {
                float oi = o[i], di = d[i], hi = h[i];
                // A ray parallel to these faces never crosses them, and dividing would blow up. It
                // misses if it starts outside them; otherwise this axis sets no limit.
                if (std::fabs(di) < 1e-12f) {
                    if (oi < -hi || oi > hi) return PrimitiveRayResult::Miss;
                    continue;
                }
                float t0 = (-hi - oi) / di, t1 = (hi - oi) / di;
                float side = -1;
                // Travelling towards negative, the ray meets the high face first. With half extent
                // 1, origin 3 and direction -1, t0 is 4 and t1 is 2, so they swap and the normal
                // points to +.
                if (t0 > t1) {
                    std::swap(t0, t1);
                    side = 1;
                }
                if (t0 > enter) {
                    enter = t0;
                    axis = i;
                    sign = side;
                }
                exit = std::min(exit, t1);
            }
            // No axis is set when the direction is zero. A negative entry means the box is behind
            // the origin or contains it.
            if (axis < 0 || enter > exit || enter < 0) return PrimitiveRayResult::Miss;
            Vector3 local(axis == 0 ? sign : 0, axis == 1 ? sign : 0, axis == 2 ? sign : 0);
            n = t.rotation() * local;
            hitDistance = enter;
            return PrimitiveRayResult::Hit;
        }
        case ColliderKind::Sphere: {
            auto& sphere = static_cast<const SphereCollider&>(c);
            Vector3 oc = origin - t.TransformPoint(sphere.center);
            float r = sphere.worldRadius();
            float b = Dot(oc, direction), k = Dot(oc, oc) - r * r;
            // Half-coefficient form of the quadratic. From 5 units away, aimed at the centre of
            // radius 1: b is -5, k is 24, disc is 1, and the hit is at 4.
            float disc = b * b - k;
            if (disc < 0) return PrimitiveRayResult::Miss;
            float hit = -b - std::sqrt(disc);
            // Only the nearer root counts, so a sphere around the origin is a miss.
            if (hit < 0) return PrimitiveRayResult::Miss;
            hitDistance = hit;
            n = (oc + direction * hit).Normalized();
            return PrimitiveRayResult::Hit;
        }
        case ColliderKind::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            int a = cap.axis();
            Vector3 axis = t.TransformDirection(
                a == 0 ? Vector3::Right() : (a == 1 ? Vector3::Up() : Vector3::Forward()));
            Vector3 centre = t.TransformPoint(cap.center);
            float half = cap.worldHalfSegment(), r = cap.worldRadius();
            Vector3 pa = centre - axis * half, ba = axis * (2 * half);
            Vector3 oa = origin - pa;
            float baba = Dot(ba, ba), bard = Dot(ba, direction), baoa = Dot(ba, oa);
            float best = -1;
            // Without an inner segment the capsule is a sphere, and dividing by baba must be
            // avoided.
            if (baba > 1e-12f) {
                float k2 = baba - bard * bard;
                float k1 = baba * Dot(oa, direction) - baoa * bard;
                float k0 = baba * Dot(oa, oa) - baoa * baoa - r * r * baba;
                float h = k1 * k1 - k2 * k0;
                // A k2 near zero means the ray runs along the axis, where only the end spheres can
                // be met.
                if (k2 > 1e-12f && h >= 0) {
                    float hit = (-k1 - std::sqrt(h)) / k2;
                    float y = baoa + hit * bard;
                    // y is the position along the axis times the segment length, so 0 to baba
                    // covers the part between the cap centres.
                    if (hit >= 0 && y > 0 && y < baba) {
                        best = hit;
                        // Removing the part along the axis leaves a radial vector of length r.
                        n = (oa + direction * hit - ba * (y / baba)) / r;
                    }
                }
            }
            // A side hit needs no comparison with the ends: the endless cylinder encloses both
            // spheres, so the ray cannot reach them earlier.
            if (best < 0) {
                // One of the end spheres.
                for (Vector3 end : {pa, pa + ba}) {
                    Vector3 oc = origin - end;
                    float b = Dot(oc, direction), k = Dot(oc, oc) - r * r, disc = b * b - k;
                    if (disc < 0) continue;
                    float hit = -b - std::sqrt(disc);
                    if (hit >= 0 && (best < 0 || hit < best)) {
                        best = hit;
                        n = (oc + direction * hit) / r;
                    }
                }
            }
            if (best < 0) return PrimitiveRayResult::Miss;
            hitDistance = best;
            n = n.Normalized();
            return PrimitiveRayResult::Hit;
        }
        default:
            return PrimitiveRayResult::NotPrimitive;
    }
}

bool PrimitiveContains(const Collider& c, Vector3 origin) {
    const Transform& t = c.transform();
    switch (c.kind()) {
        case ColliderKind::Box: {
            auto& box = static_cast<const BoxCollider&>(c);
            // Local space already has the scale undone, so the point is compared with the unscaled
            // size. The comparisons are strict, so a point on a face is not contained.
            Vector3 p = t.InverseTransformPoint(origin) - box.center;
            return std::fabs(p.x) < std::fabs(box.size.x) * 0.5f &&
                   std::fabs(p.y) < std::fabs(box.size.y) * 0.5f &&
                   std::fabs(p.z) < std::fabs(box.size.z) * 0.5f;
        }
        case ColliderKind::Sphere: {
            auto& s = static_cast<const SphereCollider&>(c);
            return Distance(t.TransformPoint(s.center), origin) < s.worldRadius();
        }
        case ColliderKind::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            int a = cap.axis();
            Vector3 axis = t.TransformDirection(
                a == 0 ? Vector3::Right() : (a == 1 ? Vector3::Up() : Vector3::Forward()));
            Vector3 centre = t.TransformPoint(cap.center);
            float half = cap.worldHalfSegment();
            // Finds the closest point on the inner segment. The half length is never negative,
            // which keeps the clamp limits in order; at 0 the test becomes a sphere test.
            float along = std::clamp(Dot(origin - centre, axis), -half, half);
            return Distance(centre + axis * along, origin) < cap.worldRadius();
        }
        default:
            // For other kinds, false means untested, not outside.
            return false;
    }
}

}  // namespace engine
