/*
 * Formats renderer statistics as text. FrameTimeLine gathers frame times over successive calls
 * and, once enough frames are in, puts their summary in front of DescribeFrame's text for the
 * latest frame.
 */
#include "frame_stats_text.hpp"

#include <algorithm>
#include <cstdio>

namespace rivlo::app {

namespace {

// 12345 -> "12,345"
std::string Grouped(int n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    // Works from the right so that earlier positions stay valid: "1234567" becomes "1234,567" at
    // 4, then "1,234,567" at 1.
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
    return n < 0 ? "-" + digits : digits;
}

}  // namespace

std::string DescribeFrame(const engine::FrameStats& s) {
    return Grouped(s.triangles) + " triangles (terrain " + Grouped(s.terrainTriangles) + ", trees " + Grouped(s.treeTriangles) +
           ", impostors " + Grouped(s.impostorTriangles) + ", grass " + Grouped(s.grassTriangles) + "; shadows " +
           Grouped(s.shadowTriangles) + "), " + Grouped(s.drawCalls) + " draw calls";
}

std::string FrameTimeLine::Add(std::chrono::duration<double> work, const engine::FrameStats& stats) {
    const double ms = work.count() * 1000;
    sum_ += ms;
    worst_ = std::max(worst_, ms);
    // At 60 fps a frame is late above 16.7 ms.
    if (ms > 1000.0 / fps_) ++late_;
    // The second is counted in frames, not clock time: at 60 fps the 60th call returns the line
    // and resets the totals.
    if (++frames_ < fps_) return {};
    char head[96];
    std::snprintf(head, sizeof head, "frame  %.1f ms mean, %.1f ms worst, %d late of %d · ", sum_ / frames_, worst_, late_, frames_);
    frames_ = late_ = 0;
    sum_ = worst_ = 0;
    return head + DescribeFrame(stats);
}

}  // namespace rivlo::app
