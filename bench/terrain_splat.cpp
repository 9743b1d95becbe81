// Cost of one splat pass ("Hidden/Geoloom/SplatFilter", height, slope and angle filters, box
// falloff, no filter noises) over a 512² index and weight map pair with 513² heights and
// normals, beside a memcpy of the bytes it writes. Argument: worker threads (0 = all).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/gpu/gpu_device.hpp"
#include "terrain/core/splat_kernels.hpp"
#include "terrain/core/splat_stamps.hpp"

using namespace engine;
using namespace rivlo;

namespace {

constexpr int kAlpha = 512;
constexpr int kHeights = 513;

struct SplatPass {
    // Must stay the first member: the textures and the material are then created after the device
    // and destroyed before it.
    GpuDevice gpu;
    std::unique_ptr<RenderTexture> heights, normals, indexSrc, weightSrc, indexDest, weightDest;
    std::unique_ptr<Material> material;

    explicit SplatPass(int threads) : gpu(threads) {
        RegisterSplatKernels(gpu.Shaders());
        heights = std::make_unique<RenderTexture>(TextureDesc{kHeights, kHeights, TextureFormat::R16});
        normals = std::make_unique<RenderTexture>(TextureDesc{kHeights, kHeights, TextureFormat::RGBA8});
        for (int y = 0; y < kHeights; ++y)
            for (int x = 0; x < kHeights; ++x) {
                // Height grows along x only, from 0 to just under 0.25, so a row passes both
                // numbers of _HeightRange: column 103 stores about 0.0502 and column 410 about
                // 0.1998.
                const float h = 0.25f * static_cast<float>(x) / kHeights;
                heights->Store(x, y, {h, 0, 0, 1});
                // The first component runs from 0.3 to just under 0.7 along y, at right angles to
                // the height ramp, so the texels meet many pairings of height and normal. Row 256
                // stores about 0.5.
                normals->Store(x, y, {0.3f + 0.4f * static_cast<float>(y) / kHeights, 0.9f, 0.5f, 1});
            }
        const TextureDesc d{kAlpha, kAlpha, TextureFormat::RGBA8, false, true, false};
        indexSrc = std::make_unique<RenderTexture>(d);
        weightSrc = std::make_unique<RenderTexture>(d);
        indexDest = std::make_unique<RenderTexture>(d);
        weightDest = std::make_unique<RenderTexture>(d);
        material = gpu.CreateMaterial(kSplatFilterShader);
        Material& m = *material;
        for (const char* k : {"_FALLOFFSMOOTHSTEP", "_USEFALLOFF", "_HEIGHTFILTER", "_SLOPEFILTER", "_ANGLEFILTER"})
            m.EnableKeyword(k);
        m.SetFloat("_Weight", 1);
        m.SetVector("_Falloff", {0.8f, 1, 0, 0});
        m.SetFloat("_HeightWeight", 1);
        m.SetVector("_HeightRange", {0.05f, 0.2f, 0, 0});
        m.SetVector("_HeightSmoothness", {0.02f, 0.02f, 0, 0});
        m.SetFloat("_SlopeWeight", 1);
        m.SetVector("_SlopeRange", {0.1f, 0.8f, 0, 0});
        m.SetVector("_SlopeSmoothness", {0.05f, 0.05f, 0, 0});
        m.SetFloat("_AngleWeight", 0.5f);
        m.SetVector("_AngleRange", {0.5f, 3, 0, 0});
        m.SetVector("_AngleSmoothness", {0.2f, 0.2f, 0, 0});
        m.SetMatrix("_Transform", Matrix4x4::Identity());
        m.SetVector("_NoiseUV", {0, 0, 1, 0});
        m.SetVector("_TerrainSize", {1000, 200, 1000, 0});
        // The material is handed raw pointers here and below; the fixture's unique_ptrs keep the
        // ownership, so the textures must live as long as the material draws.
        m.SetTexture("_Heightmap", heights.get());
        m.SetTexture("_Normalmap", normals.get());
        m.SetTexture("_IndexMap", indexSrc.get());
        m.SetTexture("_WeightMap", weightSrc.get());
        m.SetFloat("_Channel", 2);
    }
};

void BM_SplatPass(benchmark::State& state) {
    // Built before the loop, so filling the 513² maps and setting up the material stay out of the
    // measured time.
    SplatPass p(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Sources and targets are not swapped between iterations, so the filter's result does not
        // build up and each draw does the same work.
        p.gpu.Draw({p.indexDest.get(), p.weightDest.get()}, *p.material, 0);
        benchmark::ClobberMemory();
    }
    // 2 maps × 512 × 512 texels × 4 bytes is 2,097,152 bytes per iteration, as in the memcpy
    // below.
    state.SetBytesProcessed(state.iterations() * 2 * kAlpha * kAlpha * 4);
}
// One worker, two and then the full set show how the pass scales. Real time is needed because the
// main thread's CPU time misses the workers.
BENCHMARK(BM_SplatPass)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyOfItsBytes(benchmark::State& state) {
    std::vector<unsigned char> a(2 * kAlpha * kAlpha * 4, 1), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::ClobberMemory();
    }
    // The vector's size is unsigned; the cast keeps the product in the signed 64-bit type the
    // counter takes.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(a.size()));
}
BENCHMARK(BM_MemcpyOfItsBytes)->Unit(benchmark::kMillisecond);

}  // namespace
