/*
 * Turns the controller's tuning fields into global shader properties. World sizes go out as
 * reciprocal scales, windSpeed and the zones' windMain as m/s, and the four zone pointers are
 * packed into one matrix and one radius vector. ApplySettings does this in a single pass and keeps
 * the point winds it published in pos1 to pos4 and radius, which Reflect lists as state and not as
 * fields.
 */
#include "terrain/core/wind_controller.hpp"

#include <algorithm>

#include "engine/core/matrix4x4.hpp"
#include "engine/gpu/gpu_device.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/wind_zone.hpp"

namespace rivlo {

void WindController::Reflect(engine::Reflector<WindController>& r) {
    r.Field("windSpeed", &WindController::windSpeed)
        .Field("turbulence", &WindController::turbulence)
        .Field("bendingWorldSize", &WindController::bendingWorldSize)
        .Field("leafWorldSize", &WindController::leafWorldSize)
        .Field("gustWorldSize", &WindController::gustWorldSize)
        .Field("gistSpeed", &WindController::gistSpeed)
        .Field("gustScale", &WindController::gustScale)
        .Field("point1", &WindController::point1)
        .Field("point2", &WindController::point2)
        .Field("point3", &WindController::point3)
        .Field("point4", &WindController::point4)
        .State("pos1", &WindController::pos1)
        .State("pos2", &WindController::pos2)
        .State("pos3", &WindController::pos3)
        .State("pos4", &WindController::pos4)
        .State("radius", &WindController::radius)
        .Operation("ApplySettings", &WindController::ApplySettings);
}

engine::Vector4 WindController::GetDirectionAndSpeed() const {
    const engine::Vector3 d = transform().forward().Normalized();
    return {d.x, d.y, d.z, windSpeed * kKmhToMs};
}

void WindController::ApplySettings() {
    engine::PropertyBlock& g = world().gpu().Globals();
    g.SetTexture(kTexNoise, noiseTexture);
    g.SetTexture(kTexGust, gustTexture);
    g.SetVector(kWorldDirectionAndSpeed, GetDirectionAndSpeed());
    // The lower limit keeps a zero or negative size from dividing by zero or flipping the sign:
    // the default 175 gives about 0.0057, a size of 0 gives 1 / 0.01 = 100.
    g.SetFloat(kFlexNoiseScale, 1.0f / std::max(bendingWorldSize, kMinWorldSize));
    g.SetFloat(kShiverNoiseScale, 1.0f / std::max(leafWorldSize, kMinWorldSize));
    // This product takes windSpeed without the m/s factor, so the defaults publish 30 * 0.25 =
    // 7.5.
    g.SetFloat(kTurbulence, windSpeed * turbulence);
    g.SetFloat(kGustSpeed, gistSpeed);
    g.SetFloat(kGustScale, gustScale);
    g.SetFloat(kGustWorldScale, 1.0f / std::max(gustWorldSize, kMinWorldSize));

    engine::WindZone* const zones[4] = {point1, point2, point3, point4};
    engine::Vector4* const slots[4] = {&pos1, &pos2, &pos3, &pos4};
    float radii[4];
    engine::Matrix4x4 points;
    // Zone k fills column k: rows 0 to 2 hold its position, row 3 its speed. An unset zone
    // overwrites its slot with zeros, so nothing of a removed zone lingers.
    for (int k = 0; k < 4; ++k) {
        if (const engine::WindZone* z = zones[k]) {
            const engine::Vector3 p = z->transform().position();
            *slots[k] = {p.x, p.y, p.z, z->windMain * kKmhToMs};
            radii[k] = z->radius;
        } else {
            *slots[k] = {0, 0, 0, 0};
            radii[k] = kEmptyRadius;
        }
        const engine::Vector4 v = *slots[k];
        points.m[0][k] = v.x;
        points.m[1][k] = v.y;
        points.m[2][k] = v.z;
        points.m[3][k] = v.w;
    }
    radius = {radii[0], radii[1], radii[2], radii[3]};
    g.SetMatrix(kPoints, points);
    g.SetVector(kPointsRadius, radius);
}

}  // namespace rivlo
