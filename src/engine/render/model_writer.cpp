/*
 * Turns a Model in memory into the bytes of a binary glTF file and puts them on disk.
 * WriteModelFile calls EncodeModelGlb, which runs a fresh Encoder over the nodes; each mesh met
 * there pulls in its materials, while vertices, indices and PNG images gather in one binary
 * buffer. The JSON refers to nodes, meshes and views by array index, so the order in which they
 * are appended matters. The buffer's length and the chunk sizes are written last, when nothing
 * more can be added.
 */
#include "engine/render/model_writer.hpp"

#include <stb_image_write.h>

#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/render/model_file.hpp"

namespace engine {

namespace {

using nlohmann::json;

constexpr int kFloat = 5126, kUnsignedShort = 5123, kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962, kElementArrayBuffer = 34963;

// The binary chunk and the views and accessors into it.
class BinBuilder {
public:
    json bufferViews = json::array();
    json accessors = json::array();
    std::vector<std::uint8_t> bytes;

    // Appends a block of bytes and returns the index of the view describing it. Padding goes in
    // before the offset is taken and is not part of byteLength: after three 16-bit indices, 6
    // bytes from offset 0, the next view starts at 8.
    int View(const void* data, std::size_t size, int target) {
        Align();
        json v = {{"buffer", 0}, {"byteOffset", bytes.size()}, {"byteLength", size}};
        if (target) v["target"] = target;
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
        bufferViews.push_back(v);
        return static_cast<int>(bufferViews.size()) - 1;
    }
    // elementBytes has to match componentType and type, such as 12 for a VEC3 of floats, since
    // with count it decides how many bytes are read from data. Keys in extra are merged in last.
    int Accessor(const void* data, std::size_t count, std::size_t elementBytes, int componentType, const char* type,
                 int target, json extra = json::object()) {
        json a = {{"bufferView", View(data, count * elementBytes, target)}, {"componentType", componentType}, {"count", count},
                  {"type", type}};
        a.update(extra);
        accessors.push_back(a);
        return static_cast<int>(accessors.size()) - 1;
    }

private:
    void Align() {
        while (bytes.size() % 4) bytes.push_back(0);
    }
};

// The engine's frame is glTF's mirrored in x.
Vector3 Mirror(Vector3 v) { return {-v.x, v.y, v.z}; }

void PngToVector(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

// The index of the model's own image a texture name stands for, or -1.
int ImageIndex(const Model& model, const std::string& texture) {
    // With model.file "models/bike.glb", the texture "models/bike.glb#image2" gives 2 if there are
    // at least three images. The whole string has to match; on -1 the material is written without
    // a texture.
    for (std::size_t i = 0; i < model.images.size(); ++i)
        if (texture == model.file + "#image" + std::to_string(i)) return static_cast<int>(i);
    return -1;
}

// Holds the state of one encoding: the binary data, the meshes and materials written so far, and
// maps from their addresses to their indices. These only grow, so an Encoder serves a single
// Encode call.
class Encoder {
public:
    explicit Encoder(const Model& model) : model_(model) {}

    bool Encode(std::vector<std::uint8_t>& out, std::string& error) {
        json doc = {{"asset", {{"version", "2.0"}, {"generator", "rivlo"}}}, {"scene", 0}};
        json nodes = json::array(), roots = json::array();
        std::vector<json> children(model_.nodes.size(), json::array());
        for (std::size_t i = 0; i < model_.nodes.size(); ++i) {
            const ModelNode& n = model_.nodes[i];
            // Also catches a node that is its own parent and, as i is below the node count, an
            // index past the end, so children can be indexed by parent without another check.
            if (n.parent >= static_cast<int>(i)) {
                error = "node \"" + n.name + "\" comes before its parent";
                return false;
            }
            (n.parent < 0 ? roots : children[static_cast<std::size_t>(n.parent)]).push_back(i);
        }
        for (std::size_t i = 0; i < model_.nodes.size(); ++i) {
            const ModelNode& n = model_.nodes[i];
            const Vector3 p = Mirror(n.localPosition);
            const Quaternion q = n.localRotation;
            json node = {{"name", n.name}};
            if (p != Vector3::Zero()) node["translation"] = {p.x, p.y, p.z};
            // Mirroring x keeps the x part of a rotation and negates y and z: a quarter turn about
            // y, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707). Scale along the axes is
            // unchanged by it.
            if (!(q == Quaternion::Identity())) node["rotation"] = {q.x, -q.y, -q.z, q.w};
            if (n.localScale != Vector3{1, 1, 1}) node["scale"] = {n.localScale.x, n.localScale.y, n.localScale.z};
            if (n.mesh) node["mesh"] = MeshIndex(*n.mesh);
            if (!children[i].empty()) node["children"] = children[i];
            nodes.push_back(node);
        }
        // Detail levels as sibling nodes "<name>.lod<k>" in the same pose, after all the others.
        for (std::size_t i = 0; i < model_.nodes.size(); ++i) {
            const ModelNode& n = model_.nodes[i];
            if (!n.mesh) continue;
            for (std::size_t k = 0; k < n.mesh->detailLevels.size(); ++k) {
                if (!n.mesh->detailLevels[k]) continue;
                // Copying the finished entry carries over the pose; the children are dropped
                // because a glTF node may have only one parent.
                json lod = nodes[i];
                lod.erase("children");
                // A null level leaves a gap in the numbering: levels {null, mesh} give only
                // ".lod2".
                lod["name"] = n.name + ".lod" + std::to_string(k + 1);
                lod["mesh"] = MeshIndex(*n.mesh->detailLevels[k]);
                (n.parent < 0 ? roots : children[static_cast<std::size_t>(n.parent)]).push_back(nodes.size());
                // The parent's list took nodes.size() before this append, which is the index the
                // entry gets: after three ordinary nodes the first level is entry 3.
                nodes.push_back(lod);
            }
        }
        // The loop above may have added children to a parent already written, so the lists are
        // stored again.
        for (std::size_t i = 0; i < model_.nodes.size(); ++i)
            if (!children[i].empty()) nodes[i]["children"] = children[i];
        doc["scenes"] = json::array({{{"nodes", roots}}});
        doc["nodes"] = nodes;
        if (!meshes_.empty()) doc["meshes"] = meshes_;
        if (!materials_.empty()) doc["materials"] = materials_;
        json images = json::array(), textures = json::array();
        for (const ModelImage& image : model_.images) {
            std::vector<std::uint8_t> png;
            // The size is compared first because the PNG writer reads width * height * 4 bytes
            // whatever the vector holds; a 2 by 2 image needs 16.
            if (image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4 ||
                !stbi_write_png_to_func(PngToVector, &png, image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
                error = "image " + std::to_string(images.size()) + " cannot be encoded";
                return false;
            }
            images.push_back({{"bufferView", bin_.View(png.data(), png.size(), 0)}, {"mimeType", "image/png"}});
            // Texture i points at image i, which lets MaterialIndexByValue use an image index as a
            // texture index.
            textures.push_back({{"source", textures.size()}});
        }
        if (!images.empty()) {
            doc["images"] = images;
            doc["textures"] = textures;
        }
        doc["bufferViews"] = bin_.bufferViews;
        doc["accessors"] = bin_.accessors;
        while (bin_.bytes.size() % 4) bin_.bytes.push_back(0);
        doc["buffers"] = json::array({{{"byteLength", bin_.bytes.size()}}});

        // GLB chunks are padded to multiples of four, the JSON with spaces so that it still
        // parses, and the stored lengths include the padding.
        std::string text = doc.dump();
        while (text.size() % 4) text.push_back(' ');
        const auto u32 = [&](std::uint32_t v) {
            std::uint8_t b[4];
            std::memcpy(b, &v, 4);
            out.insert(out.end(), b, b + 4);
        };
        out.clear();
        out.insert(out.end(), {'g', 'l', 'T', 'F'});
        u32(2);
        // The file header takes 12 bytes and each chunk header 8: 400 bytes of text and 1000 of
        // data give 1428.
        u32(static_cast<std::uint32_t>(12 + 8 + text.size() + 8 + bin_.bytes.size()));
        u32(static_cast<std::uint32_t>(text.size()));
        u32(0x4E4F534Au);
        out.insert(out.end(), text.begin(), text.end());
        u32(static_cast<std::uint32_t>(bin_.bytes.size()));
        u32(0x004E4942u);
        out.insert(out.end(), bin_.bytes.begin(), bin_.bytes.end());
        return true;
    }

private:
    int MaterialIndex(const RenderMaterial* m) {
        if (auto it = materialIndex_.find(m); it != materialIndex_.end()) return it->second;
        const int index = MaterialIndexByValue(m);
        return materialIndex_[m] = index;
    }

    // Materials that read the same are written once.
    int MaterialIndexByValue(const RenderMaterial* m) {
        const Color c = m ? m->color : Color::White();
        json pbr = {{"baseColorFactor", {c.r, c.g, c.b, c.a}},
                    {"metallicFactor", m ? m->GetFloat(kMetallicProperty, 0) : 0.0f},
                    {"roughnessFactor", m ? m->GetFloat(kRoughnessProperty, 1) : 1.0f}};
        if (m && !m->mainTexture.empty())
            if (const int image = ImageIndex(model_, m->mainTexture); image >= 0) pbr["baseColorTexture"] = {{"index", image}};
        json material = {{"pbrMetallicRoughness", pbr}};
        if (c.a < 1) material["alphaMode"] = "BLEND";
        // The JSON is what is compared, so materials that differ only in a property not written
        // here share one entry.
        for (std::size_t i = 0; i < materials_.size(); ++i)
            if (materials_[i] == material) return static_cast<int>(i);
        materials_.push_back(material);
        return static_cast<int>(materials_.size()) - 1;
    }

    // Nodes sharing a mesh share its data, as a known address returns its earlier index. Each
    // non-empty sub-mesh becomes a primitive with vertex arrays of its own.
    int MeshIndex(const Mesh& mesh) {
        if (auto it = meshIndex_.find(&mesh); it != meshIndex_.end()) return it->second;
        json primitives = json::array();
        const std::size_t n = mesh.vertices().size();
        // An attribute is written only if it has one value per vertex, which keeps the lookups by
        // vertex index below in range.
        const bool normals = mesh.normals().size() == n, uv = mesh.uv().size() == n, colors = mesh.colors32().size() == n;
        for (int s = 0; s < mesh.subMeshCount(); ++s) {
            const SubMesh range = mesh.subMesh(s);
            if (range.indexCount == 0) continue;
            // The vertices this sub-mesh uses, in order of first use.
            std::map<int, std::uint32_t> remap;
            std::vector<float> pos, nor, tex;
            std::vector<std::uint8_t> col;
            std::vector<std::uint32_t> indices;
            Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
            for (int k = 0; k < range.indexCount; ++k) {
                const int v = mesh.triangles()[static_cast<std::size_t>(range.indexStart + k)];
                // The new number is the map's size before the insertion: indices 7, 9, 7, 12
                // become 0, 1, 0, 2, with three vertices written.
                auto [it, added] = remap.try_emplace(v, static_cast<std::uint32_t>(remap.size()));
                if (added) {
                    const auto vi = static_cast<std::size_t>(v);
                    const Vector3 p = Mirror(mesh.vertices()[vi]);
                    pos.insert(pos.end(), {p.x, p.y, p.z});
                    // Bounds are taken after mirroring because glTF wants those of the stored
                    // positions: x from 1 to 3 is stored as -1 to -3, giving min -3 and max -1.
                    lo = Min(lo, p);
                    hi = Max(hi, p);
                    if (normals) {
                        const Vector3 q = Mirror(mesh.normals()[vi]);
                        nor.insert(nor.end(), {q.x, q.y, q.z});
                    }
                    if (uv) tex.insert(tex.end(), {mesh.uv()[vi].x, 1 - mesh.uv()[vi].y});
                    if (colors) {
                        const Color32 c = mesh.colors32()[vi];
                        col.insert(col.end(), {c.r, c.g, c.b, c.a});
                    }
                }
                indices.push_back(it->second);
            }
            // Mirroring turns the winding back.
            for (std::size_t t = 0; t + 2 < indices.size(); t += 3) std::swap(indices[t + 1], indices[t + 2]);
            const std::size_t count = remap.size();
            json attributes = {{"POSITION", bin_.Accessor(pos.data(), count, 12, kFloat, "VEC3", kArrayBuffer,
                                                          {{"min", {lo.x, lo.y, lo.z}}, {"max", {hi.x, hi.y, hi.z}}})}};
            if (normals) attributes["NORMAL"] = bin_.Accessor(nor.data(), count, 12, kFloat, "VEC3", kArrayBuffer);
            if (uv) attributes["TEXCOORD_0"] = bin_.Accessor(tex.data(), count, 8, kFloat, "VEC2", kArrayBuffer);
            if (colors)
                attributes["COLOR_0"] = bin_.Accessor(col.data(), count, 4, 5121, "VEC4", kArrayBuffer, {{"normalized", true}});
            int indexAccessor;
            // The largest index is count - 1, at most 65534 here; 65535 is the restart value for
            // 16-bit indices and has to stay unused.
            if (count <= 65535) {
                std::vector<std::uint16_t> small(indices.begin(), indices.end());
                indexAccessor = bin_.Accessor(small.data(), small.size(), 2, kUnsignedShort, "SCALAR", kElementArrayBuffer);
            } else {
                indexAccessor = bin_.Accessor(indices.data(), indices.size(), 4, kUnsignedInt, "SCALAR", kElementArrayBuffer);
            }
            // Sub-meshes past the last material use that last one: with two materials, sub-mesh 2
            // gets min(2, 1) = 1. Skipped empty sub-meshes still count in s, so the pairing holds.
            const RenderMaterial* m = mesh.materials.empty()
                                          ? nullptr
                                          : mesh.materials[static_cast<std::size_t>(std::min<int>(s, static_cast<int>(mesh.materials.size()) - 1))].get();
            primitives.push_back({{"attributes", attributes}, {"indices", indexAccessor}, {"material", MaterialIndex(m)}});
        }
        meshes_.push_back({{"name", mesh.name}, {"primitives", primitives}});
        return meshIndex_[&mesh] = static_cast<int>(meshes_.size()) - 1;
    }

    const Model& model_;
    BinBuilder bin_;
    json meshes_ = json::array(), materials_ = json::array();
    std::map<const Mesh*, int> meshIndex_;
    std::map<const RenderMaterial*, int> materialIndex_;
};

}  // namespace

// An empty result means failure, with the reason in error; a successful one has at least its
// headers.
std::vector<std::uint8_t> EncodeModelGlb(const Model& model, std::string& error) {
    std::vector<std::uint8_t> out;
    if (!Encoder(model).Encode(out, error)) out.clear();
    return out;
}

// Encodes everything before touching the disk, so a model that cannot be encoded leaves an
// existing file alone. The bytes go to a ".partial" file beside the target, which keeps its old
// content until the rename.
bool WriteModelFile(const Model& model, const std::filesystem::path& file, std::string& error) {
    std::string why;
    const std::vector<std::uint8_t> bytes = EncodeModelGlb(model, why);
    if (bytes.empty()) {
        error = file.string() + ": " + why;
        return false;
    }
    std::filesystem::path temp = file;
    temp += ".partial";
    std::error_code made;
    // A failure here is not reported by itself: the open below then fails, and the stream check
    // catches that.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), made);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            error = file.string() + ": cannot write the file";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        error = file.string() + ": cannot write the file (" + ec.message() + ")";
        return false;
    }
    return true;
}

}  // namespace engine
