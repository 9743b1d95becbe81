/*
 * Runs one of each kind of device operation with tracing on and compares the whole text of the
 * trace with the expected lines. The trace records in call order, so the sequence of calls in the
 * test and the sequence of expected lines have to change together. Operations issued before
 * tracing is enabled leave no entry.
 */
#include <gtest/gtest.h>

#include "engine/gpu/gpu_device.hpp"

using namespace engine;

TEST(CommandTrace, ListsASmallPipeline) {
    GpuDevice gpu;
    gpu.Shaders().Register("Hidden/Test/Stamp", {{"Stamp", TexelPass([](const PassContext&, Vector2 uv, int, int) {
        return Vector4{uv.x, 0, 0, 0};
    })}});
    gpu.Shaders().RegisterCompute("TestSeamer", {{"CSMain", {8, 8, 1}, [](const ComputeContext&, ThreadId) {}}});
    auto stamp = gpu.CreateMaterial("Hidden/Test/Stamp");
    ComputeShader* seamer = gpu.LoadComputeShader("TestSeamer");

    // The three flags are mips, read-write and sRGB, which the trace prints as "mips=0 rw=1
    // srgb=0".
    const TextureDesc height{513, 513, TextureFormat::R16, false, true, false};
    RenderTexture* a = gpu.GetTemporary(height, "a");
    RenderTexture* b = gpu.GetTemporary(height, "b");
    RenderTexture* small = gpu.GetTemporary({512, 512, TextureFormat::R16F}, "small");
    gpu.Clear(*a, Color{0, 0, 0, 0});  // not traced: the trace is off
    EXPECT_TRUE(gpu.Trace().Entries().empty());

    gpu.Trace().SetEnabled(true);
    gpu.Clear(*a, Color{0, 0, 0, 0});
    stamp->Keywords().Assign({"_COUNT_3", "_FALLOFF"});
    gpu.Blit(a, *b, *stamp);
    gpu.Draw({a, b}, *stamp);  // MRT draw, targets in order
    gpu.Blit(*b, *small);
    // Copies the first column of a onto the last column of b: x = 512 is the final texel of a
    // 513-wide texture.
    gpu.CopyTexture(*a, RectInt{0, 0, 1, 513}, *b, 512, 0);
    seamer->EnableKeyword("_R8");
    // 65 groups of 8 threads make 520, the smallest multiple of 8 that covers 513 texels.
    gpu.Dispatch(*seamer, 0, 65, 65, 1);
    gpu.RequestReadback(*small);
    gpu.ReadNow(*a);

    const std::string h = "513x513 R16 mips=0 rw=1 srgb=0";
    const std::string s = "512x512 R16F mips=0 rw=0 srgb=0";
    EXPECT_EQ(gpu.Trace().ToString(),
              "clear -> " + h + "\n" +
              "blit \"Hidden/Test/Stamp\" pass 0 [_COUNT_3 _FALLOFF] src " + h + " -> " + h + "\n" +
              "draw \"Hidden/Test/Stamp\" pass 0 [_COUNT_3 _FALLOFF] -> " + h + " | " + h + "\n" +
              "blit src " + h + " -> " + s + "\n" +
              "copy region (0,0,1,513) at (512,0) src " + h + " -> " + h + "\n" +
              "dispatch \"TestSeamer\" kernel \"CSMain\" [_R8] groups 65x65x1 threads 8x8x1\n" +
              "readback src " + s + "\n" +
              "read src " + h + "\n");
    // Entry 5 is the dispatch: clear, blit, draw, plain blit and copy take 0 to 4.
    const TraceEntry& d = gpu.Trace().Entries()[5];
    EXPECT_EQ(d.op, GpuOp::Dispatch);
    EXPECT_EQ(d.groups, (ThreadGroupSize{65, 65, 1}));
    gpu.Trace().Clear();
    EXPECT_TRUE(gpu.Trace().Entries().empty());
    gpu.ReleaseTemporary(a);
    gpu.ReleaseTemporary(b);
    gpu.ReleaseTemporary(small);
}
