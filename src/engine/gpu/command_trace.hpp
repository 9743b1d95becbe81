#pragma once
// A log of GPU work, off by default. While on, every blit, draw, clear, copy, dispatch and
// readback adds an entry naming the shader or kernel, the pass, the keyword set, the source
// and target descriptors and the dispatch sizes; ToString gives one line per entry.
#include <optional>
#include <string>
#include <vector>

#include "engine/gpu/compute_shader.hpp"
#include "engine/gpu/readback.hpp"
#include "engine/gpu/texture_desc.hpp"

namespace engine {

enum class GpuOp : std::uint8_t { Blit, Draw, Clear, Copy, Dispatch, Readback, ReadSync };

std::string_view GpuOpName(GpuOp op);

struct TraceEntry {
    GpuOp op = GpuOp::Blit;
    std::string shader;                   // shader or compute shader name; empty for plain ops
    int pass = -1;                        // pass of a blit or draw
    std::string kernel;                   // kernel of a dispatch
    std::vector<std::string> keywords;
    std::optional<TextureDesc> source;
    std::vector<TextureDesc> targets;
    ThreadGroupSize groups;               // dispatch only
    ThreadGroupSize threads;              // dispatch only
    std::optional<RectInt> region;        // copy source region or readback region
    Vector2Int destOffset;                // copy destination
    std::string ToString() const;
};

class CommandTrace {
public:
    void SetEnabled(bool on) { enabled_ = on; }
    bool Enabled() const { return enabled_; }
    void Add(TraceEntry e) {
        if (enabled_) entries_.push_back(std::move(e));
    }
    const std::vector<TraceEntry>& Entries() const { return entries_; }
    void Clear() { entries_.clear(); }
    std::string ToString() const;

private:
    bool enabled_ = false;
    std::vector<TraceEntry> entries_;
};

}  // namespace engine
