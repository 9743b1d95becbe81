/*
 * Holds the GLSL text of five programs as constants, each a vertex and fragment pair joined by v_
 * varyings, whose names and types must agree within a pair or linking fails. Meshes, sky,
 * particles and UI write colour, while the shadow pair writes depth alone. The mesh and shadow
 * vertex stages both transform by u_lightViewProj, so a shadow lookup lines up only when both
 * programs get the same matrix. Each literal starts with #version directly after the opening
 * parenthesis, because GLSL ES accepts that directive only on the first line.
 */
#pragma once
// GLSL ES 3.00 sources of the renderer's programs. Attribute slots: 0 position, 1 normal (or the
// UI's alpha-only flag), 2 texture coordinates, 3 colour.
namespace engine::gl_shaders {

// The world position is computed once and feeds the clip position, the shadow position and
// v_world, so all three agree. The normal leaves here unnormalized, since interpolation would
// change its length anyway; the fragment stage normalizes it.
inline constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
uniform mat4 u_viewProj;
uniform mat4 u_lightViewProj;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_world;
out vec4 v_shadow;
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = u_normalMatrix * a_normal;
    v_uv = a_uv;
    v_color = a_color;
    v_shadow = u_lightViewProj * world;
    gl_Position = u_viewProj * world;
}
)";

// Terrain layer 5 reads its weight from slice 1, channel 1, and a slice is fetched only at each
// fourth layer. Dividing by the weight sum keeps brightness steady when weights add up to, say,
// 0.75; a zero sum falls back to layer 0. The uniform arrays limit u_terrainLayers to 32. Shadows
// average four comparisons half a texel off centre, with 0.0015 taken from the depth against
// self-shadowing, and points outside the map count as lit. u_toLight must have unit length, as it
// is used unnormalized. The fog ends must differ: with a range of 100 to 300, distance 150 gives
// 0.25 fog.
inline constexpr const char* kMeshFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec3 v_world;
in vec4 v_shadow;
uniform vec4 u_color;
uniform sampler2D u_texture;
uniform sampler2DShadow u_shadowMap;
uniform int u_shadows;
uniform vec3 u_toLight;
uniform vec3 u_lightColor;
uniform float u_ambient;
uniform vec3 u_cameraPosition;
uniform vec3 u_fogColor;
uniform vec2 u_fogRange;
uniform float u_alphaCut;  // impostor pictures: cut where the picture is empty
// Terrain tiles: cut where the hole map (one texel a cell, row z at tile z) has a hole; with
// textured layers, every layer weighted by its channel of the splat array (four layers a slice),
// each image repeated every tileSize metres from the world origin (so neighbours join).
uniform int u_terrain;
uniform int u_terrainLayers;
uniform highp sampler2DArray u_splat;
uniform highp sampler2DArray u_layers;
uniform sampler2D u_holes;
uniform vec4 u_layerTint[32];
uniform vec4 u_layerTiling[32];  // tile size x, z; offset x, z
uniform vec3 u_tileOrigin;
uniform vec3 u_tileSize;
out vec4 o_color;
vec2 LayerUv(int i) {
    vec2 p = v_world.xz + u_layerTiling[i].zw;
    return p / max(u_layerTiling[i].xy, vec2(0.001));
}
vec4 TerrainColor() {
    vec2 uv = vec2(v_uv.x, 1.0 - v_uv.y);
    vec3 c = vec3(0.0);
    float total = 0.0;
    vec4 w = vec4(0.0);
    for (int i = 0; i < u_terrainLayers; ++i) {
        if (i % 4 == 0) w = texture(u_splat, vec3(uv, float(i / 4)));
        float a = w[i % 4];
        c += a * u_layerTint[i].rgb * texture(u_layers, vec3(LayerUv(i), float(i))).rgb;
        total += a;
    }
    if (total <= 0.0) c = u_layerTint[0].rgb * texture(u_layers, vec3(LayerUv(0), 0.0)).rgb;
    else c /= total;
    return vec4(c, 1.0);
}
float Lightness() {
    if (u_shadows == 0) return 1.0;
    vec3 p = v_shadow.xyz / v_shadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    vec2 texel = 1.0 / vec2(textureSize(u_shadowMap, 0));
    float s = 0.0;
    s += texture(u_shadowMap, vec3(p.xy + vec2(-0.5, -0.5) * texel, p.z - 0.0015));
    s += texture(u_shadowMap, vec3(p.xy + vec2(0.5, -0.5) * texel, p.z - 0.0015));
    s += texture(u_shadowMap, vec3(p.xy + vec2(-0.5, 0.5) * texel, p.z - 0.0015));
    s += texture(u_shadowMap, vec3(p.xy + vec2(0.5, 0.5) * texel, p.z - 0.0015));
    return s * 0.25;
}
void main() {
    if (u_terrain > 0 && texture(u_holes, (v_world.xz - u_tileOrigin.xz) / u_tileSize.xz).r < 0.5) discard;
    // Cut-outs read one mip level finer, so a far outline stays as sharp as a mesh's.
    float bias = u_alphaCut > 0.0 ? -1.0 : 0.0;
    vec4 base = u_terrainLayers > 0 ? TerrainColor() : u_color * texture(u_texture, v_uv, bias) * v_color;
    // A cut-out is opaque where it is kept.
    if (u_alphaCut > 0.0) {
        if (base.a < u_alphaCut) discard;
        base.a = 1.0;
    }
    vec3 n = normalize(v_normal);
    float diffuse = max(dot(n, u_toLight), 0.0) * Lightness();
    vec3 lit = base.rgb * (vec3(u_ambient) + (1.0 - u_ambient) * diffuse * u_lightColor);
    float fog = clamp((distance(v_world, u_cameraPosition) - u_fogRange.x) / (u_fogRange.y - u_fogRange.x), 0.0, 1.0);
    o_color = vec4(mix(lit, u_fogColor, fog), base.a);
}
)";

// Applies the same model and light transforms as the mesh vertex stage, but needs only slot 0.
inline constexpr const char* kShadowVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
uniform mat4 u_model;
uniform mat4 u_lightViewProj;
void main() { gl_Position = u_lightViewProj * u_model * vec4(a_position, 1.0); }
)";

// The empty main is enough because depth is written without a colour output.
inline constexpr const char* kShadowFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Vertex ids 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3): one oversized triangle covering the
// screen without any vertex attributes. With z equal to w, depth lands on the far plane, so
// against a buffer cleared to 1.0 the depth test must accept equal values.
inline constexpr const char* kSkyVertex = R"(#version 300 es
out vec2 v_ndc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    v_ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojects the pixel's far-plane point and subtracts the camera position to get the view
// direction. The sign test keeps pow from a negative base, which GLSL leaves undefined. Below the
// horizon the haze is complete once dir.y reaches -0.25.
inline constexpr const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec2 v_ndc;
uniform mat4 u_inverseViewProj;
uniform vec3 u_cameraPosition;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_haze;
out vec4 o_color;
void main() {
    vec4 p = u_inverseViewProj * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(p.xyz / p.w - u_cameraPosition);
    vec3 c = dir.y >= 0.0 ? mix(u_horizon, u_top, pow(dir.y, 0.6)) : mix(u_horizon, u_haze, clamp(-dir.y * 4.0, 0.0, 1.0));
    o_color = vec4(c, 1.0);
}
)";

// There is no model matrix, so positions must already be in world space.
inline constexpr const char* kParticleVertex = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_viewProj;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

// Draws a round, soft dot from the texture coordinates alone: alpha is full up to radius 0.4, half
// at 0.7 and zero from 1.0, so the corners of a quad spanning 0 to 1 vanish.
inline constexpr const char* kParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() {
    float r = length(v_uv * 2.0 - 1.0);
    o_color = vec4(v_color.rgb, v_color.a * (1.0 - smoothstep(0.4, 1.0, r)));
}
)";

// The flag is interpolated like any varying, so the vertices of one triangle should share its
// value.
inline constexpr const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in float a_alphaOnly;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_projection;
out vec2 v_uv;
out vec4 v_color;
out float v_alphaOnly;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_alphaOnly = a_alphaOnly;
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
}
)";

// With the flag set, the red channel scales the vertex alpha and the texture's colour is ignored;
// otherwise the whole texel is multiplied by the vertex colour.
inline constexpr const char* kUiFragment = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
in vec4 v_color;
in float v_alphaOnly;
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
    vec4 t = texture(u_texture, v_uv);
    o_color = v_alphaOnly > 0.5 ? vec4(v_color.rgb, v_color.a * t.r) : v_color * t;
}
)";

}  // namespace engine::gl_shaders
