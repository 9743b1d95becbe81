#pragma once
// Spline fixtures: containers of straight-edged splines made in code, and the field's value at
// a world point of a tile.
#include <vector>

#include "engine/splines/spline_container_component.hpp"
#include "terrain/stamps/stamps_world.hpp"

namespace rivlo::testing {

struct SplinesWorld : StampsWorld {
    // A container on its own object whose first spline runs through `points` with straight
    // segments (no tangents).
    engine::SplineContainerComponent& Container(const std::string& name, const std::vector<engine::Vector3>& points,
                                                bool closed, engine::Vector3 position = {}) {
        engine::SplineContainerComponent& c =
            Object(name, position).sceneObject().AddComponent<engine::SplineContainerComponent>();
        AddSpline(c, points, closed);
        return c;
    }

    static void AddSpline(engine::SplineContainerComponent& c, const std::vector<engine::Vector3>& points,
                          bool closed) {
        engine::SplineRecord r;
        r.closed = closed;
        for (engine::Vector3 p : points) r.knots.push_back({p, {}, {}, engine::Quaternion::Identity()});
        c.splines.push_back(r);
        c.SplinesChanged();
    }

    engine::TerrainTile& Tile(engine::Vector3 corner, engine::Vector3 size, int heightRes, int alphaRes) {
        engine::TerrainTile& t = StampsWorld::Tile(corner, size, heightRes);
        t.terrainData->alphamapResolution = alphaRes;
        return t;
    }
};

// Channel c of the field texel holding world point (x, z) of a tile at `corner` and `size`.
inline float FieldAt(const engine::Texture& field, engine::Vector3 corner, engine::Vector3 size, float x, float z,
                     int c = 0) {
    const int i = static_cast<int>((x - corner.x) / size.x * static_cast<float>(field.Width()));
    const int j = static_cast<int>((z - corner.z) / size.z * static_cast<float>(field.Height()));
    return field.LoadChannel(i, j, c);
}

// World centre of field texel (i, j).
inline engine::Vector2 TexelCentre(const engine::Texture& field, engine::Vector3 corner, engine::Vector3 size, int i,
                                   int j) {
    return {corner.x + (static_cast<float>(i) + 0.5f) * size.x / static_cast<float>(field.Width()),
            corner.z + (static_cast<float>(j) + 0.5f) * size.z / static_cast<float>(field.Height())};
}

}  // namespace rivlo::testing
