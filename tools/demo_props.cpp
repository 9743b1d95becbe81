// Props of the riding course. Those standing in for scaled unit-box colliders (ramps, walls,
// crates, gate parts) fill the unit box around their origin, so the object's scale sizes them
// as it sizes the collider; the rock fills the unit sphere; the fence and the showroom
// platform, which have no collider, are at their real size.
#include <cmath>
#include <cstdint>
#include <numbers>

#include "demo_models.hpp"
#include "model_kit.hpp"

namespace art {

namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;

struct Paints {
    MaterialPtr woodLight = Paint({0.74f, 0.56f, 0.32f}, 0, 0.9f), woodMid = Paint({0.64f, 0.46f, 0.25f}, 0, 0.9f),
                woodDark = Paint({0.42f, 0.29f, 0.16f}, 0, 0.9f), concrete = Paint({0.68f, 0.68f, 0.66f}, 0, 0.95f),
                concreteDark = Paint({0.56f, 0.56f, 0.55f}, 0, 0.95f), red = Paint({0.82f, 0.14f, 0.1f}, 0, 0.5f),
                white = Paint({0.94f, 0.94f, 0.92f}, 0, 0.5f), rock = Paint({0.5f, 0.49f, 0.46f}, 0, 0.95f),
                rockDark = Paint({0.4f, 0.39f, 0.37f}, 0, 0.95f), steel = Paint({0.3f, 0.32f, 0.35f}, 0.8f, 0.4f),
                accent = Paint({0.95f, 0.62f, 0.08f}, 0, 0.4f);
};

// A wooden deck on a dark frame: planks along z across the top, darker beams on the sides.
std::shared_ptr<engine::Mesh> Deck(const Paints& paint, const char* name, int planks) {
    MeshBuilder b(name);
    b.Use(paint.woodDark);
    b.Box({0, -0.05f, 0}, {0.98f, 0.9f, 0.98f});
    const float w = 1.0f / static_cast<float>(planks);
    for (int i = 0; i < planks; ++i) {
        b.Use(i % 2 ? paint.woodLight : paint.woodMid);
        b.Box({-0.5f + w * (static_cast<float>(i) + 0.5f), 0.45f, 0}, {w * 0.92f, 0.1f, 1.0f});
    }
    b.Use(paint.woodLight);
    for (float x : {-0.495f, 0.495f})
        for (float z : {-0.3f, 0.1f, 0.45f}) b.Box({x, -0.05f, z}, {0.02f, 0.88f, 0.06f});  // side posts
    return b.Build();
}

std::shared_ptr<engine::Mesh> Crate(const Paints& paint) {
    MeshBuilder b("Crate");
    b.Use(paint.woodMid);
    b.Box({0, 0, 0}, {0.94f, 0.94f, 0.94f});
    b.Use(paint.woodDark);
    for (int axis = 0; axis < 3; ++axis)
        for (float u : {-0.46f, 0.46f})
            for (float v : {-0.46f, 0.46f}) {
                Vector3 at{0, 0, 0}, s{0.08f, 0.08f, 0.08f};
                if (axis == 0) at = {0, u, v}, s.x = 1.0f;
                if (axis == 1) at = {u, 0, v}, s.y = 1.0f;
                if (axis == 2) at = {u, v, 0}, s.z = 1.0f;
                b.Box(at, s);
            }
    // Diagonal braces on the four sides.
    b.Use(paint.woodLight);
    for (int side = 0; side < 4; ++side) {
        const Matrix4x4 saved = b.placement;
        b.placement = Matrix4x4::TRS({0, 0, 0}, Quaternion::Euler(0, 90.0f * static_cast<float>(side), 0), {1, 1, 1}) *
                      Matrix4x4::TRS({0, 0, 0.475f}, Quaternion::Euler(0, 0, 45), {1, 1, 1});
        b.Box({0, 0, 0}, {0.07f, 1.2f, 0.03f});
        b.placement = saved;
    }
    return b.Build();
}

// Concrete blocks in courses on the two faces across `thin` (the axis the wall is thin along).
std::shared_ptr<engine::Mesh> Wall(const Paints& paint, const char* name, int thin, int columns, int rows) {
    MeshBuilder b(name);
    b.Use(paint.concreteDark);
    b.Box({0, 0, 0}, {thin == 0 ? 0.96f : 1.0f, 1.0f, thin == 2 ? 0.96f : 1.0f});
    const float bw = 1.0f / static_cast<float>(columns), bh = 1.0f / static_cast<float>(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c <= columns; ++c) {
            const float offset = r % 2 ? 0.5f : 0.0f;
            float u0 = -0.5f + (static_cast<float>(c) - offset) * bw, u1 = u0 + bw;
            u0 = std::max(u0, -0.5f);
            u1 = std::min(u1, 0.5f);
            if (u1 - u0 < 0.01f) continue;
            b.Use((r + c) % 3 ? paint.concrete : paint.concreteDark);
            const float y = -0.5f + (static_cast<float>(r) + 0.5f) * bh;
            const float along = (u0 + u1) * 0.5f, size = (u1 - u0) - 0.012f;
            if (thin == 2)
                b.Box({along, y, 0}, {size, bh - 0.02f, 1.0f});
            else
                b.Box({0, y, along}, {1.0f, bh - 0.02f, size});
        }
    return b.Build();
}

// Red and white bands along `axis`.
std::shared_ptr<engine::Mesh> Striped(const Paints& paint, const char* name, int axis, int bands) {
    MeshBuilder b(name);
    const float w = 1.0f / static_cast<float>(bands);
    for (int i = 0; i < bands; ++i) {
        b.Use(i % 2 ? paint.white : paint.red);
        const float mid = -0.5f + w * (static_cast<float>(i) + 0.5f);
        Vector3 centre{0, 0, 0}, size{1, 1, 1};
        if (axis == 0) centre.x = mid, size.x = w;
        if (axis == 1) centre.y = mid, size.y = w;
        b.Box(centre, size);
    }
    return b.Build();
}

// A hash of two integers in [0, 1), the same on every machine.
float Hash(int a, int b) {
    std::uint32_t h = static_cast<std::uint32_t>(a) * 73856093u ^ static_cast<std::uint32_t>(b) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xffffu) / 65536.0f;
}

// A lumpy, flat-shaded rock inside the unit sphere.
std::shared_ptr<engine::Mesh> Rock(const Paints& paint) {
    MeshBuilder b("Rock");
    constexpr int kSeg = 10, kRings = 7;
    std::vector<Vector3> p;
    for (int j = 0; j <= kRings; ++j)
        for (int i = 0; i < kSeg; ++i) {
            const float phi = std::numbers::pi_v<float> * static_cast<float>(j) / kRings;
            const float t = kTau * static_cast<float>(i) / kSeg;
            const float r = 0.42f + 0.08f * Hash(j == 0 || j == kRings ? 0 : i, j);
            p.push_back(Vector3{std::sin(phi) * std::cos(t), std::cos(phi) * 0.92f, std::sin(phi) * std::sin(t)} * r);
        }
    for (int j = 0; j < kRings; ++j)
        for (int i = 0; i < kSeg; ++i) {
            const int i1 = (i + 1) % kSeg;
            const Vector3 a = p[static_cast<std::size_t>(j * kSeg + i)], c = p[static_cast<std::size_t>(j * kSeg + i1)];
            const Vector3 d = p[static_cast<std::size_t>((j + 1) * kSeg + i)], e = p[static_cast<std::size_t>((j + 1) * kSeg + i1)];
            for (const auto& tri : {std::vector<Vector3>{a, c, e}, std::vector<Vector3>{a, e, d}}) {
                Vector3 n = Cross(tri[1] - tri[0], tri[2] - tri[0]).Normalized();
                if (Dot(n, tri[0] + tri[1] + tri[2]) < 0) n = -n;
                b.Use(Hash(i, j + 17) < 0.35f ? paint.rockDark : paint.rock);
                b.Polygon(tri, n);
            }
        }
    return b.Build();
}

// A 4 m post-and-rail fence along x, 1.1 m high.
std::shared_ptr<engine::Mesh> Fence(const Paints& paint) {
    MeshBuilder b("Fence");
    b.Use(paint.woodDark);
    for (float x : {-2.0f, 0.0f, 2.0f}) b.Box({x, 0.55f, 0}, {0.12f, 1.1f, 0.12f});
    b.Use(paint.white);
    for (float y : {0.45f, 0.9f}) b.Box({0, y, 0.08f}, {4.1f, 0.12f, 0.04f});
    return b.Build();
}

// The showroom's turntable: 3 m across, 0.2 m high, with a lit rim.
std::shared_ptr<engine::Mesh> Platform(const Paints& paint) {
    MeshBuilder b("Platform");
    b.Use(paint.steel);
    b.Tube({0, 0, 0}, {0, 0.18f, 0}, 1.5f, 1.48f, 40);
    b.Use(paint.accent);
    b.Tube({0, 0.16f, 0}, {0, 0.2f, 0}, 1.52f, 1.52f, 40, false);
    b.Use(paint.concrete);
    b.Tube({0, 0.18f, 0}, {0, 0.2f, 0}, 1.4f, 1.4f, 40);
    return b.Build();
}

}  // namespace

engine::Model Props() {
    const Paints paint;
    engine::Model m;
    m.file = "props";
    const auto add = [&](const char* name, Vector3 at, std::shared_ptr<engine::Mesh> mesh) {
        m.nodes.push_back({name, -1, at, Quaternion::Identity(), {1, 1, 1}, std::move(mesh)});
    };
    // Laid out in a row, so a viewer of the file sees each apart.
    add("Ramp", {0, 0, 0}, Deck(paint, "Ramp", 8));
    add("Kicker", {2, 0, 0}, Deck(paint, "Kicker", 4));
    add("Crate", {4, 0, 0}, Crate(paint));
    add("LeaningWall", {6, 0, 0}, Wall(paint, "LeaningWall", 2, 7, 6));
    add("SideWall", {8, 0, 0}, Wall(paint, "SideWall", 0, 15, 3));
    add("GatePost", {10, 0, 0}, Striped(paint, "GatePost", 1, 5));
    add("GateBeam", {12, 0, 0}, Striped(paint, "GateBeam", 0, 8));
    add("Rock", {14, 0, 0}, Rock(paint));
    add("Fence", {18, 0, 0}, Fence(paint));
    add("Platform", {24, 0, 0}, Platform(paint));
    return m;
}

namespace {

// The model at detail 1 with the same recipe's finer meshes as the detail levels of its nodes.
engine::Model WithDetailLevels(engine::Model (*recipe)(float)) {
    engine::Model model = recipe(1);
    for (float detail : {1.5f, 2.0f}) {
        const engine::Model finer = recipe(detail);
        for (std::size_t i = 0; i < model.nodes.size(); ++i)
            if (model.nodes[i].mesh) model.nodes[i].mesh->detailLevels.push_back(finer.nodes[i].mesh);
    }
    return model;
}

}  // namespace

std::vector<ModelFile> AllModels() {
    return {{"sport_bike", WithDetailLevels(SportBike)},
            {"touring_bike", WithDetailLevels(TouringBike)},
            {"rider", WithDetailLevels(Rider)},
            {"props", Props()}};
}

}  // namespace art
