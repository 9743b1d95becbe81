/*
 * Turns logged GPU work into text. TraceEntry::ToString appends, in a fixed order, just the parts
 * that its operation and its filled fields call for, and CommandTrace::ToString puts the entries
 * on lines of their own in the order they were added.
 */
#include "engine/gpu/command_trace.hpp"

namespace engine {

std::string_view GpuOpName(GpuOp op) {
    switch (op) {
        case GpuOp::Blit: return "blit";
        case GpuOp::Draw: return "draw";
        case GpuOp::Clear: return "clear";
        case GpuOp::Copy: return "copy";
        case GpuOp::Dispatch: return "dispatch";
        case GpuOp::Readback: return "readback";
        case GpuOp::ReadSync: return "read";
    }
    // Reached only by a value outside the enum. Leaving out a default case lets compilers warn
    // when a new operation has no name here.
    return "?";
}

namespace {

std::string Size3(ThreadGroupSize s) {
    return std::to_string(s.x) + "x" + std::to_string(s.y) + "x" + std::to_string(s.z);
}

}  // namespace

// blit "Hidden/X" pass 0 [_A _B] src 64x64 R16 mips=0 rw=0 srgb=0 -> 64x64 R16F ... | 64x64 ...
std::string TraceEntry::ToString() const {
    std::string s(GpuOpName(op));
    if (!shader.empty()) s += " \"" + shader + "\"";
    if (!shader.empty() && (op == GpuOp::Blit || op == GpuOp::Draw)) s += " pass " + std::to_string(pass);
    if (op == GpuOp::Dispatch) s += " kernel \"" + kernel + "\"";
    // Depends on the shader and not on the keywords, so a shader with none enabled prints empty
    // brackets.
    if (!shader.empty()) {
        s += " [";
        for (std::size_t i = 0; i < keywords.size(); ++i) s += (i ? " " : "") + keywords[i];
        s += "]";
    }
    if (op == GpuOp::Dispatch) s += " groups " + Size3(groups) + " threads " + Size3(threads);
    // Printed as x, y, width, height, so the last two numbers are sizes and not a far corner.
    if (region) {
        s += " region (" + std::to_string(region->x) + "," + std::to_string(region->y) + "," +
             std::to_string(region->width) + "," + std::to_string(region->height) + ")";
    }
    if (op == GpuOp::Copy) s += " at (" + std::to_string(destOffset.x) + "," + std::to_string(destOffset.y) + ")";
    if (source) s += " src " + Describe(*source);
    if (!targets.empty()) {
        s += " ->";
        for (std::size_t i = 0; i < targets.size(); ++i) s += (i ? " | " : " ") + Describe(targets[i]);
    }
    return s;
}

std::string CommandTrace::ToString() const {
    std::string s;
    for (const TraceEntry& e : entries_) s += e.ToString() + "\n";
    return s;
}

}  // namespace engine
