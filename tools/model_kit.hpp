#pragma once
// A small modelling kit for the generated art: solids (boxes, tubes, ellipsoids, tori, side
// profiles) added to a mesh under the current placement, one sub-mesh per material. Every
// solid brings its own normals, and each triangle is turned to face the way its normals point,
// so the fronts come out clockwise seen from outside, as the engine draws them.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/matrix4x4.hpp"
#include "engine/core/vector.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_material.hpp"

namespace art {

using engine::Color;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

using MaterialPtr = std::shared_ptr<engine::RenderMaterial>;

// A material of the standard shader with a base colour (and the metal and roughness glTF keeps).
MaterialPtr Paint(Color color, float metallic = 0, float roughness = 0.8f);

class MeshBuilder {
public:
    // `detail` multiplies the segments of round solids (1 for the coarsest level).
    explicit MeshBuilder(std::string name, float detail = 1) : name_(std::move(name)), detail_(detail) {}

    // What the next solids are drawn with.
    void Use(const MaterialPtr& material);
    // Where the next solids go: points and normals pass through it (rotation and translation,
    // uniform scale at most).
    Matrix4x4 placement = Matrix4x4::Identity();

    // An axis-aligned box of flat faces.
    void Box(Vector3 centre, Vector3 size);
    // A box with its corners cut at 45 degrees by `bevel` (flat faces).
    void BeveledBox(Vector3 centre, Vector3 size, float bevel);
    // A round tube from a to b, radius ra at a and rb at b, smooth sides, flat ends when capped.
    void Tube(Vector3 a, Vector3 b, float ra, float rb, int sides, bool caps = true);
    // An ellipsoid with its radii along x, y and z.
    void Ellipsoid(Vector3 centre, Vector3 radii, int segments, int rings);
    // A ring around `axis`: the tube of radius `minor` swept around a circle of radius `major`.
    void Torus(Vector3 centre, Vector3 axis, float major, float minor, int segments, int sides);
    // A closed profile in the y-z plane (counter-clockwise or clockwise), extruded from
    // x = xMin to x = xMax, with flat sides and a flat rim.
    void Profile(const std::vector<Vector2>& yz, float xMin, float xMax);
    // A flat convex polygon, its corners in order, facing `normal`.
    void Polygon(const std::vector<Vector3>& points, Vector3 normal) { Fan(points, normal); }
    // A flat strip of quads between two polylines (same point count), seen from both sides.
    void Ribbon(const std::vector<Vector3>& left, const std::vector<Vector3>& right);

    int triangleCount() const;
    // The mesh: sub-meshes in the order their materials were first used, normals and bounds set.
    std::shared_ptr<engine::Mesh> Build() const;

private:
    struct Part {
        MaterialPtr material;
        std::vector<Vector3> positions, normals;
        std::vector<int> triangles;
    };
    int Vertex(Vector3 p, Vector3 n);
    // Adds a triangle turned to face its vertices' normals.
    void Triangle(int a, int b, int c);
    void Quad(int a, int b, int c, int d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // A flat polygon (convex, in order) facing `normal`.
    void Fan(const std::vector<Vector3>& points, Vector3 normal);
    Part& current();
    int Segments(int n) const;

    std::string name_;
    float detail_ = 1;
    std::vector<Part> parts_;
    int current_ = -1;
};

// Two unit vectors perpendicular to `axis` and to each other.
void Perpendiculars(Vector3 axis, Vector3& u, Vector3& v);

}  // namespace art
