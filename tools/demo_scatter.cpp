/*
 * Builds four small ground props as one model. Each helper makes a single mesh from a few
 * ellipsoids or boxes in plain colours, and ScatterProps gives each its own parentless node. The
 * meshes are modelled around their own origin and the 2 m spacing is held in the nodes alone, so a
 * mesh can be used elsewhere without undoing an offset.
 */
#include "demo_scatter.hpp"

#include "model_kit.hpp"

namespace art {

namespace {

std::shared_ptr<engine::Mesh> Boulder() {
    MeshBuilder b("Boulder");
    b.Use(Paint({0.47f, 0.45f, 0.42f, 1}));
    // A squat lump and a smaller one leaning on it, sunk a little into the ground.
    b.Ellipsoid({0, 0.35f, 0}, {0.62f, 0.45f, 0.5f}, 6, 4);
    b.Ellipsoid({0.3f, 0.25f, 0.25f}, {0.35f, 0.3f, 0.3f}, 5, 3);
    return b.Build();
}

std::shared_ptr<engine::Mesh> Stone() {
    MeshBuilder b("Stone");
    b.Use(Paint({0.55f, 0.53f, 0.5f, 1}));
    // Reaches 0.05 below the ground, so no gap shows under its rounded base.
    b.Ellipsoid({0, 0.15f, 0}, {0.3f, 0.2f, 0.24f}, 5, 3);
    return b.Build();
}

std::shared_ptr<engine::Mesh> Bush() {
    MeshBuilder b("Bush");
    b.Use(Paint({0.2f, 0.38f, 0.14f, 1}));
    b.Ellipsoid({0, 0.45f, 0}, {0.7f, 0.5f, 0.7f}, 6, 4);
    b.Ellipsoid({0.35f, 0.35f, -0.2f}, {0.45f, 0.35f, 0.45f}, 5, 3);
    b.Use(Paint({0.26f, 0.46f, 0.18f, 1}));
    b.Ellipsoid({-0.3f, 0.55f, 0.2f}, {0.4f, 0.35f, 0.4f}, 5, 3);
    return b.Build();
}

std::shared_ptr<engine::Mesh> FencePost() {
    MeshBuilder b("FencePost");
    b.Use(Paint({0.42f, 0.3f, 0.19f, 1}));
    b.BeveledBox({0, 0.6f, 0}, {0.14f, 1.2f, 0.14f}, 0.02f);
    b.Use(Paint({0.36f, 0.26f, 0.16f, 1}));
    // The rails run one way only, from the post's centre to z = 1.2, so posts set 1.2 m apart
    // along z join into a fence.
    b.Box({0, 0.95f, 0.6f}, {0.05f, 0.1f, 1.2f});
    b.Box({0, 0.55f, 0.6f}, {0.05f, 0.1f, 1.2f});
    return b.Build();
}

}  // namespace

engine::Model ScatterProps() {
    engine::Model m;
    m.file = "scatter";
    // Laid out in a row, so a viewer of the file sees each apart.
    m.nodes.push_back({"Boulder", -1, {0, 0, 0}, engine::Quaternion::Identity(), {1, 1, 1}, Boulder()});
    m.nodes.push_back({"Stone", -1, {2, 0, 0}, engine::Quaternion::Identity(), {1, 1, 1}, Stone()});
    m.nodes.push_back({"Bush", -1, {4, 0, 0}, engine::Quaternion::Identity(), {1, 1, 1}, Bush()});
    m.nodes.push_back({"FencePost", -1, {6, 0, 0}, engine::Quaternion::Identity(), {1, 1, 1}, FencePost()});
    return m;
}

}  // namespace art
