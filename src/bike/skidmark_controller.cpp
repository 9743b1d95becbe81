/*
 * Turns a stream of contact points into ribbons of quads held in one preallocated mesh.
 * AddSkidMark filters a point by opacity and distance, stores it in the ring slot at markIndex and
 * has UpdateSkidmarksMesh rebuild that slot's quad in the CPU arrays. New quads reach the mesh
 * only in OnAfterFrame, when Upload copies the span of changed slots. The slot returned by one
 * call is meant as the lastIndex of the next, which is how separate trails share the ring.
 */
#include "bike/skidmark_controller.hpp"

#include <algorithm>
#include <cstddef>
#include <span>

#include "bike/bike_math.hpp"
#include "engine/core/bounds.hpp"
#include "engine/core/quaternion.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"

namespace rivlo {

using engine::Color32;
using engine::Vector3;
using engine::Vector4;

namespace {
// Slot i owns vertices 4i to 4i+3 and indices 6i to 6i+5, which makes 8192 vertices and 12288
// indices in all.
constexpr std::size_t kVertexCount = SkidmarkController::MaxSkidMarks * SkidmarkController::kVerticesPerSection;
constexpr std::size_t kIndexCount = SkidmarkController::MaxSkidMarks * SkidmarkController::kIndicesPerSection;
// Never culled, and never re-measured after a change.
constexpr float kBoundsSize = 10000;
}  // namespace

void SkidmarkController::OnCreate() {
    // Mesh coordinates are world coordinates: the mark object sits at the origin unrotated.
    engine::Transform& t = transform();
    if (t.position().SqrLength() >= 1e-10f) {
        t.SetPosition(Vector3::Zero());
        t.SetRotation(engine::Quaternion::Identity());
    }
}

void SkidmarkController::OnStart() { Prepare(); }

void SkidmarkController::Prepare() {
    // A filled ring marks the whole setup as done, so OnStart and AddSkidMark can both call this
    // in either order.
    if (!skidmarks.empty()) return;
    skidmarks.assign(MaxSkidMarks, SkidMarkSection{});

    mf = GetComponent<engine::MeshFilter>();
    if (mf == nullptr) mf = &sceneObject().AddComponent<engine::MeshFilter>();
    mr = GetComponent<engine::MeshRenderer>();
    if (mr == nullptr) mr = &sceneObject().AddComponent<engine::MeshRenderer>();

    marksMesh = std::make_shared<engine::Mesh>("Skidmarks");
    marksMesh->MarkDynamic();
    mf->SetMesh(marksMesh);

    vertices.assign(kVertexCount, Vector3{});
    normals.assign(kVertexCount, Vector3{});
    tangents.assign(kVertexCount, Vector4{});
    colors.assign(kVertexCount, Color32{0, 0, 0, 0});
    uvs.assign(kVertexCount, engine::Vector2{});
    // With all indices 0 each triangle has no area, so a slot draws nothing until its first quad
    // is written.
    triangles.assign(kIndexCount, 0);
    // The mesh takes its full size now, so that uploads during play only copy.
    marksMesh->SetVertices(vertices);
    marksMesh->SetNormals(normals);
    marksMesh->SetTangents(tangents);
    marksMesh->SetTriangles(triangles);
    marksMesh->SetColors(colors);
    marksMesh->SetUVs(uvs);

    mr->castShadows = false;
    mr->receiveShadows = false;
    mr->SetMaterial(SkidmarkMaterial);
    mr->useLightProbes = false;
}

int SkidmarkController::AddSkidMark(Vector3 pos, Vector3 normal, float opacity, int lastIndex) {
    // The lower limit is a negated >= because comparisons with NaN are false: a plain < 0 would
    // let NaN through to the cast.
    if (opacity > MaxOpacity)
        opacity = MaxOpacity;
    else if (!(opacity >= 0))  // negative, or not a number: no byte alpha to make of it
        return -1;
    // The cast truncates: 0.5 gives 127, and an opacity below 1/255 gives 0, for which the colour
    // overload returns -1.
    black.a = static_cast<std::uint8_t>(opacity * 255.0f);
    return AddSkidMark(pos, normal, black, lastIndex);
}

int SkidmarkController::AddSkidMark(Vector3 pos, Vector3 normal, Color32 colour, int lastIndex) {
    if (colour.a == 0) return -1;
    Prepare();
    // A slot this ring never handed out cannot be continued: the trail starts afresh.
    if (lastIndex < -1 || lastIndex >= MaxSkidMarks) lastIndex = -1;

    // Lifted before the gap is measured, because the stored Pos it is compared with was lifted
    // too.
    pos = pos + normal * contact_Offset;
    SkidMarkSection* prev = nullptr;
    Vector3 d;
    int newLink = -1;
    if (lastIndex != -1) {
        prev = &skidmarks[static_cast<std::size_t>(lastIndex)];
        d = pos - prev->Pos;
        const float sqrGap = d.SqrLength();
        // Returning lastIndex keeps the trail open, so short steps add up until the point is 0.25
        // away from the last stored one.
        if (sqrGap < MinDistanceSquare) return lastIndex;
        // The limit is 0.625 squared, a gap of about 0.79. A point beyond it is still stored, but
        // with no link back.
        if (sqrGap > MaxSqrGap)
            prev = nullptr;
        else
            newLink = lastIndex;
    }

    SkidMarkSection& cur = skidmarks[static_cast<std::size_t>(markIndex)];
    cur.Pos = pos;
    cur.Normal = normal;
    cur.Colour = colour;
    cur.LastIndex = newLink;

    // A section that begins a trail has no direction yet: its edges and tangent keep the slot's
    // old values until the second section fills them in below.
    if (prev != nullptr) {
        // Sideways is perpendicular to both travel and ground normal. Travel (0, 0, 1) on normal
        // (0, 1, 0) gives (-1, 0, 0), so a width of 0.5 puts Posl 0.25 towards -x and Posr 0.25
        // towards +x.
        const Vector3 x = normalizeOrZero(Cross(d, normal));
        const Vector3 halfWidth = x * (SkidmarkWidth * 0.5f);
        cur.Posl = pos + halfWidth;
        cur.Posr = pos - halfWidth;
        cur.Tangent = Vector4(x.x, x.y, x.z, 1);
        if (prev->LastIndex == -1) {
            // The first section of a trail takes its edges at the second one's centre, so the
            // first quad has no length and the mark shows from the second section on.
            prev->Tangent = cur.Tangent;
            prev->Posl = cur.Pos + halfWidth;
            prev->Posr = cur.Pos - halfWidth;
        }
    }

    // Has to run before markIndex moves on, since it takes the section to build from that index.
    UpdateSkidmarksMesh();
    const int used = markIndex;
    markIndex = (markIndex + 1) % MaxSkidMarks;
    return used;
}

void SkidmarkController::UpdateSkidmarksMesh() {
    const int i = markIndex;
    const SkidMarkSection& c = skidmarks[static_cast<std::size_t>(i)];
    // A section that begins a trail has no quad yet; the slot's old quad stays as it was.
    if (c.LastIndex == -1) return;
    const SkidMarkSection& p = skidmarks[static_cast<std::size_t>(c.LastIndex)];

    // Slot 3, for example, writes vertices 12 to 15 and indices 18 to 23.
    const std::size_t v = static_cast<std::size_t>(i) * kVerticesPerSection;
    // The previous section's edge is copied, not shared by index, so this quad keeps its shape
    // when that section's slot is later reused.
    vertices[v + 0] = p.Posl;
    vertices[v + 1] = p.Posr;
    vertices[v + 2] = c.Posl;
    vertices[v + 3] = c.Posr;
    normals[v + 0] = p.Normal;
    normals[v + 1] = p.Normal;
    normals[v + 2] = c.Normal;
    normals[v + 3] = c.Normal;
    tangents[v + 0] = p.Tangent;
    tangents[v + 1] = p.Tangent;
    tangents[v + 2] = c.Tangent;
    tangents[v + 3] = c.Tangent;
    colors[v + 0] = p.Colour;
    colors[v + 1] = p.Colour;
    colors[v + 2] = c.Colour;
    colors[v + 3] = c.Colour;
    // The texture runs once across the width and once along each quad, whatever the quad's length.
    uvs[v + 0] = {0, 0};
    uvs[v + 1] = {1, 0};
    uvs[v + 2] = {0, 1};
    uvs[v + 3] = {1, 1};

    const std::size_t t = static_cast<std::size_t>(i) * kIndicesPerSection;
    const int base = static_cast<int>(v);
    // Both triangles wind the same way and share the edge between the second and third vertex:
    // slot 3 gives 12, 14, 13 and 14, 15, 13.
    triangles[t + 0] = base;
    triangles[t + 1] = base + 2;
    triangles[t + 2] = base + 1;
    triangles[t + 3] = base + 2;
    triangles[t + 4] = base + 3;
    triangles[t + 5] = base + 1;

    meshUpdated = true;
    // The range only grows until the next upload: slots 5 and 9 give 5 to 9, with 6 to 8 copied
    // along. An unset first slot of -1 would win the min, hence the test; for the last slot max
    // copes with -1 by itself.
    changedFirst = changedFirst < 0 ? i : std::min(changedFirst, i);
    changedLast = std::max(changedLast, i);
}

void SkidmarkController::OnAfterFrame() {
    if (meshUpdated) Upload();
}

void SkidmarkController::Upload() {
    meshUpdated = false;
    engine::Mesh& m = *marksMesh;
    // The mesh has the arrays' full size from the start: only the rewritten slots are copied.
    // Should anything else have resized it, everything is copied again.
    if (!UploadChangedSlots(m)) {
        m.SetVertices(vertices);
        m.SetNormals(normals);
        m.SetTangents(tangents);
        m.SetTriangles(triangles);
        m.SetColors(colors);
        m.SetUVs(uvs);
    }
    // Cleared only after UploadChangedSlots has read the range.
    changedFirst = changedLast = -1;
    if (!haveSetBounds) {
        m.SetBounds(engine::Bounds(Vector3::Zero(), Vector3(kBoundsSize, kBoundsSize, kBoundsSize)));
        haveSetBounds = true;
    }
    mf->SetMesh(marksMesh);
    ++uploads;
}

bool SkidmarkController::UploadChangedSlots(engine::Mesh& m) const {
    // Slot offsets fit only a mesh of the full size, so a mismatch returns false and Upload copies
    // everything.
    if (changedFirst < 0 || static_cast<std::size_t>(m.vertexCount()) != kVertexCount || m.triangles().size() != triangles.size()) return false;
    // Slots 5 to 9 make 5 slots: 20 vertices from vertex 20 and 30 indices from index 30.
    const auto slots = static_cast<std::size_t>(changedLast - changedFirst + 1);
    const std::size_t v = static_cast<std::size_t>(changedFirst) * kVerticesPerSection;
    const std::size_t n = slots * kVerticesPerSection;
    engine::Mesh::VertexRange range;
    range.first = v;
    range.vertices = std::span<const Vector3>(vertices).subspan(v, n);
    range.normals = std::span<const Vector3>(normals).subspan(v, n);
    range.tangents = std::span<const Vector4>(tangents).subspan(v, n);
    range.colors = std::span<const Color32>(colors).subspan(v, n);
    range.uv = std::span<const engine::Vector2>(uvs).subspan(v, n);
    const std::size_t t = static_cast<std::size_t>(changedFirst) * kIndicesPerSection;
    return m.WriteVertices(range) &&
           m.WriteTriangles(t, std::span<const int>(triangles).subspan(t, slots * kIndicesPerSection));
}

void SkidmarkController::Reflect(engine::Reflector<SkidmarkController>& r) {
    using C = SkidmarkController;
    r.Field("SkidmarkMaterial", &C::SkidmarkMaterial)
        .Field("SkidmarkWidth", &C::SkidmarkWidth)
        .State("markIndex", &C::markIndex)
        .State("meshUpdated", &C::meshUpdated)
        .State("haveSetBounds", &C::haveSetBounds);
}

}  // namespace rivlo
