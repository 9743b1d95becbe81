/*
 * Builds a tile's normal, curvature and water flow maps, and enlarged copies of a tile's map whose
 * margin shows the neighbouring tiles. The overloads that take a TerrainTile look up the maps of
 * the tile and its neighbours and pass them to the GpuDevice overloads, which do the work. The
 * combined images put the tile b texels in from each side, with row 0 at the bottom, and the flow
 * map starts from one of them. The textures returned come from the temporary pool and are not
 * released here, so that falls to the caller; null means the tile's own map or a needed shader was
 * absent.
 */
#include "terrain/core/map_gen.hpp"

#include "engine/scene/world.hpp"
#include "terrain/core/map_kernels.hpp"

namespace rivlo {

using namespace engine;

namespace {

constexpr const char* kCombinedName = "Geoloom::NineCombine";

// With no source the target region is left untouched.
void CopyIf(GpuDevice& gpu, const Texture* from, RectInt region, Texture& to, int x, int y) {
    if (from) gpu.CopyTexture(*from, region, to, x, y);
}

// Repeats column `from` over columns [x0, x0 + count) for rows [y, y + h), doubling the copied
// block each step so that a strip b wide takes about log2(b) copies.
void RepeatColumn(GpuDevice& gpu, Texture& t, int from, int x0, int count, int y, int h) {
    if (count <= 0 || h <= 0) return;
    gpu.CopyTexture(t, RectInt{from, y, 1, h}, t, x0, y);
    // Each step copies the finished block next to itself, never more than is already done, so
    // source and target don't overlap. A count of 5 goes 1, 2, 4, 5.
    for (int done = 1; done < count;) {
        const int n = std::min(done, count - done);
        gpu.CopyTexture(t, RectInt{x0, y, n, h}, t, x0 + done, y);
        done += n;
    }
}

// The same doubling as RepeatColumn, turned by 90 degrees: row `from` is spread over count rows
// starting at y0.
void RepeatRow(GpuDevice& gpu, Texture& t, int from, int y0, int count, int x, int w) {
    if (count <= 0 || w <= 0) return;
    gpu.CopyTexture(t, RectInt{x, from, w, 1}, t, x, y0);
    for (int done = 1; done < count;) {
        const int n = std::min(done, count - done);
        gpu.CopyTexture(t, RectInt{x, y0, w, n}, t, x, y0 + done);
        done += n;
    }
}

// Strips are copied texel for texel without conversion or scaling, so a neighbour must match in
// size and format.
bool Usable(const Texture* neighbour, const Texture& self) {
    return neighbour && neighbour->Width() == self.Width() && neighbour->Height() == self.Height() &&
           neighbour->Format() == self.Format();
}

RenderTexture* TakeCombined(GpuDevice& gpu, const Texture& src, int border, const TextureDesc* descriptor) {
    // The descriptor sets format and flags only; the size comes from the source plus a border on
    // both sides, whatever the descriptor says.
    TextureDesc d = descriptor ? *descriptor : src.Desc();
    d.width = src.Width() + 2 * border;
    d.height = src.Height() + 2 * border;
    d.mips = false;
    return gpu.GetTemporary(d, kCombinedName);
}

}  // namespace

int MapGen::FlowBorder(int w) {
    // Whole blocks of 512 count: widths 513, 1025 and 2049 give borders of 16, 8 and 4. Below 512
    // there is no border, and above 16 blocks the division reaches 0 as well.
    const int blocks = w / 512;
    return blocks > 0 ? 16 / blocks : 0;
}

Vector4 MapGen::RealSizeOf(const TerrainTile& t) {
    if (!t.terrainData) return {};
    const Vector3 s = t.terrainData->heightmapScale();
    const auto rh = static_cast<float>(t.terrainData->heightmapResolution);
    // Scale times resolution, so a sample spacing of 2 at resolution 513 gives 1026. The height is
    // doubled, and a tile without terrain data gives all zeros.
    return {s.x * rh, 2.0f * s.y, s.z * rh, 0.0f};
}

RenderTexture* MapGen::GenerateNormalMap(GpuDevice& gpu, const EdgeMaps& heights, Vector4 realSize, int width, int height) {
    EnsureMapKernels(gpu);
    auto mat = gpu.CreateMaterial(kNormalMapShader);
    // Tested before a target is taken from the pool, so this exit has nothing to release.
    if (!mat || !heights.self) return nullptr;
    RenderTexture* rt = gpu.GetTemporary({width, height, TextureFormat::RGBA8, true, false, false});
    rt->SetWrap(WrapMode::Clamp);
    gpu.SetActive(rt);
    mat->SetTexture("_Heightmap", heights.self);
    mat->SetVector("_RealSize", realSize);
    // Keywords in the order right, top, left, bottom.
    const std::pair<const char*, Texture*> sides[] = {{"_PX", heights.right}, {"_PY", heights.top},
                                                      {"_NX", heights.left}, {"_NY", heights.bottom}};
    for (const auto& [suffix, map] : sides) {
        // A missing neighbour gets neither texture nor keyword. The two go together, so an enabled
        // side always has a map bound.
        if (!map) continue;
        mat->SetTexture(std::string("_Heightmap") + suffix, map);
        mat->EnableKeyword(suffix);
    }
    gpu.Draw(*rt, *mat);
    return rt;
}

// Works like GenerateNormalMap but reads normal maps instead of heights and writes a single 8-bit
// channel, so the normals of the tile and its neighbours must be made first.
RenderTexture* MapGen::GenerateCurvatureMap(GpuDevice& gpu, const EdgeMaps& normals, Vector4 realSize, int width,
                                            int height) {
    EnsureMapKernels(gpu);
    auto mat = gpu.CreateMaterial(kCurvatureMapShader);
    if (!mat || !normals.self) return nullptr;
    RenderTexture* rt = gpu.GetTemporary({width, height, TextureFormat::R8, true, false, false});
    rt->SetWrap(WrapMode::Clamp);
    gpu.SetActive(rt);
    mat->SetTexture("_Normalmap", normals.self);
    mat->SetVector("_RealSize", realSize);
    // Keywords in the order left, right, bottom, top.
    const std::pair<const char*, Texture*> sides[] = {{"_NX", normals.left}, {"_PX", normals.right},
                                                      {"_NY", normals.bottom}, {"_PY", normals.top}};
    for (const auto& [suffix, map] : sides) {
        if (!map) continue;
        mat->SetTexture(std::string("_Normalmap") + suffix, map);
        mat->EnableKeyword(suffix);
    }
    gpu.Draw(*rt, *mat);
    return rt;
}

RenderTexture* MapGen::GenerateFlowMap(GpuDevice& gpu, const EdgeMaps& heights) {
    EnsureMapKernels(gpu);
    ComputeShader* flow = gpu.LoadComputeShader(kFlowMapCompute);
    if (!flow || !heights.self) return nullptr;
    const int b = FlowBorder(heights.self->Width());
    // Missing neighbours extend the tile's own edge, so the water sees no cliff at the border.
    RenderTexture* c = QuadCombine(gpu, heights, kFlowCombineBorder, MissingStrip::Replicate);
    TextureDesc d512 = c->Desc();
    d512.width = d512.height = kFlowMapSize;
    RenderTexture* h512 = gpu.GetTemporary(d512);
    // Scales the bordered heights, margin included, down or up to the fixed flow size; the
    // combined image isn't needed after that.
    gpu.Blit(*c, *h512);
    gpu.ReleaseTemporary(c);

    // The simulation grid carries b extra cells on each side, which are cut off again at the end.
    const int s = kFlowMapSize + 2 * b;
    auto water = gpu.CreateRenderTexture({s, s, TextureFormat::R16F, false, true, false}, "flow water");
    auto outflow = gpu.CreateRenderTexture({s, s, TextureFormat::RGBA16F, false, true, false}, "flow outflow");
    RenderTexture* velocity = gpu.GetTemporary({s, s, TextureFormat::R8, false, true, false});
    gpu.SetActive(water.get());
    // Every cell starts with the same amount of water.
    gpu.Clear(*water, Color{kFlowInitialWater, 0, 0, 0});

    const int outflowKernel = flow->FindKernel("CSComputeOutflow");
    const int updateKernel = flow->FindKernel("CSUpdateWater");
    const int velocityKernel = flow->FindKernel("CSVelocityField");
    flow->SetInt("_Width", s);
    flow->SetInt("_Height", s);
    for (int k : {outflowKernel, updateKernel}) {
        flow->SetTexture(k, "_WaterMap", water.get());
        flow->SetTexture(k, "_OutFlow", outflow.get());
        flow->SetTexture(k, "_VelocityMap", velocity);
    }
    flow->SetTexture(outflowKernel, "_HeightMap", h512);
    // Enough groups to cover every cell (S need not be a multiple of 16).
    const int g = (s + 15) / 16;
    // Both kernels work on the same water and outflow maps, so their order within a round counts:
    // the update follows the outflow pass of its own round.
    for (int round = 0; round < 5; ++round) {
        gpu.Dispatch(*flow, outflowKernel, g, g, 1);
        gpu.Dispatch(*flow, updateKernel, g, g, 1);
    }
    // Textures are bound per kernel, and the loop above covered only the other two.
    flow->SetTexture(velocityKernel, "_OutFlow", outflow.get());
    flow->SetTexture(velocityKernel, "_VelocityMap", velocity);
    flow->SetTexture(velocityKernel, "_WaterMap", water.get());
    gpu.Dispatch(*flow, velocityKernel, g, g, 1);

    gpu.SetActive(nullptr);
    // The shader keeps no references to textures about to go.
    for (int k : {outflowKernel, updateKernel, velocityKernel}) {
        flow->SetTexture(k, "_WaterMap", nullptr);
        flow->SetTexture(k, "_OutFlow", nullptr);
        flow->SetTexture(k, "_VelocityMap", nullptr);
    }
    flow->SetTexture(outflowKernel, "_HeightMap", nullptr);
    // The water and outflow maps were created for this call and are destroyed here, after the
    // shader has let go of them; the pooled textures are released instead.
    water.reset();
    outflow.reset();
    gpu.ReleaseTemporary(h512);

    TextureDesc cropped = velocity->Desc();
    cropped.width = cropped.height = kFlowMapSize;
    RenderTexture* result = gpu.GetTemporary(cropped);
    // Cuts the middle out of the grid, dropping the b border cells on each side; with b = 0 it is
    // a plain copy.
    gpu.CopyTexture(*velocity, RectInt{b, b, kFlowMapSize, kFlowMapSize}, *result, 0, 0);
    gpu.ReleaseTemporary(velocity);
    return result;
}

RenderTexture* MapGen::QuadCombine(GpuDevice& gpu, const EdgeMaps& maps, int b, MissingStrip missing) {
    if (!maps.self || b < 0) return nullptr;
    const Texture& src = *maps.self;
    const int w = src.Width(), h = src.Height(), W = w + 2 * b, H = h + 2 * b;
    RenderTexture* rt = TakeCombined(gpu, src, b, nullptr);
    gpu.CopyTexture(src, RectInt{0, 0, w, h}, *rt, b, b);
    // A neighbour of another size or format is treated as missing, so it also gets the replicated
    // edge below.
    const Texture* top = Usable(maps.top, src) ? maps.top : nullptr;
    const Texture* left = Usable(maps.left, src) ? maps.left : nullptr;
    const Texture* right = Usable(maps.right, src) ? maps.right : nullptr;
    const Texture* bottom = Usable(maps.bottom, src) ? maps.bottom : nullptr;
    // Each strip is the neighbour's side that touches this tile. For a tile of 512 and b = 16, the
    // top neighbour's rows 0 to 15 land at row 528, and the left one's columns 496 to 511 land at
    // column 0.
    CopyIf(gpu, top, RectInt{0, 0, w, b}, *rt, b, H - b);
    CopyIf(gpu, left, RectInt{w - b, 0, b, h}, *rt, 0, b);
    CopyIf(gpu, right, RectInt{0, 0, b, h}, *rt, W - b, b);
    CopyIf(gpu, bottom, RectInt{0, h - b, w, b}, *rt, b, 0);
    if (missing == MissingStrip::Replicate && b > 0) {
        // Rows b and H - b - 1 are the tile's own first and last rows inside the target, and
        // columns b and W - b - 1 likewise.
        if (!top) RepeatRow(gpu, *rt, H - b - 1, H - b, b, b, w);
        if (!bottom) RepeatRow(gpu, *rt, b, 0, b, b, w);
        if (!left) RepeatColumn(gpu, *rt, b, 0, b, b, h);
        if (!right) RepeatColumn(gpu, *rt, W - b - 1, W - b, b, b, h);
        // Corners: the bottom and top strips carried sideways.
        RepeatColumn(gpu, *rt, b, 0, b, 0, b);
        RepeatColumn(gpu, *rt, b, 0, b, H - b, b);
        RepeatColumn(gpu, *rt, W - b - 1, W - b, b, 0, b);
        RepeatColumn(gpu, *rt, W - b - 1, W - b, b, H - b, b);
    }
    return rt;
}

RenderTexture* MapGen::NineCombine(GpuDevice& gpu, const NineMaps& maps, int b, const TextureDesc* descriptor) {
    const EdgeMaps& e = maps.edges;
    if (!e.self || b < 0) return nullptr;
    const Texture& src = *e.self;
    const int w = src.Width(), h = src.Height(), W = w + 2 * b, H = h + 2 * b;
    RenderTexture* rt = TakeCombined(gpu, src, b, descriptor);
    // Exact copies need one format: a neighbour (or a source) of another format is left out.
    const auto fits = [&](const Texture* t) { return t && t->Width() == w && t->Height() == h && t->Format() == rt->Format(); };
    // The descriptor can ask for another format than the source has; then the source itself isn't
    // copied either.
    CopyIf(gpu, fits(&src) ? &src : nullptr, RectInt{0, 0, w, h}, *rt, b, b);
    // The upper corners are tried only when the top neighbour fits, and the lower ones only when
    // the bottom neighbour does. The left and right neighbours have no say in it.
    if (fits(e.top)) {
        gpu.CopyTexture(*e.top, RectInt{0, 0, w, b}, *rt, b, H - b);
        // A diagonal neighbour gives the b by b block at its corner nearest this tile: for the top
        // left one, its last columns and first rows.
        CopyIf(gpu, fits(maps.topLeft) ? maps.topLeft : nullptr, RectInt{w - b, 0, b, b}, *rt, 0, H - b);
        CopyIf(gpu, fits(maps.topRight) ? maps.topRight : nullptr, RectInt{0, 0, b, b}, *rt, W - b, H - b);
    }
    CopyIf(gpu, fits(e.left) ? e.left : nullptr, RectInt{w - b, 0, b, h}, *rt, 0, b);
    CopyIf(gpu, fits(e.right) ? e.right : nullptr, RectInt{0, 0, b, h}, *rt, W - b, b);
    if (fits(e.bottom)) {
        gpu.CopyTexture(*e.bottom, RectInt{0, h - b, w, b}, *rt, b, 0);
        CopyIf(gpu, fits(maps.bottomLeft) ? maps.bottomLeft : nullptr, RectInt{w - b, h - b, b, b}, *rt, 0, 0);
        CopyIf(gpu, fits(maps.bottomRight) ? maps.bottomRight : nullptr, RectInt{0, h - b, b, b}, *rt, W - b, 0);
    }
    return rt;
}

// The tile must not be null, as it supplies the device, the real size and the key for the map
// lookup.
RenderTexture* MapGen::GenerateNormalMap(TerrainTile* t, TileDictionary<RenderTexture*>& heightMaps, int width, int height) {
    return GenerateNormalMap(t->world().gpu(), FindEdgeMaps(*t, heightMaps), RealSizeOf(*t), width, height);
}

RenderTexture* MapGen::GenerateCurvatureMap(TerrainTile* t, TileDictionary<RenderTexture*>& normals, int width, int height) {
    return GenerateCurvatureMap(t->world().gpu(), FindEdgeMaps(*t, normals), RealSizeOf(*t), width, height);
}

RenderTexture* MapGen::GenerateFlowMap(TerrainTile* t, TileDictionary<RenderTexture*>& heights) {
    return GenerateFlowMap(t->world().gpu(), FindEdgeMaps(*t, heights));
}

RenderTexture* MapGen::QuadCombine(TerrainTile* t, TileDictionary<RenderTexture*>& maps, int borderPixels) {
    return QuadCombine(t->world().gpu(), FindEdgeMaps(*t, maps), borderPixels);
}

RenderTexture* MapGen::NineCombine(TerrainTile* t, TileDictionary<RenderTexture*>& maps, int borderPixels) {
    return NineCombine(t->world().gpu(), FindNineMaps(*t, maps), borderPixels);
}

namespace {

template <class Mask>
NineMaps CurrentMasks(const TerrainTile& t, TileDictionary<OcclusionData*>& ods, Mask mask) {
    // A tile without an entry, or with a null one, yields a null map, which NineCombine then
    // skips.
    return GatherNineMaps(t, [&](const TerrainTile* tile) -> Texture* {
        OcclusionData* const* od = ods.Find(tile);
        return od && *od ? mask(**od) : nullptr;
    });
}

}  // namespace

RenderTexture* MapGen::NineCombineCurrentTreeMask(TerrainTile* t, TileDictionary<OcclusionData*>& ods, int borderPixels) {
    const NineMaps maps = CurrentMasks(*t, ods, [](OcclusionData& od) { return od.currentTreeMask; });
    // The descriptor is taken from the tile's own mask, so without that mask there is nothing to
    // build from.
    if (!maps.edges.self) return nullptr;
    TextureDesc d = maps.edges.self->Desc();
    // The target is R8 whatever the mask's format, and NineCombine copies only masks that are R8
    // themselves.
    d.format = TextureFormat::R8;
    d.srgb = false;
    d.randomWrite = false;
    return NineCombine(t->world().gpu(), maps, borderPixels, &d);
}

RenderTexture* MapGen::NineCombineCurrentObjectMask(TerrainTile* t, TileDictionary<OcclusionData*>& ods, int borderPixels) {
    const NineMaps maps = CurrentMasks(*t, ods, [](OcclusionData& od) { return od.currentObjectMask; });
    if (!maps.edges.self) return nullptr;
    // Unlike the tree mask, the object mask keeps its own format here; only random write is turned
    // off.
    TextureDesc d = maps.edges.self->Desc();
    d.randomWrite = false;
    return NineCombine(t->world().gpu(), maps, borderPixels, &d);
}

}  // namespace rivlo
