#pragma once
// Models read from glTF 2.0 files (.glb, or .gltf with its buffers and images beside it). A
// model is its nodes (parents before children, each with its local pose and its mesh), the
// materials of its primitives and its decoded images. Every primitive of a node's mesh becomes
// one sub-mesh with its material, so a node draws with one MeshRenderer.
//
// Frames: glTF is right-handed with +y up and +z forward, the engine left-handed with +x right;
// reading mirrors x (positions, normals, rotations) and turns the triangles to keep their fronts.
//
// A node named "<name>.lod<k>" (k = 1, 2, ...) is not a node of its own: its mesh is detail
// level k of node <name>'s mesh, drawn at the quality levels that ask for finer meshes.
//
// Scene files name a mesh of a model by asset path: "models/bike.glb" is every node of the
// default scene in the model's frame, one mesh; "models/bike.glb#FrontWheel" is the mesh of
// the node so named, in the node's own frame. A file that cannot be read, a node that is not
// there or data that points outside its buffers is an error naming the file, logged once; the
// object then gets an empty mesh (and a collider is drawn in its place) and the scene loads.
//
// Every mesh is checked when the file is read, but its vertices are decoded on first use
// (Mesh::SetGeometrySource): a program that never draws a mesh, nor asks for its bounds, never
// decodes it. The parsed file is kept while any of its meshes is still to decode.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/quaternion.hpp"
#include "engine/core/vector.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_material.hpp"

namespace engine {

class Assets;

// Decoded pixels, rows from the top, four bytes a texel.
struct ModelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

struct ModelNode {
    std::string name;
    int parent = -1;  // index into Model::nodes, -1 for a root of the scene
    Vector3 localPosition;
    Quaternion localRotation = Quaternion::Identity();
    Vector3 localScale{1, 1, 1};
    std::shared_ptr<Mesh> mesh;  // null for a node without one
};

class Model {
public:
    static constexpr const char* kTypeName = "Model";

    std::string file;
    std::vector<ModelNode> nodes;
    // What the primitives name; textures are "<file>#image<N>", the N-th of `images`.
    std::vector<std::shared_ptr<RenderMaterial>> materials;
    std::vector<ModelImage> images;

    // The first node so named, or null.
    const ModelNode* FindNode(std::string_view name) const;
    // Every node's mesh placed by its node's pose, in the model's frame, with detail levels
    // made of the nodes' own. The materials are set at once; the geometry is combined on first
    // use (Mesh::SetGeometrySource), from the nodes' meshes as they are then.
    std::shared_ptr<Mesh> CombinedMesh() const;
    // The same at one detail level alone.
    std::shared_ptr<Mesh> CombinedMesh(int level) const;
    // The image that a texture name made by this model stands for, or null.
    const ModelImage* FindImage(std::string_view textureName) const;
};

// Material properties kept besides the base colour and texture.
inline constexpr const char* kMetallicProperty = "_Metallic";
inline constexpr const char* kRoughnessProperty = "_Roughness";
inline constexpr const char* kMetallicRoughnessMap = "_MetallicRoughnessMap";
inline constexpr const char* kNormalMap = "_BumpMap";

// Null with the reason, naming the file, in `error`.
std::shared_ptr<Model> ReadModelFile(const std::filesystem::path& file, std::string& error);

// Loaders for fields of type std::shared_ptr<Model> and std::shared_ptr<Mesh> ("file#node").
void RegisterModelAssetLoaders(Assets& assets);

}  // namespace engine
