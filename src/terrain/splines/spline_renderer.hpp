#pragma once
// Draws the distance field of one or more spline containers over one terrain tile.
//
// The field (RGBA, sdfRes², clamped, cell-centred over the tile) holds per texel:
//   R  signed horizontal distance in metres from the spline's centre line minus the local
//      width (so negative within the width), negative inside a closed outline drawn as an area;
//      clamped to ± the render's maxSDF + largest width; 10000 where nothing was drawn;
//   G  world y of the spline at the nearest point;
//   B  normalised t of the nearest point;
//   A  1 where a spline wrote, 0 as cleared.
// Several splines combine by the smallest R (the texel keeps the winner's G and B).
#include <memory>
#include <vector>

#include "engine/gpu/gpu_device.hpp"
#include "terrain/core/easing.hpp"
#include "terrain/core/noise.hpp"
#include "terrain/splines/spline_width_data.hpp"

namespace engine {
class SplineContainer;
class TerrainTile;
}  // namespace engine

namespace rivlo {

inline constexpr const char* kSplineSdfFillShader = "Hidden/Geoloom/SplineSDFFill";
inline constexpr const char* kSplineClearShader = "Hidden/Geoloom/SplineClear";
inline constexpr const char* kSplineSdfName = "SplineRenderer::SplineSDFFill";
// R of a texel no spline reached.
inline constexpr float kSplineClearDistance = 10000.0f;

class SplineRenderer {
public:
    struct RenderDesc {
        enum class Mode { Path = 0, Area = 1, Intersection = 2, Road = 3 };

        const engine::SplineContainer* splineContainer = nullptr;  // none: skipped
        const std::vector<SplineWidthData>* widths = nullptr;       // per spline index
        const Easing* widthEasing = nullptr;
        // Metres the centre line moves (x and z) and its width changes, by where it lies.
        const Noise* positionNoise = nullptr;
        const Noise* widthNoise = nullptr;
        float widthBoost = 0;  // metres added to every width
        float sdfMult = 0;     // handed to the kernel as "_SDFMult"; the field stays in metres
        Mode mode = Mode::Path;
        int numSteps = 0;      // informative: the render's own step count is used
    };

    // A sampled point of a spline handed to the fill pass (tile-local metres).
    struct Sample {
        float x, z;    // tile-local position
        float y;       // world height
        float t;       // normalised spline parameter
        float width;   // metres from the centre line
    };
    // Bounding box of kSamplesPerGroup consecutive segments (centre line) and their widest
    // width.
    struct SampleGroup {
        float minX, maxX, minZ, maxZ, maxWidth;
    };
    static constexpr int kSamplesPerGroup = 32;

    SplineRenderer() = default;
    SplineRenderer(const SplineRenderer&) = delete;
    SplineRenderer& operator=(const SplineRenderer&) = delete;
    ~SplineRenderer() { Dispose(); }

    std::unique_ptr<engine::GraphicsBuffer> curveBuffer;   // n × 48 B world control points
    std::unique_ptr<engine::GraphicsBuffer> lengthBuffer;  // n floats
    std::unique_ptr<engine::GraphicsBuffer> widthBuffer;   // (knot index, width) pairs
    engine::Vector4 info;       // (n, closed, length, 0)
    engine::Vector4 widthInfo;  // (width point count, 0, 0, 0)
    std::unique_ptr<engine::RenderTexture> splineSDF;
    float lastMaxSDF = 0;
    int renderCount = 0;  // renders since construction (for tools and tests)

    void Render(engine::GpuDevice& gpu, std::span<const RenderDesc> renderDescs, const engine::TerrainTile& terrain,
                int sdfRes, float maxSDF, int numSteps);
    void Render(engine::GpuDevice& gpu, const engine::SplineContainer* sc, const engine::TerrainTile& terrain,
                const Noise* positionNoise, const Noise* widthNoise, int sdfRes, float maxSDF, RenderDesc::Mode mode,
                int numSteps);
    void Render(engine::GpuDevice& gpu, const engine::SplineContainer* sc, const engine::TerrainTile& terrain,
                const Noise* positionNoise, const Noise* widthNoise, const std::vector<SplineWidthData>* widths,
                const Easing* easing, int sdfRes, float maxSDF, int numSteps);
    void Dispose();

    // Work texture side for a field of sdfRes on a tile with this alpha-map resolution.
    static int WorkSize(int sdfRes, int alphamapResolution);

private:
    void MergeCloseSamples(float spacing, int stepsPerCurve);

    std::vector<Sample> samples_;
    std::vector<SampleGroup> groups_;
};

bool RegisterSplineSdfKernels(engine::ShaderLibrary& library);

}  // namespace rivlo
