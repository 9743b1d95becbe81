#pragma once
// Geometry a renderer draws: per-vertex arrays and triangles as index triples. The setters
// copy into arrays that keep their storage, so refilling a mesh of the same size every frame
// allocates nothing. An attribute array (normals, tangents, colours, uv) is used only when it
// holds exactly one entry per vertex. Bounds are what the setters leave them: call
// RecalculateBounds or SetBounds; nothing recomputes them behind the caller's back.
// changeCount() goes up with every write, so a GPU back end knows when to upload again.
//
// Sub-meshes are ranges of the triangle array, each drawn with its own material (a model file's
// primitives, a road's surface and kerbs). Without ranges the whole triangle array is one
// sub-mesh; replacing the triangles drops the ranges, since they may no longer fit.
//
// A mesh may get its geometry on first use (SetGeometrySource): a model's combined mesh that
// only drawing needs costs nothing in a program that never draws it.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine/core/bounds.hpp"
#include "engine/core/color.hpp"
#include "engine/core/vector.hpp"
#include "engine/render/render_material.hpp"

namespace engine {

// A range of the triangle array: `indexCount` indices from `indexStart`, both multiples of 3.
struct SubMesh {
    int indexStart = 0;
    int indexCount = 0;
    constexpr bool operator==(const SubMesh&) const = default;
};

class Mesh {
public:
    static constexpr const char* kTypeName = "Mesh";

    Mesh() = default;
    explicit Mesh(std::string meshName) : name(std::move(meshName)) {}
    // A copy has the geometry of the original, worked out first if it was still to come.
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);

    std::string name;
    // The materials a model file gives the sub-meshes, in sub-mesh order; a MeshRenderer that
    // names none of its own draws with these.
    std::vector<std::shared_ptr<RenderMaterial>> materials;
    // Finer versions of the same shape, with the same sub-meshes and materials: detail level k
    // (1, 2, ...) is detailLevels[k - 1]. A renderer at level k draws the finest one up to k,
    // and this mesh at level 0; bounds come from this mesh.
    std::vector<std::shared_ptr<Mesh>> detailLevels;
    // Whether the vertex data may be read back on the CPU (tools that reshape meshes, such as
    // road bending, refuse meshes that are not).
    bool isReadable = true;

    const std::vector<Vector3>& vertices() const {
        Realize();
        return vertices_;
    }
    const std::vector<Vector3>& normals() const {
        Realize();
        return normals_;
    }
    const std::vector<Vector4>& tangents() const {
        Realize();
        return tangents_;
    }
    const std::vector<Color32>& colors32() const {
        Realize();
        return colors32_;
    }
    const std::vector<Vector2>& uv() const {
        Realize();
        return uv_;
    }
    const std::vector<int>& triangles() const {
        Realize();
        return triangles_;
    }
    int vertexCount() const {
        Realize();
        return static_cast<int>(vertices_.size());
    }

    // Replacing the vertices with fewer than the triangles use drops the triangles, so a mesh
    // never holds an index outside its vertices.
    void SetVertices(std::span<const Vector3> v);
    void SetNormals(std::span<const Vector3> v);
    void SetTangents(std::span<const Vector4> v);
    void SetColors(std::span<const Color32> v);
    void SetUVs(std::span<const Vector2> v);
    // Refused (false, with the reason in `error` if given, the mesh unchanged) unless the count
    // is a multiple of three and every index names a vertex.
    bool SetTriangles(std::span<const int> indices, std::string* error = nullptr);
    // Empties every array; the bounds and the dynamic flag stay.
    void Clear();

    // At least 1: one sub-mesh over all triangles unless ranges were set.
    int subMeshCount() const {
        Realize();
        return subMeshes_.empty() ? 1 : static_cast<int>(subMeshes_.size());
    }
    // Range `index` (clamped to the valid ones).
    SubMesh subMesh(int index) const;
    // Refused (false, with the reason in `error` if given, the mesh unchanged) unless every
    // range starts and ends on a triangle inside the triangle array. An empty list returns to
    // one sub-mesh over all triangles.
    bool SetSubMeshes(std::span<const SubMesh> ranges, std::string* error = nullptr);

    // Rewrites part of a mesh in place, for meshes that change a few elements a frame (a ring
    // of decals, a trail). Each stream given (an empty span leaves it) replaces its elements
    // first, first + 1, ...; refused (false, the mesh unchanged) unless every given stream fits
    // inside the array it writes.
    struct VertexRange {
        std::size_t first = 0;
        std::span<const Vector3> vertices;
        std::span<const Vector3> normals;
        std::span<const Vector4> tangents;
        std::span<const Color32> colors;
        std::span<const Vector2> uv;
    };
    bool WriteVertices(const VertexRange& range);
    // As SetTriangles for the indices first, first + 1, ... of the triangle array; the count
    // of triangles stays.
    bool WriteTriangles(std::size_t first, std::span<const int> indices, std::string* error = nullptr);

    const Bounds& bounds() const {
        Realize();
        return bounds_;
    }
    void SetBounds(const Bounds& b);
    // The box around the vertices (empty at the origin for a mesh without vertices).
    void RecalculateBounds();
    // Normals from the triangles: each vertex gets the normalised sum of the area-weighted
    // normals of the triangles that use it (clockwise front faces, as seen from outside).
    void RecalculateNormals();

    // A hint that the mesh is rewritten often (a GPU back end keeps it in a streaming buffer).
    void MarkDynamic() { dynamic_ = true; }
    bool isDynamic() const { return dynamic_; }

    std::uint64_t changeCount() const {
        Realize();
        return changeCount_;
    }

    // The geometry comes from `fill`, run once on the first read or write of any vertex array,
    // the triangles, the sub-meshes, the bounds or the change count (or a copy), through this
    // mesh's own setters. The name, materials and detail levels are the caller's to set now.
    // Safe when the first use comes from several threads at once.
    void SetGeometrySource(std::function<void(Mesh&)> fill);
    // Whether the geometry is still to come.
    bool geometryPending() const { return pending_.load(std::memory_order_acquire); }

private:
    void Realize() const {
        if (pending_.load(std::memory_order_acquire)) [[unlikely]]
            FillGeometry();
    }
    void FillGeometry() const;
    void CopyFrom(const Mesh& other);

    template <typename T>
    static bool Fits(const std::vector<T>& dst, std::size_t first, std::span<const T> src) {
        return src.empty() || (first <= dst.size() && src.size() <= dst.size() - first);
    }
    template <typename T>
    static void Overwrite(std::vector<T>& dst, std::size_t first, std::span<const T> src) {
        std::copy(src.begin(), src.end(), dst.begin() + static_cast<std::ptrdiff_t>(first));
    }
    template <typename T>
    void Assign(std::vector<T>& dst, std::span<const T> src) {
        dst.assign(src.begin(), src.end());
        ++changeCount_;
    }

    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector4> tangents_;
    std::vector<Color32> colors32_;
    std::vector<Vector2> uv_;
    std::vector<int> triangles_;
    std::vector<SubMesh> subMeshes_;
    Bounds bounds_;
    bool dynamic_ = false;
    std::uint64_t changeCount_ = 0;
    // The geometry still to come, if any; the mutex lets one thread fill while others wait
    // (and lets the fill's own writes through).
    mutable std::atomic<bool> pending_{false};
    mutable std::recursive_mutex fillMutex_;
    std::function<void(Mesh&)> fill_;
};

}  // namespace engine
