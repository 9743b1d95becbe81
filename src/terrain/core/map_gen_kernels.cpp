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
    const float lastX = static_cast<float>(n->Width() - 1), lastY = static_cast<float>(n->Height() - 1);
    // Inside the tile the four taps of a texel are rows of bilinear samples: one vertex left and
    // right on this row (x channel), one vertex down and up (z channel). Taps beyond a border
    // go through the neighbour field one by one.
    const float fw = static_cast<float>(n->Width()), fh = static_cast<float>(n->Height());
    const auto tapRow = [&](float dvx, float rowV) {
        return UvRow{{(0.5f * perTexelX + dvx + 0.5f) / fw, (rowV + 0.5f) / fh}, {perTexelX / fw, 0.0f}};
    };
    const auto w = static_cast<std::size_t>(row.width);
    float* right = ScratchRow(0, w);
    float* left = ScratchRow(1, w);
    float* up = ScratchRow(2, w);
    float* down = ScratchRow(3, w);
    SampleBilinearRow(*n, 0, tapRow(1, vy), row.width, WrapMode::Clamp, right);
    SampleBilinearRow(*n, 0, tapRow(-1, vy), row.width, WrapMode::Clamp, left);
    const bool upInside = vy + 1 <= lastY, downInside = vy - 1 >= 0;
    if (upInside) SampleBilinearRow(*n, 2, tapRow(0, vy + 1), row.width, WrapMode::Clamp, up);
    if (downInside) SampleBilinearRow(*n, 2, tapRow(0, vy - 1), row.width, WrapMode::Clamp, down);
    for (int x = 0; x < row.width; ++x) {
        const float vx = (static_cast<float>(x) + 0.5f) * perTexelX;
        const float nxRight = vx + 1 <= lastX ? 2.0f * right[x] - 1.0f : field.At(vx + 1, vy).x;
        const float nxLeft = vx - 1 >= 0 ? 2.0f * left[x] - 1.0f : field.At(vx - 1, vy).x;
        const float nzUp = upInside ? 2.0f * up[x] - 1.0f : field.At(vx, vy + 1).y;
        const float nzDown = downInside ? 2.0f * down[x] - 1.0f : field.At(vx, vy - 1).y;
        const float div = (nxRight - nxLeft) / (2.0f * spacingX) + (nzUp - nzDown) / (2.0f * spacingZ);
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

    explicit FlowGrid(const ComputeContext& c)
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
    // Row y of the ground (the height image at cell centres) into `out`, w values.
    void Ground(int y, float* out) const {
        if (!height) return std::fill(out, out + w, 0.0f);
        const float fw = static_cast<float>(w);
        const UvRow uv{{0.5f / fw, (static_cast<float>(y) + 0.5f) / static_cast<float>(h)}, {1.0f / fw, 0.0f}};
        SampleBilinearRow(*height, 0, uv, w, WrapMode::Clamp, out);
    }
    // Channel c of row y of a grid map, w values (the maps may be wider than the grid).
    static void Row(const Texture& t, int y, int channel, float* out) { LoadRow(t, y, channel, out); }
};

// Scratch slots of the flow kernels.
enum FlowRow { kGroundBelow, kGround, kGroundAbove, kWaterBelow, kWater, kWaterAbove, kFluxR, kFluxL, kFluxT, kFluxB,
               kFluxBelowT, kFluxAboveB, kPacked };

void ComputeOutflowRow(const ComputeContext& c, int y, int, int x0, int x1) {
    const FlowGrid g(c);
    if (!g.water || !g.outflow || y >= g.h) return;
    x1 = std::min(x1, g.w);
    const auto n = static_cast<std::size_t>(std::max(g.water->Width(), g.outflow->Width()));
    float* ground[3] = {ScratchRow(kGroundBelow, n), ScratchRow(kGround, n), ScratchRow(kGroundAbove, n)};
    float* water[3] = {ScratchRow(kWaterBelow, n), ScratchRow(kWater, n), ScratchRow(kWaterAbove, n)};
    float* flux[4] = {ScratchRow(kFluxR, n), ScratchRow(kFluxL, n), ScratchRow(kFluxT, n), ScratchRow(kFluxB, n)};
    float* packed = ScratchRow(kPacked, 4 * n);
    for (int k = 0; k < 3; ++k) {
        const int row = y - 1 + k;
        if (row < 0 || row >= g.h) continue;
        g.Ground(row, ground[k]);
        FlowGrid::Row(*g.water, row, 0, water[k]);
    }
    for (int k = 0; k < 4; ++k) FlowGrid::Row(*g.outflow, y, k, flux[k]);
    for (int x = x0; x < x1; ++x) {
        const float here = water[1][x];
        const float head = ground[1][x] + here;
        // Neighbours +x, −x, +z, −z; a neighbour outside the grid takes nothing.
        const bool inside[4] = {x + 1 < g.w, x > 0, y + 1 < g.h, y > 0};
        const float other[4] = {inside[0] ? ground[1][x + 1] + water[1][x + 1] : 0.0f,
                                inside[1] ? ground[1][x - 1] + water[1][x - 1] : 0.0f,
                                inside[2] ? ground[2][x] + water[2][x] : 0.0f,
                                inside[3] ? ground[0][x] + water[0][x] : 0.0f};
        float f[4];
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k) {
            f[k] = inside[k] ? std::max(0.0f, flux[k][x] + kPipe * (head - other[k])) : 0.0f;
            sum += f[k];
        }
        // Never more water out than the cell holds.
        const float limit = sum > here && sum > 0.0f ? here / sum : 1.0f;
        for (int k = 0; k < 4; ++k) packed[4 * x + k] = f[k] * limit;
    }
    if (x1 > x0) g.outflow->StoreSpan(x0, y, x1 - x0, packed + 4 * x0);
}

// The fluxes around row y: its own four, and the ones aimed at it from the rows below and above.
struct FluxRows {
    float* own[4];
    float* fromBelow;  // row y − 1, towards +z
    float* fromAbove;  // row y + 1, towards −z
    FluxRows(const FlowGrid& g, int y, std::size_t n) {
        for (int k = 0; k < 4; ++k) {
            own[k] = ScratchRow(kFluxR + k, n);
            FlowGrid::Row(*g.outflow, y, k, own[k]);
        }
        fromBelow = ScratchRow(kFluxBelowT, n);
        fromAbove = ScratchRow(kFluxAboveB, n);
        if (y > 0) FlowGrid::Row(*g.outflow, y - 1, 2, fromBelow);
        else std::fill(fromBelow, fromBelow + n, 0.0f);
        if (y + 1 < g.h) FlowGrid::Row(*g.outflow, y + 1, 3, fromAbove);
        else std::fill(fromAbove, fromAbove + n, 0.0f);
    }
    float FromLeft(int x) const { return x > 0 ? own[0][x - 1] : 0.0f; }
    float FromRight(int x, int w) const { return x + 1 < w ? own[1][x + 1] : 0.0f; }
};

void UpdateWaterRow(const ComputeContext& c, int y, int, int x0, int x1) {
    const FlowGrid g(c);
    if (!g.water || !g.outflow || y >= g.h) return;
    x1 = std::min(x1, g.w);
    const auto n = static_cast<std::size_t>(std::max(g.water->Width(), g.outflow->Width()));
    const FluxRows f(g, y, n);
    float* water = ScratchRow(kWater, n);
    FlowGrid::Row(*g.water, y, 0, water);
    for (int x = x0; x < x1; ++x) {
        const float in = (f.FromRight(x, g.w) + f.FromLeft(x)) + (f.fromAbove[x] + f.fromBelow[x]);
        const float out = (f.own[0][x] + f.own[1][x]) + (f.own[2][x] + f.own[3][x]);
        water[x] = std::max(0.0f, water[x] + in - out);
    }
    if (x1 > x0) g.water->StoreSpan(x0, y, x1 - x0, water + x0);
}

void VelocityFieldRow(const ComputeContext& c, int y, int, int x0, int x1) {
    const FlowGrid g(c);
    if (!g.outflow || !g.velocity || y >= g.h) return;
    x1 = std::min(x1, g.w);
    const auto n = static_cast<std::size_t>(std::max(g.outflow->Width(), g.velocity->Width()));
    const FluxRows f(g, y, n);
    float* water = ScratchRow(kWater, n);
    if (g.water) FlowGrid::Row(*g.water, y, 0, water);
    else std::fill(water, water + n, kFlowInitialWater);
    float* speed = ScratchRow(kPacked, n);
    for (int x = x0; x < x1; ++x) {
        // Net flux through the cell: the mean of what crosses its two faces on each axis.
        const float vx = 0.5f * ((f.FromLeft(x) - f.own[1][x]) + (f.own[0][x] - f.FromRight(x, g.w)));
        const float vz = 0.5f * ((f.fromBelow[x] - f.own[3][x]) + (f.own[2][x] - f.fromAbove[x]));
        speed[x] = std::sqrt(vx * vx + vz * vz) / std::max(water[x], kFlowInitialWater);  // cells per round
    }
    if (x1 > x0) g.velocity->StoreSpan(x0, y, x1 - x0, speed + x0);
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
