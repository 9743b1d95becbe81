/*
 * Holds a mesh's vertex streams, triangle indices and sub-mesh ranges, and lets the geometry be
 * supplied later by a stored function. SetGeometrySource only stores that function and
 * FillGeometry runs it once; methods working on the arrays call Realize first, so that waiting
 * geometry comes before their own change. The checked setters test all their input before writing
 * and leave the arrays alone when they return false. Triangle indices must stay inside the vertex
 * array and sub-meshes inside the triangle array, so replacing one can discard what depends on it:
 * set vertices, then triangles, then sub-meshes.
 */
#include "engine/render/mesh.hpp"

#include <algorithm>

namespace engine {

// The copy receives finished geometry and never the fill function itself.
Mesh::Mesh(const Mesh& other) : name(other.name) { CopyFrom(other); }

Mesh& Mesh::operator=(const Mesh& other) {
    // Without this test, assigning a mesh to itself would throw away its own waiting fill.
    if (this != &other) {
        SetGeometrySource(nullptr);  // a fill still to come must not overwrite the copy later
        name = other.name;
        CopyFrom(other);
    }
    return *this;
}

// Callers set the name themselves; a new data member has to be added here or copies will lack it.
void Mesh::CopyFrom(const Mesh& other) {
    // Comes before every read, as a fill gets the whole mesh and may set the public members too.
    other.Realize();
    materials = other.materials;
    detailLevels = other.detailLevels;
    isReadable = other.isReadable;
    vertices_ = other.vertices_;
    normals_ = other.normals_;
    tangents_ = other.tangents_;
    colors32_ = other.colors32_;
    uv_ = other.uv_;
    triangles_ = other.triangles_;
    subMeshes_ = other.subMeshes_;
    bounds_ = other.bounds_;
    dynamic_ = other.dynamic_;
    changeCount_ = other.changeCount_;
}

// Replaces a fill that has not run yet; an empty function cancels it. The flag is stored after the
// function, with release order, so a thread that sees it set through an acquire load also sees the
// function.
void Mesh::SetGeometrySource(std::function<void(Mesh&)> fill) {
    std::lock_guard lock(fillMutex_);
    fill_ = std::move(fill);
    pending_.store(static_cast<bool>(fill_), std::memory_order_release);
}

// The lock is held while the fill runs, so other threads wait for complete geometry. The fill
// normally calls setters that come back through Realize, so the mutex must let the same thread
// lock it again.
void Mesh::FillGeometry() const {
    std::lock_guard lock(fillMutex_);
    // Empty when another thread filled it meanwhile, or while this thread's fill writes.
    if (!fill_) return;
    // A mesh with a fill to come is never a const object (SetGeometrySource gave it the fill).
    Mesh& self = const_cast<Mesh&>(*this);
    // Taken out before the call, so that a nested entry finds fill_ empty and returns instead of
    // starting the fill again. The explicit null is needed because a moved-from std::function has
    // no guaranteed state.
    const std::function<void(Mesh&)> fill = std::move(self.fill_);
    self.fill_ = nullptr;
    fill(self);
    // Cleared last: a thread that skips the lock on seeing false must find the arrays complete.
    pending_.store(false, std::memory_order_release);
}

void Mesh::SetVertices(std::span<const Vector3> v) {
    Realize();
    Assign(vertices_, v);
    const int n = vertexCount();
    // Keeps every index valid when the array shrinks. If an index 7 remains and there are now 6
    // vertices, all triangles and sub-meshes go, not just the affected ones. A larger array keeps
    // them.
    if (std::any_of(triangles_.begin(), triangles_.end(), [n](int i) { return i >= n; })) {
        triangles_.clear();
        subMeshes_.clear();
    }
}

void Mesh::SetNormals(std::span<const Vector3> v) {
    Realize();
    Assign(normals_, v);
}
void Mesh::SetTangents(std::span<const Vector4> v) {
    Realize();
    Assign(tangents_, v);
}
void Mesh::SetColors(std::span<const Color32> v) {
    Realize();
    Assign(colors32_, v);
}
void Mesh::SetUVs(std::span<const Vector2> v) {
    Realize();
    Assign(uv_, v);
}

bool Mesh::SetTriangles(std::span<const int> indices, std::string* error) {
    Realize();
    auto fail = [&](std::string why) {
        if (error) *error = "mesh " + (name.empty() ? std::string("(unnamed)") : name) + ": " + why;
        return false;
    };
    if (indices.size() % 3 != 0)
        return fail(std::to_string(indices.size()) + " triangle indices is not a multiple of 3");
    const int n = vertexCount();
    for (std::size_t i = 0; i < indices.size(); ++i)
        if (indices[i] < 0 || indices[i] >= n)
            return fail("triangle index " + std::to_string(indices[i]) + " at " +
                        std::to_string(i) + " is outside the " + std::to_string(n) + " vertices");
    Assign(triangles_, indices);
    // The old ranges described the previous indices, so the mesh goes back to a single range over
    // everything until SetSubMeshes is called again.
    subMeshes_.clear();
    return true;
}

// With no ranges stored, any index yields the whole triangle array. Otherwise it is clamped: with
// 3 sub-meshes, 5 gives the last and -1 the first. The empty case must return first, or the clamp
// would have an upper limit of -1.
SubMesh Mesh::subMesh(int index) const {
    Realize();
    if (subMeshes_.empty()) return {0, static_cast<int>(triangles_.size())};
    return subMeshes_[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(subMeshes_.size()) - 1))];
}

bool Mesh::SetSubMeshes(std::span<const SubMesh> ranges, std::string* error) {
    Realize();
    const auto count = static_cast<long long>(triangles_.size());
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const SubMesh& r = ranges[i];
        // The sum is widened so that a large start plus count cannot overflow int. Ranges may
        // overlap or leave triangles out; only whole triangles and the array's end are checked. An
        // empty list restores the single whole range.
        if (r.indexStart < 0 || r.indexCount < 0 || r.indexStart % 3 != 0 || r.indexCount % 3 != 0 ||
            static_cast<long long>(r.indexStart) + r.indexCount > count) {
            if (error)
                *error = "mesh " + (name.empty() ? std::string("(unnamed)") : name) + ": sub-mesh " + std::to_string(i) +
                         " (" + std::to_string(r.indexCount) + " indices from " + std::to_string(r.indexStart) +
                         ") is not a run of whole triangles inside the " + std::to_string(count) + " indices";
            return false;
        }
    }
    subMeshes_.assign(ranges.begin(), ranges.end());
    ++changeCount_;
    return true;
}

bool Mesh::WriteVertices(const VertexRange& r) {
    Realize();
    // Every stream is tested before the first write, so a misfit in the last one cannot leave a
    // half-updated mesh.
    if (!Fits(vertices_, r.first, r.vertices) || !Fits(normals_, r.first, r.normals) ||
        !Fits(tangents_, r.first, r.tangents) || !Fits(colors32_, r.first, r.colors) ||
        !Fits(uv_, r.first, r.uv))
        return false;
    Overwrite(vertices_, r.first, r.vertices);
    Overwrite(normals_, r.first, r.normals);
    Overwrite(tangents_, r.first, r.tangents);
    Overwrite(colors32_, r.first, r.colors);
    Overwrite(uv_, r.first, r.uv);
    ++changeCount_;
    return true;
}

bool Mesh::WriteTriangles(std::size_t first, std::span<const int> indices, std::string* error) {
    Realize();
    auto fail = [&](std::string why) {
        if (error) *error = "mesh " + (name.empty() ? std::string("(unnamed)") : name) + ": " + why;
        return false;
    };
    // The array keeps its length here, so existing sub-meshes remain valid and are not cleared as
    // in SetTriangles.
    if (!Fits(triangles_, first, indices))
        return fail(std::to_string(indices.size()) + " indices from " + std::to_string(first) +
                    " do not fit in " + std::to_string(triangles_.size()));
    const int n = vertexCount();
    for (std::size_t i = 0; i < indices.size(); ++i)
        if (indices[i] < 0 || indices[i] >= n)
            return fail("triangle index " + std::to_string(indices[i]) + " at " +
                        std::to_string(first + i) + " is outside the " + std::to_string(n) + " vertices");
    Overwrite(triangles_, first, indices);
    ++changeCount_;
    return true;
}

void Mesh::Clear() {
    // Running a waiting fill first looks wasteful, but it could otherwise refill the mesh after
    // the clear. Bounds, materials and name are kept.
    Realize();
    vertices_.clear();
    normals_.clear();
    tangents_.clear();
    colors32_.clear();
    uv_.clear();
    triangles_.clear();
    subMeshes_.clear();
    ++changeCount_;
}

void Mesh::SetBounds(const Bounds& b) {
    Realize();
    bounds_ = b;
    ++changeCount_;
}

void Mesh::RecalculateBounds() {
    Realize();
    // There is no first vertex to start from here, so the bounds return to their default.
    if (vertices_.empty()) {
        SetBounds(Bounds());
        return;
    }
    // Starting from a real vertex keeps the origin out of the box: x values of 5 to 8 would
    // otherwise give 0 to 8. Vertices that no triangle uses count as well.
    Vector3 lo = vertices_[0], hi = vertices_[0];
    for (const Vector3& v : vertices_) {
        lo = Min(lo, v);
        hi = Max(hi, v);
    }
    SetBounds(Bounds::FromMinMax(lo, hi));
}

// Sums the unnormalised cross products at each corner. Their length is twice the triangle's area
// (legs 3 and 4 give 12), so large triangles weigh more in the average. Vertices duplicated at a
// seam are summed separately, which leaves a hard edge there.
void Mesh::RecalculateNormals() {
    Realize();
    normals_.assign(vertices_.size(), Vector3::Zero());
    for (std::size_t t = 0; t + 2 < triangles_.size(); t += 3) {
        const int a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
        // Left-handed frame with clockwise front faces: (b - a) x (c - a) points outwards.
        const Vector3 n = Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        normals_[a] += n;
        normals_[b] += n;
        normals_[c] += n;
    }
    for (Vector3& n : normals_) n = n.Normalized();
    ++changeCount_;
}

}  // namespace engine
