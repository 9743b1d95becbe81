#pragma once
// Draws a world with OpenGL ES 3.0: the sky, every live MeshRenderer (material colour and main
// texture, vertex colours with alpha, lit by one directional light with a shadow map), the
// terrain tiles from their height maps (layer colours and textures blended by the alpha maps,
// holes cut), the particle effects as camera-facing quads, and the UI canvases over the view.
// The view comes from FindRenderView; the world's quality level sets the resolution scale, the
// shadows, the draw distance and the terrain's level of detail. Either the renderer owns an offscreen context (EGL without a display, drawing
// into its own framebuffer) or it draws into the window whose context is current.
//
// Per-frame drawing allocates nothing once meshes and textures are on the GPU.
#include <memory>
#include <string>

#include "engine/core/color.hpp"
#include "engine/core/vector.hpp"
#include "engine/render/gl/frame_image.hpp"

namespace engine {

class World;

struct SceneLook {
    Color skyTop{0.33f, 0.55f, 0.86f};
    Color skyHorizon{0.75f, 0.85f, 0.95f};
    Color groundHaze{0.75f, 0.85f, 0.95f};  // below the horizon, where nothing is drawn (the fog colour)
    Vector3 lightDirection{-0.4f, -0.8f, 0.45f};  // the way the light travels
    Color lightColor{1.0f, 0.96f, 0.9f};
    float ambient = 0.38f;
    // Box, sphere and capsule colliders are drawn as their shapes (bodies that move in orange,
    // static ones in grey) unless a MeshRenderer with a mesh sits on their object or on their
    // rigid body's object, so scenes without art, or whose mesh files did not load, still show
    // the bike, the ragdoll and the ground.
    bool drawColliders = true;
    Color movingColliderColor{0.92f, 0.55f, 0.2f};
    Color staticColliderColor{0.62f, 0.62f, 0.64f};
};

// What the last frame drew. `triangles` counts the view's triangles (the software renderer's
// cost is about proportional to them); the parts below it say where they went. Triangles drawn
// into the shadow map are counted apart.
struct FrameStats {
    int drawCalls = 0;
    int triangles = 0;
    int terrainTriangles = 0;   // terrain chunks, skirts included
    int treeTriangles = 0;      // trees drawn as meshes
    int impostorTriangles = 0;  // trees drawn as crossed quads
    int grassTriangles = 0;
    int shadowTriangles = 0;
    int particles = 0;
    int uiQuads = 0;
};

class SceneRenderer {
public:
    // Its own offscreen context and a target of width x height pixels. Null with the reason in
    // `error` when no EGL device or GLES 3 context is available.
    static std::unique_ptr<SceneRenderer> CreateOffscreen(int width, int height, std::string& error);
    // Draws into the default framebuffer of the context current on this thread (a window's).
    static std::unique_ptr<SceneRenderer> CreateForCurrentContext(int width, int height, std::string& error);

    virtual ~SceneRenderer() = default;

    // The size of the picture; a window calls it when its drawable size changes.
    virtual void SetTargetSize(int width, int height) = 0;
    virtual int targetWidth() const = 0;
    virtual int targetHeight() const = 0;
    // Draws one frame of the world; false with the reason in `error` on a GL failure. It also
    // tells the world's UiScreen the target size, so the UI lays out for what is drawn.
    virtual bool Render(World& world, std::string& error) = 0;
    // The last frame drawn, rows from the top.
    virtual bool ReadPixels(FrameImage& out, std::string& error) = 0;
    // GL_RENDERER and GL_VERSION, e.g. "llvmpipe (LLVM 15.0.6, 256 bits); OpenGL ES 3.2 Mesa 22.3.6".
    virtual std::string rendererName() const = 0;
    virtual const FrameStats& lastFrame() const = 0;

    SceneLook look;
};

}  // namespace engine
