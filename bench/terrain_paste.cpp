// Cost of one layer paste ("Hidden/Geoloom/PasteSplat": a 256² copy of three layers remapped,
// box falloff) over a 512² index and weight map pair, and of one hole paste (the hole kernel's
// "_COPYPASTE" variant) over a 512² hole map, beside a memcpy of the bytes the layer paste
// writes. Argument: worker threads (0 = all).
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/gpu/gpu_device.hpp"
#include "terrain/copy/paste_kernels.hpp"
#include "terrain/core/layer_texel.hpp"
#include "terrain/core/splat_stamps.hpp"

using namespace engine;
using namespace rivlo;

namespace {

constexpr int kAlpha = 512;
constexpr int kCopy = 256;

struct PastePass {
    // Declared first so that it is built before the textures and materials and destroyed after
    // them, since members go in reverse order. The materials come last and go first, while the
    // textures they hold as raw pointers still exist.
    GpuDevice gpu;
    std::unique_ptr<RenderTexture> indexSrc, weightSrc, indexDest, weightDest, holeSrc, holeDest;
    std::unique_ptr<Texture> copyIndex, copyWeight, copyHoles;
    std::unique_ptr<Material> splat, holes;

    explicit PastePass(int threads) : gpu(threads) {
        EnsurePasteKernels(gpu);
        const TextureDesc d{kAlpha, kAlpha, TextureFormat::RGBA8, false, true, false};
        indexSrc = std::make_unique<RenderTexture>(d);
        weightSrc = std::make_unique<RenderTexture>(d);
        indexDest = std::make_unique<RenderTexture>(d);
        weightDest = std::make_unique<RenderTexture>(d);
        holeSrc = std::make_unique<RenderTexture>(TextureDesc{kAlpha, kAlpha, TextureFormat::R8});
        holeDest = std::make_unique<RenderTexture>(TextureDesc{kAlpha, kAlpha, TextureFormat::R8});
        holeSrc->Fill({1, 1, 1, 1});
        copyIndex = std::make_unique<Texture>(TextureDesc{kCopy, kCopy, TextureFormat::RGBA8});
        copyWeight = std::make_unique<Texture>(TextureDesc{kCopy, kCopy, TextureFormat::RGBA8});
        copyHoles = std::make_unique<Texture>(TextureDesc{kCopy, kCopy, TextureFormat::R8});
        // The copy has a constant base of 0.5 and two ramps, layer 1 along x and layer 2 along y.
        // At x 128, y 64 the amounts passed to Add are 0.25 and 0.125, so the mix changes from
        // texel to texel.
        for (int y = 0; y < kCopy; ++y)
            for (int x = 0; x < kCopy; ++x) {
                LayerTexel t;
                t.base = 0.5f;
                t.Add(1, static_cast<float>(x) / kCopy * 0.5f);
                t.Add(2, static_cast<float>(y) / kCopy * 0.5f);
                Vector4 i, w;
                EncodeLayerTexel(t, i, w);
                copyIndex->Store(x, y, i);
                copyWeight->Store(x, y, w);
                // Integer division makes a checkerboard of 16-texel squares: (0, 0) gives 0 and
                // stores 0, (16, 0) gives 1 and stores 1.
                copyHoles->StoreChannel(x, y, 0, (x / 16 + y / 16) % 2 ? 1.0f : 0.0f);
            }
        // A permutation of three layers in which no entry equals its own position; the other 29
        // entries are zero-initialised.
        const std::array<float, 32> channels{2, 0, 1};
        splat = gpu.CreateMaterial(kPasteSplatShader);
        holes = gpu.CreateMaterial(kHoleStampShader);
        for (Material* m : {splat.get(), holes.get()}) {
            m->EnableKeyword("_USEFALLOFF");
            m->SetVector("_Falloff", {0.8f, 1, 0, 0});
            // The copy over the middle half of the tile.
            Matrix4x4 t = Matrix4x4::Scale({2, 2, 1});
            // With the scale this maps u to 2u - 0.5, so 0.25 goes to 0 and 0.75 to 1. That half
            // of the 512 map is 256 texels wide, the size of the copy, so the paste is one texel
            // to one.
            t.m[0][3] = t.m[1][3] = -0.5f;
            m->SetMatrix("_Transform", t);
        }
        splat->SetFloatArray("_Channels", channels);
        splat->SetTexture("_OrigIndexMap", indexSrc.get());
        splat->SetTexture("_OrigWeightMap", weightSrc.get());
        splat->SetTexture("_IndexMap", copyIndex.get());
        splat->SetTexture("_WeightMap", copyWeight.get());
        holes->EnableKeyword(kCopyPasteKeyword);
        holes->SetTexture("_PasteTex", copyHoles.get());
    }
};

void BM_LayerPaste(benchmark::State& state) {
    PastePass p(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Both targets are written in one draw. The sources are separate textures that the loop
        // leaves alone, so each iteration starts from the same input.
        p.gpu.Draw({p.indexDest.get(), p.weightDest.get()}, *p.splat, 0);
        benchmark::ClobberMemory();
    }
    // Two RGBA8 maps of 512² make 2,097,152 bytes per iteration, the size of the buffer
    // BM_MemcpyOfItsBytes copies.
    state.SetBytesProcessed(state.iterations() * 2 * kAlpha * kAlpha * 4);
}
// Wall time, because the main thread's CPU time would leave out work done on worker threads.
BENCHMARK(BM_LayerPaste)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HolePaste(benchmark::State& state) {
    PastePass p(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        p.gpu.Blit(p.holeSrc.get(), *p.holeDest, *p.holes, 0);
        benchmark::ClobberMemory();
    }
    // R8 holds one byte per texel: 262,144 bytes per iteration, an eighth of the layer paste.
    state.SetBytesProcessed(state.iterations() * kAlpha * kAlpha);
}
BENCHMARK(BM_HolePaste)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyOfItsBytes(benchmark::State& state) {
    // Filling both buffers here touches their pages, so the loop does not pay for first-use page
    // faults.
    std::vector<unsigned char> a(2 * kAlpha * kAlpha * 4, 1), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(a.size()));
}
BENCHMARK(BM_MemcpyOfItsBytes)->Unit(benchmark::kMillisecond);

}  // namespace
