// glTF 2.0 through tinygltf. The library parses the JSON and fetches buffers and images; we
// check the binary container ourselves before it sees it, and check every accessor against its
// buffer before reading, so a truncated or lying file is refused instead of read out of bounds.
#include "engine/render/model_file.hpp"

#include <stb_image.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "engine/core/log.hpp"
#include "engine/core/matrix4x4.hpp"
#include "engine/scene/assets.hpp"
#include "engine/scene/world.hpp"

namespace engine {

namespace {

// The engine's frame is glTF's mirrored in x.
Vector3 Mirror(Vector3 v) { return {-v.x, v.y, v.z}; }
// A mirror in x keeps a turn about x and reverses turns about y and z. A quarter turn about y, (0,
// 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707).
Quaternion Mirror(Quaternion q) { return {q.x, -q.y, -q.z, q.w}; }

// Replaces `bytes` with the whole content of the file. On failure it returns false with the reason
// in `why`, to which the caller adds the file name.
bool ReadBytes(const std::filesystem::path& file, std::vector<unsigned char>& bytes, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "cannot open the file";
        return false;
    }
    // In blocks of the size the file has now, not a character at a time; a file that grows
    // meanwhile is read to its end all the same.
    std::error_code ec;
    // The size is only a first guess for the block length. If it cannot be had, `ec` is set and
    // the loop starts with 64 KiB blocks.
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    bytes.clear();
    std::size_t have = 0;
    // One byte more than the size makes the first read hit the end of the file: 100 bytes are
    // asked for as 101, 100 arrive, and the loop stops. If the file has grown, the next block is
    // as large as what was read so far, so the buffer doubles.
    for (std::size_t block = ec ? std::size_t{1} << 16 : static_cast<std::size_t>(size) + 1;; block = std::max(have, block)) {
        bytes.resize(have + block);
        in.read(reinterpret_cast<char*>(bytes.data() + have), static_cast<std::streamsize>(block));
        // The last read is usually short, so only the bytes that really arrived are counted.
        have += static_cast<std::size_t>(in.gcount());
        if (!in) break;
    }
    bytes.resize(have);
    // Reaching the end also sets the fail bit, so only bad() tells a real read error from a normal
    // finish.
    if (in.bad()) {
        why = "cannot read the file";
        return false;
    }
    return true;
}

// memcpy because `p` may not be aligned for a 32-bit read. The caller makes sure that four bytes
// are there.
std::uint32_t U32(const unsigned char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;  // the container is little-endian, as are both our targets
}

// The binary container: a 12-byte header, a JSON chunk, an optional BIN chunk, all inside the
// file and as long as the header says.
bool CheckGlbFraming(const std::vector<unsigned char>& b, std::string& why) {
    // 20 bytes are the 12-byte header plus one 8-byte chunk header, so the reads at offsets 4 and
    // 8 below stay inside, and the chunk loop runs at least once.
    if (b.size() < 20 || std::memcmp(b.data(), "glTF", 4) != 0) {
        why = "not a binary glTF file (no glTF header)";
        return false;
    }
    if (U32(b.data() + 4) != 2) {
        why = "binary glTF version " + std::to_string(U32(b.data() + 4)) + " (only 2 is read)";
        return false;
    }
    if (U32(b.data() + 8) != b.size()) {
        why = "the header gives a length of " + std::to_string(U32(b.data() + 8)) + " bytes but the file has " +
              std::to_string(b.size()) + " (truncated?)";
        return false;
    }
    std::size_t at = 12;
    for (int chunk = 0; at < b.size(); ++chunk) {
        // `at` is below the size here, so the subtraction cannot wrap. Eight bytes must remain for
        // the chunk's length and kind.
        if (b.size() - at < 8) {
            why = "chunk " + std::to_string(chunk) + " is cut off";
            return false;
        }
        const std::size_t length = U32(b.data() + at);
        const std::uint32_t kind = U32(b.data() + at + 4);
        // The constant is the letters JSON read as a little-endian number. Only the first chunk's
        // kind is checked; later chunks need only fit.
        if (chunk == 0 && kind != 0x4E4F534Au) {
            why = "the first chunk is not JSON";
            return false;
        }
        // Compared with what is left instead of adding to `at`, so a huge length cannot wrap
        // around and pass.
        if (length > b.size() - at - 8) {
            why = "chunk " + std::to_string(chunk) + " runs past the end of the file";
            return false;
        }
        // A first chunk of 100 bytes moves `at` from 12 to 120. The check above keeps `at` no
        // greater than the size, so the loop ends exactly at the end of the file.
        at += 8 + length;
    }
    return true;
}

// The image callback given to tinygltf. It decodes to four 8-bit channels whatever the source has,
// the one form that Reader::Read copies into a ModelImage.
bool LoadImage(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int, const unsigned char* bytes,
               int size, void*) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* px = stbi_load_from_memory(bytes, size, &w, &h, &channels, 4);
    if (!px) {
        if (err) *err += "image " + std::to_string(index) + " cannot be decoded (" + (stbi_failure_reason() ? stbi_failure_reason() : "unknown") + ")";
        return false;
    }
    image->width = w;
    image->height = h;
    // Set to 4, not to `channels`, which reports what the source had before stb_image expanded it.
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    // The pixels are copied because stb_image owns its block, which is freed just below. The
    // widening to size_t comes before the multiplication, so large images do not overflow an int.
    image->image.assign(px, px + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(px);
    return true;
}

// An accessor's elements, checked to lie inside their buffer.
struct Elements {
    // Points into a buffer of the parsed file without owning it, so an Elements must not outlive
    // the tinygltf model. Reader::View fills it after its checks; the methods below do no checking
    // of their own.
    const unsigned char* data = nullptr;
    std::size_t stride = 0;
    std::size_t count = 0;
    int componentType = 0;
    int components = 0;
    bool normalized = false;

    // Component `c` of element `i` as a float; both must be in range. A normalized byte of 51
    // gives 0.2, the same byte without the flag gives 51. Component types other than float,
    // unsigned byte and unsigned short read as 0.
    float Component(std::size_t i, int c) const {
        const unsigned char* p = data + i * stride;
        switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            std::memcpy(&f, p + c * 4, 4);
            return f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? p[c] / 255.0f : p[c];
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t u;
            std::memcpy(&u, p + c * 2, 2);
            return normalized ? u / 65535.0f : u;
        }
        default: return 0;
        }
    }
    // Element `i` as a vertex index. Whatever is not a byte or a short is read as four bytes, so
    // ReadPrimitives refuses component types that are not unsigned integers before it calls this.
    std::uint32_t Index(std::size_t i) const {
        const unsigned char* p = data + i * stride;
        if (componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) return *p;
        if (componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
            std::uint16_t u;
            std::memcpy(&u, p, 2);
            return u;
        }
        std::uint32_t u;
        std::memcpy(&u, p, 4);
        return u;
    }
};

// Turns a parsed file into a Model. Read makes images and materials, then AddNode walks the
// hierarchy and has ReadMesh check each mesh the first time a node names it. Decoding comes later,
// in a second Reader that the mesh's geometry source creates, so a Reader has to work both for a
// whole file and for a single mesh.
class Reader {
public:
    // `gltf_` refers to what `shared_` holds, so `shared_` must stay declared before it: members
    // are initialised in the order of declaration.
    Reader(std::shared_ptr<const tinygltf::Model> gltf, std::string file)
        : shared_(std::move(gltf)), gltf_(*shared_), file_(std::move(file)) {}

    // Returns null with the reason in `why` when a node or mesh is refused. Materials are made
    // before the nodes, because ReadMesh looks them up in the model by index.
    std::shared_ptr<Model> Read(std::string& why) {
        auto model = std::make_shared<Model>();
        model->file = file_;
        for (const tinygltf::Image& image : gltf_.images) {
            ModelImage out;
            // An image in another form still gets an entry, left without pixels, so that positions
            // keep matching the numbers in names such as "#image3". FindImage returns null for
            // such an entry.
            if (image.component == 4 && image.bits == 8 &&
                image.image.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
                out.width = image.width;
                out.height = image.height;
                out.rgba = image.image;
            }
            model->images.push_back(std::move(out));
        }
        for (std::size_t i = 0; i < gltf_.materials.size(); ++i) model->materials.push_back(MakeMaterial(gltf_.materials[i]));
        // One empty slot per mesh of the file. AddNode fills a slot on first use, and nodes that
        // name the same mesh then share it.
        meshes_.assign(gltf_.meshes.size(), nullptr);

        // A file that names no default scene has -1 here and gets scene 0.
        const int sceneIndex = gltf_.defaultScene >= 0 ? gltf_.defaultScene : 0;
        std::vector<int> roots;
        if (sceneIndex < static_cast<int>(gltf_.scenes.size())) {
            roots = gltf_.scenes[static_cast<std::size_t>(sceneIndex)].nodes;
        } else {
            // No scene: every node that is nobody's child is a root.
            std::vector<bool> child(gltf_.nodes.size(), false);
            // With three nodes where node 0 has child 1, `child` becomes false, true, false, and
            // the roots are nodes 0 and 2. Child numbers out of range are passed over here and
            // refused by AddNode when it reaches them.
            for (const tinygltf::Node& n : gltf_.nodes)
                for (int c : n.children)
                    if (c >= 0 && c < static_cast<int>(child.size())) child[static_cast<std::size_t>(c)] = true;
            for (std::size_t i = 0; i < child.size(); ++i)
                if (!child[i]) roots.push_back(static_cast<int>(i));
        }
        // Shared by the walks from all the roots, so a node reached from two roots is refused as
        // well.
        visited_.assign(gltf_.nodes.size(), false);
        for (int r : roots)
            if (!AddNode(*model, r, -1, why)) return nullptr;
        // Waits until every node is in the list, since a level node may come before the node it
        // belongs to.
        GatherDetailLevels(*model);
        return model;
    }

private:
    // Nodes named "<name>.lod<k>" hold the finer versions of node <name>'s mesh: they become its
    // detail levels and leave the node list.
    static void GatherDetailLevels(Model& model) {
        // Marks the nodes to drop. They stay in place during the first loop, because FindNode
        // returns pointers into the same vector.
        std::vector<bool> isLevel(model.nodes.size(), false);
        for (std::size_t i = 0; i < model.nodes.size(); ++i) {
            const ModelNode& n = model.nodes[i];
            const std::size_t dot = n.name.rfind(".lod");
            // After ".lod" there must be one or two digits and nothing else, which also keeps stoi
            // within range. "wheel.lod2" has its dot at 5 and a size of 10, and passes as level 2;
            // "wheel.lod" and "wheel.lod123" stay ordinary nodes.
            if (dot == std::string::npos || dot + 4 >= n.name.size() || dot + 6 < n.name.size() ||
                n.name.find_first_not_of("0123456789", dot + 4) != std::string::npos)
                continue;
            const int level = std::stoi(n.name.substr(dot + 4));
            // Level 0 is not a finer version, so such a node is kept as it is. The same goes for a
            // level whose base node is missing or where either of the two has no mesh.
            const ModelNode* base = level > 0 ? model.FindNode(n.name.substr(0, dot)) : nullptr;
            if (!base || !base->mesh || !n.mesh) continue;
            auto& levels = base->mesh->detailLevels;
            // Levels may turn up in any order. If level 3 comes first, slots 0 and 1 stay null
            // until their nodes are found or the last loop fills them.
            if (levels.size() < static_cast<std::size_t>(level)) levels.resize(static_cast<std::size_t>(level));
            // Only the mesh is taken over; the level node's own transform goes away with the node.
            // If two nodes give the same level, the later one wins.
            levels[static_cast<std::size_t>(level - 1)] = n.mesh;
            isLevel[i] = true;
        }
        // Old index to new index, -1 for dropped nodes. With body, body.lod1 and wheel, where
        // wheel is a child of body, the map is 0, -1, 1, and wheel keeps parent 0.
        std::vector<int> remap(model.nodes.size(), -1);
        std::vector<ModelNode> kept;
        for (std::size_t i = 0; i < model.nodes.size(); ++i) {
            if (isLevel[i]) continue;
            remap[i] = static_cast<int>(kept.size());
            // The order of the kept nodes does not change, so a kept parent still comes before its
            // children, as CombineGeometry needs.
            kept.push_back(std::move(model.nodes[i]));
        }
        for (ModelNode& n : kept) n.parent = n.parent >= 0 ? remap[static_cast<std::size_t>(n.parent)] : -1;
        // A level left out takes the next coarser one.
        for (ModelNode& n : kept)
            if (n.mesh)
                for (std::size_t k = 0; k < n.mesh->detailLevels.size(); ++k)
                    if (!n.mesh->detailLevels[k]) n.mesh->detailLevels[k] = k ? n.mesh->detailLevels[k - 1] : n.mesh;
        model.nodes = std::move(kept);
    }

    std::shared_ptr<RenderMaterial> MakeMaterial(const tinygltf::Material& m) const {
        auto out = std::make_shared<RenderMaterial>("Standard");
        const auto& pbr = m.pbrMetallicRoughness;
        // Without exactly four factors the colour stays what RenderMaterial starts with.
        if (pbr.baseColorFactor.size() == 4)
            out->color = Color(static_cast<float>(pbr.baseColorFactor[0]), static_cast<float>(pbr.baseColorFactor[1]),
                               static_cast<float>(pbr.baseColorFactor[2]), static_cast<float>(pbr.baseColorFactor[3]));
        out->mainTexture = TextureName(pbr.baseColorTexture.index);
        out->SetFloat(kMetallicProperty, static_cast<float>(pbr.metallicFactor));
        out->SetFloat(kRoughnessProperty, static_cast<float>(pbr.roughnessFactor));
        // Set only when the file names a usable texture, so the property is otherwise absent
        // instead of holding an empty name.
        if (auto t = TextureName(pbr.metallicRoughnessTexture.index); !t.empty()) out->SetTexture(kMetallicRoughnessMap, t);
        if (auto t = TextureName(m.normalTexture.index); !t.empty()) out->SetTexture(kNormalMap, t);
        return out;
    }

    // Goes from the texture to its source image and names that image: source 2 of "car.glb" gives
    // "car.glb#image2", which FindImage takes apart again. Textures with the same source get the
    // same name. An index out of range, such as -1 for no texture, gives an empty string.
    std::string TextureName(int texture) const {
        if (texture < 0 || texture >= static_cast<int>(gltf_.textures.size())) return {};
        const int source = gltf_.textures[static_cast<std::size_t>(texture)].source;
        if (source < 0 || source >= static_cast<int>(gltf_.images.size())) return {};
        return file_ + "#image" + std::to_string(source);
    }

    // Adds the node and then everything below it, depth first, so a parent comes before its
    // children in model.nodes. `index` counts the file's nodes, while `parent` counts model.nodes
    // and is -1 for a root. False with a reason in `why` stops the whole walk.
    bool AddNode(Model& model, int index, int parent, std::string& why) {
        if (index < 0 || index >= static_cast<int>(gltf_.nodes.size())) {
            why = "node " + std::to_string(index) + " does not exist (the file has " + std::to_string(gltf_.nodes.size()) + ")";
            return false;
        }
        // A node may have one parent only. Refusing the second visit also ends the recursion for a
        // file whose nodes form a loop.
        if (visited_[static_cast<std::size_t>(index)]) {
            why = "node " + std::to_string(index) + " appears twice in the hierarchy";
            return false;
        }
        visited_[static_cast<std::size_t>(index)] = true;
        const tinygltf::Node& n = gltf_.nodes[static_cast<std::size_t>(index)];
        ModelNode node;
        node.name = n.name.empty() ? "node" + std::to_string(index) : n.name;
        node.parent = parent;
        // A node has either a full matrix or separate translation, rotation and scale. The matrix
        // has to be split into those three, since that is what a ModelNode stores.
        if (n.matrix.size() == 16) {
            Matrix4x4 m;  // glTF stores columns
            // Element c * 4 + r is row r of column c, so the translation sits in elements 12, 13
            // and 14.
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) m.m[r][c] = static_cast<float>(n.matrix[static_cast<std::size_t>(c * 4 + r)]);
            const Vector3 cx{m.m[0][0], m.m[1][0], m.m[2][0]}, cy{m.m[0][1], m.m[1][1], m.m[2][1]},
                cz{m.m[0][2], m.m[1][2], m.m[2][2]};
            // A matrix made of a rotation and a scale has columns as long as the scale factors.
            // Dividing the columns by them leaves the pure rotation.
            node.localScale = {cx.Length(), cy.Length(), cz.Length()};
            // A column of length zero has no direction to divide out, so a fixed axis takes its
            // place and no division by zero happens.
            const Vector3 f = node.localScale.z > 0 ? cz / node.localScale.z : Vector3::Forward();
            const Vector3 u = node.localScale.y > 0 ? cy / node.localScale.y : Vector3::Up();
            // Columns of a right-handed rotation, read as a rotation of the same handedness.
            // Mirroring the matrix on both sides mirrors its columns.
            node.localRotation = Quaternion::LookRotation(Mirror(f), Mirror(u));
            node.localPosition = Mirror(m.GetPosition());
        } else {
            if (n.translation.size() == 3)
                node.localPosition = Mirror(Vector3{static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                                                    static_cast<float>(n.translation[2])});
            // Normalised because the file's four numbers may be slightly off unit length, which
            // would add a scale to the rotation.
            if (n.rotation.size() == 4)
                node.localRotation = Mirror(Quaternion{static_cast<float>(n.rotation[0]), static_cast<float>(n.rotation[1]),
                                                       static_cast<float>(n.rotation[2]), static_cast<float>(n.rotation[3])})
                                         .Normalized();
            // Not mirrored: a stretch along an axis is the same on both sides of the mirror.
            if (n.scale.size() == 3)
                node.localScale = {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]), static_cast<float>(n.scale[2])};
        }
        if (n.mesh >= 0) {
            if (n.mesh >= static_cast<int>(gltf_.meshes.size())) {
                why = "node \"" + node.name + "\" names mesh " + std::to_string(n.mesh) + ", which does not exist";
                return false;
            }
            // A reference into the cache, so the assignment in the next line stores the mesh for
            // later nodes. `meshes_` is not resized during the walk, which keeps the reference
            // valid.
            auto& mesh = meshes_[static_cast<std::size_t>(n.mesh)];
            if (!mesh && !(mesh = ReadMesh(model, n.mesh, why))) return false;
            node.mesh = mesh;
        }
        // The index this node is about to get, taken before the push, for its children to use as
        // their parent.
        const int self = static_cast<int>(model.nodes.size());
        model.nodes.push_back(std::move(node));
        for (int c : n.children)
            if (!AddNode(model, c, self, why)) return false;
        return true;
    }

    // Follows accessor, buffer view and buffer, checking each step, and fills `out` only when the
    // elements lie inside the view and the view inside its buffer. Otherwise it returns false with
    // the reason in `why`. Elements relies on this, as it reads without checks.
    bool View(int accessor, int wantComponents, Elements& out, std::string& why) const {
        if (accessor < 0 || accessor >= static_cast<int>(gltf_.accessors.size())) {
            why = "accessor " + std::to_string(accessor) + " does not exist";
            return false;
        }
        const tinygltf::Accessor& a = gltf_.accessors[static_cast<std::size_t>(accessor)];
        const std::string name = "accessor " + std::to_string(accessor);
        if (a.sparse.isSparse) {
            why = name + " is sparse, which is not supported";
            return false;
        }
        if (a.bufferView < 0 || a.bufferView >= static_cast<int>(gltf_.bufferViews.size())) {
            why = name + " has no buffer view";
            return false;
        }
        const tinygltf::BufferView& v = gltf_.bufferViews[static_cast<std::size_t>(a.bufferView)];
        if (v.buffer < 0 || v.buffer >= static_cast<int>(gltf_.buffers.size())) {
            why = name + ": buffer view " + std::to_string(a.bufferView) + " names a buffer that does not exist";
            return false;
        }
        const std::vector<unsigned char>& data = gltf_.buffers[static_cast<std::size_t>(v.buffer)].data;
        const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
        const int componentBytes = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
        // tinygltf answers -1 for types it does not know, so this refuses unknown types as well as
        // wrong component counts.
        if (components != wantComponents || componentBytes <= 0) {
            why = name + " has " + std::to_string(components) + " components of type " + std::to_string(a.componentType) +
                  " where " + std::to_string(wantComponents) + " are expected";
            return false;
        }
        const std::size_t element = static_cast<std::size_t>(components) * static_cast<std::size_t>(componentBytes);
        // A byteStride of 0 means tightly packed: three floats then follow each other every 12
        // bytes.
        const std::size_t stride = v.byteStride ? v.byteStride : element;
        // Subtracting after the first test avoids a sum that could wrap. A stride shorter than an
        // element would make elements overlap and break the count below.
        if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset || stride < element) {
            why = name + ": buffer view " + std::to_string(a.bufferView) + " lies outside its buffer";
            return false;
        }
        // Bytes from the first element to the end of the view, or 0 when the accessor starts
        // beyond it.
        const std::size_t room = a.byteOffset <= v.byteLength ? v.byteLength - a.byteOffset : 0;
        // The last element needs only its own size, not a full stride. With 96 bytes of room,
        // elements of 12 and a stride of 16, (96 - 12) / 16 is 5, so six elements fit: the sixth
        // covers bytes 80 to 92, while a seventh would end at 108. Dividing avoids a product that
        // could overflow.
        if (a.count > 0 && (a.byteOffset > v.byteLength || element > room || (a.count - 1) > (room - element) / stride)) {
            why = name + ": " + std::to_string(a.count) + " elements run past the end of buffer view " + std::to_string(a.bufferView);
            return false;
        }
        out = {data.data() + v.byteOffset + a.byteOffset, stride, a.count, a.componentType, components, a.normalized};
        return true;
    }

    // The accessor number of a named attribute, or -1 when the primitive lacks it. View refuses
    // -1, which is how a missing POSITION becomes an error; the other attributes are skipped.
    static int Attribute(const tinygltf::Primitive& p, const char* name) {
        auto it = p.attributes.find(name);
        return it == p.attributes.end() ? -1 : it->second;
    }

    // The mesh with its materials now; its geometry, checked now, is decoded on first use (a
    // program that never draws it never pays for it). The parsed file stays with the meshes
    // still to decode.
    std::shared_ptr<Mesh> ReadMesh(const Model& model, int index, std::string& why) {
        const tinygltf::Mesh& m = gltf_.meshes[static_cast<std::size_t>(index)];
        // With a null mesh this only checks, so a bad file fails while it is loaded and not in the
        // middle of drawing.
        if (!ReadPrimitives(m, nullptr, why)) return nullptr;
        auto mesh = std::make_shared<Mesh>(m.name);
        // One material per primitive, in the order in which ReadPrimitives makes the sub-meshes.
        // CombinedMesh relies on the two counts being equal while the geometry is still pending.
        for (const tinygltf::Primitive& p : m.primitives) {
            const bool hasMaterial = p.material >= 0 && p.material < static_cast<int>(model.materials.size());
            mesh->materials.push_back(hasMaterial ? model.materials[static_cast<std::size_t>(p.material)]
                                                  : std::make_shared<RenderMaterial>("Standard"));
        }
        // The closure shares ownership of the parsed file and keeps an index, not a reference to
        // this Reader, which is gone by the time the mesh is first used.
        mesh->SetGeometrySource([gltf = shared_, file = file_, index](Mesh& out) {
            std::string unused;  // checked when the mesh was made
            Reader(gltf, file).ReadPrimitives(gltf->meshes[static_cast<std::size_t>(index)], &out, unused);
        });
        return mesh;
    }

    // Checks every primitive (its mode, its accessors inside their buffers, its indices inside
    // its vertices) and, given `mesh`, decodes them into it, one sub-mesh each.
    bool ReadPrimitives(const tinygltf::Mesh& m, Mesh* mesh, std::string& why) {
        const std::string meshName = "mesh \"" + m.name + "\"";
        std::vector<SubMesh> ranges;
        std::vector<int> triangles;
        // Colours and uv are handed to the mesh only if at least one primitive has them.
        // Primitives without them are padded meanwhile, so the arrays stay as long as the
        // positions.
        bool anyColor = false, anyUv = false;
        // The arrays are members and may hold an earlier mesh. They stay empty in a checking pass,
        // where the loops that fill them do not run.
        positions_.clear();
        normals_.clear();
        colors_.clear();
        uv_.clear();
        for (std::size_t pi = 0; pi < m.primitives.size(); ++pi) {
            const tinygltf::Primitive& p = m.primitives[pi];
            const std::string where = meshName + " primitive " + std::to_string(pi);
            if (p.mode != TINYGLTF_MODE_TRIANGLES) {
                why = where + ": mode " + std::to_string(p.mode) + " is not triangles";
                return false;
            }
            Elements pos;
            if (!View(Attribute(p, "POSITION"), 3, pos, why)) {
                why = where + ": POSITION: " + why;
                return false;
            }
            // The number of vertices from earlier primitives, added to this one's indices. After a
            // first primitive of 24 vertices, index 0 of the second becomes 24.
            const std::size_t base = positions_.size();
            for (std::size_t i = 0; mesh && i < pos.count; ++i)
                positions_.push_back(Mirror(Vector3{pos.Component(i, 0), pos.Component(i, 1), pos.Component(i, 2)}));
            Elements e;
            if (const int a = Attribute(p, "NORMAL"); a >= 0) {
                if (!View(a, 3, e, why) || e.count != pos.count) {
                    why = where + ": NORMAL: " + (why.empty() ? "count differs from POSITION" : why);
                    return false;
                }
                for (std::size_t i = 0; mesh && i < e.count; ++i)
                    normals_.push_back(Mirror(Vector3{e.Component(i, 0), e.Component(i, 1), e.Component(i, 2)}));
            }
            // A primitive without normals gets the up vector for its vertices. One that has them
            // is already at full length, and nothing changes.
            normals_.resize(positions_.size(), Vector3::Up());
            if (const int a = Attribute(p, "TEXCOORD_0"); a >= 0) {
                if (!View(a, 2, e, why) || e.count != pos.count) {
                    why = where + ": TEXCOORD_0: " + (why.empty() ? "count differs from POSITION" : why);
                    return false;
                }
                anyUv = true;
                // glTF counts v from the top of the image, the engine from the bottom: 0.25
                // becomes 0.75.
                for (std::size_t i = 0; mesh && i < e.count; ++i) uv_.push_back({e.Component(i, 0), 1 - e.Component(i, 1)});
            }
            uv_.resize(positions_.size(), Vector2{0, 0});
            if (const int a = Attribute(p, "COLOR_0"); a >= 0) {
                // Colours may have three or four components. Any other count is passed to View as
                // a wish for four and refused there, as is an accessor number that does not exist.
                const int c = a < static_cast<int>(gltf_.accessors.size())
                                  ? tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(gltf_.accessors[static_cast<std::size_t>(a)].type))
                                  : 4;
                if (!View(a, c == 3 ? 3 : 4, e, why) || e.count != pos.count) {
                    why = where + ": COLOR_0: " + (why.empty() ? "count differs from POSITION" : why);
                    return false;
                }
                anyColor = true;
                // Clamped first, so values outside 0 to 1 cannot wrap in a byte; 0.5 gives 127.5,
                // which rounds to 128.
                const auto byte = [](float f) { return static_cast<std::uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); };
                for (std::size_t i = 0; mesh && i < e.count; ++i)
                    colors_.push_back({byte(e.Component(i, 0)), byte(e.Component(i, 1)), byte(e.Component(i, 2)),
                                       c == 3 ? std::uint8_t{255} : byte(e.Component(i, 3))});
            }
            // White leaves a primitive without colours unchanged where the colour is multiplied
            // in.
            colors_.resize(positions_.size(), Color32{255, 255, 255, 255});

            const int start = static_cast<int>(triangles.size());
            if (p.indices >= 0) {
                if (!View(p.indices, 1, e, why)) {
                    why = where + ": indices: " + why;
                    return false;
                }
                // View checks the number of components but not their type, so floats or signed
                // integers would get through to Index without this test.
                if (e.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && e.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                    e.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
                    why = where + ": indices are not unsigned integers";
                    return false;
                }
                if (e.count % 3 != 0) {
                    why = where + ": " + std::to_string(e.count) + " indices is not a multiple of 3";
                    return false;
                }
                for (std::size_t i = 0; i + 2 < e.count; i += 3) {
                    const std::uint32_t t[3] = {e.Index(i), e.Index(i + 1), e.Index(i + 2)};
                    // Compared with this primitive's own vertex count before `base` is added.
                    // Otherwise a wrong index could land on a vertex of another primitive and go
                    // unnoticed.
                    for (std::uint32_t k : t)
                        if (k >= pos.count) {
                            why = where + ": index " + std::to_string(k) + " is outside its " + std::to_string(pos.count) + " vertices";
                            return false;
                        }
                    if (!mesh) continue;
                    // Mirroring turns the winding: swap two corners to keep the fronts.
                    triangles.push_back(static_cast<int>(base + t[0]));
                    triangles.push_back(static_cast<int>(base + t[2]));
                    triangles.push_back(static_cast<int>(base + t[1]));
                }
            } else {
                // Without indices each three vertices in a row form a triangle, with the same
                // corner swap. Of seven vertices the last is left unused.
                for (std::size_t i = 0; mesh && i + 2 < pos.count; i += 3) {
                    triangles.push_back(static_cast<int>(base + i));
                    triangles.push_back(static_cast<int>(base + i + 2));
                    triangles.push_back(static_cast<int>(base + i + 1));
                }
            }
            // A primitive without triangles still gets its range, so that sub-mesh numbers keep
            // matching the material list.
            ranges.push_back({start, static_cast<int>(triangles.size()) - start});
        }
        if (!mesh) return true;
        // The order matters: SetTriangles checks indices against the vertices already set, and
        // replacing the triangles drops the sub-mesh ranges, so those come last.
        mesh->SetVertices(positions_);
        mesh->SetNormals(normals_);
        if (anyUv) mesh->SetUVs(uv_);
        if (anyColor) mesh->SetColors(colors_);
        if (!mesh->SetTriangles(triangles, &why) || !mesh->SetSubMeshes(ranges, &why)) return false;
        // The setters leave the bounds alone, so they are worked out here once the positions are
        // in.
        mesh->RecalculateBounds();
        return true;
    }

    // Also captured by each mesh's geometry source, so the parsed buffers outlive this Reader for
    // as long as a mesh may still need them.
    std::shared_ptr<const tinygltf::Model> shared_;
    const tinygltf::Model& gltf_;
    std::string file_;
    std::vector<std::shared_ptr<Mesh>> meshes_;
    // By the file's node number, not by the position in model.nodes.
    std::vector<bool> visited_;
    // Working arrays of ReadPrimitives, kept in step: after each primitive the four have the same
    // length.
    std::vector<Vector3> positions_, normals_;
    std::vector<Vector2> uv_;
    std::vector<Color32> colors_;
};

}  // namespace

// Goes through the nodes in order, so the first of several with the same name is found. The
// pointer leads into `nodes` and is good only while that vector stays unchanged.
const ModelNode* Model::FindNode(std::string_view name) const {
    for (const ModelNode& n : nodes)
        if (n.name == name) return &n;
    return nullptr;
}

const ModelImage* Model::FindImage(std::string_view textureName) const {
    const std::string prefix = file + "#image";
    // The name must start with this model's own file and have at least one character after
    // "#image".
    if (textureName.size() <= prefix.size() || textureName.substr(0, prefix.size()) != prefix) return nullptr;
    std::size_t index = 0;
    for (char c : textureName.substr(prefix.size())) {
        // Testing `index` before each further digit keeps the number from overflowing. With 3
        // images, "12" gets as far as 12 and fails the last test, and a third digit is refused at
        // once.
        if (c < '0' || c > '9' || index > images.size()) return nullptr;
        index = index * 10 + static_cast<std::size_t>(c - '0');
    }
    return index < images.size() && !images[index].rgba.empty() ? &images[index] : nullptr;
}

std::shared_ptr<Mesh> Model::CombinedMesh() const {
    // The result has as many levels as the node with the most. If one node has two and another
    // none, both extra meshes are built, and the second node appears in them with its base mesh.
    std::size_t levels = 0;
    for (const ModelNode& n : nodes)
        if (n.mesh) levels = std::max(levels, n.mesh->detailLevels.size());
    auto out = CombinedMesh(0);
    for (std::size_t k = 1; k <= levels; ++k) out->detailLevels.push_back(CombinedMesh(static_cast<int>(k)));
    return out;
}

namespace {

// The node's mesh drawn at detail level `level`.
const Mesh& AtLevel(const ModelNode& node, int level) {
    // The node must have a mesh. With two finer versions, level 5 picks the second, level 1 the
    // first and level 0 the mesh itself.
    const auto& finer = node.mesh->detailLevels;
    const int pick = std::min(level, static_cast<int>(finer.size()));
    return pick > 0 ? *finer[static_cast<std::size_t>(pick - 1)] : *node.mesh;
}

// Bakes the nodes' meshes into one, in the model's frame. It runs as the geometry source of a
// combined mesh, and reading a node's mesh here decodes that one too if it is still pending.
void CombineGeometry(const std::vector<ModelNode>& nodes, int level, Mesh& out) {
    std::vector<Matrix4x4> toModel(nodes.size());
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<Color32> colors;
    std::vector<int> tris;
    std::vector<SubMesh> ranges;
    bool anyUv = false, anyColor = false;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const ModelNode& node = nodes[i];
        const Matrix4x4 local = Matrix4x4::TRS(node.localPosition, node.localRotation, node.localScale);
        // The parent's matrix is already complete because parents come first in the list, so one
        // pass is enough.
        toModel[i] = node.parent >= 0 ? toModel[static_cast<std::size_t>(node.parent)] * local : local;
        if (!node.mesh) continue;
        const Mesh& m = AtLevel(node, level);
        // The inverse transpose keeps normals at right angles to their surface when the scale is
        // uneven. With scale (2, 1, 1) the normal direction (1, 1, 0) turns into (0.5, 1, 0) and
        // is then normalised.
        const Matrix4x4 normalMatrix = toModel[i].Inverse().Transposed();
        const int base = static_cast<int>(v.size());
        for (int k = 0; k < m.vertexCount(); ++k) {
            const auto kk = static_cast<std::size_t>(k);
            v.push_back(toModel[i].MultiplyPoint3x4(m.vertices()[kk]));
            // Needs one normal per vertex, which ReadPrimitives provides by padding.
            n.push_back(normalMatrix.MultiplyVector(m.normals()[kk]).Normalized());
            uv.push_back(m.uv().size() == m.vertices().size() ? m.uv()[kk] : Vector2{0, 0});
            colors.push_back(m.colors32().size() == m.vertices().size() ? m.colors32()[kk] : Color32{255, 255, 255, 255});
        }
        // As in ReadPrimitives, an attribute found in one mesh is enough to keep it for the whole;
        // the other vertices carry the filler.
        anyUv = anyUv || !m.uv().empty();
        anyColor = anyColor || !m.colors32().empty();
        for (int s = 0; s < m.subMeshCount(); ++s) {
            const SubMesh r = m.subMesh(s);
            const int start = static_cast<int>(tris.size());
            // Indices in a node's mesh count from its own first vertex, so they are shifted by the
            // vertices already gathered.
            for (int k = r.indexStart; k < r.indexStart + r.indexCount; ++k) tris.push_back(base + m.triangles()[static_cast<std::size_t>(k)]);
            ranges.push_back({start, r.indexCount});
        }
    }
    out.SetVertices(v);
    out.SetNormals(n);
    if (anyUv) out.SetUVs(uv);
    if (anyColor) out.SetColors(colors);
    out.SetTriangles(tris);
    out.SetSubMeshes(ranges);
    out.RecalculateBounds();
}

}  // namespace

std::shared_ptr<Mesh> Model::CombinedMesh(int level) const {
    auto out = std::make_shared<Mesh>(file);
    // The materials now, one per sub-mesh of every node in order; the geometry when it is used.
    for (const ModelNode& node : nodes) {
        if (!node.mesh) continue;
        const Mesh& m = AtLevel(node, level);
        // A file's mesh still to decode has one material per sub-mesh: counting those leaves it
        // undecoded.
        const int subMeshes = m.geometryPending() && !m.materials.empty() ? static_cast<int>(m.materials.size()) : m.subMeshCount();
        for (int s = 0; s < subMeshes; ++s)
            out->materials.push_back(s < static_cast<int>(m.materials.size()) ? m.materials[static_cast<std::size_t>(s)] : nullptr);
    }
    // Copies the node list, whose entries share ownership of their meshes, so the combined mesh
    // can still be filled after the Model is gone.
    out->SetGeometrySource([nodes = nodes, level](Mesh& mesh) { CombineGeometry(nodes, level, mesh); });
    return out;
}

// Returns null with the file name and a reason in `error` when the file cannot be read, parsed or
// accepted by Reader.
std::shared_ptr<Model> ReadModelFile(const std::filesystem::path& file, std::string& error) {
    const std::string name = file.string();
    std::string why, warn;
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(LoadImage, nullptr);
    // Held by a shared pointer because the meshes keep the parsed file until they are decoded.
    auto parsed = std::make_shared<tinygltf::Model>();
    tinygltf::Model& gltf = *parsed;
    bool ok = false;
    try {
        std::vector<unsigned char> bytes;
        if (!ReadBytes(file, bytes, why)) {
            error = name + ": " + why;
            return nullptr;
        }
        // The first four bytes decide between the binary and the text form, not the file's
        // extension.
        const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
        if (binary) {
            if (!CheckGlbFraming(bytes, why)) {
                error = name + ": " + why;
                return nullptr;
            }
            // The folder is passed so that buffers and images named by relative paths are found
            // beside the file.
            ok = loader.LoadBinaryFromMemory(&gltf, &why, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()),
                                             file.parent_path().string());
        } else {
            ok = loader.LoadASCIIFromString(&gltf, &why, &warn, reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<unsigned int>(bytes.size()), file.parent_path().string());
        }
    } catch (const std::exception& e) {
        why = e.what();
        ok = false;
    }
    if (!ok) {
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        error = name + ": not a readable glTF file (" + (why.empty() ? std::string("unknown reason") : why) + ")";
        return nullptr;
    }
    auto model = Reader(std::move(parsed), name).Read(why);
    if (!model) error = name + ": " + why;
    return model;
}

void RegisterModelAssetLoaders(Assets& assets) {
    // A file that cannot be read is logged and stands in as an empty model or mesh, so the scene
    // still loads and the object shows without its art.
    assets.RegisterLoader<Model>([](const std::filesystem::path& file, World& world) -> std::shared_ptr<Model> {
        std::string error;
        auto model = ReadModelFile(file, error);
        if (model) return model;
        world.log().Error(error);
        model = std::make_shared<Model>();
        model->file = file.string();
        return model;
    });
    assets.RegisterLoader<Mesh>([](const std::filesystem::path& path, World& world) -> std::shared_ptr<Mesh> {
        const std::string s = path.string();
        // A mesh path is a file, optionally followed by "#" and a node name: "car.glb#wheel" gives
        // the mesh of node wheel, "car.glb" the combined mesh. The last "#" splits the two.
        const std::size_t hash = s.rfind('#');
        const std::string file = hash == std::string::npos ? s : s.substr(0, hash);
        // By the same path as a model field names it, so both share one read of the file.
        const std::filesystem::path relative = std::filesystem::path(file).lexically_relative(world.assets().root());
        // A relative path starting with ".." leads out of the asset root, so the name is then
        // passed on as it was given.
        const bool inside = !relative.empty() && *relative.begin() != "..";
        auto model = world.assets().Load<Model>(inside ? relative.generic_string() : file);
        // A path the assets refuse (a folder, a name outside the asset root) gives no model.
        if (!model || model->nodes.empty()) return std::make_shared<Mesh>(s);
        if (hash == std::string::npos) return model->CombinedMesh();
        const std::string node = s.substr(hash + 1);
        const ModelNode* n = model->FindNode(node);
        // Both failures are logged with their own text and give an empty mesh named after the full
        // path.
        if (!n || !n->mesh) {
            world.log().Error(file + ": " + (n ? "node \"" + node + "\" has no mesh" : "no node \"" + node + "\""));
            return std::make_shared<Mesh>(s);
        }
        // The model's own mesh, not a copy, so writing to it also changes what the model's node
        // holds.
        return n->mesh;
    });
}

}  // namespace engine
