/*
 * Puts a terrain tile's holes, alpha maps and layer images into GL textures and binds them for
 * drawing. TerrainLayerImages reads and resamples a file on its first request and keeps the
 * outcome, failures included. Prepare fills the textures and stores the origin, size, tints and
 * layer count; Bind passes on what is stored, so it has to follow a Prepare. When no layer names
 * an image the layer count stays 0, and Bind sends only the hole map and the tile's placement.
 */
#include "engine/render/gl/terrain_layer_textures.hpp"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/render/gl/terrain_mesh.hpp"
#include "engine/scene/assets.hpp"
#include "engine/scene/world.hpp"
#include "engine/terrain/terrain_data.hpp"
#include "engine/terrain/terrain_layer.hpp"

namespace engine {

namespace {

constexpr int kSide = kTerrainLayerImageSize;

// Bilinear resampling of an RGBA image to kSide², wrapping at the edges: layer images tile.
std::vector<std::uint8_t> Resample(const stbi_uc* px, int w, int h) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Texel centres are mapped onto texel centres, hence the two halves. With a 128-pixel
            // source, x = 0 gives 0.5 * 0.5 - 0.5 = -0.25, a point between the last column and the
            // first.
            const float sx = (static_cast<float>(x) + 0.5f) * static_cast<float>(w) / kSide - 0.5f;
            const float sy = (static_cast<float>(y) + 0.5f) * static_cast<float>(h) / kSide - 0.5f;
            // A cast alone would round -0.25 to 0 and leave a negative fraction; floor gives -1
            // and a fraction of 0.75, so column 0 gets three quarters of the weight.
            const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            const float fx = sx - static_cast<float>(x0), fy = sy - static_cast<float>(y0);
            const auto at = [&](int i, int j, int c) {
                // The remainder of a negative number is negative in C++, so the width is added
                // before a second remainder: -1 of 128 becomes 127.
                const int u = ((i % w) + w) % w, v = ((j % h) + h) % h;
                return static_cast<float>(px[(static_cast<std::size_t>(v) * static_cast<std::size_t>(w) + static_cast<std::size_t>(u)) * 4 + static_cast<std::size_t>(c)]);
            };
            for (int c = 0; c < 4; ++c) {
                const float top = at(x0, y0, c) + (at(x0 + 1, y0, c) - at(x0, y0, c)) * fx;
                const float bottom = at(x0, y0 + 1, c) + (at(x0 + 1, y0 + 1, c) - at(x0, y0 + 1, c)) * fx;
                // Adding 0.5 turns the truncating cast into rounding to the nearest value.
                out[(static_cast<std::size_t>(y) * kSide + static_cast<std::size_t>(x)) * 4 + static_cast<std::size_t>(c)] =
                    static_cast<std::uint8_t>(std::clamp(top + (bottom - top) * fy + 0.5f, 0.0f, 255.0f));
            }
        }
    return out;
}

// Acts on whichever array texture is bound, so the caller binds its own first.
void ArraySampler(GLint minFilter, GLint wrap) {
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, wrap);
}

}  // namespace

// The pointer leads into the map, whose elements stay in place when others are added, so it
// remains valid while this object lives. A file changed on disk later is not read again.
const std::vector<std::uint8_t>* TerrainLayerImages::Find(World& world, const std::string& file) {
    auto it = images_.find(file);
    if (it == images_.end()) {
        std::vector<std::uint8_t> image;
        std::filesystem::path path;
        if (std::string refused; !world.assets().ResolveFile(file, path, refused)) {
            world.log().Error(refused + "; drawing the terrain layer without its texture");
        } else {
            // The final 4 makes stb_image deliver RGBA whatever the file holds, as Resample
            // expects; `channels` only receives the file's own count.
            int w = 0, h = 0, channels = 0;
            if (stbi_uc* px = stbi_load(path.string().c_str(), &w, &h, &channels, 4)) {
                image = Resample(px, w, h);
                stbi_image_free(px);
            } else {
                world.log().Error(path.string() + ": cannot read the terrain layer texture (" +
                                  (stbi_failure_reason() ? stbi_failure_reason() : "unknown") + ")");
            }
        }
        // A failure is stored too, as an empty image, which keeps later calls from trying and
        // logging again.
        it = images_.emplace(file, std::move(image)).first;
    }
    return it->second.empty() ? nullptr : &it->second;
}

void TerrainLayerTextures::Prepare(World& world, const TerrainData& data, Vector3 origin, TerrainLayerImages& images) {
    origin_ = origin;
    size_ = data.size;
    // Both uploads use scratch_, each filling it afresh before reading it, so nothing may rely on
    // its contents between them.
    UploadHoles(data);
    UploadLayers(world, data, images);
}

void TerrainLayerTextures::UploadHoles(const TerrainData& data) {
    // Row z of the map is texture row z: the shader reads it at the fragment's tile position.
    const int res = data.holesResolution();
    scratch_.resize(static_cast<std::size_t>(res) * static_cast<std::size_t>(res));
    for (int z = 0; z < res; ++z)
        for (int x = 0; x < res; ++x)
            scratch_[static_cast<std::size_t>(z) * static_cast<std::size_t>(res) + static_cast<std::size_t>(x)] =
                data.IsHole(x, z) ? 0 : 255;
    // The texture name is made once and kept; glTexImage2D below defines its storage anew, so the
    // hole resolution may change between calls.
    if (!holes_) glGenTextures(1, &holes_);
    glBindTexture(GL_TEXTURE_2D, holes_);
    // Rows are packed single bytes. With the default alignment of 4, a row of 5 texels would be
    // read as 8 bytes and the map would skew.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, res, res, 0, GL_RED, GL_UNSIGNED_BYTE, scratch_.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Linear filtering would blend 0 and 255 at a cell's border and blur the edge of the hole.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// All slices of an array share one size, so the first alpha map sets it. The caller keeps `slices`
// within the number of alpha maps and calls only when there is at least one.
void TerrainLayerTextures::UploadSplat(const TerrainData& data, int slices) {
    const int res = data.alphamapTexture(0).Width();
    if (!splat_) glGenTextures(1, &splat_);
    glBindTexture(GL_TEXTURE_2D_ARRAY, splat_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, res, res, slices, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    for (int s = 0; s < slices; ++s) {
        const RenderTexture& alpha = data.alphamapTexture(s);
        if (alpha.Width() != res || alpha.Height() != res) continue;  // left black: drawn as unpainted
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, s, res, res, 1, GL_RGBA, GL_UNSIGNED_BYTE, alpha.DataU8());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // No mipmaps are made for this array, so the filter must not ask for them. Clamping keeps
    // paint on one side of the tile from bleeding in at the opposite side.
    ArraySampler(GL_LINEAR, GL_CLAMP_TO_EDGE);
}

void TerrainLayerTextures::UploadLayers(World& world, const TerrainData& data, TerrainLayerImages& images) {
    // Cleared first, so the early return below leaves the tile drawn from its vertex colours even
    // if an earlier call had found images.
    texturedLayers_ = 0;
    // Each alpha map carries four layers, so a layer needs one to be drawn from its image: 5
    // layers with one alpha map give 4.
    const int n = std::min({data.alphamapLayers(), kMaxDrawnTerrainLayers, 4 * data.alphamapTextureCount()});
    bool anyTexture = false;
    for (int i = 0; i < n; ++i) {
        const TerrainLayer* layer = data.layers[static_cast<std::size_t>(i)].get();
        anyTexture = anyTexture || (layer && !layer->texture.empty());
    }
    if (!anyTexture) return;  // the vertex colours carry every layer's colour

    if (!layers_) glGenTextures(1, &layers_);
    glBindTexture(GL_TEXTURE_2D_ARRAY, layers_);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, kSide, kSide, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // This must come after UploadHoles, which leaves the hole map in the same buffer.
    scratch_.assign(static_cast<std::size_t>(kSide) * kSide * 4, 255);  // a layer without an image: its tint
    for (int i = 0; i < n; ++i) {
        const TerrainLayer* layer = data.layers[static_cast<std::size_t>(i)].get();
        const std::vector<std::uint8_t>* image =
            layer && !layer->texture.empty() ? images.Find(world, layer->texture) : nullptr;
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, i, kSide, kSide, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                        (image ? *image : scratch_).data());
        const Color c = layer ? layer->color : kBareGroundColor;
        const Vector2 size = layer ? layer->tileSize : Vector2{10, 10};
        const Vector2 offset = layer ? layer->tileOffset : Vector2{0, 0};
        const float tint[4] = {c.r, c.g, c.b, 1}, tiling[4] = {size.x, size.y, offset.x, offset.y};
        // Four floats a layer, packed as glUniform4fv reads them: layer 2 takes elements 8 to 11.
        std::copy(tint, tint + 4, tint_ + 4 * i);
        std::copy(tiling, tiling + 4, tiling_ + 4 * i);
    }
    // The smaller levels are made from the full-size slices, so all of those must be filled by
    // now. It also has to precede UploadSplat, which binds another texture to the same target.
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    ArraySampler(GL_LINEAR_MIPMAP_LINEAR, GL_REPEAT);
    // Rounded up to whole slices: 5 layers need 2.
    UploadSplat(data, (n + 3) / 4);
    texturedLayers_ = n;
}

// The uniforms go to the program in use, so the one `u` was looked up in must be current. The
// sampler uniforms for the splat, layer and hole units are not set here.
void TerrainLayerTextures::Bind(const TerrainUniforms& u) const {
    glUniform1i(u.terrain, 1);
    // Sent even when it is 0, otherwise the count of the tile drawn before would still apply.
    glUniform1i(u.layerCount, texturedLayers_);
    glUniform3f(u.origin, origin_.x, origin_.y, origin_.z);
    glUniform3f(u.size, size_.x, size_.y, size_.z);
    glActiveTexture(GL_TEXTURE0 + kHolesUnit);
    glBindTexture(GL_TEXTURE_2D, holes_);
    if (texturedLayers_ > 0) {
        glUniform4fv(u.tint, texturedLayers_, tint_);
        glUniform4fv(u.tiling, texturedLayers_, tiling_);
        glActiveTexture(GL_TEXTURE0 + kSplatUnit);
        glBindTexture(GL_TEXTURE_2D_ARRAY, splat_);
        glActiveTexture(GL_TEXTURE0 + kLayersUnit);
        glBindTexture(GL_TEXTURE_2D_ARRAY, layers_);
    }
    // Back to unit 0, so that a later bind that does not choose a unit leaves the tile's textures
    // alone.
    glActiveTexture(GL_TEXTURE0);
}

void TerrainLayerTextures::Release() {
    const GLuint textures[] = {splat_, layers_, holes_};
    for (GLuint t : textures)
        if (t) glDeleteTextures(1, &t);
    // With the names at 0 a second Release deletes nothing, and the next Prepare makes new
    // textures.
    splat_ = layers_ = holes_ = 0;
    texturedLayers_ = 0;
}

}  // namespace engine
