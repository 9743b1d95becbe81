/*
 * Takes a copy of texture or buffer data at request time and hands it over some frames later.
 * Request fills an AsyncReadback and passes it to Enqueue, which stamps its due frame and appends
 * it to pending_. CompleteFrame, Flush and WaitForCompletion then all end in Deliver, which does
 * its work once per request. Failed requests take the same path, so their callbacks run too.
 */
#include "engine/gpu/readback.hpp"

#include <algorithm>

#include "engine/gpu/graphics_buffer.hpp"

namespace engine {

std::span<const std::byte> AsyncReadback::Data() const {
    if (!done_ || error_) return {};
    if (texels_) return texels_->Bytes();
    return bytes_;
}

void AsyncReadback::Deliver(std::int64_t frame) {
    if (done_) return;
    // Set before Data() is called below, which returns nothing until done_ is true. It also makes
    // a wait from inside the callback return at once.
    done_ = true;
    deliveredFrame_ = frame;
    if (!error_ && !destination_.empty()) {
        const std::span<const std::byte> d = Data();
        std::copy(d.begin(), d.end(), destination_.begin());
    }
    if (callback_) {
        // Moved out first, so whatever the callback captured is freed after the call, even a
        // handle to this same request.
        Callback cb = std::move(callback_);
        callback_ = nullptr;
        cb(*this);
    }
}

// The request stays in pending_ until the next CompleteFrame or Flush drops it, which is why
// PendingCount skips requests already done.
void AsyncReadback::WaitForCompletion() { Deliver(currentFrame_); }

ReadbackHandle ReadbackQueue::Enqueue(ReadbackHandle r, AsyncReadback::Callback cb) {
    r->callback_ = std::move(cb);
    // Fixed here, so a later SetLatency does not move it. With latency 1, a request made in frame
    // 5 is due in frame 6.
    r->dueFrame_ = frame_ + latency_;
    r->currentFrame_ = frame_;
    pending_.push_back(r);
    return r;
}

ReadbackHandle ReadbackQueue::Request(const Texture& texture, std::optional<RectInt> region, AsyncReadback::Callback cb) {
    auto r = std::make_shared<AsyncReadback>();
    const RectInt rect = region.value_or(RectInt{0, 0, texture.Width(), texture.Height()});
    // In a texture 4 wide, x = 2 with width 2 ends at 4 and passes; x = 3 with width 2 ends at 5
    // and fails. Empty regions fail too.
    const bool inside = rect.x >= 0 && rect.y >= 0 && rect.width > 0 && rect.height > 0 &&
                        rect.x + rect.width <= texture.Width() && rect.y + rect.height <= texture.Height();
    if (!inside) {
        r->error_ = true;
        return Enqueue(std::move(r), std::move(cb));
    }
    TextureDesc d = texture.Desc();
    d.width = rect.width;
    d.height = rect.height;
    r->texels_ = std::make_unique<Texture>(d, texture.Name());
    r->texels_->CopyRegionFrom(texture, rect.x, rect.y, rect.width, rect.height, 0, 0);
    return Enqueue(std::move(r), std::move(cb));
}

ReadbackHandle ReadbackQueue::Request(const GraphicsBuffer& buffer, AsyncReadback::Callback cb) {
    auto r = std::make_shared<AsyncReadback>();
    const auto bytes = buffer.Bytes();
    r->bytes_.assign(bytes.begin(), bytes.end());
    return Enqueue(std::move(r), std::move(cb));
}

// The destination must match the data byte for byte; a mismatch turns the request into an error.
ReadbackHandle ReadbackQueue::Into(ReadbackHandle r, std::span<std::byte> destination) {
    if (r->error_) return r;
    const std::size_t size = r->texels_ ? r->texels_->ByteSize() : r->bytes_.size();
    // Size 0 is refused because Deliver takes an empty destination_ to mean that none was given.
    // Setting the destination after Enqueue is in time, since Request itself never delivers.
    if (destination.size() != size || size == 0)
        r->error_ = true;
    else
        r->destination_ = destination;
    return r;
}

ReadbackHandle ReadbackQueue::Request(const Texture& texture, std::optional<RectInt> region,
                                      std::span<std::byte> destination, AsyncReadback::Callback cb) {
    return Into(Request(texture, region, std::move(cb)), destination);
}

ReadbackHandle ReadbackQueue::Request(const GraphicsBuffer& buffer, std::span<std::byte> destination,
                                      AsyncReadback::Callback cb) {
    return Into(Request(buffer, std::move(cb)), destination);
}

void ReadbackQueue::CompleteFrame() {
    // Callbacks may make new requests; those wait for a later frame.
    const std::size_t n = pending_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A copy of the handle, not a reference: a callback that makes a request can reallocate
        // pending_.
        ReadbackHandle r = pending_[i];
        if (!r->done_ && r->dueFrame_ <= frame_) r->Deliver(frame_);
    }
    std::erase_if(pending_, [](const ReadbackHandle& r) { return r->done_; });
    ++frame_;
    for (ReadbackHandle& r : pending_) r->currentFrame_ = frame_;
}

// Requests made by callbacks land in the emptied pending_ and are delivered by the next pass, so
// this returns only once a pass adds none.
void ReadbackQueue::Flush() {
    while (!pending_.empty()) {
        std::vector<ReadbackHandle> batch;
        batch.swap(pending_);
        for (ReadbackHandle& r : batch) r->Deliver(frame_);
    }
}

int ReadbackQueue::PendingCount() const {
    return static_cast<int>(std::count_if(pending_.begin(), pending_.end(), [](const ReadbackHandle& r) { return !r->done_; }));
}

}  // namespace engine
