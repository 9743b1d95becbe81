#include "road_pieces.hpp"

#include <vector>

#include "model_kit.hpp"

namespace art {

namespace {

constexpr float kLength = 12;   // piece length along z
constexpr int kSections = 24;   // half-metre sections

struct RoadPaints {
    MaterialPtr asphalt = Paint({0.16f, 0.16f, 0.17f, 1}, 0, 0.9f);
    MaterialPtr kerb = Paint({0.78f, 0.76f, 0.72f, 1}, 0, 0.8f);
    MaterialPtr line = Paint({0.92f, 0.9f, 0.82f, 1}, 0, 0.6f);
    MaterialPtr steel = Paint({0.62f, 0.64f, 0.66f, 1}, 0.8f, 0.35f);
    MaterialPtr concrete = Paint({0.58f, 0.57f, 0.55f, 1}, 0, 0.9f);
    MaterialPtr lamp = Paint({1.0f, 0.92f, 0.7f, 1}, 0, 0.3f);
};

// A cross-section (points in the x-y plane, in order) swept along the piece in sections: one
// flat quad per profile edge and section, facing `outward` of the edge (left of its direction
// when `leftIsOut`).
void Sweep(MeshBuilder& b, const std::vector<Vector2>& profile, bool leftIsOut) {
    for (std::size_t e = 0; e + 1 < profile.size(); ++e) {
        const Vector2 p = profile[e], q = profile[e + 1];
        const Vector2 d{q.x - p.x, q.y - p.y};
        const Vector3 normal = (leftIsOut ? Vector3{-d.y, d.x, 0} : Vector3{d.y, -d.x, 0}).Normalized();
        for (int s = 0; s < kSections; ++s) {
            const float z0 = -kLength / 2 + kLength * static_cast<float>(s) / kSections;
            const float z1 = -kLength / 2 + kLength * static_cast<float>(s + 1) / kSections;
            b.Polygon({{p.x, p.y, z0}, {q.x, q.y, z0}, {q.x, q.y, z1}, {p.x, p.y, z1}}, normal);
        }
    }
}

// The lane: 8 m of asphalt 5 cm above the piece's origin, a centre line, and kerbs 0.4 m
// wide, 15 cm high, on both sides.
std::shared_ptr<engine::Mesh> Asphalt(const RoadPaints& paint) {
    MeshBuilder b("Asphalt");
    b.Use(paint.asphalt);
    Sweep(b, {{-4, 0.05f}, {-0.08f, 0.05f}}, true);
    Sweep(b, {{0.08f, 0.05f}, {4, 0.05f}}, true);
    b.Use(paint.line);
    Sweep(b, {{-0.08f, 0.055f}, {0.08f, 0.055f}}, true);
    b.Use(paint.kerb);
    for (float side : {-1.0f, 1.0f}) {
        // Outer foot, top and inner face, walked so that left of the walk is outside.
        std::vector<Vector2> kerb = {{4.4f, -0.3f}, {4.4f, 0.15f}, {4.0f, 0.15f}, {4.0f, 0.05f}};
        if (side < 0)
            for (Vector2& k : kerb) k.x = -k.x;
        Sweep(b, kerb, side > 0);
    }
    return b.Build();
}

// A steel beam on the right-hand side (x 4.6 ... 4.75, y 0.55 ... 0.85), to be laid on bends.
std::shared_ptr<engine::Mesh> GuardRail(const RoadPaints& paint) {
    MeshBuilder b("GuardRail");
    b.Use(paint.steel);
    Sweep(b, {{4.6f, 0.55f}, {4.75f, 0.6f}, {4.75f, 0.8f}, {4.6f, 0.85f}, {4.6f, 0.55f}}, false);
    return b.Build();
}

// A deck 10 m wide and 0.8 m deep with 0.9 m parapets, for crossings over low ground.
std::shared_ptr<engine::Mesh> BridgeDeck(const RoadPaints& paint) {
    MeshBuilder b("BridgeDeck");
    b.Use(paint.asphalt);
    Sweep(b, {{-4.4f, 0.05f}, {4.4f, 0.05f}}, true);
    b.Use(paint.concrete);
    Sweep(b, {{4.4f, 0.05f}, {4.4f, 0.95f}, {5, 0.95f}, {5, -0.75f}, {-5, -0.75f}, {-5, 0.95f}, {-4.4f, 0.95f},
              {-4.4f, 0.05f}},
          true);
    return b.Build();
}

// A post of the guard rail, 0.9 m high, standing on its foot at the origin.
std::shared_ptr<engine::Mesh> RailPost(const RoadPaints& paint) {
    MeshBuilder b("RailPost");
    b.Use(paint.steel);
    b.Box({0, 0.45f, 0}, {0.1f, 0.9f, 0.1f});
    return b.Build();
}

// A street lamp, 6 m high, its arm reaching 1.2 m towards -x (over the road when it stands on
// the right-hand side).
std::shared_ptr<engine::Mesh> Lamp(const RoadPaints& paint) {
    MeshBuilder b("Lamp");
    b.Use(paint.steel);
    b.Box({0, 3, 0}, {0.14f, 6, 0.14f});
    b.Box({-0.6f, 6, 0}, {1.2f, 0.08f, 0.08f});
    b.Use(paint.lamp);
    b.Box({-1.1f, 5.92f, 0}, {0.4f, 0.08f, 0.2f});
    return b.Build();
}

}  // namespace

engine::Model RoadPieces() {
    const RoadPaints paint;
    engine::Model m;
    m.file = "road";
    const auto add = [&](const char* name, Vector3 at, std::shared_ptr<engine::Mesh> mesh) {
        m.nodes.push_back({name, -1, at, Quaternion::Identity(), {1, 1, 1}, std::move(mesh)});
    };
    // Side by side, so a viewer of the file sees each apart; a scene takes each node alone.
    add("Asphalt", {0, 0, 0}, Asphalt(paint));
    add("GuardRail", {12, 0, 0}, GuardRail(paint));
    add("BridgeDeck", {24, 0, 0}, BridgeDeck(paint));
    add("RailPost", {36, 0, 0}, RailPost(paint));
    add("Lamp", {40, 0, 0}, Lamp(paint));
    return m;
}

}  // namespace art
