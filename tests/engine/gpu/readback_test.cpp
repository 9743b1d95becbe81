/*
 * Drives GPU readbacks through a simulated device whose clock moves only when CompleteFrame is
 * called. A request takes its copy of the texels or buffer at once and hands it over later, while
 * CompleteFrame runs, through the handle and an optional callback. The tests therefore change or
 * free the source between the request and the delivery, and then count frames. Synchronous reads
 * and explicit waits deliver without any frame being completed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/gpu/gpu_device.hpp"

using namespace engine;

namespace {

// Frames the world completes after the request until the readback is done.
int FramesUntilDone(GpuDevice& gpu, const ReadbackHandle& r) {
    // Returns 0 when the handle is already done. The cap of 10 makes a request that never finishes
    // show up as a wrong count instead of a hang; the longest latency used with it, 3, needs 4
    // frames.
    int frames = 0;
    while (!r->Done() && frames < 10) {
        gpu.CompleteFrame();
        ++frames;
    }
    return frames;
}

}  // namespace

TEST(Readback, DeliversOldTexelsOnTheFrameItsLatencySays) {
    for (int latency : {0, 1, 3}) {
        GpuDevice gpu;
        gpu.SetReadbackLatency(latency);
        gpu.CompleteFrame();  // requests are timed from the current frame, not from 0
        const TextureDesc d{4, 4, TextureFormat::R16};
        RenderTexture* pooled = gpu.GetTemporary(d, "placement");
        pooled->Fill({0.5f, 0, 0, 0});
        auto owned = gpu.CreateRenderTexture({2, 1, TextureFormat::RGBA8}, "owned");
        owned->Store(1, 0, {1, 0.5f, 0, 1});

        int calls = 0;
        float seen = -1;
        std::int64_t seenFrame = -1;
        // The callback writes to locals of this loop pass by reference, so it has to run before
        // the pass ends. The frames completed below see to that.
        ReadbackHandle a = gpu.RequestReadback(*pooled, [&](const AsyncReadback& r) {
            ++calls;
            seen = r.Texel(3, 3).x;
            seenFrame = r.DeliveredFrame();
        });
        ReadbackHandle b = gpu.RequestReadback(*owned);
        // Change, release and reuse, destroy: the requests keep the texels of the request time.
        pooled->Fill({0.25f, 0, 0, 0});
        gpu.ReleaseTemporary(pooled);
        // Getting the same pointer back matters: it shows that the storage the request read from
        // has really been taken over, so a late copy would see 0 instead of 0.5.
        ASSERT_EQ(gpu.GetTemporary(d, "reused"), pooled);  // zero-filled again
        owned.reset();

        EXPECT_FALSE(a->Done());
        EXPECT_TRUE(a->Data().empty());
        // With latency 0 the request is delivered by the very next CompleteFrame, so the count is
        // one more than the latency: 1, 2 and 4 frames for 0, 1 and 3.
        EXPECT_EQ(FramesUntilDone(gpu, a), latency + 1) << "latency " << latency;
        EXPECT_TRUE(b->Done());
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(seen, DecodeUNorm16(EncodeUNorm16(0.5f)));
        // The request was made in frame 1, after the single CompleteFrame above. With latency 3 it
        // is stamped 4, the number of the frame being completed.
        EXPECT_EQ(seenFrame, 1 + latency);
        EXPECT_EQ(a->DataAs<std::uint16_t>().size(), 16u);
        // Index 5 is texel (1, 1) in rows of 4.
        EXPECT_EQ(a->DataAs<std::uint16_t>()[5], EncodeUNorm16(0.5f));
        const auto bytes = b->Data();
        ASSERT_EQ(bytes.size(), 8u);
        // Bytes 4 and 5 are red and green of the second RGBA8 texel. Green 0.5 scales to 127.5 and
        // rounds up to 128.
        EXPECT_EQ(static_cast<int>(bytes[4]), 255);
        EXPECT_EQ(static_cast<int>(bytes[5]), 128);
        gpu.CompleteFrame();
        EXPECT_EQ(calls, 1);  // delivered once
        EXPECT_EQ(gpu.PendingReadbacks(), 0);
    }
}

TEST(Readback, RegionsBuffersAndRequestsFromCallbacks) {
    GpuDevice gpu;
    gpu.SetReadbackLatency(0);
    RenderTexture t({4, 3, TextureFormat::R32F}, "t");
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) t.StoreChannel(x, y, 0, static_cast<float>(10 * y + x));
    // The region covers x 1..2 and y 1..2 and is packed without gaps: 11, 12, 21, 22. The first
    // and last of these are checked below.
    ReadbackHandle region = gpu.RequestReadback(t, RectInt{1, 1, 2, 2});
    // Columns 3 and 4 are asked for, but the last column is 3. The call still returns a usable
    // handle, which finishes with an error and no data, so callers can poll it like any other.
    ReadbackHandle outside = gpu.RequestReadback(t, RectInt{3, 0, 2, 1});
    EXPECT_EQ(gpu.LastError(), "readback of \"t\": the region leaves the texture");
    GraphicsBuffer buf(3, 4);
    buf.Set<int>(2, 42);
    ReadbackHandle fromBuffer = gpu.RequestReadback(buf);
    buf.Set<int>(2, 7);
    ReadbackHandle chained;
    // The callback makes a request while deliveries are under way, so the device must cope with
    // its pending requests growing at that moment.
    ReadbackHandle first = gpu.RequestReadback(t, [&](const AsyncReadback&) { chained = gpu.RequestReadback(t); });

    gpu.CompleteFrame();
    ASSERT_TRUE(region->Done());
    EXPECT_EQ(region->Width(), 2);
    EXPECT_EQ(region->DataAs<float>()[0], 11.0f);
    EXPECT_EQ(region->DataAs<float>()[3], 22.0f);
    EXPECT_TRUE(outside->Done());
    EXPECT_TRUE(outside->HasError());
    EXPECT_TRUE(outside->Data().empty());
    EXPECT_EQ(fromBuffer->DataAs<int>()[2], 42);
    ASSERT_TRUE(chained);
    EXPECT_FALSE(chained->Done());  // made during delivery: waits for the next frame
    gpu.CompleteFrame();
    EXPECT_TRUE(chained->Done());
}

TEST(Readback, SynchronousReads) {
    GpuDevice gpu;
    RenderTexture rt({3, 2, TextureFormat::RGBA16F}, "rt");
    rt.Store(2, 1, {0.1f, 0.2f, 0.3f, 0.4f});
    bool called = false;
    // The callback has run by the time ReadNow returns; no frame is completed in this test.
    ReadbackHandle now = gpu.ReadNow(rt, [&](const AsyncReadback&) { called = true; });
    EXPECT_TRUE(now->Done());
    EXPECT_TRUE(called);
    EXPECT_EQ(now->Texel(2, 1), rt.Load(2, 1));

    // Into a CPU texture of another format, at an offset.
    Texture2D cpu({4, 4, TextureFormat::R8}, "cpu");
    ASSERT_TRUE(gpu.ReadPixels(rt, RectInt{1, 0, 2, 2}, cpu, 2, 2));
    // Source texel (2, 1) is at (1, 1) within the region and lands at (3, 3). Its value is rounded
    // twice, first to half on the store and then to 8 bits on the copy.
    EXPECT_EQ(cpu.LoadChannel(3, 3, 0), DecodeUNorm8(EncodeUNorm8(QuantizeHalf(0.1f))));
    EXPECT_EQ(cpu.LoadChannel(0, 0, 0), 0.0f);
    // Three columns starting at x 2 would need column 4 of a texture 4 wide.
    EXPECT_FALSE(gpu.ReadPixels(rt, RectInt{0, 0, 3, 2}, cpu, 2, 2));
    std::vector<std::byte> raw(16);
    EXPECT_TRUE(cpu.GetRawData(raw));
    EXPECT_EQ(static_cast<int>(raw[15]), EncodeUNorm8(QuantizeHalf(0.1f)));
    const Color curve[16] = {{0.5f, 0, 0, 1}};
    EXPECT_TRUE(cpu.SetPixels(curve));
    EXPECT_EQ(cpu.LoadChannel(0, 0, 0), DecodeUNorm8(128));
    // A 4 x 4 texture needs 16 colours, so 3 are refused.
    EXPECT_FALSE(cpu.SetPixels(std::span<const Color>(curve, 3)));
    // The second argument ends CPU access: the same GetRawData call with the same 16-byte buffer
    // succeeded above.
    cpu.Apply(false, true);
    EXPECT_FALSE(cpu.GetRawData(raw));

    // An asynchronous request can be waited for.
    gpu.SetReadbackLatency(5);
    ReadbackHandle later = gpu.RequestReadback(rt);
    later->WaitForCompletion();
    EXPECT_TRUE(later->Done());
    // Waiting delivers in the current frame, still 0, despite the latency of 5.
    EXPECT_EQ(later->DeliveredFrame(), 0);
}
