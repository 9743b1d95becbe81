/*
 * Builds a world with a camera and shapes, draws it offscreen and judges single pixels by colour.
 * A test fills the world, ticks it, makes a renderer with one macro and draws into a FrameImage
 * with the other. Both macros can return from the function they stand in, so they belong directly
 * in the test body.
 */
#pragma once
// Small scenes for the offscreen renderer: a world, a view camera, coloured shapes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/camera/camera.hpp"
#include "engine/core/quaternion.hpp"
#include "engine/render/gl/builtin_meshes.hpp"
#include "engine/render/gl/scene_renderer.hpp"
#include "engine/render/gl/ui_draw_list.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_material.hpp"
#include "engine/scene/assets.hpp"
#include "engine/scene/world.hpp"
#include "support/test_world.hpp"

namespace engine::gltest {

// Settings and assets in a folder of the test's own.
inline WorldSettings TestSettings(const char* name) { return engine::testing::IsolatedWorldSettings(name); }

inline SceneObject& AddCamera(World& world, Vector3 position, Vector3 eulerDegrees, float fov = 60) {
    SceneObject& o = world.CreateObject("Main Camera");
    o.transform().SetPosition(position);
    o.transform().SetRotation(Quaternion::Euler(eulerDegrees));
    o.AddComponent<Camera>().fieldOfView = fov;
    return o;
}

// Each call makes a material of its own, so recolouring one shape leaves the others alone. The
// mesh may be shared between shapes.
inline SceneObject& AddShape(World& world, const char* name, std::shared_ptr<Mesh> mesh, Color color, Vector3 position,
                             Vector3 scale = Vector3::One()) {
    SceneObject& o = world.CreateObject(name);
    o.transform().SetPosition(position);
    o.transform().SetLocalScale(scale);
    o.AddComponent<MeshFilter>().SetMesh(std::move(mesh));
    auto material = std::make_shared<RenderMaterial>("Standard");
    material->color = color;
    o.AddComponent<MeshRenderer>().SetMaterial(material);
    return o;
}

// Renders one frame into `image`; skips the test when this machine cannot draw offscreen.
#define RIVLO_RENDER_OR_SKIP(renderer, world, image)                          \
    do {                                                                      \
        std::string renderError_;                                             \
        ASSERT_TRUE((renderer)->Render((world), renderError_)) << renderError_; \
        ASSERT_TRUE((renderer)->ReadPixels((image), renderError_)) << renderError_; \
    } while (0)

// On a null result, why tells the reason, which the macro below prints as it skips.
inline std::unique_ptr<SceneRenderer> MakeRenderer(int w, int h, std::string& why) {
    return SceneRenderer::CreateOffscreen(w, h, why);
}

// Declares makeError_ and the renderer in the caller's scope, so it can stand only once per scope
// and not as the single statement of an if.
#define RIVLO_MAKE_RENDERER_OR_SKIP(var, w, h)                                   \
    std::string makeError_;                                                      \
    auto var = ::engine::gltest::MakeRenderer((w), (h), makeError_);             \
    if (!var) GTEST_SKIP() << "no offscreen OpenGL ES here: " << makeError_

// The three colour tests exclude each other: red needs green and blue below 60, green must lead
// blue by more than 20, and sky needs blue at least level with green.
inline bool IsReddish(Color32 c) { return c.r > 120 && c.g < 60 && c.b < 60; }
// Asks for a lead over the other channels, so a dim green such as (30, 70, 30) passes and a grey
// does not.
inline bool IsGreenish(Color32 c) { return c.g > 60 && c.g > c.r + 20 && c.g > c.b + 20; }
inline bool IsSky(Color32 c) { return c.b > 150 && c.b >= c.r && c.b >= c.g; }

inline std::string Describe(Color32 c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

}  // namespace engine::gltest
