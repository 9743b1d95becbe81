/*
 * Follows texture and buffer readbacks into native arrays that the caller owns. A request captures
 * the source at the time of the call, and the data arrives only after later CompleteFrame calls,
 * as many as the latency demands. The first test drives the frames by hand; the second lets
 * World::Tick do it, with a component making the request during the frame. The arrays are released
 * explicitly, and must stay alive until their request has completed.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/gpu/gpu_device.hpp"
#include "engine/jobs/allocator.hpp"
#include "engine/jobs/native_array.hpp"
#include "engine/scene/world.hpp"
#include "support/test_world.hpp"

using namespace engine;

namespace {

// Asks the world's device for its texture's texels every frame, into a native array.
struct Sampler : Component {
    // Both pointers are borrowed from the test, which has to set them before the first tick.
    RenderTexture* texture = nullptr;
    NativeArray<std::uint16_t>* output = nullptr;
    ReadbackHandle request;
    std::int64_t frameOfRequest = -1;
    void OnFrame() override {
        // The handle is kept after completion, so there is one request until the test resets it.
        if (request) return;
        request = world().gpu().RequestReadbackIntoNativeArray(*output, *texture);
        frameOfRequest = time().frameCount();
    }
};

}  // namespace

TEST(ReadbackIntoNativeArray, DeliversTheBytesBeforeTheCallbackAndChecksTheSize) {
    GpuDevice gpu;
    gpu.SetReadbackLatency(1);
    AllocationTracker tracker;
    RenderTexture rt({3, 2, TextureFormat::R16}, "heights");
    rt.StoreChannel(2, 1, 0, 0.25f);
    NativeArray<std::uint16_t> out(6, Allocator::Persistent, tracker);
    std::uint16_t seenInCallback = 0;
    // Element 5 is texel (2, 1) of a 3-wide texture: 2 + 3 * 1. Reading the array inside the
    // callback shows that it is filled before the callback runs.
    ReadbackHandle r = gpu.RequestReadbackIntoNativeArray(out, rt, [&](const AsyncReadback&) { seenInCallback = out[5]; });
    rt.StoreChannel(2, 1, 0, 1.0f);  // after the request: not seen
    // With a latency of 1, the first completed frame delivers nothing and the second one does.
    gpu.CompleteFrame();
    EXPECT_FALSE(r->Done());
    EXPECT_EQ(out[5], 0);
    gpu.CompleteFrame();
    ASSERT_TRUE(r->Done());
    EXPECT_FALSE(r->HasError());
    EXPECT_EQ(out[5], EncodeUNorm16(0.25f));
    EXPECT_EQ(seenInCallback, EncodeUNorm16(0.25f));

    // A region, and a buffer, into arrays of their exact size.
    NativeArray<std::uint16_t> column(2, Allocator::TempJob, tracker);
    // One column of two texels. Element 1 is texel (2, 1) again, now with the later value 1.
    ReadbackHandle region = gpu.RequestReadbackIntoNativeArray(column, rt, RectInt{2, 0, 1, 2});
    GraphicsBuffer buf(4, 4);
    buf.Set<int>(3, -9);
    NativeArray<int> ints(4, Allocator::TempJob, tracker);
    ReadbackHandle fromBuffer = gpu.RequestReadbackIntoNativeArray(ints, buf);
    // Sizes that differ complete with an error and leave the array alone.
    NativeArray<std::uint16_t> tooSmall(5, Allocator::TempJob, tracker);
    // Five elements are 10 bytes, but the texture needs 12. The 77 would be overwritten if a
    // partial copy took place.
    tooSmall[0] = 77;
    ReadbackHandle bad = gpu.RequestReadbackIntoNativeArray(tooSmall, rt);
    EXPECT_NE(gpu.LastError().find("native array of 10 bytes"), std::string::npos) << gpu.LastError();
    NativeArray<int> unallocated;
    // An array that was never allocated also gets a handle, which completes with an error, so
    // callers can poll it like any other.
    ReadbackHandle none = gpu.RequestReadbackIntoNativeArray(unallocated, buf);
    gpu.CompleteFrame();
    gpu.CompleteFrame();
    EXPECT_EQ(column[1], EncodeUNorm16(1.0f));
    EXPECT_EQ(ints[3], -9);
    EXPECT_TRUE(bad->Done() && bad->HasError());
    EXPECT_EQ(tooSmall[0], 77);
    EXPECT_TRUE(none->Done() && none->HasError());
    // Each allocated array is disposed once, so the tracker must end at zero; ints goes separately
    // because its element type differs.
    for (auto* a : {&out, &column, &tooSmall}) a->Dispose();
    ints.Dispose();
    EXPECT_EQ(tracker.LiveAllocations(), 0);
}

TEST(ReadbackIntoNativeArray, TheWorldDeliversAtTheEndOfTheFrame) {
    World world(engine::testing::IsolatedWorldSettings());
    world.gpu().SetReadbackLatency(0);
    auto texture = world.gpu().CreateRenderTexture({2, 2, TextureFormat::R16}, "t");
    texture->Fill({0.5f, 0, 0, 0});
    NativeArray<std::uint16_t> out(4, Allocator::Persistent, world.allocations());
    Sampler& s = world.CreateObject("sampler").AddComponent<Sampler>();
    s.texture = texture.get();
    s.output = &out;
    // One tick covers both the request in OnFrame and the delivery.
    world.Tick(0.02f);
    // Latency 0: delivered in the frame's last phase, before the next frame's components run.
    ASSERT_TRUE(s.request);
    EXPECT_TRUE(s.request->Done());
    EXPECT_EQ(out[3], EncodeUNorm16(0.5f));
    out.Dispose();

    world.gpu().SetReadbackLatency(2);
    NativeArray<std::uint16_t> later(4, Allocator::Persistent, world.allocations());
    s.output = &later;
    // Dropping the finished handle lets the component ask again in the next tick, this time into
    // the new array.
    s.request.reset();
    world.Tick(0.02f);
    const std::int64_t asked = world.gpu().FrameCount();
    int frames = 0;
    // The limit of 10 frames ends the loop with a failed check rather than a hang if delivery
    // never comes.
    while (!s.request->Done() && frames < 10) {
        world.Tick(0.02f);
        ++frames;
    }
    // The tick that made the request does not count: with latency 2 the data arrives at the end of
    // the second tick after it.
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(world.gpu().FrameCount(), asked + 2);
    EXPECT_EQ(later[0], EncodeUNorm16(0.5f));
    later.Dispose();
}
