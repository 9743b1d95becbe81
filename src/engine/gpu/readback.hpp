#pragma once
// Asynchronous readbacks. The texels (or buffer bytes) are copied when the request is made,
// so changing or releasing the texture afterwards does not affect the result. The request
// completes on the main thread in the device's CompleteFrame: with latency L, a request made
// before the (n+1)-th CompleteFrame is delivered in the (n+1+L)-th, so latency 0 delivers at
// the end of the current frame, before the components of the next frame run.
//
// A request may name a destination (the bytes of a native array): at delivery the data is
// copied into it before the callback runs. The destination must hold exactly the data's bytes
// (otherwise the request completes with an error) and stay allocated until the request is done.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/vector.hpp"
#include "engine/gpu/texture.hpp"

namespace engine {

class GraphicsBuffer;

class AsyncReadback {
public:
    using Callback = std::function<void(const AsyncReadback&)>;

    bool Done() const { return done_; }
    bool HasError() const { return error_; }
    // The frame number (count of CompleteFrame calls before it) that delivered the request.
    std::int64_t DeliveredFrame() const { return deliveredFrame_; }

    // Texture readbacks: the copied texels (mip 0 of the requested region).
    bool IsTexture() const { return texels_ != nullptr; }
    int Width() const { return texels_ ? texels_->Width() : 0; }
    int Height() const { return texels_ ? texels_->Height() : 0; }
    const Texture* Texels() const { return texels_.get(); }
    Vector4 Texel(int x, int y) const { return texels_->Load(x, y); }

    // Raw bytes: texels in the format's layout (rows from y = 0 up, packed), or buffer bytes.
    // Empty until done, or on error.
    std::span<const std::byte> Data() const;
    template <class T>
    std::span<const T> DataAs() const {
        const std::span<const std::byte> d = Data();
        return {reinterpret_cast<const T*>(d.data()), d.size() / sizeof(T)};
    }

    // Delivers now (the callback runs at once) if not yet done.
    void WaitForCompletion();
    // True when the request delivers into a destination of its own.
    bool HasDestination() const { return !destination_.empty(); }

private:
    friend class ReadbackQueue;
    void Deliver(std::int64_t frame);

    bool done_ = false;
    bool error_ = false;
    std::int64_t dueFrame_ = 0;
    std::int64_t deliveredFrame_ = -1;
    std::int64_t currentFrame_ = 0;
    std::unique_ptr<Texture> texels_;
    std::vector<std::byte> bytes_;
    std::span<std::byte> destination_;
    Callback callback_;
};

using ReadbackHandle = std::shared_ptr<AsyncReadback>;

struct RectInt {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const RectInt&) const = default;
};

class ReadbackQueue {
public:
    void SetLatency(int frames) { latency_ = frames < 0 ? 0 : frames; }
    int Latency() const { return latency_; }

    // A region outside the texture gives a request that completes with an error.
    ReadbackHandle Request(const Texture& texture, std::optional<RectInt> region, AsyncReadback::Callback cb);
    ReadbackHandle Request(const GraphicsBuffer& buffer, AsyncReadback::Callback cb);
    // The same, delivering into `destination` as well; a size that differs from the data's
    // gives a request that completes with an error.
    ReadbackHandle Request(const Texture& texture, std::optional<RectInt> region, std::span<std::byte> destination,
                           AsyncReadback::Callback cb);
    ReadbackHandle Request(const GraphicsBuffer& buffer, std::span<std::byte> destination, AsyncReadback::Callback cb);

    // Delivers every request that is due, in request order, then advances the frame.
    void CompleteFrame();
    // Delivers everything pending now.
    void Flush();
    std::int64_t Frame() const { return frame_; }
    int PendingCount() const;

private:
    ReadbackHandle Enqueue(ReadbackHandle r, AsyncReadback::Callback cb);
    static ReadbackHandle Into(ReadbackHandle r, std::span<std::byte> destination);

    int latency_ = 1;
    std::int64_t frame_ = 0;
    std::vector<ReadbackHandle> pending_;
};

}  // namespace engine
