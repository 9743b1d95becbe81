// Cost of the terrain map passes on the GPU stand-in over 513² tiles, each beside a memcpy of
// the bytes it writes. Arguments: worker threads (0 = all).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/gpu/gpu_device.hpp"
#include "engine/gpu/row_sampler.hpp"
#include "engine/gpu/sampler.hpp"
#include "engine/terrain/terrain_tile.hpp"
#include "terrain/core/falloff_kernels.hpp"
#include "terrain/core/kernel_scratch.hpp"
#include "terrain/core/map_gen.hpp"
#include "terrain/core/map_kernels.hpp"
#include "terrain/core/noise_kernels.hpp"

using namespace engine;
using namespace rivlo;

namespace {

// Times single terrain map passes on 513 by 513 textures and relates them to the bytes they write.
// Tiles holds the device, a wavy height map, a cone-shaped stamp and one material for each of the
// two row functions defined here. A pass benchmark builds its own Tiles with the requested thread
// count, repeats one blit or generator call, then hands the bytes of one iteration to Report.
// Generated maps are temporaries of the device and go back to it inside the loop. BM_Memcpy gives
// the copy speed for matching sizes.
constexpr int kSize = 513;
// These ids must be made from the same strings that Tiles uses in SetTexture, SetMatrix and
// SetVector, or the row functions would not find their inputs.
constexpr PropertyId kStampTex = PropertyToId("_StampTex");
constexpr PropertyId kTransform = PropertyToId("_Transform");
constexpr PropertyId kNoiseUv = PropertyToId("_NoiseUV");

// A plain height-stamp pass: max(height, bilinear stamp sample through the stamp matrix),
// the uv stepped along the row.
void PlainStampRow(const PassContext& c, const PassRow& row) {
    const Texture& src = *c.MainTex();
    const Texture& stamp = *c.Tex(kStampTex);
    const UvRow uv = AffineUvRow(c.Matrix(kTransform), row.y, row.width, row.height);
    // Both rows are in use at the same time, so they take different scratch slots, 0 and 1.
    float* here = ScratchRow(0, static_cast<std::size_t>(row.width));
    float* s = ScratchRow(1, static_cast<std::size_t>(row.width));
    LoadRow(src, row.y, 0, here);
    SampleBilinearRow(stamp, 0, uv, row.width, WrapMode::Clamp, s);
    for (int x = 0; x < row.width; ++x) {
        // The stamp is scaled to a peak of 0.4. Over a height of 0.25, a sample of 0.5 gives 0.2
        // and the height stays, while a sample of 1 gives 0.4 and replaces it.
        const float t = 0.4f * s[x];
        row.out[0][x] = here[x] > t ? here[x] : t;
    }
}

// The same with the shared falloff (box, eased) and one 4-octave FBM noise on top.
void NoisyStampRow(const PassContext& c, const PassRow& row) {
    const Texture& src = *c.MainTex();
    const Texture& stamp = *c.Tex(kStampTex);
    const UvRow uv = AffineUvRow(c.Matrix(kTransform), row.y, row.width, row.height);
    const FalloffParams falloff = ReadFalloff(c);
    // The two strings are the beginnings of the _NOISEFBM keyword and the _Noise vector that Tiles
    // sets on the noisy material.
    const NoiseParams noise = ReadNoise(c, "_NOISE", "_Noise");
    const Vector4 noiseUv = c.Vector(kNoiseUv);
    float* here = ScratchRow(0, static_cast<std::size_t>(row.width));
    float* s = ScratchRow(1, static_cast<std::size_t>(row.width));
    LoadRow(src, row.y, 0, here);
    SampleBilinearRow(stamp, 0, uv, row.width, WrapMode::Clamp, s);
    const UvRow tile = TargetUvRow(row.y, row.width, row.height);
    for (int x = 0; x < row.width; ++x) {
        // Two coordinates per texel: p is in the rotated and scaled space of the stamp, t runs
        // across the target tile. The noise position comes from t, so it does not turn with the
        // stamp.
        const Vector2 p = uv.At(x), t = tile.At(x);
        const Vector2 km = NoiseWorldKm(noiseUv, t);
        const float n = EvaluateNoise(noise, {km, p});
        const float f = EvaluateFalloff(falloff, {p, t, {t.x * 1000, t.y * 1000}, km});
        const float target = 0.4f * s[x] + 0.01f * n;
        const float r = here[x] > target ? here[x] : target;
        // Blends from the old height towards the raised one by the falloff. With here 0.2, r 0.3
        // and f 0.5 the result is 0.25; f of 0 leaves the height as it was. As r is at least here,
        // a falloff between 0 and 1 cannot lower the terrain.
        row.out[0][x] = here[x] + (r - here[x]) * f;
    }
}

// Shared inputs of the pass benchmarks. The device is declared first, so it is built before the
// textures and materials and destroyed after them.
struct Tiles {
    GpuDevice gpu;
    std::unique_ptr<RenderTexture> heights, stamp, target;
    std::unique_ptr<Material> plain, noisy;
    explicit Tiles(int threads) : gpu(threads) {
        RegisterMapKernels(gpu.Shaders());
        // Both shaders must be registered before the loop below creates materials from their
        // names.
        gpu.Shaders().Register("Bench/PlainStamp", {{"P", PlainStampRow}});
        gpu.Shaders().Register("Bench/NoisyStamp", {{"N", NoisyStampRow}});
        heights = std::make_unique<RenderTexture>(TextureDesc{kSize, kSize, TextureFormat::R16, false, true, false});
        target = std::make_unique<RenderTexture>(heights->Desc());
        stamp = std::make_unique<RenderTexture>(TextureDesc{256, 256, TextureFormat::R16});
        // The wave stays between 0.1 and 0.3. The stamp reaches 0.4 at its peak and 0 at its rim,
        // so both outcomes of the maximum occur in one pass.
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                heights->StoreChannel(x, y, 0, 0.2f + 0.1f * std::sin(0.05f * static_cast<float>(x)) * std::cos(0.03f * static_cast<float>(y)));
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                // Distance from texel (128, 128) in units of 128 texels. Texel (64, 128) is 0.5
                // away and stores 0.5; the corners are about 1.41 away and would go negative, so
                // fmax holds them at 0.
                const float dx = static_cast<float>(x - 128) / 128.0f, dy = static_cast<float>(y - 128) / 128.0f;
                stamp->StoreChannel(x, y, 0, std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy)));
            }
        // Read from right to left: move the tile centre to the origin, scale by 1.6, turn by 20
        // degrees, move back. The centre of the tile therefore samples the centre of the stamp.
        // Scaling the uv up shrinks the stamp, to 1 / 1.6 = 62.5 % of the tile's side, and uvs
        // beyond its edge are clamped.
        const Matrix4x4 m = Matrix4x4::Translate({0.5f, 0.5f, 0}) * Matrix4x4::Rotate(Quaternion::Euler(0, 0, 20)) *
                            Matrix4x4::Scale({1.6f, 1.6f, 1}) * Matrix4x4::Translate({-0.5f, -0.5f, 0});
        // Loops over the addresses of the two pointers so that it can assign them, and picks the
        // shader by comparing the address.
        for (auto* mat : {&plain, &noisy}) {
            *mat = gpu.CreateMaterial(mat == &plain ? "Bench/PlainStamp" : "Bench/NoisyStamp");
            (*mat)->SetTexture("_StampTex", stamp.get());
            (*mat)->SetMatrix("_Transform", m);
        }
        noisy->Keywords().Assign({"_USEFALLOFF", "_FALLOFFSMOOTHSTEP", "_NOISEFBM"});
        noisy->SetVector("_Falloff", Vector4{0.6f, 1, 0, 0});
        noisy->SetVector("_Noise", Vector4{10, 1, 0, 0});
        noisy->SetVector("_NoiseUV", Vector4{0, 0, 1, 0});
    }
};

// Takes the bytes of a single iteration and multiplies by the iteration count, so it has to be
// called after the timed loop.
void Report(benchmark::State& state, const Tiles& t, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
    state.counters["threads"] = t.gpu.ThreadCount();
}

void BM_PlainStampPass(benchmark::State& state) {
    Tiles t(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The target is separate from the heights, so no iteration builds on the result of the one
        // before.
        t.gpu.Blit(t.heights.get(), *t.target, *t.plain);
        benchmark::ClobberMemory();
    }
    Report(state, t, t.target->ByteSize());
}

void BM_FbmFalloffStampPass(benchmark::State& state) {
    Tiles t(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        t.gpu.Blit(t.heights.get(), *t.target, *t.noisy);
        benchmark::ClobberMemory();
    }
    Report(state, t, t.target->ByteSize());
}

void BM_NormalMap(benchmark::State& state) {
    Tiles t(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        RenderTexture* n = MapGen::GenerateNormalMap(t.gpu, EdgeMaps{t.heights.get()}, {513, 200, 513, 0}, kSize, kSize);
        // The size is read before the release, since the texture must not be used once it is
        // handed back.
        bytes = n->ByteSize();
        t.gpu.ReleaseTemporary(n);
    }
    Report(state, t, bytes);
}

void BM_CurvatureMap(benchmark::State& state) {
    Tiles t(static_cast<int>(state.range(0)));
    // The normal map is only an input here, so it is made once outside the timed loop and released
    // after it.
    RenderTexture* n = MapGen::GenerateNormalMap(t.gpu, EdgeMaps{t.heights.get()}, {513, 200, 513, 0}, kSize, kSize);
    std::size_t bytes = 0;
    for (auto _ : state) {
        RenderTexture* c = MapGen::GenerateCurvatureMap(t.gpu, EdgeMaps{n}, {513, 200, 513, 0}, 512, 512);
        bytes = c->ByteSize();
        t.gpu.ReleaseTemporary(c);
    }
    t.gpu.ReleaseTemporary(n);
    Report(state, t, bytes);
}

void BM_FlowMap(benchmark::State& state) {
    Tiles t(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        RenderTexture* f = MapGen::GenerateFlowMap(t.gpu, EdgeMaps{t.heights.get()});
        bytes = f->ByteSize();
        t.gpu.ReleaseTemporary(f);
    }
    Report(state, t, bytes);
}

void BM_JumpFlood768To307(benchmark::State& state) {
    Tiles t(static_cast<int>(state.range(0)));
    RenderTexture mask({768, 768, TextureFormat::R8});
    // Scatters 40 seed texels. Neither 97 nor 389 shares a factor with 768, so no two seeds have
    // the same column or row; k = 8, for example, lands on (8, 40).
    for (int k = 0; k < 40; ++k) mask.StoreChannel((k * 97) % 768, (k * 389) % 768, 0, 1.0f);
    std::size_t bytes = 0;
    for (auto _ : state) {
        RenderTexture* f = JumpFloodSDF::CreateTemporaryRT(t.gpu, &mask, 0, 1.25f, 2, false);
        bytes = f->ByteSize();
        t.gpu.ReleaseTemporary(f);
    }
    Report(state, t, bytes);
}

// Seams of a 2x2 layout: 8 edge dispatches of 513 texels.
void BM_HeightSeams2x2(benchmark::State& state) {
    Tiles t(static_cast<int>(state.range(0)));
    std::array<TerrainTile, 4> tiles;
    std::array<std::unique_ptr<RenderTexture>, 4> maps;
    TileDictionary<RenderTexture*> byTile;
    // Links have to agree in both directions: tile 1 is the third argument of tile 0, and tile 0
    // the first argument of tile 1. The second and fourth arguments pair up in the same way. Four
    // shared edges, seen from both sides, give the eight that Report counts.
    tiles[0].SetNeighbors(nullptr, &tiles[2], &tiles[1], nullptr);
    tiles[1].SetNeighbors(&tiles[0], &tiles[3], nullptr, nullptr);
    tiles[2].SetNeighbors(nullptr, nullptr, &tiles[3], &tiles[0]);
    tiles[3].SetNeighbors(&tiles[2], nullptr, nullptr, &tiles[1]);
    std::vector<TerrainTile*> list;
    for (int k = 0; k < 4; ++k) {
        // Only the description of the height map is reused, not its contents. The array owns the
        // maps, while the dictionary and the list hold plain pointers, which stay valid because
        // neither array is resized.
        maps[static_cast<std::size_t>(k)] = std::make_unique<RenderTexture>(t.heights->Desc());
        byTile[&tiles[static_cast<std::size_t>(k)]] = maps[static_cast<std::size_t>(k)].get();
        list.push_back(&tiles[static_cast<std::size_t>(k)]);
    }
    for (auto _ : state) benchmark::DoNotOptimize(SeamHeightMaps(t.gpu, list, byTile));
    // 8 edges * 513 texels * 2 bytes = 8,208 bytes an iteration.
    Report(state, t, 8 * kSize * 2);
}

// The floor: copying the bytes the pass writes (513² R16 = 526 kB, RGBA8 = 1.05 MB).
void BM_Memcpy(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    // Filling both buffers here touches their memory before timing starts, which keeps first-use
    // page faults out of the loop.
    std::vector<std::byte> a(n, std::byte{1}), b(n);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), n);
        benchmark::DoNotOptimize(b.data());
        // Makes the compiler assume the copied bytes are read, so it cannot drop the copy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
}

}  // namespace

BENCHMARK(BM_PlainStampPass)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FbmFalloffStampPass)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_NormalMap)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CurvatureMap)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FlowMap)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_JumpFlood768To307)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_HeightSeams2x2)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();
// The copy runs on the calling thread alone, so CPU time is enough here. The last size, 512 * 512,
// equals the texel count of the curvature map.
BENCHMARK(BM_Memcpy)->Arg(kSize * kSize * 2)->Arg(kSize * kSize * 4)->Arg(512 * 512)->Unit(benchmark::kMicrosecond);
