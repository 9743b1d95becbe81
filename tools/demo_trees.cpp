/*
 * Builds three low-poly trees in code and returns them as one model with a node per tree. Each
 * builder picks a paint, adds the trunk, then switches paint before the foliage, so call order
 * decides the colours. The builders share no state.
 */
#include "demo_trees.hpp"

#include "model_kit.hpp"

namespace art {

namespace {

std::shared_ptr<engine::Mesh> Fir() {
    MeshBuilder b("Fir");
    b.Use(Paint({0.36f, 0.25f, 0.16f, 1}));
    b.Tube({0, 0, 0}, {0, 2.0f, 0}, 0.28f, 0.2f, 6);
    b.Use(Paint({0.13f, 0.33f, 0.18f, 1}));
    // Three stacked cones, each narrower and higher.
    b.Tube({0, 1.4f, 0}, {0, 5.2f, 0}, 2.3f, 0.05f, 7);
    b.Tube({0, 3.6f, 0}, {0, 7.2f, 0}, 1.7f, 0.05f, 7);
    b.Tube({0, 5.6f, 0}, {0, 9.0f, 0}, 1.1f, 0.02f, 7);
    return b.Build();
}

std::shared_ptr<engine::Mesh> Broadleaf() {
    MeshBuilder b("Broadleaf");
    b.Use(Paint({0.38f, 0.27f, 0.17f, 1}));
    b.Tube({0, 0, 0}, {0, 3.2f, 0}, 0.35f, 0.25f, 6);
    b.Use(Paint({0.24f, 0.45f, 0.17f, 1}));
    // Centre 4.8 less vertical radius 2.2 puts the crown's underside at 2.6, below the trunk top
    // at 3.2, so no gap shows.
    b.Ellipsoid({0, 4.8f, 0}, {2.6f, 2.2f, 2.6f}, 7, 5);
    b.Ellipsoid({1.1f, 4.0f, 0.6f}, {1.5f, 1.3f, 1.5f}, 6, 4);
    return b.Build();
}

std::shared_ptr<engine::Mesh> Birch() {
    MeshBuilder b("Birch");
    b.Use(Paint({0.86f, 0.84f, 0.78f, 1}));
    b.Tube({0, 0, 0}, {0, 5.0f, 0}, 0.18f, 0.12f, 5);
    b.Use(Paint({0.45f, 0.6f, 0.22f, 1}));
    b.Ellipsoid({0, 5.6f, 0}, {1.4f, 2.4f, 1.4f}, 6, 5);
    return b.Build();
}

}  // namespace

engine::Model Trees() {
    engine::Model m;
    m.file = "trees";
    // Laid out in a row, so a viewer of the file sees each apart.
    m.nodes.push_back({"Fir", -1, {0, 0, 0}, engine::Quaternion::Identity(), {1, 1, 1}, Fir()});
    // The spacing of 6 exceeds the fir's radius 2.3 plus this crown's 2.6, so they stay clear.
    m.nodes.push_back({"Broadleaf", -1, {6, 0, 0}, engine::Quaternion::Identity(), {1, 1, 1}, Broadleaf()});
    m.nodes.push_back({"Birch", -1, {12, 0, 0}, engine::Quaternion::Identity(), {1, 1, 1}, Birch()});
    return m;
}

}  // namespace art
