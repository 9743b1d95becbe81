/*
 * Checks compute dispatch and the typed buffers that kernels write to. Kernels are registered as
 * plain functions under a shader name, the device hands out a ComputeShader for that name, and a
 * dispatch calls the function once per thread id with a context that resolves buffers, textures,
 * floats and keywords. Bindings of textures and buffers belong to one kernel, while floats,
 * vectors and keywords are set on the whole shader. The results are read back directly from the
 * bound buffer or texture after the dispatch returns.
 */
#include <gtest/gtest.h>

#include "engine/gpu/gpu_device.hpp"

using namespace engine;

namespace {

constexpr PropertyId kCounts = PropertyToId("_Counts");
constexpr PropertyId kSize = PropertyToId("_Size");

// Counts the calls of every thread id into a buffer sized with a margin past the domain.
void CountThreads(const ComputeContext& c, ThreadId id) {
    GraphicsBuffer* b = c.Buffer(kCounts);
    const Vector4 s = c.Vector(kSize);
    const int sx = static_cast<int>(s.x), sy = static_cast<int>(s.y), sz = static_cast<int>(s.z);
    if (id.x >= sx || id.y >= sy || id.z >= sz) {
        b->Set<int>(0, -1000);  // out of the buffer's box: must never happen
        return;
    }
    // Slot 0 is kept for the error mark, so counts start at 1. In the first case sx = 14 and sy =
    // 5, so id (1, 2, 1) lands in 1 + 1 + 14 * (2 + 5 * 1) = 100.
    const int i = 1 + id.x + sx * (id.y + sy * id.z);
    // This read and write is not atomic. It works because each thread id has a slot of its own,
    // even when groups run on several threads.
    b->Set<int>(i, b->Get<int>(i) + 1);
}

}  // namespace

TEST(ComputeShader, DispatchCoversExactlyGroupsTimesThreads) {
    struct Case { ThreadGroupSize threads; ThreadGroupSize groups; };
    const Case cases[] = {
        {{4, 2, 3}, {3, 2, 2}},      // 3-D
        {{8, 8, 1}, {5, 3, 1}},      // a raster-style 2-D dispatch
        {{512, 1, 1}, {3, 1, 1}},    // one long row, split over threads
        {{16, 16, 1}, {1, 1, 1}},
    };
    // A new device per case lets the same shader name be registered again with another thread
    // group size.
    for (const Case& k : cases) {
        GpuDevice gpu;
        gpu.Shaders().RegisterCompute("TestCount", {{"Count", k.threads, CountThreads}});
        ComputeShader* cs = gpu.LoadComputeShader("TestCount");
        ASSERT_NE(cs, nullptr);
        const int nx = k.threads.x * k.groups.x, ny = k.threads.y * k.groups.y, nz = k.threads.z * k.groups.z;
        const int sx = nx + 2, sy = ny + 1, sz = nz + 1;  // a margin that must stay 0
        // One error slot plus the box with its margin, in elements of 4 bytes. The first case
        // needs 1 + 14 * 5 * 7 = 491.
        GraphicsBuffer counts(1 + sx * sy * sz, 4);
        cs->SetBuffer(0, "_Counts", &counts);
        cs->SetVector("_Size", Vector4{static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(sz), 0});
        ASSERT_TRUE(gpu.Dispatch(*cs, 0, k.groups.x, k.groups.y, k.groups.z)) << gpu.LastError();
        EXPECT_EQ(counts.Get<int>(0), 0);
        int wrong = 0;
        for (int z = 0; z < sz; ++z)
            for (int y = 0; y < sy; ++y)
                for (int x = 0; x < sx; ++x) {
                    // Exactly 1 inside the domain catches both skipped and repeated ids; 0 in the
                    // margin catches ids that run past it.
                    const int want = x < nx && y < ny && z < nz ? 1 : 0;
                    wrong += counts.Get<int>(1 + x + sx * (y + sy * z)) != want;
                }
        EXPECT_EQ(wrong, 0) << "threads " << k.threads.x << "x" << k.threads.y << "x" << k.threads.z;
    }
}

TEST(ComputeShader, KernelsByNameWithOwnBindingsAndSharedKeywords) {
    GpuDevice gpu;
    // Builds a kernel body whose output reveals its origin: the base tells the kernel, 0.5 the
    // keyword and the rest the "_Add" value.
    auto write = [](float base) {
        return [base](const ComputeContext& c, ThreadId id) {
            Texture* t = c.Tex(PropertyToId("_Out"));
            if (!t) return;  // unbound: the feature is off
            const float v = base + (c.IsKeywordEnabled("_R8") ? 0.5f : 0.0f) + c.Float(PropertyToId("_Add"));
            t->StoreChannel(id.x, id.y, 0, v);
        };
    };
    gpu.Shaders().RegisterCompute("TestKernels", {{"CSFirst", {2, 2, 1}, write(1)}, {"CSSecond", {2, 2, 1}, write(2)}});
    ComputeShader* cs = gpu.LoadComputeShader("TestKernels");
    EXPECT_EQ(gpu.LoadComputeShader("TestKernels"), cs);  // one shared instance per device
    EXPECT_EQ(gpu.LoadComputeShader("Missing"), nullptr);
    const int first = cs->FindKernel("CSFirst");
    const int second = cs->FindKernel("CSSecond");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(cs->FindKernel("CSMain"), -1);
    EXPECT_EQ(cs->KernelThreadGroupSize(second), (ThreadGroupSize{2, 2, 1}));

    RenderTexture a({2, 2, TextureFormat::R32F}), b({2, 2, TextureFormat::R32F});
    ASSERT_TRUE(cs->SetTexture(first, "_Out", &a));
    // There is no kernel 5, so the binding is refused and b stays unbound.
    EXPECT_FALSE(cs->SetTexture(5, "_Out", &b));
    cs->SetFloat("_Add", 0.25f);
    cs->EnableKeyword("_R8");
    ASSERT_TRUE(gpu.Dispatch(*cs, first, 1, 1, 1));
    ASSERT_TRUE(gpu.Dispatch(*cs, second, 1, 1, 1));  // nothing bound for the second kernel
    // 1 for the first kernel, 0.5 for the keyword and 0.25 for "_Add".
    EXPECT_EQ(a.LoadChannel(1, 1, 0), 1.75f);
    EXPECT_EQ(b.LoadChannel(1, 1, 0), 0.0f);
    // A global texture stands in for a missing kernel binding.
    gpu.Globals().SetTexture("_Out", &b);
    cs->DisableKeyword("_R8");
    ASSERT_TRUE(gpu.Dispatch(*cs, second, 1, 1, 1));
    // 2 + 0.25: the keyword is now off, and the float set once on the shader reaches this kernel
    // too.
    EXPECT_EQ(b.LoadChannel(0, 1, 0), 2.25f);

    // Kernels are numbered 0 and 1, so 2 is the first invalid index. Bad group counts below are
    // refused in the same way, by a false result.
    EXPECT_FALSE(gpu.Dispatch(*cs, 2, 1, 1, 1));
    EXPECT_EQ(gpu.LastError(), "\"TestKernels\": no kernel 2");
    EXPECT_FALSE(gpu.Dispatch(*cs, first, -1, 1, 1));
    EXPECT_FALSE(gpu.Dispatch(*cs, first, 65536, 1, 1));
    EXPECT_TRUE(gpu.Dispatch(*cs, first, 0, 1, 1));  // zero groups: nothing runs
}

TEST(GraphicsBuffer, TypedAccessChecksStrideAndRange) {
    struct Entry { float a; int b; };
    GraphicsBuffer buf(3, sizeof(Entry));
    const Entry in[] = {{1.5f, 2}, {3.5f, 4}};
    // The second argument is the first element to write, so this fills elements 1 and 2 of three.
    EXPECT_TRUE(buf.SetData(std::span<const Entry>(in), 1));
    EXPECT_FALSE(buf.SetData(std::span<const Entry>(in), 2));   // runs past the end
    const int wrongStride[] = {1, 2};
    // An int has 4 bytes and an Entry 8, so the stride check refuses the data although it would
    // fit.
    EXPECT_FALSE(buf.SetData(std::span<const int>(wrongStride)));
    Entry out[3] = {};
    ASSERT_TRUE(buf.GetData(std::span<Entry>(out)));
    EXPECT_EQ(out[0].b, 0);  // zero-filled at creation
    EXPECT_EQ(out[2].a, 3.5f);
    // Element 1 holds the first input entry, because the write began there and the refused calls
    // changed nothing.
    EXPECT_EQ(buf.Get<Entry>(1).b, 2);
}
