// Cost of the CPU GPU stand-in's passes on terrain-sized maps, against a memcpy of the bytes
// the pass writes. Arguments: worker threads (0 = all).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/gpu/gpu_device.hpp"
#include "engine/gpu/sampler.hpp"

using namespace engine;

namespace {

// Side length of the height map and of both pass targets. The memcpy arguments at the end derive
// from it (513 * 513 * 2 = 526338 bytes for R16), so the passes and their floor change size
// together.
constexpr int kSize = 513;
// These ids are computed at compile time, which keeps string lookups out of the row functions.
// Each string must match the name the Scene constructor sets on the material.
constexpr PropertyId kStamp = PropertyToId("_Stamp");
constexpr PropertyId kStampMatrix = PropertyToId("_StampMatrix");
constexpr PropertyId kHeight = PropertyToId("_Height");
constexpr PropertyId kTexel = PropertyToId("_TexelWorld");

// Height stamp: max(current height, bilinear sample of a stamp texture under a uv transform).
void StampRow(const PassContext& c, const PassRow& row) {
    const Texture& current = *c.MainTex();
    const Texture* stamp = c.Tex(kStamp);
    const Matrix4x4 m = c.Matrix(kStampMatrix);
    const float height = c.Float(kHeight);
    const float v = row.V();
    for (int x = 0; x < row.width; ++x) {
        // The matrix maps target uv into stamp uv. With the Scene's matrix, u = 0.2 gives (0.2 -
        // 0.2) * 1.6 = 0 and u = 0.825 gives 1, so the stamp covers 0.2 to 0.825 on both axes.
        const Vector3 s = m.MultiplyPoint3x4({row.U(x), v, 0});
        const float h = current.LoadChannel(x, row.y, 0);
        // Without this test, clamped sampling would smear the stamp's edge texels over the rest of
        // the map.
        const bool inside = s.x >= 0 && s.x <= 1 && s.y >= 0 && s.y <= 1;
        const float stamped = inside ? height * SampleBilinearChannel(*stamp, {s.x, s.y}, 0, WrapMode::Clamp) : 0.0f;
        row.out[0][x] = h > stamped ? h : stamped;
    }
}

// Normal map: central differences of the height map, encoded 0..1.
void NormalRow(const PassContext& c, const PassRow& row) {
    const Texture& h = *c.MainTex();
    const Vector4 t = c.Vector(kTexel);  // (texel size x, height scale, texel size z, 0)
    const int w = h.Width(), hh = h.Height();
    // Neighbours are clamped at the borders, so edge texels use a one-sided difference. The
    // divisors below use the real index distance, 2 inside and 1 at an edge. The map needs at
    // least two texels each way, or that distance is zero.
    const int y0 = row.y > 0 ? row.y - 1 : 0, y1 = row.y < hh - 1 ? row.y + 1 : hh - 1;
    for (int x = 0; x < row.width; ++x) {
        const int x0 = x > 0 ? x - 1 : 0, x1 = x < w - 1 ? x + 1 : w - 1;
        // Slope in world units: a height difference of 0.01 across two texels, with scale 600 and
        // texel size 1, gives 0.01 * 600 / 2 = 3.
        const float dx = (h.LoadChannel(x1, row.y, 0) - h.LoadChannel(x0, row.y, 0)) * t.y / (static_cast<float>(x1 - x0) * t.x);
        const float dz = (h.LoadChannel(x, y1, 0) - h.LoadChannel(x, y0, 0)) * t.y / (static_cast<float>(y1 - y0) * t.z);
        // Normalises (-dx, 1, -dz); the root is at least 1, so the division is always defined.
        // Flat ground encodes as (0.5, 1, 0.5), and dx = 3 with dz = 0 as about (0.03, 0.66, 0.5).
        const float inv = 1.0f / std::sqrt(dx * dx + 1.0f + dz * dz);
        float* o = row.out[0] + 4 * x;
        o[0] = 0.5f - 0.5f * dx * inv;
        o[1] = 0.5f + 0.5f * inv;
        o[2] = 0.5f - 0.5f * dz * inv;
        o[3] = 1.0f;
    }
}

// Members are destroyed in reverse order, so the materials go before the textures they point to,
// and the device goes last.
struct Scene {
    GpuDevice gpu;
    RenderTexture source{{kSize, kSize, TextureFormat::R16}, "height"};
    RenderTexture stamp{{256, 256, TextureFormat::R16}, "stamp"};
    RenderTexture target{{kSize, kSize, TextureFormat::R16}, "target"};
    RenderTexture normals{{kSize, kSize, TextureFormat::RGBA8}, "normals"};
    std::unique_ptr<Material> stampMat, normalMat;

    explicit Scene(int threads) : gpu(threads) {
        // Registration has to come before CreateMaterial, which refers to the shader by this name.
        gpu.Shaders().Register("Bench/Stamp", {{"Stamp", StampRow}});
        gpu.Shaders().Register("Bench/Normals", {{"Normals", NormalRow}});
        // Smooth waves between 0.25 and 0.75, well inside the 0..1 range of R16.
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                source.StoreChannel(x, y, 0, 0.5f + 0.25f * std::sin(0.05f * static_cast<float>(x)) * std::cos(0.03f * static_cast<float>(y)));
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                // A cone with its peak of 1 at texel (128, 128), falling to 0 at 128 texels'
                // distance. The corners would reach 1 - 1.414 = -0.414, so fmax cuts them to 0.
                const float dx = static_cast<float>(x - 128) / 128.0f, dy = static_cast<float>(y - 128) / 128.0f;
                stamp.StoreChannel(x, y, 0, std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy)));
            }
        stampMat = gpu.CreateMaterial("Bench/Stamp");
        stampMat->SetTexture("_Stamp", &stamp);
        Matrix4x4 m = Matrix4x4::Scale({1.6f, 1.6f, 1}) * Matrix4x4::Translate({-0.2f, -0.2f, 0});
        stampMat->SetMatrix("_StampMatrix", m);
        // The peak of 0.9 lies above the highest base value of 0.75, so the stamp wins near its
        // centre and the old height wins towards its rim.
        stampMat->SetFloat("_Height", 0.9f);
        normalMat = gpu.CreateMaterial("Bench/Normals");
        normalMat->SetVector("_TexelWorld", Vector4{1, 600, 1, 0});
    }
};

void BM_StampBilinearR16(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Source and target are separate textures, so the input never changes and each iteration
        // does the same work.
        s.gpu.Blit(&s.source, s.target, *s.stampMat);
        benchmark::ClobberMemory();
    }
    // Counts only the bytes written, to be comparable with BM_Memcpy.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(s.target.ByteSize()));
    state.counters["threads"] = s.gpu.ThreadCount();
}

void BM_NormalMapRGBA8(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        s.gpu.Blit(&s.source, s.normals, *s.normalMat);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(s.normals.ByteSize()));
    state.counters["threads"] = s.gpu.ThreadCount();
}

// The floor: copying the bytes the pass writes (513^2 R16 = 526 kB, RGBA8 = 1.05 MB).
void BM_Memcpy(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<std::byte> a(n, std::byte{1}), b(n);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), n);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(n));
}

// Request (copy at request time) and deliver on the next completed frame.
void BM_ReadbackR16(benchmark::State& state) {
    Scene s(0);
    // With no latency, the CompleteFrame call in the same iteration delivers the readback, so
    // requests don't pile up.
    s.gpu.SetReadbackLatency(0);
    std::int64_t sum = 0;
    for (auto _ : state) {
        // The callback captures sum by reference, so it must run before this function returns.
        // Reading one texel makes the delivered data count as used.
        ReadbackHandle r = s.gpu.RequestReadback(s.source, [&](const AsyncReadback& done) { sum += done.DataAs<std::uint16_t>()[7]; });
        s.gpu.CompleteFrame();
        benchmark::DoNotOptimize(r->Done());
    }
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(s.source.ByteSize()));
}

}  // namespace

// Wall time is needed because the rows run on worker threads, whose work the main thread's CPU
// time would miss.
BENCHMARK(BM_StampBilinearR16)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_NormalMapRGBA8)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Memcpy)->Arg(kSize * kSize * 2)->Arg(kSize * kSize * 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadbackR16)->Unit(benchmark::kMicrosecond);
