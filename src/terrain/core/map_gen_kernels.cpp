#include "terrain/core/map_gen_kernels.hpp"

#include <algorithm>
#include <cmath>

#include "engine/gpu/row_sampler.hpp"
#include "engine/gpu/sampler.hpp"
#include "terrain/core/kernel_scratch.hpp"

namespace rivlo {

using namespace engine;

namespace {

constexpr PropertyId kHeightmap = PropertyToId("_Heightmap");
constexpr PropertyId kHeightmapPX = PropertyToId("_Heightmap_PX");
constexpr PropertyId kHeightmapPY = PropertyToId("_Heightmap_PY");
constexpr PropertyId kHeightmapNX = PropertyToId("_Heightmap_NX");
constexpr PropertyId kHeightmapNY = PropertyToId("_Heightmap_NY");
constexpr PropertyId kRealSize = PropertyToId("_RealSize");
constexpr PropertyId kNormalmap = PropertyToId("_Normalmap");
constexpr PropertyId kNormalmapPX = PropertyToId("_Normalmap_PX");
constexpr PropertyId kNormalmapPY = PropertyToId("_Normalmap_PY");
constexpr PropertyId kNormalmapNX = PropertyToId("_Normalmap_NX");
constexpr PropertyId kNormalmapNY = PropertyToId("_Normalmap_NY");
constexpr PropertyId kWidth = PropertyToId("_Width");
constexpr PropertyId kHeight = PropertyToId("_Height");
constexpr PropertyId kWaterMap = PropertyToId("_WaterMap");
constexpr PropertyId kOutFlow = PropertyToId("_OutFlow");
constexpr PropertyId kHeightMap = PropertyToId("_HeightMap");
constexpr PropertyId kVelocityMap = PropertyToId("_VelocityMap");

// A neighbour counts only with its keyword on and a map of the tile's own size.
const Texture* Neighbour(const PassContext& c, std::string_view keyword, PropertyId id, const Texture& self) {
    if (!c.IsKeywordEnabled(keyword)) return nullptr;
    const Texture* t = c.Tex(id);
    return t && t->Width() == self.Width() && t->Height() == self.Height() ? t : nullptr;
}

// Vertex index of target texel i when the target and the height map differ in size.
int VertexOf(int i, int targetSize, int mapSize) {
    if (targetSize == mapSize || targetSize < 2) return std::min(i, mapSize - 1);
    return (i * (mapSize - 1) + (targetSize - 1) / 2) / (targetSize - 1);
}

void WriteNormal(float* o, float gx, float gz) {
    const float inv = 1.0f / std::sqrt(gx * gx + 1.0f + gz * gz);
    o[0] = 0.5f - 0.5f * gx * inv;
    o[1] = 0.5f + 0.5f * inv;
    o[2] = 0.5f - 0.5f * gz * inv;
    o[3] = 1.0f;
}

void NormalMapRow(const PassContext& c, const PassRow& row) {
    const Texture* h = c.Tex(kHeightmap);
    float* out = row.out[0];
    const int channels = row.channels[0];
    if (!h) {
        for (int x = 0; x < row.width; ++x) WriteNormal(out + x * channels, 0, 0);
        return;
    }
    const Texture* right = Neighbour(c, "_PX", kHeightmapPX, *h);
    const Texture* top = Neighbour(c, "_PY", kHeightmapPY, *h);
    const Texture* left = Neighbour(c, "_NX", kHeightmapNX, *h);
    const Texture* bottom = Neighbour(c, "_NY", kHeightmapNY, *h);
    const int w = h->Width(), hh = h->Height();
    const Vector4 real = c.Vector(kRealSize);
    const float scaleX = real.x > 0 ? real.x / static_cast<float>(w) : 1.0f;
    const float scaleZ = real.z > 0 ? real.z / static_cast<float>(hh) : 1.0f;
    const float realHeight = real.y > 0 ? real.y : 1.0f;

    const int vy = VertexOf(row.y, row.height, hh);
    const auto uw = static_cast<std::size_t>(w);
    float* here = ScratchRow(0, uw);
    float* below = ScratchRow(1, uw);
    float* above = ScratchRow(2, uw);
    LoadRow(*h, vy, 0, here);
    // The rows one vertex down and up; a neighbour's row 1 or Rh - 2 lies beyond the border.
    float distZ = 2.0f;
    if (vy > 0) LoadRow(*h, vy - 1, 0, below);
    else if (bottom) LoadRow(*bottom, hh - 2, 0, below);
    else { std::copy(here, here + w, below); distZ = 1.0f; }
    if (vy < hh - 1) LoadRow(*h, vy + 1, 0, above);
    else if (top) LoadRow(*top, 1, 0, above);
    else { std::copy(here, here + w, above); distZ = distZ == 1.0f ? 0.0f : 1.0f; }
    if (hh < 2) distZ = 0.0f;

    const float kx = realHeight / scaleX, kz = realHeight / scaleZ;
    for (int x = 0; x < row.width; ++x) {
        const int vx = VertexOf(x, row.width, w);
        float l, r, distX = 2.0f;
        if (vx > 0) l = here[vx - 1];
        else if (left) l = left->LoadChannel(w - 2, vy, 0);
        else { l = here[vx]; distX = 1.0f; }
        if (vx < w - 1) r = here[vx + 1];
        else if (right) r = right->LoadChannel(1, vy, 0);
        else { r = here[vx]; distX -= 1.0f; }
        const float gx = distX > 0 ? (r - l) * kx / distX : 0.0f;
        const float gz = distZ > 0 ? (above[vx] - below[vx]) * kz / distZ : 0.0f;
        WriteNormal(out + x * channels, gx, gz);
    }
}

// The normal map around one tile: its own map and the four edge neighbours' maps.
struct NormalField {
    const Texture* self;
    const Texture* right;
    const Texture* top;
    const Texture* left;
    const Texture* bottom;

    // Horizontal normal (x, z) at a vertex position, which may lie up to one vertex beyond a
    // border; a side without a neighbour clamps to the edge.
    Vector2 At(float vx, float vy) const {
        const Texture* t = self;
        const float last = static_cast<float>(self->Width() - 1);
        const float lastY = static_cast<float>(self->Height() - 1);
        if (vx < 0) { if (left) { t = left; vx += last; } else vx = 0; }
        else if (vx > last) { if (right) { t = right; vx -= last; } else vx = last; }
        if (vy < 0) { if (bottom && t == self) { t = bottom; vy += lastY; } else vy = 0; }
        else if (vy > lastY) { if (top && t == self) { t = top; vy -= lastY; } else vy = lastY; }
        const Vector2 uv{(vx + 0.5f) / static_cast<float>(t->Width()), (vy + 0.5f) / static_cast<float>(t->Height())};
        return {2.0f * SampleBilinearChannel(*t, uv, 0, WrapMode::Clamp) - 1.0f,
                2.0f * SampleBilinearChannel(*t, uv, 2, WrapMode::Clamp) - 1.0f};
    }
};

void CurvatureMapRow(const PassContext& c, const PassRow& row) {
    const Texture* n = c.Tex(kNormalmap);
    float* out = row.out[0];
    const int channels = row.channels[0];
    if (!n) {
        for (int x = 0; x < row.width; ++x) out[x * channels] = 0.5f;
        return;
    }
    const NormalField field{n, Neighbour(c, "_PX", kNormalmapPX, *n), Neighbour(c, "_PY", kNormalmapPY, *n),
                            Neighbour(c, "_NX", kNormalmapNX, *n), Neighbour(c, "_NY", kNormalmapNY, *n)};
    // Cell centre (i + 0.5) / W of the tile in vertex units of the normal map.
    const float perTexelX = static_cast<float>(n->Width() - 1) / static_cast<float>(row.width);
    const float perTexelY = static_cast<float>(n->Height() - 1) / static_cast<float>(row.height);
    // Metres between vertices, from "_RealSize" = (scale x · Rh, …, scale z · Rh); 1 without it.
    const Vector4 real = c.Vector(kRealSize);
    const float spacingX = real.x > 0 ? real.x / static_cast<float>(n->Width()) : 1.0f;
    const float spacingZ = real.z > 0 ? real.z / static_cast<float>(n->Height()) : 1.0f;
    const float vy = (static_cast<float>(row.y) + 0.5f) * perTexelY;
    for (int x = 0; x < row.width; ++x) {
        const float vx = (static_cast<float>(x) + 0.5f) * perTexelX;
        const float div = (field.At(vx + 1, vy).x - field.At(vx - 1, vy).x) / (2.0f * spacingX) +
                          (field.At(vx, vy + 1).y - field.At(vx, vy - 1).y) / (2.0f * spacingZ);
        out[x * channels] = 0.5f + std::clamp(div * kCurvatureScale, -0.5f, 0.5f);
    }
}

// --- flow: a pipe model on an S x S grid of cells. Heights (normalised) come from the 512²
// rescaled height image at cell centres (x + 0.5) / S; water starts as a thin film. The
// outflow map holds the flux out of each cell towards +x, −x, +z, −z (R, G, B, A).

constexpr float kPipe = 0.25f;  // flux gained per unit of head difference per round

struct FlowGrid {
    int w = 0, h = 0;
    Texture* water = nullptr;
    Texture* outflow = nullptr;
    const Texture* height = nullptr;
    Texture* velocity = nullptr;

    FlowGrid(const ComputeContext& c)
        : w(c.Int(kWidth)), h(c.Int(kHeight)), water(c.Tex(kWaterMap)), outflow(c.Tex(kOutFlow)),
          height(c.Tex(kHeightMap)), velocity(c.Tex(kVelocityMap)) {
        // Bindings smaller than the grid shrink it, so no thread reads outside a texture.
        for (const Texture* t : {static_cast<const Texture*>(water), static_cast<const Texture*>(outflow),
                                 static_cast<const Texture*>(velocity)})
            if (t) {
                w = std::min(w, t->Width());
                h = std::min(h, t->Height());
            }
    }
    float Ground(int x, int y) const {
        if (!height) return 0.0f;
        const Vector2 uv{(static_cast<float>(x) + 0.5f) / static_cast<float>(w), (static_cast<float>(y) + 0.5f) / static_cast<float>(h)};
        return SampleBilinearChannel(*height, uv, 0, WrapMode::Clamp);
    }
    float Water(int x, int y) const { return water->LoadChannel(x, y, 0); }
    float Flux(int x, int y, int dir) const { return outflow->LoadChannel(x, y, dir); }
};

void ComputeOutflowRow(const ComputeContext& c, int y, int, int x0, int x1) {
    const FlowGrid g(c);
    if (!g.water || !g.outflow || y >= g.h) return;
    const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    for (int x = x0; x < std::min(x1, g.w); ++x) {
        const float water = g.Water(x, y);
        const float head = g.Ground(x, y) + water;
        float f[4];
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k) {
            const int nx = x + dx[k], ny = y + dy[k];
            f[k] = 0.0f;
            if (nx < 0 || ny < 0 || nx >= g.w || ny >= g.h) continue;
            const float drop = head - (g.Ground(nx, ny) + g.Water(nx, ny));
            f[k] = std::max(0.0f, g.Flux(x, y, k) + kPipe * drop);
            sum += f[k];
        }
        // Never more water out than the cell holds.
        const float limit = sum > water && sum > 0.0f ? water / sum : 1.0f;
        g.outflow->Store(x, y, Vector4{f[0] * limit, f[1] * limit, f[2] * limit, f[3] * limit});
    }
}

// Flux into cell (x, y) from its neighbour in direction k (0 +x, 1 −x, 2 +z, 3 −z).
float Inflow(const FlowGrid& g, int x, int y) {
    float in = 0.0f;
    if (x + 1 < g.w) in += g.Flux(x + 1, y, 1);
    if (x > 0) in += g.Flux(x - 1, y, 0);
    if (y + 1 < g.h) in += g.Flux(x, y + 1, 3);
    if (y > 0) in += g.Flux(x, y - 1, 2);
    return in;
}

void UpdateWaterRow(const ComputeContext& c, int y, int, int x0, int x1) {
    const FlowGrid g(c);
    if (!g.water || !g.outflow || y >= g.h) return;
    for (int x = x0; x < std::min(x1, g.w); ++x) {
        const Vector4 f = g.outflow->Load(x, y);
        const float out = (f.x + f.y) + (f.z + f.w);
        g.water->StoreChannel(x, y, 0, std::max(0.0f, g.Water(x, y) + Inflow(g, x, y) - out));
    }
}

void VelocityFieldRow(const ComputeContext& c, int y, int, int x0, int x1) {
    const FlowGrid g(c);
    if (!g.outflow || !g.velocity || y >= g.h) return;
    for (int x = x0; x < std::min(x1, g.w); ++x) {
        // Net flux through the cell: the mean of what crosses its two faces on each axis.
        const Vector4 f = g.outflow->Load(x, y);
        const float fromLeft = x > 0 ? g.Flux(x - 1, y, 0) : 0.0f;
        const float fromRight = x + 1 < g.w ? g.Flux(x + 1, y, 1) : 0.0f;
        const float fromBelow = y > 0 ? g.Flux(x, y - 1, 2) : 0.0f;
        const float fromAbove = y + 1 < g.h ? g.Flux(x, y + 1, 3) : 0.0f;
        const float vx = 0.5f * ((fromLeft - f.y) + (f.x - fromRight));
        const float vz = 0.5f * ((fromBelow - f.w) + (f.z - fromAbove));
        const float water = g.water ? std::max(g.Water(x, y), kFlowInitialWater) : kFlowInitialWater;
        const float speed = std::sqrt(vx * vx + vz * vz) / water;
        g.velocity->StoreChannel(x, y, 0, speed);  // cells per round, clamped by the R8 store
    }
}

}  // namespace

bool RegisterMapGenKernels(ShaderLibrary& library) {
    bool ok = library.Register(kNormalMapShader, {{"NormalMapGen", NormalMapRow}});
    ok = library.Register(kCurvatureMapShader, {{"CurvatureMapGen", CurvatureMapRow}}) && ok;
    ok = library.RegisterCompute(kFlowMapCompute, {
             {"CSComputeOutflow", {16, 16, 1}, {}, ComputeOutflowRow},
             {"CSUpdateWater", {16, 16, 1}, {}, UpdateWaterRow},
             {"CSVelocityField", {16, 16, 1}, {}, VelocityFieldRow},
         }) && ok;
    return ok;
}

}  // namespace rivlo
