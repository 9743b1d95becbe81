#pragma once
// What the renderer drew, as one line for a person: the triangles per frame with where they
// went, and the draw calls. `rivlo shot` prints it for its frame; the windowed game prints it
// once a second beside the frame time when asked to (--frame-stats).
#include <chrono>
#include <string>

#include "engine/render/gl/scene_renderer.hpp"

namespace rivlo::app {

// "9,244 triangles (terrain 2,592, trees 0, impostors 0, grass 96; shadows 0), 130 draw calls"
std::string DescribeFrame(const engine::FrameStats& stats);

// Frame times of a window, summed over a second and printed with the last frame's stats:
// "frame  12.4 ms mean, 18.0 ms worst, 0 late of 60 · 9,244 triangles (...)". A frame is late
// when the work of drawing it took longer than one frame at the target rate.
class FrameTimeLine {
public:
    explicit FrameTimeLine(int fps) : fps_(fps) {}
    // One frame's work; returns the line once a second has gone by, else an empty string.
    std::string Add(std::chrono::duration<double> work, const engine::FrameStats& stats);

private:
    int fps_;
    int frames_ = 0, late_ = 0;
    double sum_ = 0, worst_ = 0;
};

}  // namespace rivlo::app
