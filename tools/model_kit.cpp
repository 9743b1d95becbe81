/*
 * Turns simple solids into indexed triangles, gathered in one part per material, and joins the
 * parts into a mesh. Each solid works out points and normals, passes them through Vertex, which
 * applies the placement, and links the returned indices through Triangle, which settles the
 * winding. The solids therefore need not care about corner order, but their normals must point
 * outwards. Material and placement are state that affects later solids only, so both have to be
 * set before a solid is added. Build reads the parts without changing them.
 */
#include "model_kit.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace art {

namespace {
constexpr float kTau = 2 * std::numbers::pi_v<float>;
}

// Each call makes a new material, even for equal values. MeshBuilder::Use compares pointers, so
// solids share a part only if the same returned pointer is passed again.
MaterialPtr Paint(Color color, float metallic, float roughness) {
    auto m = std::make_shared<engine::RenderMaterial>("Standard");
    m->color = color;
    m->SetFloat("_Metallic", metallic);
    m->SetFloat("_Roughness", roughness);
    return m;
}

void Perpendiculars(Vector3 axis, Vector3& u, Vector3& v) {
    const Vector3 a = axis.Normalized();
    // The helper must not be nearly parallel to the axis, or the cross product shrinks towards
    // zero. An axis along z uses Up and gives u = +x, v = +y; one along y switches to Right.
    const Vector3 helper = std::fabs(a.y) < 0.9f ? Vector3::Up() : Vector3::Right();
    u = Cross(helper, a).Normalized();
    v = Cross(a, u).Normalized();
}

void MeshBuilder::Use(const MaterialPtr& material) {
    for (std::size_t i = 0; i < parts_.size(); ++i)
        if (parts_[i].material == material) {
            current_ = static_cast<int>(i);
            return;
        }
    parts_.push_back({material, {}, {}, {}});
    current_ = static_cast<int>(parts_.size()) - 1;
}

// Three is the least that closes a ring: 8 segments at detail 0.25 round to 2 and are raised to 3.
int MeshBuilder::Segments(int n) const { return std::max(3, static_cast<int>(std::lround(static_cast<float>(n) * detail_))); }

MeshBuilder::Part& MeshBuilder::current() {
    // Solids added before any Use get a white default material. The returned reference lasts only
    // until a Use adds a part, since parts_ may then move.
    if (current_ < 0) Use(Paint(Color::White()));
    return parts_[static_cast<std::size_t>(current_)];
}

int MeshBuilder::Vertex(Vector3 p, Vector3 n) {
    Part& part = current();
    part.positions.push_back(placement.MultiplyPoint3x4(p));
    // Normals go through the placement itself, not its inverse transpose, which is right only
    // without uneven scaling. Normalising removes a uniform scale. The index returned below counts
    // within the current part, so it is meaningless after a change of material.
    part.normals.push_back(placement.MultiplyVector(n).Normalized());
    return static_cast<int>(part.positions.size()) - 1;
}

void MeshBuilder::Triangle(int a, int b, int c) {
    Part& part = current();
    const auto at = [&](int i) { return part.positions[static_cast<std::size_t>(i)]; };
    const auto normal = [&](int i) { return part.normals[static_cast<std::size_t>(i)]; };
    // The cross product's length is twice the triangle's area, measured after placement. If it
    // points against the summed vertex normals, swapping b and c reverses it: corners (0,0,0),
    // (1,0,0), (0,1,0) give +z, so with normals of -z they are stored as a, c, b.
    const Vector3 face = Cross(at(b) - at(a), at(c) - at(a));
    if (face.SqrLength() < 1e-14f) return;  // degenerate: a pole or a zero-length side
    if (Dot(face, normal(a) + normal(b) + normal(c)) < 0) std::swap(b, c);
    part.triangles.insert(part.triangles.end(), {a, b, c});
}

void MeshBuilder::Fan(const std::vector<Vector3>& points, Vector3 normal) {
    std::vector<int> ids;
    for (const Vector3& p : points) ids.push_back(Vertex(p, normal));
    // Four corners give triangles 0-1-2 and 0-2-3. The vertices belong to this polygon alone, so
    // its edges stay hard.
    for (std::size_t i = 1; i + 1 < ids.size(); ++i) Triangle(ids[0], ids[i], ids[i + 1]);
}

void MeshBuilder::Box(Vector3 c, Vector3 s) {
    const Vector3 h = s * 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            Vector3 n{0, 0, 0}, u{0, 0, 0}, v{0, 0, 0};
            const float hs[3] = {h.x, h.y, h.z};
            const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
            (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = static_cast<float>(sign);
            (ua == 0 ? u.x : ua == 1 ? u.y : u.z) = hs[ua];
            (va == 0 ? v.x : va == 1 ? v.y : v.z) = hs[va];
            // The centre of one face. For size (2, 4, 6), axis 0 and sign 1, n is +x, u is (0, 2,
            // 0) and v is (0, 0, 3), so the face lies 1 from the centre. The corner order is the
            // same for both signs; Triangle corrects the winding.
            const Vector3 f = c + n * hs[axis];
            Fan({f - u - v, f + u - v, f + u + v, f - u + v}, n);
        }
}

void MeshBuilder::BeveledBox(Vector3 c, Vector3 s, float bevel) {
    // The profile of an octagon in y-z, extruded in x.
    const float hy = s.y * 0.5f, hz = s.z * 0.5f, b = std::min(bevel, std::min(hy, hz));
    // Vector2 holds y in its x and z in its y. Because b is limited to the smaller half size, the
    // corners cannot cross; at that limit two of them coincide and Triangle drops the side between
    // them. The end faces at xMin and xMax keep square edges.
    const std::vector<Vector2> yz = {{-hy + b, -hz}, {hy - b, -hz}, {hy, -hz + b}, {hy, hz - b},
                                     {hy - b, hz},   {-hy + b, hz}, {-hy, hz - b}, {-hy, -hz + b}};
    std::vector<Vector2> shifted;
    for (const Vector2& p : yz) shifted.push_back({p.x + c.y, p.y + c.z});
    Profile(shifted, c.x - s.x * 0.5f, c.x + s.x * 0.5f);
}

void MeshBuilder::Tube(Vector3 a, Vector3 b, float ra, float rb, int sides, bool caps) {
    sides = Segments(sides);
    const Vector3 axis = (b - a).Normalized();
    Vector3 u, v;
    Perpendiculars(axis, u, v);
    // The side's normal leans by the taper.
    const float slope = (ra - rb) / std::max(Distance(a, b), 1e-6f);
    std::vector<int> ring0, ring1;
    for (int i = 0; i < sides; ++i) {
        const float t = kTau * static_cast<float>(i) / static_cast<float>(sides);
        const Vector3 d = u * std::cos(t) + v * std::sin(t);
        // For ra = 2, rb = 1 and length 2 the slope is 0.5, tilting the normal towards b, at right
        // angles to the tapered side. Neighbouring quads share these vertices, which makes the
        // side look smooth.
        const Vector3 n = (d + axis * slope).Normalized();
        ring0.push_back(Vertex(a + d * ra, n));
        ring1.push_back(Vertex(b + d * rb, n));
    }
    for (int i = 0; i < sides; ++i) {
        const int j = (i + 1) % sides;
        Quad(ring0[static_cast<std::size_t>(i)], ring0[static_cast<std::size_t>(j)], ring1[static_cast<std::size_t>(j)],
             ring1[static_cast<std::size_t>(i)]);
    }
    if (!caps) return;
    // The caps need vertices of their own, because the ring's normals point sideways. An end of
    // radius 0 is a tip and gets no cap.
    std::vector<Vector3> capA, capB;
    for (int i = 0; i < sides; ++i) {
        const float t = kTau * static_cast<float>(i) / static_cast<float>(sides);
        const Vector3 d = u * std::cos(t) + v * std::sin(t);
        capA.push_back(a + d * ra);
        capB.push_back(b + d * rb);
    }
    if (ra > 0) Fan(capA, -axis);
    if (rb > 0) Fan(capB, axis);
}

void MeshBuilder::Ellipsoid(Vector3 c, Vector3 r, int segments, int rings) {
    segments = Segments(segments);
    rings = Segments(rings);
    std::vector<int> ids;
    for (int j = 0; j <= rings; ++j) {
        const float phi = std::numbers::pi_v<float> * static_cast<float>(j) / static_cast<float>(rings);
        // The last column repeats the first one's positions, so the quads below need no
        // wrap-around. In the top row all points meet at the pole, and Triangle drops the half of
        // each quad that collapses there.
        for (int i = 0; i <= segments; ++i) {
            const float t = kTau * static_cast<float>(i) / static_cast<float>(segments);
            const Vector3 unit{std::sin(phi) * std::cos(t), std::cos(phi), std::sin(phi) * std::sin(t)};
            const Vector3 p{unit.x * r.x, unit.y * r.y, unit.z * r.z};
            // Dividing by the radii again gives the surface normal, so no radius may be 0. With
            // radii (2, 1, 1), the unit direction (0.707, 0.707, 0) becomes about (0.447, 0.894,
            // 0).
            const Vector3 n = Vector3{unit.x / r.x, unit.y / r.y, unit.z / r.z}.Normalized();
            ids.push_back(Vertex(c + p, n));
        }
    }
    const int row = segments + 1;
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < segments; ++i) {
            const int a = ids[static_cast<std::size_t>(j * row + i)], b = ids[static_cast<std::size_t>(j * row + i + 1)];
            const int d = ids[static_cast<std::size_t>((j + 1) * row + i)], e = ids[static_cast<std::size_t>((j + 1) * row + i + 1)];
            Quad(a, b, e, d);
        }
}

void MeshBuilder::Torus(Vector3 c, Vector3 axis, float major, float minor, int segments, int sides) {
    segments = Segments(segments);
    sides = Segments(sides);
    Vector3 u, v;
    Perpendiculars(axis, u, v);
    const Vector3 a = axis.Normalized();
    std::vector<int> ids;
    for (int i = 0; i < segments; ++i) {
        const float t = kTau * static_cast<float>(i) / static_cast<float>(segments);
        const Vector3 radial = u * std::cos(t) + v * std::sin(t);
        for (int k = 0; k < sides; ++k) {
            const float s = kTau * static_cast<float>(k) / static_cast<float>(sides);
            const Vector3 n = radial * std::cos(s) + a * std::sin(s);
            ids.push_back(Vertex(c + radial * major + n * minor, n));
        }
    }
    for (int i = 0; i < segments; ++i)
        for (int k = 0; k < sides; ++k) {
            // Both directions wrap to index 0, so the ring closes without repeated vertices.
            const int i1 = (i + 1) % segments, k1 = (k + 1) % sides;
            Quad(ids[static_cast<std::size_t>(i * sides + k)], ids[static_cast<std::size_t>(i1 * sides + k)],
                 ids[static_cast<std::size_t>(i1 * sides + k1)], ids[static_cast<std::size_t>(i * sides + k1)]);
        }
}

void MeshBuilder::Profile(const std::vector<Vector2>& yz, float xMin, float xMax) {
    const std::size_t n = yz.size();
    if (n < 3) return;
    // The profile's own turning decides which way its rim faces outwards.
    float area = 0;
    // Sums twice the signed area; only the sign is used. The square (0,0), (1,0), (1,1), (0,1)
    // gives 2, and its first edge then gets a normal of -z, away from the square. Walked backwards
    // it gives -2.
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2 p = yz[i], q = yz[(i + 1) % n];
        area += p.x * q.y - q.x * p.y;
    }
    const float outward = area > 0 ? 1.0f : -1.0f;
    std::vector<Vector3> left, right;
    for (const Vector2& p : yz) {
        left.push_back({xMin, p.x, p.y});
        right.push_back({xMax, p.x, p.y});
    }
    // Side faces: ear-free for the convex-ish profiles used here; a fan from the centroid.
    Vector2 centre{0, 0};
    // This is the mean of the corners. Each edge must be visible from it: Triangle turns all
    // pieces to the same side, so pieces reaching outside a deeply concave outline would show
    // instead of cancelling.
    for (const Vector2& p : yz) centre = {centre.x + p.x / static_cast<float>(n), centre.y + p.y / static_cast<float>(n)};
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? xMin : xMax;
        const Vector3 normal{side == 0 ? -1.0f : 1.0f, 0, 0};
        const int mid = Vertex({x, centre.x, centre.y}, normal);
        std::vector<int> ring;
        for (const Vector2& p : yz) ring.push_back(Vertex({x, p.x, p.y}, normal));
        for (std::size_t i = 0; i < n; ++i) Triangle(mid, ring[i], ring[(i + 1) % n]);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2 p = yz[i], q = yz[(i + 1) % n];
        // Perpendicular to the edge in the y-z plane, pointing out of the profile.
        const Vector3 normal = Vector3{0, (q.y - p.y) * outward, -(q.x - p.x) * outward}.Normalized();
        const int a = Vertex({xMin, p.x, p.y}, normal), b = Vertex({xMin, q.x, q.y}, normal);
        const int c = Vertex({xMax, q.x, q.y}, normal), d = Vertex({xMax, p.x, p.y}, normal);
        Quad(a, b, c, d);
    }
}

void MeshBuilder::Ribbon(const std::vector<Vector3>& left, const std::vector<Vector3>& right) {
    for (std::size_t i = 0; i + 1 < left.size() && i + 1 < right.size(); ++i) {
        // One normal, taken from three corners, serves the whole quad, so a twisted quad is still
        // shaded flat. Each side gets its own vertices because the normals are opposite.
        const Vector3 n = Cross(right[i] - left[i], left[i + 1] - left[i]).Normalized();
        for (float sign : {1.0f, -1.0f}) {
            const int a = Vertex(left[i], n * sign), b = Vertex(right[i], n * sign);
            const int c = Vertex(right[i + 1], n * sign), d = Vertex(left[i + 1], n * sign);
            Quad(a, b, c, d);
        }
    }
}

int MeshBuilder::triangleCount() const {
    int n = 0;
    for (const Part& p : parts_) n += static_cast<int>(p.triangles.size()) / 3;
    return n;
}

std::shared_ptr<engine::Mesh> MeshBuilder::Build() const {
    auto mesh = std::make_shared<engine::Mesh>(name_);
    std::vector<Vector3> positions, normals;
    std::vector<int> triangles;
    std::vector<engine::SubMesh> ranges;
    for (const Part& p : parts_) {
        // Skipping a part here skips its material too, so range i and material i stay paired.
        if (p.triangles.empty()) continue;
        const int base = static_cast<int>(positions.size());
        positions.insert(positions.end(), p.positions.begin(), p.positions.end());
        normals.insert(normals.end(), p.normals.begin(), p.normals.end());
        const int start = static_cast<int>(triangles.size());
        // Part indices start at 0, so they are shifted by the vertices already copied. Ranges
        // count indices, not triangles: a first part holding one box gives {0, 36}.
        for (int t : p.triangles) triangles.push_back(base + t);
        ranges.push_back({start, static_cast<int>(p.triangles.size())});
        mesh->materials.push_back(p.material);
    }
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetTriangles(triangles);
    mesh->SetSubMeshes(ranges);
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace art
