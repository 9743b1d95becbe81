// The OpenGL ES 3.0 back end of SceneRenderer. Frame: shadow map (when the quality level has
// shadows), then into the scene framebuffer at the resolution scale: sky, opaque meshes,
// translucent meshes back to front, particles; then the scene is scaled onto the target and
// the UI is drawn over it at full resolution.
#include "engine/render/gl/scene_renderer.hpp"

#if RIVLO_HAVE_GLES

#include <GLES3/gl3.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "engine/animation/particle_system.hpp"
#include "engine/render/gl/builtin_meshes.hpp"
#include "engine/render/gl/egl_context.hpp"
#include "engine/render/gl/font_atlas.hpp"
#include "engine/render/gl/gl_shader_sources.hpp"
#include "engine/render/gl/render_quality.hpp"
#include "engine/render/gl/rendered_components.hpp"
#include "engine/render/gl/render_view.hpp"
#include "engine/render/gl/terrain_layer_textures.hpp"
#include "engine/render/gl/terrain_mesh.hpp"
#include "engine/render/grass_mesh.hpp"
#include "engine/render/tree_batch.hpp"
#include "engine/render/tree_impostors.hpp"
#include "engine/render/gl/ui_draw_list.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/model_file.hpp"
#include "engine/scene/assets.hpp"
#include "engine/scene/world.hpp"
#include "engine/settings/quality_levels.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "engine/ui/ui_screen.hpp"

namespace engine {

namespace {

constexpr float kFontPixels = 48;

// Column-major copies for glUniformMatrix*.
struct GlMat4 {
    // The engine indexes m[row][column], while GL reads column after column: element (0, 3), the x
    // translation, lands in v[12]. That is why the matrix uploads below pass GL_FALSE for
    // transposing.
    float v[16];
    explicit GlMat4(const Matrix4x4& m) {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) v[c * 4 + r] = m.m[r][c];
    }
};

// The inverse transpose of the upper 3x3, column-major.
void NormalMatrix(const Matrix4x4& model, float out[9]) {
    // Under uneven scaling the model matrix would tilt normals off their surface. Scaling x by 2
    // has to halve a normal's x, which the inverse gives; reading inv.m[c][r] into column-major
    // slot (r, c) does the transposing.
    const Matrix4x4 inv = model.Inverse();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = inv.m[c][r];
}

// Returns 0, which GL never uses as a shader name, with the driver's log in the error; the failed
// shader is deleted here, so the caller has nothing to clean up.
GLuint Compile(GLenum kind, const char* source, std::string& error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader compile failed: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Returns 0 on failure with the reason from the stage that failed. The caller owns the program.
GLuint Link(const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // While attached, the shaders are only marked for deletion and go together with the program,
    // so there is no need to keep their names.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shader link failed: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// The interleaved layout of the mesh buffers, 36 bytes a vertex. The attribute pointers set in
// Upload, locations 0 to 3, depend on these fields and their types; the colour bytes reach the
// shader scaled to 0..1.
struct MeshVertex {
    float position[3];
    float normal[3];
    float uv[2];
    std::uint8_t color[4];
};

// 24 bytes a vertex, read at locations 0, 2 and 3. There is no normal, so location 1 stays unused.
struct ParticleVertex {
    float position[3];
    float uv[2];
    std::uint8_t color[4];
};

// The GPU copy of one mesh, found by the mesh's address. Since a new mesh may be given the address
// of a dead one, the weak pointer is what tells whether the copy still belongs to its mesh.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    // The sizes the buffers were allocated with. They can be larger than the data now in them,
    // because a shrinking mesh keeps its buffers.
    GLsizeiptr vboBytes = 0, iboBytes = 0;
    int indexCount = 0;
    std::uint64_t changeCount = 0;
    std::weak_ptr<Mesh> owner;
    bool translucent = false;  // some vertex colour has alpha below 1
};

// The cached result of loading one named picture, failures included, so that a broken file is not
// read and reported again each frame.
struct GpuTexture {
    GLuint id = 0;  // 0: could not be read; drawn white
    bool translucent = false;
};

// A terrain tile's surface, rebuilt when its heights, holes, layers or the level of detail change.
struct TerrainEntry {
    // The entry keeps the only lasting reference to this mesh; once the entry is erased, the GPU
    // copy is dropped by EvictDeadMeshes.
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>("terrain");
    TerrainChunkLayout layout;
    // Together with the counters below, the state the mesh was last built from. The null pointer
    // and the -1 match no tile, so the first visit builds the mesh.
    const TerrainData* data = nullptr;
    std::uint64_t heights = 0, holes = 0;
    int layers = -1, cells = 0;
    std::uint64_t alphaSum = 0;
    std::uint64_t lastSeen = 0;
    TerrainLayerTextures textures;  // holes, and the layers' images when any has one
};

// Alpha maps carry no change count: a checksum of their texels tells a repaint.
std::uint64_t AlphaChecksum(const TerrainData& d) {
    // A hash taken byte by byte, where each step depends on the one before, so moving the same
    // values elsewhere also changes it. It reads each byte of the alpha maps, which is why
    // GatherTerrain does not run it each frame.
    std::uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < d.alphamapTextureCount(); ++i)
        for (std::byte b : d.alphamapTexture(i).Bytes()) h = (h ^ static_cast<std::uint64_t>(b)) * 1099511628211ull;
    return h;
}

// The trees of one square of a tile: their meshes as one batch, and their impostors.
struct TreeCell {
    // The same trees in two forms; GatherTrees draws one or the other for the whole square, never
    // both.
    std::shared_ptr<Mesh> meshes = std::make_shared<Mesh>("trees");
    std::shared_ptr<Mesh> impostors = std::make_shared<Mesh>("tree impostors");
    std::vector<int> impostorPrototypes;  // the prototype of each impostor sub-mesh
    Bounds bounds;                        // tile-local
};

// A tile's trees, square by square, and the key of the trees they were built from.
struct TreeEntry {
    std::vector<TreeCell> cells;
    // 0 means not built yet and makes GatherTrees compute the key at once instead of waiting for
    // its next periodic check.
    std::uint64_t key = 0;
};

// Metres: the side of the squares a tile's trees are cut into; each square is drawn as meshes
// or as impostors by its distance.
constexpr float kTreeCellSize = 64;

// Pixels: the impostor picture of a tree prototype, two views of kImpostorPictureSide /2 ×
// kImpostorPictureSide side by side.
constexpr int kImpostorPictureSide = 256;

// A prototype's impostor picture, drawn again when its mesh changes.
struct ImpostorPicture {
    // Keyed by mesh address like GpuMesh, with the same weak pointer and change count to notice a
    // reused address or an edited mesh.
    GLuint texture = 0;
    std::uint64_t changeCount = 0;
    std::weak_ptr<Mesh> owner;
};

// A tile's grass, rebuilt around the viewer.
struct GrassEntry {
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>("grass");
    // Start at the largest value rather than 0, so that a tile whose versions are still 0 is built
    // on first sight.
    std::uint64_t details = ~0ull, heights = ~0ull;
    int step = 0;
    Vector3 viewer;
    std::uint64_t lastSeen = 0;
};

// What a draw item is, for the frame's triangle counts.
enum class DrawKind : std::uint8_t { Mesh, Terrain, Tree, Impostor, Grass };

// One draw call of the scene, used by both the shadow pass and the main pass. The lists are
// refilled each frame, and the pointers lead into map entries, which stay in place when the maps
// grow and are erased only when no item of the frame uses them.
struct DrawItem {
    const GpuMesh* mesh;
    const TerrainEntry* terrain;  // null for everything but terrain tiles
    SubMesh range;        // the triangles drawn
    SubMesh shadowRange;  // the triangles drawn into the shadow map: a renderer's whole mesh once
    Matrix4x4 model;
    // A negative alpha marks an item that is only drawn into the shadow map.
    Color color;
    GLuint texture;
    bool castShadows;
    bool receiveShadows;
    // From the viewer, in metres. Only the translucent list is sorted by it.
    float distance;
    DrawKind kind = DrawKind::Mesh;
    float alphaCut = 0;  // fragments with less alpha are discarded (impostor pictures)
};

// Points with Dot(n, p) + d >= 0 are on the inner side. With n of unit length the sum is the
// distance from the plane.
struct Plane {
    Vector3 n;
    float d;
};

class GlSceneRenderer final : public SceneRenderer {
public:
    // Without a context of its own the renderer works in whichever context the caller has made
    // current.
    GlSceneRenderer(std::unique_ptr<EglContext> context, bool offscreen) : context_(std::move(context)), offscreen_(offscreen) {}

    ~GlSceneRenderer() override {
        // The deletions below act on the current context, so it must be this one. When the context
        // belongs to the caller, the caller has to have it current while the renderer is
        // destroyed.
        if (context_) context_->MakeCurrent();
        for (auto& [mesh, gpu] : meshes_) Release(gpu);
        for (auto& [tile, entry] : terrain_) entry.textures.Release();
        for (auto& [name, tex] : textures_)
            if (tex.id) glDeleteTextures(1, &tex.id);
        for (auto& [mesh, picture] : impostors_)
            if (picture.texture) glDeleteTextures(1, &picture.texture);
        const GLuint programs[] = {meshProgram_, shadowProgram_, skyProgram_, particleProgram_, uiProgram_};
        for (GLuint p : programs)
            if (p) glDeleteProgram(p);
        DeleteTargets();
        if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
        if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
        // These names may still be 0 after an Init that stopped half way; GL ignores 0 in its
        // delete calls.
        const GLuint textures[] = {whiteTexture_, fontTexture_};
        glDeleteTextures(2, textures);
        const GLuint buffers[] = {particleVbo_, uiVbo_};
        glDeleteBuffers(2, buffers);
        const GLuint vaos[] = {emptyVao_, particleVao_, uiVao_};
        glDeleteVertexArrays(3, vaos);
        if (uiSampler_) glDeleteSamplers(1, &uiSampler_);
    }

    // Creates everything that does not depend on the scene's resolution. On false the object is
    // only fit to be destroyed, and the destructor copes with whatever was made so far.
    bool Init(int width, int height, std::string& error) {
        meshProgram_ = Link(gl_shaders::kMeshVertex, gl_shaders::kMeshFragment, error);
        // Each program is linked only if the one before it was, so the error keeps the first
        // failure and testing the last program covers all five.
        shadowProgram_ = meshProgram_ ? Link(gl_shaders::kShadowVertex, gl_shaders::kShadowFragment, error) : 0;
        skyProgram_ = shadowProgram_ ? Link(gl_shaders::kSkyVertex, gl_shaders::kSkyFragment, error) : 0;
        particleProgram_ = skyProgram_ ? Link(gl_shaders::kParticleVertex, gl_shaders::kParticleFragment, error) : 0;
        uiProgram_ = particleProgram_ ? Link(gl_shaders::kUiVertex, gl_shaders::kUiFragment, error) : 0;
        if (!uiProgram_) return false;
        // Locations exist only once the programs are linked, and the sampler assignments below
        // need them.
        FindUniforms();
        // Each sampler on its own unit from the start: samplers of different kinds on one unit
        // make every draw fail, and impostor pictures are drawn before the first frame's meshes.
        glUseProgram(meshProgram_);
        glUniform1i(mu_.texture, 0);
        glUniform1i(mu_.shadowMap, 1);
        glUniform1i(tu_.splat, TerrainLayerTextures::kSplatUnit);
        glUniform1i(tu_.layers, TerrainLayerTextures::kLayersUnit);
        glUniform1i(tu_.holes, TerrainLayerTextures::kHolesUnit);
        glUseProgram(0);

        // A single white texel stands in wherever an item has no picture or its picture failed to
        // load, so the shaders can sample a texture in each case.
        const std::uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &whiteTexture_);
        glBindTexture(GL_TEXTURE_2D, whiteTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        SetSampler(GL_NEAREST, GL_CLAMP_TO_EDGE);

        // Text is optional: if the font is missing or cannot be loaded, hasFont_ stays false, the
        // UI is built without a font and set-up goes on.
        if (const auto fontFile = DefaultFontFile(); !fontFile.empty()) {
            std::string fontError;
            if (font_.Load(fontFile, kFontPixels, fontError)) {
                glGenTextures(1, &fontTexture_);
                glBindTexture(GL_TEXTURE_2D, fontTexture_);
                // The atlas has one byte a texel, so rows are declared unpadded; the default of 4
                // is put back for the uploads that follow.
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_.width(), font_.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                             font_.pixels().data());
                glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
                SetSampler(GL_LINEAR, GL_CLAMP_TO_EDGE);
                hasFont_ = true;
            }
        }

        // UI pictures are drawn whole: clamped at their edges, without mip levels.
        glGenSamplers(1, &uiSampler_);
        glSamplerParameteri(uiSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(uiSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameteri(uiSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(uiSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

        // The sky's triangle reads no vertex data, so its vertex array stays without attributes.
        glGenVertexArrays(1, &emptyVao_);
        glGenVertexArrays(1, &particleVao_);
        glGenBuffers(1, &particleVbo_);
        glBindVertexArray(particleVao_);
        // Each attribute pointer records the buffer bound at this moment in the vertex array, so
        // drawing later needs only the vertex array. The buffer gets its storage in DrawParticles.
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
        const GLsizei ps = sizeof(ParticleVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(offsetof(ParticleVertex, position)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, ps, reinterpret_cast<void*>(offsetof(ParticleVertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, ps, reinterpret_cast<void*>(offsetof(ParticleVertex, color)));

        glGenVertexArrays(1, &uiVao_);
        glGenBuffers(1, &uiVbo_);
        glBindVertexArray(uiVao_);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
        // UI vertices take position, the alphaOnly flag, texture coordinates and colour at
        // locations 0 to 3, following UiVertex.
        const GLsizei us = sizeof(UiVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, x)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, alphaOnly)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, u)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, us, reinterpret_cast<void*>(offsetof(UiVertex, color)));
        glBindVertexArray(0);

        // glGetString may return null, hence the fallbacks.
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        name_ = std::string(renderer ? renderer : "unknown renderer") + "; " + (version ? version : "unknown version");
        // Only notes the size; the framebuffers themselves are made by the first Render.
        SetTargetSize(width, height);
        if (GLenum e = glGetError(); e != GL_NO_ERROR) {
            error = "OpenGL ES set-up failed (error " + std::to_string(e) + ")";
            return false;
        }
        return true;
    }

    // A minimised window can report a size of 0, which would give empty framebuffers and a
    // division by zero in the aspect ratio, so each side is at least 1. Several calls between two
    // frames cost one rebuild.
    void SetTargetSize(int width, int height) override {
        width_ = std::max(width, 1);
        height_ = std::max(height, 1);
        targetsDirty_ = true;
    }
    int targetWidth() const override { return width_; }
    int targetHeight() const override { return height_; }
    std::string rendererName() const override { return name_; }
    const FrameStats& lastFrame() const override { return stats_; }

    // Draws one frame into the target. The order matters: the view and its planes are set before
    // gathering, gathering fills the lists the shadow pass draws, and the shadow map is complete
    // before the meshes sample it. A false return leaves the reason in the error.
    bool Render(World& world, std::string& error) override {
        if (context_ && !context_->MakeCurrent()) {
            error = "cannot make the offscreen context current";
            return false;
        }
        stats_ = {};
        // Also the clock for the periodic work: alpha maps and trees are looked at every 15
        // frames, and unused entries are dropped every 120.
        ++frame_;
        world.system<UiScreen>().size = {static_cast<float>(width_), static_cast<float>(height_)};
        const RenderQuality quality = RenderQualityFor(world.quality());
        // The scene's own resolution: a 1280 pixel wide target at scale 0.75 renders 960 pixels
        // wide. It never falls below 1.
        const int sceneW = std::max(1, static_cast<int>(std::lround(static_cast<float>(width_) * quality.resolutionScale)));
        const int sceneH = std::max(1, static_cast<int>(std::lround(static_cast<float>(height_) * quality.resolutionScale)));
        if (targetsDirty_ || sceneW != sceneWidth_ || sceneH != sceneHeight_) {
            if (!CreateTargets(sceneW, sceneH, error)) return false;
        }

        view_ = FindRenderView(world);
        // The nearer of the camera's far plane and the draw distance. A camera reaching 1000 m
        // with a draw distance of 200 m clips at 200; the draw distance is raised to twice the
        // near distance when it is shorter than that.
        const float farClip = std::min(view_.farClip, std::max(quality.drawDistance, view_.nearClip * 2));
        const Matrix4x4 viewMatrix = ViewMatrix(view_);
        const Matrix4x4 projection = PerspectiveMatrix(view_.fieldOfView, static_cast<float>(sceneW) / static_cast<float>(sceneH),
                                                       view_.nearClip, farClip);
        viewProj_ = projection * viewMatrix;
        // InFrustum tests against these planes, so they have to be this frame's before Gather
        // runs.
        ExtractPlanes(viewProj_);

        RenderedComponents& found = world.system<RenderedComponents>();
        // Shadows cover at most 80 m, which keeps the map's texels from being spread over a long
        // draw distance.
        const float shadowRange = std::min(quality.drawDistance, 80.0f);
        // The shadow map's box reaches about 1.2 ranges from the camera; casters a little
        // beyond it still throw their shadows into it along the light.
        shadowReach_ = shadowRange * 1.2f + 20.0f;
        Gather(world, found, quality);
        const bool shadows = quality.shadows;
        if (shadows) DrawShadowMap(quality.shadowMapSize, shadowRange);

        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
        glViewport(0, 0, sceneW, sceneH);
        // Clearing obeys the depth mask, so a mask left off would keep last frame's depth values.
        glDepthMask(GL_TRUE);
        // The fog blends towards the same horizon colour.
        glClearColor(look.skyHorizon.r, look.skyHorizon.g, look.skyHorizon.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawSky();
        DrawMeshes(shadows, farClip);
        DrawParticles(found);

        // Scale the view onto the target, then the UI at full resolution.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targetFbo_);
        // At equal sizes the copy is exact with nearest sampling; at other sizes linear filtering
        // smooths the scaling. Only colour is copied, since the UI needs no depth.
        glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                          sceneW == width_ && sceneH == height_ ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, targetFbo_);
        glViewport(0, 0, width_, height_);
        DrawUi(world);

        // GL keeps its errors until asked, so one check here covers the whole frame.
        if (GLenum e = glGetError(); e != GL_NO_ERROR) {
            error = "OpenGL ES error " + std::to_string(e) + " while drawing";
            return false;
        }
        // Comes last because the draw items hold pointers to the GPU meshes this may delete.
        EvictDeadMeshes();
        return true;
    }

    // Copies the target as it stands after the last Render into a top-down picture, resizing the
    // output to fit.
    bool ReadPixels(FrameImage& out, std::string& error) override {
        if (context_ && !context_->MakeCurrent()) {
            error = "cannot make the offscreen context current";
            return false;
        }
        out.width = width_;
        out.height = height_;
        out.rgba.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, targetFbo_);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
        if (GLenum e = glGetError(); e != GL_NO_ERROR) {
            error = "OpenGL ES error " + std::to_string(e) + " while reading the frame";
            return false;
        }
        // GL rows run bottom-up; pictures top-down.
        const std::size_t row = static_cast<std::size_t>(width_) * 4;
        std::vector<std::uint8_t>& px = out.rgba;
        // Swaps rows from the outside in; of five rows, 0 changes with 4 and 1 with 3, and row 2
        // stays where it is.
        for (int y = 0; y < height_ / 2; ++y) {
            std::uint8_t* a = px.data() + static_cast<std::size_t>(y) * row;
            std::uint8_t* b = px.data() + static_cast<std::size_t>(height_ - 1 - y) * row;
            std::swap_ranges(a, a + row, b);
        }
        return true;
    }

private:
    // FindUniforms fills these structs by position, so the order of the fields must match the
    // order of the lookups there.
    struct MeshUniforms {
        GLint model, normalMatrix, viewProj, lightViewProj, color, texture, shadowMap, shadows, toLight, lightColor,
            ambient, cameraPosition, fogColor, fogRange, alphaCut;
    } mu_{};
    TerrainUniforms tu_{};
    struct ShadowUniforms {
        GLint model, lightViewProj;
    } su_{};
    struct SkyUniforms {
        GLint inverseViewProj, cameraPosition, top, horizon, haze;
    } sky_{};
    GLint particleViewProj_ = -1, uiProjection_ = -1, uiTexture_ = -1;

    void FindUniforms() {
        // A name the program does not use gives -1, and setting a uniform at -1 does nothing, so
        // unused ones need no special handling.
        const auto u = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
        mu_ = {u(meshProgram_, "u_model"), u(meshProgram_, "u_normalMatrix"), u(meshProgram_, "u_viewProj"),
               u(meshProgram_, "u_lightViewProj"), u(meshProgram_, "u_color"), u(meshProgram_, "u_texture"),
               u(meshProgram_, "u_shadowMap"), u(meshProgram_, "u_shadows"), u(meshProgram_, "u_toLight"),
               u(meshProgram_, "u_lightColor"), u(meshProgram_, "u_ambient"), u(meshProgram_, "u_cameraPosition"),
               u(meshProgram_, "u_fogColor"), u(meshProgram_, "u_fogRange"), u(meshProgram_, "u_alphaCut")};
        tu_ = {u(meshProgram_, "u_terrain"),   u(meshProgram_, "u_terrainLayers"), u(meshProgram_, "u_splat"),
               u(meshProgram_, "u_layers"),    u(meshProgram_, "u_holes"),         u(meshProgram_, "u_layerTint"),
               u(meshProgram_, "u_layerTiling"), u(meshProgram_, "u_tileOrigin"), u(meshProgram_, "u_tileSize")};
        su_ = {u(shadowProgram_, "u_model"), u(shadowProgram_, "u_lightViewProj")};
        sky_ = {u(skyProgram_, "u_inverseViewProj"), u(skyProgram_, "u_cameraPosition"), u(skyProgram_, "u_top"),
                u(skyProgram_, "u_horizon"), u(skyProgram_, "u_haze")};
        particleViewProj_ = u(particleProgram_, "u_viewProj");
        uiProjection_ = u(uiProgram_, "u_projection");
        uiTexture_ = u(uiProgram_, "u_texture");
    }

    // Acts on the texture bound to the active unit, so it has to follow the bind. Magnification
    // cannot use mip levels, so a mipmap filter is replaced by plain linear for it.
    static void SetSampler(GLint filter, GLint wrap) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter == GL_LINEAR_MIPMAP_LINEAR ? GL_LINEAR : filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    }

    // Safe to call before anything was created, as 0 names are skipped or ignored. The target
    // framebuffer is deleted only when it is the renderer's own; for a window it stays 0, the
    // context's default framebuffer.
    void DeleteTargets() {
        if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
        const GLuint rbs[] = {sceneColor_, sceneDepth_, targetColor_};
        glDeleteRenderbuffers(3, rbs);
        if (offscreen_ && targetFbo_) glDeleteFramebuffers(1, &targetFbo_);
        sceneFbo_ = sceneColor_ = sceneDepth_ = targetColor_ = 0;
        if (offscreen_) targetFbo_ = 0;
    }

    // Replaces all size-dependent buffers at once. The scene always gets its own framebuffer, even
    // at full resolution, so that the UI can be drawn on the target without being scaled.
    bool CreateTargets(int sceneW, int sceneH, std::string& error) {
        DeleteTargets();
        glGenFramebuffers(1, &sceneFbo_);
        glGenRenderbuffers(1, &sceneColor_);
        glGenRenderbuffers(1, &sceneDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, sceneW, sceneH);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, sceneW, sceneH);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error = "the scene framebuffer is incomplete";
            return false;
        }
        // Offscreen rendering needs a target of its own at full size. It has no depth buffer,
        // because only the scaled scene and the UI are drawn into it.
        if (offscreen_) {
            glGenFramebuffers(1, &targetFbo_);
            glGenRenderbuffers(1, &targetColor_);
            glBindRenderbuffer(GL_RENDERBUFFER, targetColor_);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
            glBindFramebuffer(GL_FRAMEBUFFER, targetFbo_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, targetColor_);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                error = "the target framebuffer is incomplete";
                return false;
            }
        }
        // Recorded only once everything is complete, so a failed attempt at the same sizes is made
        // again by the next Render.
        sceneWidth_ = sceneW;
        sceneHeight_ = sceneH;
        targetsDirty_ = false;
        return true;
    }

    // Reads the six sides of the view out of the combined matrix. A point is inside when -w <= x
    // <= w, and likewise for y and z; each half of that is a sum or difference of the last row and
    // another. For the identity matrix r3 + r0 is (1, 0, 0, 1), which says x >= -1.
    void ExtractPlanes(const Matrix4x4& m) {
        const auto row = [&](int r) { return Vector4{m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]}; };
        const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        const Vector4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
        for (int i = 0; i < 6; ++i) {
            const Vector3 n{p[i].x, p[i].y, p[i].z};
            const float len = n.Length();
            // Dividing by the length turns the plane's value into metres, which InFrustum compares
            // with a radius. A row without a direction becomes a plane that rejects nothing.
            planes_[i] = len > 0 ? Plane{n / len, p[i].w / len} : Plane{{0, 0, 0}, 1};
        }
    }

    // Tests the sphere around the box rather than the box itself. Extents of (3, 4, 0) give a
    // radius of 5, so a centre 6 m outside a plane is rejected and one 4 m outside is kept. It can
    // keep a box that is just out of view but does not reject one that is partly in it.
    bool InFrustum(const Bounds& b) const {
        const float radius = b.extents.Length();
        for (const Plane& p : planes_)
            if (Dot(p.n, b.center) + p.d < -radius) return false;
        return true;
    }

    static void Release(GpuMesh& g) {
        if (g.vao) glDeleteVertexArrays(1, &g.vao);
        if (g.vbo) glDeleteBuffers(1, &g.vbo);
        if (g.ibo) glDeleteBuffers(1, &g.ibo);
        // Back to the empty state, so the deleted names cannot be used or deleted a second time.
        g = {};
    }

    // Frees the buffers of meshes that no longer exist. Their destruction does not reach GL, so
    // the map is swept every 120 frames.
    void EvictDeadMeshes() {
        if (frame_ % 120 != 0) return;
        for (auto it = meshes_.begin(); it != meshes_.end();) {
            if (it->second.owner.expired()) {
                Release(it->second);
                it = meshes_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // The mesh on the GPU, uploaded again whenever it changed.
    const GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh) {
        // Creates an empty entry on first sight. A null return means there is nothing to draw,
        // which callers take as a reason to skip the item.
        GpuMesh& g = meshes_[mesh.get()];
        // Current only if the buffers exist, the mesh they were made for is still alive and it has
        // not changed since. Without the test for a dead owner, a new mesh at the same address
        // with an equal count would be drawn with the old one's shape.
        if (g.vao && !g.owner.expired() && g.changeCount == mesh->changeCount()) return g.indexCount ? &g : nullptr;
        // The vertex array and the attribute layout are made once and survive later uploads; only
        // the buffers' contents change.
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
            const GLsizei s = sizeof(MeshVertex);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, reinterpret_cast<void*>(offsetof(MeshVertex, color)));
        }
        g.owner = mesh;
        g.changeCount = mesh->changeCount();
        const std::size_t n = mesh->vertices().size();
        // An optional array counts only if it has one entry for each vertex. Otherwise normals are
        // computed, texture coordinates are 0 and colours are white.
        const bool hasNormals = mesh->normals().size() == n;
        const bool hasUv = mesh->uv().size() == n;
        const bool hasColors = mesh->colors32().size() == n;
        const std::vector<int>& tris = mesh->triangles();
        if (!hasNormals) ComputeNormals(*mesh);
        vertexScratch_.resize(n);
        g.translucent = false;
        for (std::size_t i = 0; i < n; ++i) {
            MeshVertex& v = vertexScratch_[i];
            const Vector3 p = mesh->vertices()[i];
            const Vector3 nn = hasNormals ? mesh->normals()[i] : normalScratch_[i];
            const Vector2 uv = hasUv ? mesh->uv()[i] : Vector2{0, 0};
            const Color32 c = hasColors ? mesh->colors32()[i] : Color32{255, 255, 255, 255};
            // v is flipped because pictures are uploaded with their top row first, which GL takes
            // as v = 0, whereas the meshes count v from the bottom.
            v = {{p.x, p.y, p.z}, {nn.x, nn.y, nn.z}, {uv.x, 1 - uv.y}, {c.r, c.g, c.b, c.a}};
            g.translucent = g.translucent || c.a < 255;
        }
        // The index buffer binding belongs to the vertex array, so this mesh's array must be bound
        // before its index buffer; otherwise another mesh would be given these indices.
        glBindVertexArray(g.vao);
        const auto vboBytes = static_cast<GLsizeiptr>(n * sizeof(MeshVertex));
        const auto iboBytes = static_cast<GLsizeiptr>(tris.size() * sizeof(int));
        const GLenum usage = mesh->isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        // Buffers grow but do not shrink. A mesh of 100 vertices takes 3600 bytes; going down to
        // 80 rewrites the first 2880, and going up to 150 allocates 5400 anew. An empty mesh gets
        // a one-byte buffer without data.
        if (vboBytes > g.vboBytes || vboBytes == 0) {
            glBufferData(GL_ARRAY_BUFFER, std::max<GLsizeiptr>(vboBytes, 1), vboBytes ? vertexScratch_.data() : nullptr, usage);
            g.vboBytes = vboBytes;
        } else {
            glBufferSubData(GL_ARRAY_BUFFER, 0, vboBytes, vertexScratch_.data());
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        if (iboBytes > g.iboBytes || iboBytes == 0) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, std::max<GLsizeiptr>(iboBytes, 1), iboBytes ? tris.data() : nullptr, usage);
            g.iboBytes = iboBytes;
        } else {
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, iboBytes, tris.data());
        }
        glBindVertexArray(0);
        g.indexCount = static_cast<int>(tris.size());
        return g.indexCount ? &g : nullptr;
    }

    // Area-weighted vertex normals for meshes that bring none.
    void ComputeNormals(const Mesh& mesh) {
        // Leaves the result in normalScratch_, one normal a vertex, for Upload to read straight
        // afterwards.
        const auto& v = mesh.vertices();
        const auto& t = mesh.triangles();
        normalScratch_.assign(v.size(), Vector3::Zero());
        for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
            const auto a = static_cast<std::size_t>(t[i]), b = static_cast<std::size_t>(t[i + 1]),
                       c = static_cast<std::size_t>(t[i + 2]);
            // The cross product is left unnormalised on purpose: its length is twice the
            // triangle's area, so large triangles weigh more in the sum.
            const Vector3 n = Cross(v[b] - v[a], v[c] - v[a]);
            normalScratch_[a] += n;
            normalScratch_[b] += n;
            normalScratch_[c] += n;
        }
        for (Vector3& n : normalScratch_) n = n.Normalized();
    }

    // A texture named by a material or an image, read from the asset folder once.
    const GpuTexture& Texture(World& world, const std::string& name) {
        // References into the map stay valid when other textures are added, so callers can hold
        // the result while loading more. A missing picture is stored with id 0, which also makes
        // its error appear only once.
        if (auto it = textures_.find(name); it != textures_.end()) return it->second;
        GpuTexture t;
        // The part before the last '#' is the model's path, while the image is looked up by the
        // full name. Without a model the entry stays white and nothing is logged here.
        if (const std::size_t hash = name.rfind('#'); hash != std::string::npos) {
            // An image inside a model file.
            const auto model = world.assets().Load<Model>(name.substr(0, hash));
            if (const ModelImage* image = model ? model->FindImage(name) : nullptr) {
                UploadTexture(t, image->width, image->height, image->rgba.data());
            } else if (model) {
                world.log().Error(name + ": no such image in the model; drawing it white");
            }
            return textures_.emplace(name, t).first->second;
        }
        const std::string file = world.assets().Resolve(name).string();
        std::filesystem::path checked;
        // A name the assets refuse is logged with the reason given and remembered as white, before
        // any attempt to decode it.
        if (std::string refused; !world.assets().ResolveFile(name, checked, refused)) {
            world.log().Error(refused + "; drawing it white");
            return textures_.emplace(name, t).first->second;
        }
        int w = 0, h = 0, channels = 0;
        // The final 4 asks for RGBA whatever the file holds, matching the layout UploadTexture
        // expects.
        if (stbi_uc* px = stbi_load(file.c_str(), &w, &h, &channels, 4)) {
            UploadTexture(t, w, h, px);
            stbi_image_free(px);
        } else {
            world.log().Error(file + ": cannot read the texture (" + (stbi_failure_reason() ? stbi_failure_reason() : "unknown") +
                              "); drawing it white");
        }
        return textures_.emplace(name, t).first->second;
    }

    // Leaves the new texture bound on the active unit, so callers bind the one they want to draw
    // with after calling Texture.
    void UploadTexture(GpuTexture& t, int w, int h, const std::uint8_t* px) {
        glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glGenerateMipmap(GL_TEXTURE_2D);
        SetSampler(GL_LINEAR_MIPMAP_LINEAR, GL_REPEAT);
        // Looks at the alpha bytes only, at 3, 7, 11 and so on, up to the first below 255. One
        // such texel is enough to send everything drawn with this picture through the blended
        // pass.
        for (std::size_t i = 3; i < static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4; i += 4)
            if (px[i] < 255) {
                t.translucent = true;
                break;
            }
    }

    void GatherTerrain(World& world, RenderedComponents& found, const RenderQuality& quality) {
        for (TerrainTile* tile : found.tiles()) {
            if (!tile->isActiveAndEnabled() || !tile->terrainData || !tile->terrainData->prepared()) continue;
            const Bounds b = tile->worldBounds();
            // The viewer clamped into the box gives its nearest point: for a box from x = 0 to 100
            // and a viewer at 130 that is 100, hence 30 m. From inside the box the distance is 0.
            // The other gathering methods measure the same way.
            const Vector3 nearest = Max(b.min(), Min(b.max(), view_.position));
            if (Distance(nearest, view_.position) > quality.drawDistance) continue;
            // Not a reason to skip the tile yet, because chunks behind the camera can still throw
            // shadows into the view.
            const bool visible = InFrustum(b);
            TerrainEntry& e = terrain_[tile];
            e.lastSeen = frame_;
            const TerrainData& d = *tile->terrainData;
            // Repaints are looked for every 15 frames; heights and holes count their changes.
            const bool checkAlpha = e.data != &d || frame_ % 15 == 0;
            // Between checks the stored sum is used, which compares equal below and so triggers
            // nothing.
            const std::uint64_t alphaSum = checkAlpha ? AlphaChecksum(d) : e.alphaSum;
            bool rebuilt = false;
            if (e.data != &d || alphaSum != e.alphaSum || e.heights != d.heightsVersion() || e.holes != d.holesVersion() ||
                e.layers != d.alphamapLayers() || e.cells != quality.terrainCells) {
                TerrainMeshSettings settings;
                settings.maxCellsPerSide = quality.terrainCells;
                // On failure the stored versions are left alone, so building is tried again on the
                // next frame.
                if (!BuildTerrainMesh(*tile, settings, *e.mesh, e.layout, terrainScratch_)) continue;
                e.data = &d;
                e.heights = d.heightsVersion();
                e.holes = d.holesVersion();
                e.layers = d.alphamapLayers();
                e.cells = quality.terrainCells;
                e.alphaSum = alphaSum;
                rebuilt = true;
            }
            const GpuMesh* gpu = Upload(e.mesh);
            if (!gpu) continue;
            // The textures depend on the same state as the mesh, so they are prepared again only
            // after a rebuild.
            if (rebuilt) e.textures.Prepare(world, d, tile->GetPosition(), layerImages_);
            // Chunk by chunk: those out of the view and past the draw distance are left out, the
            // others drawn at the level their distance asks for. Near chunks cast shadows.
            const Vector3 origin = tile->GetPosition();
            const Matrix4x4 model = Matrix4x4::Translate(origin);
            for (int c = 0; c < e.layout.chunkCount(); ++c) {
                const Bounds& local = e.layout.chunkBounds[static_cast<std::size_t>(c)];
                const Bounds chunk(local.center + origin, local.size());
                const float distance = Distance(Max(chunk.min(), Min(chunk.max(), view_.position)), view_.position);
                if (distance > quality.drawDistance) continue;
                const bool inView = visible && InFrustum(chunk);
                // Decided by distance alone, since a chunk outside the view may cast into it.
                const bool casts = quality.shadows && distance < shadowReach_;
                if (!inView && !casts) continue;
                // All levels of a chunk are index ranges of the one uploaded mesh, so changing the
                // level of detail costs no upload.
                const SubMesh range = e.layout.range(c, TerrainLodLevel(distance, quality.terrainLodDistance, e.layout.levels));
                DrawItem item{gpu, &e, range, casts ? range : SubMesh{}, model, Color::White(), whiteTexture_, casts, true,
                              Distance(chunk.center, view_.position), DrawKind::Terrain};
                // Kept for the shadow pass only; DrawItemNow skips it.
                if (!inView) item.color.a = -1;
                opaque_.push_back(item);
            }
        }
        if (frame_ % 120 != 0) return;
        for (auto it = terrain_.begin(); it != terrain_.end();) {
            // Swept every 120 frames, so a tile goes 121 to 240 frames after it was last near
            // enough. Its textures are GL objects and are released by hand while the context is
            // current.
            if (frame_ - it->second.lastSeen > 120) {
                it->second.textures.Release();
                it = terrain_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Grass of the tiles' detail layers near the viewer, rebuilt when the layers change or the
    // viewer has moved a quarter of the grass distance.
    void GatherGrass(RenderedComponents& found, const RenderQuality& quality) {
        for (TerrainTile* tile : found.tiles()) {
            if (!tile->isActiveAndEnabled() || !tile->terrainData || tile->terrainData->detailPrototypes.empty()) continue;
            const Bounds b = tile->worldBounds();
            const Vector3 nearest = Max(b.min(), Min(b.max(), view_.position));
            // Only tiles whose nearest point is within the grass distance are considered, so most
            // of a large terrain costs nothing here.
            if (Distance(nearest, view_.position) > quality.grassDistance) continue;
            GrassEntry& g = grass_[tile];
            g.lastSeen = frame_;
            const TerrainData& d = *tile->terrainData;
            // Also rebuilt when the quality's cell step changes. With a grass distance of 80 m, a
            // viewer who has walked more than 20 m since the last build gets a new patch.
            if (g.details != d.detailsVersion() || g.heights != d.heightsVersion() || g.step != quality.grassCellStep ||
                Distance(g.viewer, view_.position) > quality.grassDistance * 0.25f) {
                GrassSettings settings;
                settings.cellStep = quality.grassCellStep;
                settings.drawDistance = quality.grassDistance;
                BuildGrassMesh(*tile, settings, view_.position, *g.mesh);
                g.details = d.detailsVersion();
                g.heights = d.heightsVersion();
                g.step = quality.grassCellStep;
                g.viewer = view_.position;
            }
            const GpuMesh* gpu = Upload(g.mesh);
            // The view is tested after building, so turning the camera does not trigger a build.
            if (!gpu || !InFrustum(b)) continue;
            // The whole mesh in one draw. Grass casts no shadows, so its shadow range is empty.
            opaque_.push_back(DrawItem{gpu, nullptr, {0, gpu->indexCount}, {0, 0}, Matrix4x4::Translate(tile->GetPosition()),
                                       Color::White(), whiteTexture_, false, true, Distance(b.center, view_.position),
                                       DrawKind::Grass});
        }
        // Grass of tiles out of reach for a while (or gone) is dropped.
        if (frame_ % 120 != 0) return;
        // Erasing the entry drops the mesh, and its buffers go at the next sweep of dead meshes.
        std::erase_if(grass_, [this](const auto& entry) { return frame_ - entry.second.lastSeen > 120; });
    }

    // One draw item a sub-mesh, with the sub-mesh's material (sub-meshes past the end of the
    // list take its last one); the first sub-mesh casts the whole mesh's shadow.
    void PushSubMeshes(World& world, const GpuMesh& gpu, const Mesh& mesh,
                       const std::vector<std::shared_ptr<RenderMaterial>>& materials, const Matrix4x4& model,
                       bool castShadows, bool receiveShadows, bool visible, float centreDistance,
                       DrawKind kind = DrawKind::Mesh) {
        // Turns true at the first sub-mesh with triangles. Its item carries the whole index range
        // for the shadow pass, so a model of three sub-meshes is drawn into the map once and not
        // three times.
        bool shadowDrawn = false;
        for (int s = 0; s < mesh.subMeshCount(); ++s) {
            const SubMesh range = mesh.subMesh(s);
            if (range.indexCount == 0) continue;
            // With two materials, sub-mesh 3 takes index min(3, 1) = 1. An empty list or a null
            // entry means white without a picture.
            const RenderMaterial* m =
                materials.empty() ? nullptr : materials[static_cast<std::size_t>(std::min<int>(s, static_cast<int>(materials.size()) - 1))].get();
            Color color = m ? m->color : Color::White();
            GLuint texture = whiteTexture_;
            // Any of three sources makes an item translucent: a vertex colour, the material's
            // colour or, further down, a texel of its picture.
            bool translucent = gpu.translucent || color.a < 0.999f;
            if (m && !m->mainTexture.empty()) {
                const GpuTexture& t = Texture(world, m->mainTexture);
                if (t.id) texture = t.id;
                translucent = translucent || t.translucent;
            }
            const SubMesh shadow = shadowDrawn ? SubMesh{} : SubMesh{0, gpu.indexCount};
            shadowDrawn = true;
            DrawItem item{&gpu, nullptr, range, shadow, model, color, texture, castShadows, receiveShadows, centreDistance, kind};
            // Set after translucency was decided, because the negative alpha would otherwise count
            // as see-through.
            if (!visible) item.color.a = -1;  // casts a shadow into the view but is not drawn itself
            (translucent ? translucent_ : opaque_).push_back(item);
        }
    }

    // The trees of the tiles within the quality's tree distance, square by square: as meshes
    // nearer than the impostor distance, as impostors beyond it. Built again when the tile's
    // trees change (looked for every 15 frames).
    void GatherTrees(World& world, RenderedComponents& found, const RenderQuality& quality) {
        for (TerrainTile* tile : found.tiles()) {
            if (!tile->isActiveAndEnabled() || !tile->terrainData) continue;
            // Looked up without creating, so tiles that never had trees get no entry. A tile that
            // lost its trees still has one and goes on, so that its old squares are rebuilt away.
            TreeEntry* t = nullptr;
            if (auto it = trees_.find(tile); it != trees_.end()) t = &it->second;
            if (tile->terrainData->treeInstances.empty() && !t) continue;
            const Bounds b = tile->worldBounds();
            const Vector3 nearest = Max(b.min(), Min(b.max(), view_.position));
            if (Distance(nearest, view_.position) > quality.treeDistance) continue;
            if (!t) t = &trees_[tile];
            if (t->key == 0 || frame_ % 15 == 0) {
                // Computed every 15 frames rather than each frame; an unchanged key leaves the
                // squares as they are.
                const std::uint64_t key = TreeBatchKey(*tile);
                if (key != t->key) {
                    BuildTreeCells(*tile, *t);
                    t->key = key;
                }
            }
            const Vector3 origin = tile->GetPosition();
            const Matrix4x4 model = Matrix4x4::Translate(origin);
            const TerrainData& d = *tile->terrainData;
            for (TreeCell& cell : t->cells) {
                const Bounds bounds(cell.bounds.center + origin, cell.bounds.size());
                const float distance = Distance(Max(bounds.min(), Min(bounds.max(), view_.position)), view_.position);
                if (distance > quality.treeDistance) continue;
                const bool inView = InFrustum(bounds);
                const float centre = Distance(bounds.center, view_.position);
                // Decided by the nearest point of the square, so no tree closer than the impostor
                // distance is shown as a picture.
                if (distance < quality.treeImpostorDistance) {
                    const bool casts = quality.shadows && distance < shadowReach_;
                    if (!inView && !casts) continue;
                    if (const GpuMesh* gpu = Upload(cell.meshes))
                        PushSubMeshes(world, *gpu, *cell.meshes, cell.meshes->materials, model, casts, true, inView, centre,
                                      DrawKind::Tree);
                    // The square is done as meshes; going on would draw its impostors as well.
                    continue;
                }
                if (!inView) continue;  // far: too far for the shadow map as well
                const GpuMesh* gpu = Upload(cell.impostors);
                if (!gpu) continue;
                // Each impostor sub-mesh belongs to one prototype and needs that prototype's
                // picture, so each becomes an item of its own.
                for (int s = 0; s < cell.impostors->subMeshCount(); ++s) {
                    const int prototype = cell.impostorPrototypes[static_cast<std::size_t>(s)];
                    // On first use this draws into a framebuffer of its own in the middle of
                    // gathering. That is harmless because the shadow and scene passes set their
                    // framebuffer, viewport and state afterwards.
                    const GLuint picture = ImpostorPictureOf(world, TreeArtOf(d.treePrototypes[static_cast<std::size_t>(prototype)]));
                    // Cutting fragments at alpha 0.5 gives leaves their outline without blending,
                    // so impostors go into the opaque list and need no sorting.
                    opaque_.push_back(DrawItem{gpu, nullptr, cell.impostors->subMesh(s), {}, model, Color::White(), picture, false,
                                               true, centre, DrawKind::Impostor, 0.5f});
                }
            }
        }
    }

    // Cuts the tile's trees into squares and builds each square's batch and impostors.
    static void BuildTreeCells(const TerrainTile& tile, TreeEntry& entry) {
        const TerrainData& d = *tile.terrainData;
        // The nearest whole number of squares a side, at least one. A 1000 m tile gives 1000 / 64
        // = 15.6, so 16 squares of 62.5 m.
        const int side = std::max(1, static_cast<int>(std::lround(std::max(d.size.x, d.size.z) / kTreeCellSize)));
        std::vector<std::vector<int>> members(static_cast<std::size_t>(side * side));
        for (std::size_t i = 0; i < d.treeInstances.size(); ++i) {
            const Vector3 p = d.treeInstances[i].position;
            // Tree positions are fractions of the tile. With 16 squares, x = 0.5 falls in column
            // 8; x = 1 would give 16 and is held at 15, the last one.
            const int cx = std::clamp(static_cast<int>(p.x * static_cast<float>(side)), 0, side - 1);
            const int cz = std::clamp(static_cast<int>(p.z * static_cast<float>(side)), 0, side - 1);
            members[static_cast<std::size_t>(cz * side + cx)].push_back(static_cast<int>(i));
        }
        entry.cells.clear();
        for (const std::vector<int>& list : members) {
            if (list.empty()) continue;
            TreeCell& cell = entry.cells.emplace_back();
            // A square whose trees yield nothing to draw is taken out again, so each kept cell has
            // a mesh.
            if (BuildTreeBatch(tile, list, *cell.meshes) == 0) {
                entry.cells.pop_back();
                continue;
            }
            BuildTreeImpostors(tile, list, *cell.impostors, cell.impostorPrototypes);
            // The mesh's box serves for both forms when distance and visibility are tested.
            cell.bounds = cell.meshes->bounds();
        }
    }

    // The impostor picture of a tree prototype (see tree_impostors.hpp), drawn on first use
    // without fog (the quads are fogged where they stand) and lit by the scene's light through
    // the tree's own normals, divided by the light the quads' upright normals will get, so
    // that the drawn impostor comes out lit as the mesh would be.
    GLuint ImpostorPictureOf(World& world, const TreePrototypeArt& art) {
        // Redrawn only if the mesh changed, or if its address now belongs to another mesh. The
        // same texture name is reused.
        ImpostorPicture& picture = impostors_[art.mesh.get()];
        if (picture.texture && !picture.owner.expired() && picture.changeCount == art.mesh->changeCount()) return picture.texture;
        const GpuMesh* gpu = Upload(art.mesh);
        if (!picture.texture) glGenTextures(1, &picture.texture);
        picture.owner = art.mesh;
        picture.changeCount = art.mesh->changeCount();
        constexpr int side = kImpostorPictureSide;
        // Unit 0 stays active throughout, as the material pictures below are bound to it.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, picture.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        GLuint fbo = 0, depth = 0;
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, side, side);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture.texture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        // Foliage-dark where nothing is drawn, so the mip levels' edges do not darken or glow.
        glClearColor(0.18f, 0.24f, 0.12f, 0);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (gpu) {
            // State is set in full here, because this can run before DrawMeshes has set any of it.
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            glFrontFace(GL_CW);
            glDisable(GL_BLEND);
            glUseProgram(meshProgram_);
            // The mesh is drawn in its own space, so the model and normal matrices change nothing.
            const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
            glUniformMatrix4fv(mu_.model, 1, GL_FALSE, GlMat4(Matrix4x4::Identity()).v);
            glUniformMatrix3fv(mu_.normalMatrix, 1, GL_FALSE, identity);
            const Vector3 toLight = look.lightDirection.SqrLength() > 0 ? -look.lightDirection.Normalized() : Vector3{0, 1, 0};
            // With the light's y at 0.8 and ambient 0.4, onQuads is 0.4 + 0.6 x 0.8 = 0.88; the
            // light is divided by 0.8 and the ambient by 0.88. The floor of 0.2 keeps a low or
            // upward-shining light from blowing up the division.
            const float up = std::max(toLight.y, 0.2f), onQuads = look.ambient + (1 - look.ambient) * up;
            glUniform3f(mu_.toLight, toLight.x, toLight.y, toLight.z);
            glUniform3f(mu_.lightColor, look.lightColor.r / up, look.lightColor.g / up, look.lightColor.b / up);
            glUniform1f(mu_.ambient, look.ambient / onQuads);
            // Fog that starts this far away does not touch the picture.
            glUniform2f(mu_.fogRange, 1e9f, 2e9f);
            glUniform1i(mu_.shadows, 0);
            // The picture keeps its alpha as drawn; the cut is made later on the quads.
            glUniform1f(mu_.alphaCut, 0);
            glUniform1i(mu_.texture, 0);
            // The program is shared with terrain, so its terrain paths are switched off.
            glUniform1i(tu_.terrain, 0);
            glUniform1i(tu_.layerCount, 0);
            const ImpostorFrame f = ImpostorFrameOf(*art.mesh);
            const Bounds& b = art.mesh->bounds();
            const float half = f.width / 2;
            for (int view = 0; view < 2; ++view) {
                RenderView eye;
                Matrix4x4 projection;
                if (view == 0) {  // from the side, looking along +z
                    // One metre in front of the box, with a depth range two metres longer than it:
                    // a mesh 4 m deep lies between 1 and 5 m of a 6 m range, clear of both clip
                    // planes.
                    eye.position = {f.center.x, 0, b.min().z - 1};
                    projection = OrthographicMatrix(-half, half, f.bottom, f.top, 0.01f, b.size().z + 2);
                } else {  // from above, +x right and +z up
                    // One metre above the top, turned to look straight down, with the same spare
                    // metre at each end of the depth range.
                    eye.position = {f.center.x, f.top + 1, f.center.z};
                    eye.rotation = Quaternion::Euler(90, 0, 0);
                    projection = OrthographicMatrix(-half, half, -half, half, 0.01f, f.top - f.bottom + 2);
                }
                // The side view fills pixels 0 to 127 across and the top view 128 to 255, both at
                // the full height of 256.
                glViewport(view * side / 2, 0, side / 2, side);
                glUniformMatrix4fv(mu_.viewProj, 1, GL_FALSE, GlMat4(projection * ViewMatrix(eye)).v);
                glBindVertexArray(gpu->vao);
                const auto& materials = *art.materials;
                for (int s = 0; s < art.mesh->subMeshCount(); ++s) {
                    const SubMesh range = art.mesh->subMesh(s);
                    if (range.indexCount == 0) continue;
                    const RenderMaterial* m = materials.empty()
                        ? nullptr
                        : materials[static_cast<std::size_t>(std::min<int>(s, static_cast<int>(materials.size()) - 1))].get();
                    const Color c = m ? m->color : Color::White();
                    GLuint texture = whiteTexture_;
                    if (m && !m->mainTexture.empty())
                        if (const GpuTexture& t = Texture(world, m->mainTexture); t.id) texture = t.id;
                    // Alpha is fixed at 1 whatever the material says.
                    glUniform4f(mu_.color, c.r, c.g, c.b, 1);
                    glBindTexture(GL_TEXTURE_2D, texture);
                    DrawRange(range);
                }
            }
            glBindVertexArray(0);
        }
        // The framebuffer was only needed for this drawing. Render binds the one it wants before
        // each pass.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &depth);
        // Bound again because the material pictures replaced it on this unit; the mip levels would
        // otherwise be made for the last of those.
        glBindTexture(GL_TEXTURE_2D, picture.texture);
        glGenerateMipmap(GL_TEXTURE_2D);
        SetSampler(GL_LINEAR_MIPMAP_LINEAR, GL_CLAMP_TO_EDGE);
        return picture.texture;
    }

    // The stand-in shape of a collider in world space, or false for kinds not drawn.
    bool ColliderShape(const Collider& c, const GpuMesh*& mesh, Matrix4x4& model) {
        const Matrix4x4& toWorld = c.transform().localToWorldMatrix();
        const ColliderKind kind = c.kind();
        if (kind == ColliderKind::Box) {
            const auto* box = static_cast<const BoxCollider*>(&c);
            mesh = Upload(cube_);
            // The cube is 1 m across, so the size serves directly as its scale. Read from the
            // right: scaled, moved to the collider's centre, then taken into the world by its
            // transform.
            model = toWorld * Matrix4x4::Translate(box->center) * Matrix4x4::Scale(box->size);
        } else if (kind == ColliderKind::Sphere) {
            const auto* sphere = static_cast<const SphereCollider*>(&c);
            mesh = Upload(sphere_);
            const float d = sphere->radius * 2;
            model = toWorld * Matrix4x4::Translate(sphere->center) * Matrix4x4::Scale({d, d, d});
        } else if (kind == ColliderKind::Capsule) {
            const auto* capsule = static_cast<const CapsuleCollider*>(&c);
            // A capsule as the ellipsoid through its ends.
            mesh = Upload(sphere_);
            const float d = capsule->radius * 2;
            Vector3 s{d, d, d};
            // A capsule is never shorter than its own diameter. Radius 0.5 and height 2 along axis
            // 1 give the scale (1, 2, 1); height 0.5 would give a plain sphere.
            const float length = std::max(capsule->height, d);
            if (capsule->axis() == 0) s.x = length;
            if (capsule->axis() == 1) s.y = length;
            if (capsule->axis() == 2) s.z = length;
            model = toWorld * Matrix4x4::Translate(capsule->center) * Matrix4x4::Scale(s);
        } else {
            return false;
        }
        return mesh != nullptr;
    }

    void GatherColliders(RenderedComponents& found, float drawDistance) {
        for (const RenderedComponents::ColliderEntry& entry : found.colliders()) {
            Collider* c = entry.collider;
            // Triggers are left out because they are not solid things to be seen.
            if (!c->isActiveAndEnabled() || c->isTrigger) continue;
            if (entry.renderer && entry.renderer->isActiveAndEnabled() && entry.filter && entry.filter->sharedMesh &&
                !entry.filter->sharedMesh->triangles().empty())
                continue;
            const Bounds b = c->bounds();
            const Vector3 nearest = Max(b.min(), Min(b.max(), view_.position));
            if (Distance(nearest, view_.position) > drawDistance) continue;
            const bool visible = InFrustum(b);
            const GpuMesh* mesh = nullptr;
            Matrix4x4 model;
            if (!ColliderShape(*c, mesh, model)) continue;
            // The colour tells moving colliders from fixed ones, and both kinds cast shadows.
            DrawItem item{mesh, nullptr, {0, mesh->indexCount}, {0, mesh->indexCount}, model, entry.moving ? look.movingColliderColor : look.staticColliderColor,
                          whiteTexture_, true, true, Distance(b.center, view_.position)};
            if (!visible) item.color.a = -1;
            opaque_.push_back(item);
        }
    }

    void Gather(World& world, RenderedComponents& found, const RenderQuality& quality) {
        const float drawDistance = quality.drawDistance;
        // Clearing keeps the storage, so steady frames allocate nothing for the lists.
        opaque_.clear();
        translucent_.clear();
        GatherTerrain(world, found, quality);
        GatherGrass(found, quality);
        GatherTrees(world, found, quality);
        if (look.drawColliders) GatherColliders(found, drawDistance);
        for (const RenderedComponents::MeshEntry& entry : found.meshes()) {
            MeshRenderer* r = entry.renderer;
            if (!r->isActiveAndEnabled()) continue;
            const MeshFilter* filter = entry.filter;
            if (!filter || !filter->sharedMesh || filter->sharedMesh->triangles().empty()) continue;
            const Bounds b = r->bounds();
            const Vector3 nearest = Max(b.min(), Min(b.max(), view_.position));
            const float distance = Distance(nearest, view_.position);
            if (distance > drawDistance) continue;
            const bool visible = InFrustum(b);
            // Out of view and casting nothing, so it cannot affect the picture.
            if (!visible && !r->castShadows) continue;
            const std::vector<std::shared_ptr<Mesh>>& finer = filter->sharedMesh->detailLevels;
            // Detail 0 is the shared mesh itself and n is entry n - 1 of its finer meshes. A
            // quality asking for 2 where there is one finer mesh gets level 1, which is entry 0.
            const int level = std::min(quality.meshDetail, static_cast<int>(finer.size()));
            const std::shared_ptr<Mesh>& drawn = level > 0 ? finer[static_cast<std::size_t>(level - 1)] : filter->sharedMesh;
            // A finer level may be an empty pointer; the renderer is then skipped for this frame.
            if (!drawn) continue;
            const GpuMesh* gpu = Upload(drawn);
            if (!gpu) continue;
            // The renderer's own materials, else those the mesh file gave.
            const auto& materials = r->sharedMaterials.empty() ? drawn->materials : r->sharedMaterials;
            PushSubMeshes(world, *gpu, *drawn, materials, r->transform().localToWorldMatrix(), r->castShadows,
                          r->receiveShadows, visible, Distance(b.center, view_.position));
        }
        // Back to front for blending; insertion sort keeps this free of temporary buffers.
        for (std::size_t i = 1; i < translucent_.size(); ++i)
            for (std::size_t j = i; j > 0 && translucent_[j - 1].distance < translucent_[j].distance; --j)
                std::swap(translucent_[j - 1], translucent_[j]);
    }

    // Draws the depth of all casters as the light sees them. It leaves the matrix in
    // lightViewProj_, which DrawMeshes hands to the shader to look the map up.
    void DrawShadowMap(int size, float range) {
        // The texture is made on first use and given new storage only when the quality asks for
        // another size.
        if (size != shadowSize_) {
            if (!shadowTexture_) glGenTextures(1, &shadowTexture_);
            if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
            glBindTexture(GL_TEXTURE_2D, shadowTexture_);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
            SetSampler(GL_LINEAR, GL_CLAMP_TO_EDGE);
            // Sampling returns the result of a depth comparison instead of the depth, and with
            // linear filtering the results of neighbouring texels are blended, which softens the
            // edges.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
            const GLenum none = GL_NONE;
            // The framebuffer has only a depth attachment, so colour output is switched off.
            glDrawBuffers(1, &none);
            glReadBuffer(GL_NONE);
            shadowSize_ = size;
        }
        // An orthographic box along the light around the part of the view nearest the camera.
        const Vector3 dir = look.lightDirection.SqrLength() > 0 ? look.lightDirection.Normalized() : Vector3{0, -1, 0};
        const Vector3 forward = view_.rotation * Vector3::Forward();
        // For a range of 80 m the box is centred 32 m ahead and reaches 48 m each way. With the
        // light straight overhead and a level view it covers from 16 m behind the camera to 80 m
        // in front.
        const Vector3 centre = view_.position + forward * (range * 0.4f);
        const float depth = 400;
        RenderView light;
        // The light's viewpoint is set back half the depth, 200 m, so casters up to that far
        // towards the light are still inside the box.
        light.position = centre - dir * (depth * 0.5f);
        // The up direction must not run along the view direction, so a nearly vertical light uses
        // forward instead.
        light.rotation = Quaternion::LookRotation(dir, std::fabs(dir.y) > 0.99f ? Vector3::Forward() : Vector3::Up());
        const float half = range * 0.6f;
        lightViewProj_ = OrthographicMatrix(-half, half, -half, half, 0.1f, depth) * ViewMatrix(light);

        // The map is a target now, not a source.
        glActiveTexture(GL_TEXTURE1);
        // A texture that is still bound for sampling while being drawn into gives undefined
        // results, so last frame's binding is removed.
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glViewport(0, 0, size, size);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // Both sides of a surface cast, so open or single-sided shapes throw a shadow whichever
        // way they face the light.
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depths slightly away from the light, so that lit surfaces do not shade
        // themselves in stripes.
        glPolygonOffset(2.0f, 4.0f);
        glUseProgram(shadowProgram_);
        glUniformMatrix4fv(su_.lightViewProj, 1, GL_FALSE, GlMat4(lightViewProj_).v);
        // Translucent items cast full shadows as well. Items hidden from the camera are included
        // here.
        for (const std::vector<DrawItem>* list : {&opaque_, &translucent_})
            for (const DrawItem& item : *list) {
                if (!item.castShadows || item.shadowRange.indexCount == 0) continue;
                glUniformMatrix4fv(su_.model, 1, GL_FALSE, GlMat4(item.model).v);
                glBindVertexArray(item.mesh->vao);
                DrawRange(item.shadowRange);
                ++stats_.drawCalls;
                stats_.shadowTriangles += item.shadowRange.indexCount / 3;
            }
        // The offset must not carry over into the scene, where it would shift the meshes' depths.
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindVertexArray(0);
    }

    void DrawSky() {
        // Drawn first, without testing or writing depth, so the buffer stays cleared and whatever
        // follows covers the sky.
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glUseProgram(skyProgram_);
        // Takes points on the screen back into the world, from which the direction of view can be
        // found.
        glUniformMatrix4fv(sky_.inverseViewProj, 1, GL_FALSE, GlMat4(viewProj_.Inverse()).v);
        glUniform3f(sky_.cameraPosition, view_.position.x, view_.position.y, view_.position.z);
        glUniform3f(sky_.top, look.skyTop.r, look.skyTop.g, look.skyTop.b);
        glUniform3f(sky_.horizon, look.skyHorizon.r, look.skyHorizon.g, look.skyHorizon.b);
        glUniform3f(sky_.haze, look.groundHaze.r, look.groundHaze.g, look.groundHaze.b);
        glBindVertexArray(emptyVao_);
        // Three vertices without any buffer; the vertex shader has to place them itself.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats_.drawCalls;
    }

    void DrawMeshes(bool shadows, float farClip) {
        // The sky and shadow passes left depth testing and culling in other states, so all that
        // matters is set again.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);  // clockwise front faces, as the engine's meshes are wound
        glUseProgram(meshProgram_);
        glUniformMatrix4fv(mu_.viewProj, 1, GL_FALSE, GlMat4(viewProj_).v);
        glUniformMatrix4fv(mu_.lightViewProj, 1, GL_FALSE, GlMat4(lightViewProj_).v);
        const Vector3 toLight = look.lightDirection.SqrLength() > 0 ? -look.lightDirection.Normalized() : Vector3{0, 1, 0};
        glUniform3f(mu_.toLight, toLight.x, toLight.y, toLight.z);
        glUniform3f(mu_.lightColor, look.lightColor.r, look.lightColor.g, look.lightColor.b);
        glUniform1f(mu_.ambient, look.ambient);
        glUniform3f(mu_.cameraPosition, view_.position.x, view_.position.y, view_.position.z);
        glUniform3f(mu_.fogColor, look.skyHorizon.r, look.skyHorizon.g, look.skyHorizon.b);
        // Fog begins at 60 % of the far distance and is full at the far plane: with 200 m, from
        // 120 to 200. Objects fade out before they are clipped.
        glUniform2f(mu_.fogRange, farClip * 0.6f, farClip);
        glUniform1i(mu_.texture, 0);
        glUniform1i(mu_.shadowMap, 1);
        glUniform1i(tu_.splat, TerrainLayerTextures::kSplatUnit);
        glUniform1i(tu_.layers, TerrainLayerTextures::kLayersUnit);
        glUniform1i(tu_.holes, TerrainLayerTextures::kHolesUnit);
        glUniform1i(tu_.terrain, 0);
        glUniform1i(tu_.layerCount, 0);
        // Has to agree with the two uniforms just set to 0. DrawItemNow compares against it and
        // would otherwise skip a bind that is needed.
        boundTerrain_ = nullptr;
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadows ? shadowTexture_ : 0);
        // Item textures are bound to whichever unit is active, so unit 0 has to be the one left
        // selected.
        glActiveTexture(GL_TEXTURE0);

        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        // Opaque items need no order, as the depth buffer sorts them out.
        for (const DrawItem& item : opaque_) DrawItemNow(item, shadows);
        glEnable(GL_BLEND);
        // Alpha has factors of its own so that the target stays opaque: 0.5 over 1 gives 0.5 + 1 x
        // 0.5 = 1, where the colour factors would give 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Translucent items are still hidden by opaque ones but write no depth, so one does not
        // blot out another behind it.
        glDepthMask(GL_FALSE);
        for (const DrawItem& item : translucent_) DrawItemNow(item, shadows);
        glDepthMask(GL_TRUE);
        glBindVertexArray(0);
    }

    // A terrain tile's holes and layer textures, or back to plain materials for null.
    void BindTerrain(const TerrainEntry* t) {
        // Remembered so that a run of chunks from one tile binds its textures only once.
        boundTerrain_ = t;
        if (t) {
            t->textures.Bind(tu_);
        } else {
            glUniform1i(tu_.terrain, 0);
            glUniform1i(tu_.layerCount, 0);
        }
    }

    void DrawItemNow(const DrawItem& item, bool shadows) {
        // Items marked as shadow casters only end here, before anything is set or counted.
        if (item.color.a < 0) return;
        float normal[9];
        NormalMatrix(item.model, normal);
        glUniformMatrix4fv(mu_.model, 1, GL_FALSE, GlMat4(item.model).v);
        glUniformMatrix3fv(mu_.normalMatrix, 1, GL_FALSE, normal);
        glUniform4f(mu_.color, item.color.r, item.color.g, item.color.b, item.color.a);
        // Shadows need both the pass to have a map and the item to accept them.
        glUniform1i(mu_.shadows, shadows && item.receiveShadows ? 1 : 0);
        glUniform1f(mu_.alphaCut, item.alphaCut);
        if (item.terrain != boundTerrain_) BindTerrain(item.terrain);
        // Comes after BindTerrain, which may have touched other units; unit 0 has to be active at
        // this point.
        glBindTexture(GL_TEXTURE_2D, item.texture);
        glBindVertexArray(item.mesh->vao);
        DrawRange(item.range);
        ++stats_.drawCalls;
        const int triangles = item.range.indexCount / 3;
        stats_.triangles += triangles;
        // Plain meshes have no count of their own and appear only in the total, which includes all
        // kinds.
        switch (item.kind) {
            case DrawKind::Terrain: stats_.terrainTriangles += triangles; break;
            case DrawKind::Tree: stats_.treeTriangles += triangles; break;
            case DrawKind::Impostor: stats_.impostorTriangles += triangles; break;
            case DrawKind::Grass: stats_.grassTriangles += triangles; break;
            case DrawKind::Mesh: break;
        }
    }

    static void DrawRange(SubMesh range) {
        // The vertex array must be bound already. GL takes the start as an offset in bytes: index
        // 300 begins at 1200. The indices are stored as int, which reads the same as unsigned for
        // values from 0 up.
        glDrawElements(GL_TRIANGLES, range.indexCount, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<std::uintptr_t>(range.indexStart) * sizeof(int)));
    }

    void DrawParticles(RenderedComponents& found) {
        particleVertices_.clear();
        // The camera's own right and up axes, so each particle's square faces the viewer.
        const Vector3 right = view_.rotation * Vector3::Right();
        const Vector3 up = view_.rotation * Vector3::Up();
        for (ParticleSystem* ps : found.particleSystems()) {
            if (!ps->isActiveAndEnabled() || ps->particleCount() == 0) continue;
            const bool local = ps->simulationSpace == ParticleSimulationSpace::Local;
            const Matrix4x4& toWorld = ps->transform().localToWorldMatrix();
            for (const Particle& p : ps->particles()) {
                // Local particles follow the transform of their system; the others are in world
                // space already. The size is used as it is, without the transform's scale.
                const Vector3 c = local ? toWorld.MultiplyPoint3x4(p.position) : p.position;
                const Vector3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
                const Color32 col = ToColor32(p.color);
                const Vector3 corners[4] = {c - r - u, c + r - u, c + r + u, c - r + u};
                const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                // Two triangles for each square, with corners 0 and 2 used twice: six vertices a
                // particle, drawn without an index buffer.
                const int order[6] = {0, 1, 2, 0, 2, 3};
                for (int k : order) {
                    const Vector3& q = corners[k];
                    particleVertices_.push_back({{q.x, q.y, q.z}, {uvs[k][0], uvs[k][1]}, {col.r, col.g, col.b, col.a}});
                }
                ++stats_.particles;
            }
        }
        if (particleVertices_.empty()) return;
        glEnable(GL_DEPTH_TEST);
        // Tested against the scene but not written, so particles vanish behind meshes without
        // cutting into each other.
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(particleProgram_);
        glUniformMatrix4fv(particleViewProj_, 1, GL_FALSE, GlMat4(viewProj_).v);
        glBindVertexArray(particleVao_);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
        // The whole buffer is replaced each frame, which lets the driver hand out fresh memory
        // instead of waiting for the last frame's draw.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleVertices_.size() * sizeof(ParticleVertex)),
                     particleVertices_.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particleVertices_.size()));
        ++stats_.drawCalls;
        glBindVertexArray(0);
        // Put back for later passes and clears, which obey the mask.
        glDepthMask(GL_TRUE);
    }

    void DrawUi(World& world) {
        // Rebuilds the list of quads from the world each frame. A null font stands for a renderer
        // without text.
        ui_.Build(world, hasFont_ ? &font_ : nullptr);
        stats_.uiQuads = ui_.quadCount();
        if (ui_.vertices().empty()) return;
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(uiProgram_);
        // One unit is one target pixel, with the origin at the bottom left and y upwards.
        const Matrix4x4 projection =
            OrthographicMatrix(0, static_cast<float>(width_), 0, static_cast<float>(height_), -1, 1);
        glUniformMatrix4fv(uiProjection_, 1, GL_FALSE, GlMat4(projection).v);
        glUniform1i(uiTexture_, 0);
        glActiveTexture(GL_TEXTURE0);
        // A sampler object overrides the filtering and wrapping stored in the texture, so a
        // picture shared with a mesh keeps its repeat and mip levels there.
        glBindSampler(0, uiSampler_);
        glBindVertexArray(uiVao_);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui_.vertices().size() * sizeof(UiVertex)),
                     ui_.vertices().data(), GL_STREAM_DRAW);
        // Batches are drawn in list order, so later ones cover earlier ones.
        for (const UiBatch& b : ui_.batches()) {
            GLuint texture = whiteTexture_;
            if (b.font) {
                texture = fontTexture_;
            } else if (b.sprite) {
                // Loads on first use and binds while doing so, hence before the bind below.
                const GpuTexture& t = Texture(world, *b.sprite);
                if (t.id) texture = t.id;
            }
            glBindTexture(GL_TEXTURE_2D, texture);
            glDrawArrays(GL_TRIANGLES, b.firstVertex, b.vertexCount);
            ++stats_.drawCalls;
        }
        // Left in place, the sampler would go on overriding the textures of the meshes drawn on
        // unit 0 next frame.
        glBindSampler(0, 0);
        glBindVertexArray(0);
        glDisable(GL_BLEND);
    }

    // Null when the caller owns the context. As the first member it is destroyed last, after
    // everything that may hold GL names.
    std::unique_ptr<EglContext> context_;
    // True when the target framebuffer is the renderer's own and has to be created and deleted
    // here.
    bool offscreen_;
    std::string name_;
    int width_ = 1, height_ = 1, sceneWidth_ = 0, sceneHeight_ = 0;
    bool targetsDirty_ = true;
    std::uint64_t frame_ = 0;
    FrameStats stats_;

    GLuint meshProgram_ = 0, shadowProgram_ = 0, skyProgram_ = 0, particleProgram_ = 0, uiProgram_ = 0;
    GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0, targetFbo_ = 0, targetColor_ = 0;
    GLuint shadowFbo_ = 0, shadowTexture_ = 0;
    int shadowSize_ = 0;
    GLuint whiteTexture_ = 0, fontTexture_ = 0, uiSampler_ = 0;
    GLuint emptyVao_ = 0, particleVao_ = 0, particleVbo_ = 0, uiVao_ = 0, uiVbo_ = 0;

    RenderView view_;
    Matrix4x4 viewProj_, lightViewProj_;
    Plane planes_[6] = {};
    // Keyed by address, so an entry can outlive its mesh until the next sweep; the owner in it
    // tells.
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<std::string, GpuTexture> textures_;
    std::shared_ptr<Mesh> cube_ = MakeCubeMesh(), sphere_ = MakeSphereMesh(1, 16, 10);
    std::unordered_map<const TerrainTile*, TerrainEntry> terrain_;
    std::unordered_map<const TerrainTile*, GrassEntry> grass_;
    std::unordered_map<const TerrainTile*, TreeEntry> trees_;
    std::unordered_map<const Mesh*, ImpostorPicture> impostors_;
    // Working storage kept between calls, as are the other scratch vectors, so that rebuilding
    // does not allocate each time.
    TerrainMeshScratch terrainScratch_;
    TerrainLayerImages layerImages_;
    const TerrainEntry* boundTerrain_ = nullptr;
    float shadowReach_ = 0;
    std::vector<DrawItem> opaque_, translucent_;
    std::vector<MeshVertex> vertexScratch_;
    std::vector<Vector3> normalScratch_;
    std::vector<ParticleVertex> particleVertices_;
    FontAtlas font_;
    bool hasFont_ = false;
    UiDrawList ui_;
};

}  // namespace

// A context just created is current on this thread, so Init can use GL at once. If Init fails, the
// renderer's destructor frees what was made, and then the context goes too.
std::unique_ptr<SceneRenderer> SceneRenderer::CreateOffscreen(int width, int height, std::string& error) {
    auto context = EglContext::Create(error);
    if (!context) return nullptr;
    auto r = std::make_unique<GlSceneRenderer>(std::move(context), true);
    if (!r->Init(width, height, error)) return nullptr;
    return r;
}

// The caller's context has to be current here, at each later call that draws or reads, and at
// destruction, since the renderer has none to switch to. It draws into that context's default
// framebuffer.
std::unique_ptr<SceneRenderer> SceneRenderer::CreateForCurrentContext(int width, int height, std::string& error) {
    auto r = std::make_unique<GlSceneRenderer>(nullptr, false);
    if (!r->Init(width, height, error)) return nullptr;
    return r;
}

}  // namespace engine

#else  // no GLES in this build

namespace engine {

// Keeps callers linking in builds without GLES; they learn of it at run time through a null result
// and the message.
std::unique_ptr<SceneRenderer> SceneRenderer::CreateOffscreen(int, int, std::string& error) {
    error = "this build has no OpenGL ES (EGL and GLES were not found at configure time)";
    return nullptr;
}

std::unique_ptr<SceneRenderer> SceneRenderer::CreateForCurrentContext(int, int, std::string& error) {
    error = "this build has no OpenGL ES (EGL and GLES were not found at configure time)";
    return nullptr;
}

}  // namespace engine

#endif
