/*
 * Builds a cube, a flat grid and a sphere procedurally and registers them as shared assets. Each
 * maker fills local arrays of positions, normals, texture coordinates and indices, and hands them
 * to one helper that moves them into a new mesh and computes its bounds. In the finished index
 * lists (b - a) x (c - a) points out of the surface, which is the winding the renderer's back-face
 * culling relies on.
 */
#include "engine/render/gl/builtin_meshes.hpp"

#include <cmath>
#include <vector>

#include "engine/render/mesh.hpp"
#include "engine/scene/assets.hpp"

namespace engine {

namespace {

// The arrays v, n and uv run in parallel, one entry a vertex, and tris indexes them three at a
// time. Bounds are recomputed once the positions are in place.
std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> mesh, const std::vector<Vector3>& v, const std::vector<Vector3>& n,
                             const std::vector<Vector2>& uv, const std::vector<int>& tris) {
    mesh->SetVertices(v);
    mesh->SetNormals(n);
    mesh->SetUVs(uv);
    mesh->SetTriangles(tris);
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace

std::shared_ptr<Mesh> MakeCubeMesh(float size) {
    // Each face spans u and v with u x v = its outward normal.
    struct Face {
        // n is the outward normal, u and v the face's two in-plane axes. Swapping u and v would
        // turn the face inside out.
        Vector3 n, u, v;
    };
    const Face faces[6] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    // The faces share no vertices, because a corner needs a different normal on each of its three
    // faces: 6 x 4 = 24 vertices and 36 indices.
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int> tris;
    const float h = size * 0.5f;
    for (const Face& f : faces) {
        const int base = static_cast<int>(v.size());
        // The face centre lies half the size out along the normal. With size 1, the +x face has c
        // = (0.5, 0, 0) and its first corner at (0.5, -0.5, -0.5).
        const Vector3 c = f.n * h;
        v.push_back(c - f.u * h - f.v * h);
        v.push_back(c - f.u * h + f.v * h);
        v.push_back(c + f.u * h + f.v * h);
        v.push_back(c + f.u * h - f.v * h);
        for (int i = 0; i < 4; ++i) n.push_back(f.n);
        uv.insert(uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        // Both triangles start at corner 0. For the first, the edges are u + v and v, whose cross
        // product is u x v = n, so it faces outwards.
        tris.insert(tris.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
    return Finish(std::make_shared<Mesh>("builtin/cube"), v, n, uv, tris);
}

std::shared_ptr<Mesh> MakePlaneMesh(float size, int divisions) {
    // Also keeps the divisions by this number below from dividing by zero.
    if (divisions < 1) divisions = 1;
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int> tris;
    // A side of n cells has n + 1 vertices: 10 divisions give rows of 11, 121 vertices and 200
    // triangles.
    const int row = divisions + 1;
    for (int j = 0; j <= divisions; ++j)
        for (int i = 0; i <= divisions; ++i) {
            const float s = static_cast<float>(i) / static_cast<float>(divisions);
            const float t = static_cast<float>(j) / static_cast<float>(divisions);
            v.push_back({(s - 0.5f) * size, 0, (t - 0.5f) * size});
            n.push_back({0, 1, 0});
            uv.push_back({s, t});
        }
    for (int j = 0; j < divisions; ++j)
        for (int i = 0; i < divisions; ++i) {
            // With 10 divisions, cell i = 2, j = 1 has p00 = 13, p10 = 14, p01 = 24 and p11 = 25.
            // Going p00, p01, p11 turns from +z towards +x, which makes the cross product point to
            // +y.
            const int p00 = j * row + i, p10 = p00 + 1, p01 = p00 + row, p11 = p01 + 1;
            tris.insert(tris.end(), {p00, p01, p11, p00, p11, p10});
        }
    return Finish(std::make_shared<Mesh>("builtin/plane"), v, n, uv, tris);
}

std::shared_ptr<Mesh> MakeSphereMesh(float diameter, int segments, int rings) {
    // Fewer than three segments or two rings would enclose no volume.
    if (segments < 3) segments = 3;
    if (rings < 2) rings = 2;
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int> tris;
    const float pi = 3.14159265f;
    for (int r = 0; r <= rings; ++r) {
        const float theta = pi * static_cast<float>(r) / static_cast<float>(rings);
        // The loop runs to segments inclusive, so the last column repeats the first one's
        // positions with u = 1 instead of 0. Sharing them would squeeze the whole picture
        // backwards into the last strip.
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2 * pi * static_cast<float>(s) / static_cast<float>(segments);
            const Vector3 d{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            v.push_back(d * (diameter * 0.5f));
            // On a sphere about the origin the unit direction is the normal as well.
            n.push_back(d);
            uv.push_back({static_cast<float>(s) / static_cast<float>(segments), 1 - static_cast<float>(r) / static_cast<float>(rings)});
        }
    }
    const int row = segments + 1;
    auto add = [&](int a, int b, int c) {
        // Keep the winding that makes (b - a) x (c - a) point outwards.
        const Vector3 cross = Cross(v[static_cast<std::size_t>(b)] - v[static_cast<std::size_t>(a)],
                                    v[static_cast<std::size_t>(c)] - v[static_cast<std::size_t>(a)]);
        // At a pole a whole row of vertices falls on one point, so one triangle of each cell there
        // has no area and is dropped.
        if (cross.SqrLength() < 1e-12f) return;  // degenerate at the poles
        const Vector3 centre = (v[static_cast<std::size_t>(a)] + v[static_cast<std::size_t>(b)] + v[static_cast<std::size_t>(c)]) / 3.0f;
        // The sphere is centred on the origin, so the triangle's centre doubles as the outward
        // direction; a negative dot product means the winding must be swapped.
        if (Dot(cross, centre) >= 0)
            tris.insert(tris.end(), {a, b, c});
        else
            tris.insert(tris.end(), {a, c, b});
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const int p00 = r * row + s, p10 = p00 + 1, p01 = p00 + row, p11 = p01 + 1;
            add(p00, p01, p11);
            add(p00, p11, p10);
        }
    return Finish(std::make_shared<Mesh>("builtin/sphere"), v, n, uv, tris);
}

// The meshes are made with their default arguments and added under the same names they carry
// themselves.
void AddBuiltinMeshes(Assets& assets) {
    assets.Add(typeid(Mesh), "builtin/cube", MakeCubeMesh());
    assets.Add(typeid(Mesh), "builtin/plane", MakePlaneMesh());
    assets.Add(typeid(Mesh), "builtin/sphere", MakeSphereMesh());
}

}  // namespace engine
