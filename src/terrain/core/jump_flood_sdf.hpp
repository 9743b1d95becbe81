#pragma once
// Distance fields by jump flooding, for occlusion: how far each texel is from the nearest
// marked texel of a mask.
//
// "Hidden/Geoloom/JumpFloodSDF" has three passes over seed images, RG16F or (as Generate makes
// them) RGBA32F, each texel holding the texel coordinates of its nearest seed so far, or
// (-1, -1) for none:
//   0 seed:    a texel whose channel "_Channel" of the source is above 0.5 holds itself;
//   1 step:    each texel takes the nearest seed among the nine texels at (-1, 0, 1)² ·
//              floor("_StepWidth") around it (ties: the first in row order of the offsets);
//   2 resolve: the output texel at uv reads the seed image at 0.5 + (uv - 0.5) / "_Zoom" (the
//              source's centre 1/zoom, scaled to the output) and stores the Euclidean distance
//              from there to the seed's centre, in source texels. No seed stores 65504 (the
//              largest half); an R8 output stores distance / 255, clamped.
// Eight steps of 128.5 … 1.5 reach seeds up to 255 texels away on each axis.
//
// Generate does not flood: between seed and resolve it runs the exact separable transform, which
// finds the truly nearest seed at any distance in time linear in the texel count:
//   3 column scan:  into the transposed image, texel (y, x) = (row distance, row) of the nearest
//                   seed in column x of the seed image;
//   4 row envelope: per row, the lower envelope of (x - x')² + distance(x')², giving each
//                   texel's nearest seed as the steps would.
//
// "Hidden/Geoloom/CombineSDF" blits "_SourceA" and "_SourceB" into one field: the smaller
// distance of the two (a missing field is infinitely far).
#include "engine/gpu/gpu_device.hpp"

namespace rivlo {

inline constexpr const char* kJumpFloodShader = "Hidden/Geoloom/JumpFloodSDF";
inline constexpr const char* kCombineSdfShader = "Hidden/Geoloom/CombineSDF";
inline constexpr float kNoSeedDistance = 65504.0f;

bool RegisterSdfKernels(engine::ShaderLibrary& library);

class JumpFloodSDF {
public:
    // The field's side for a source side: floor(floor(size / zoom) / downscale).
    static int FieldSize(int sourceSize, float zoom, int downscale);
    // A pooled field (R16F, or R8 when r8) of FieldSize() filled by Generate; null without a
    // source.
    static engine::RenderTexture* CreateTemporaryRT(engine::GpuDevice& gpu, const engine::Texture* source, int channel,
                                                    float zoom, int downscale, bool r8);
    // Fills `output` from `source`; answers `output`.
    static engine::Texture* Generate(engine::GpuDevice& gpu, const engine::Texture& source, engine::Texture& output,
                                     int channel, float zoom);
};

}  // namespace rivlo
