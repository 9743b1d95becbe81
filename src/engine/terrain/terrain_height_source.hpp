#pragma once
// Where a tile's starting heights come from in a scene file: values written inline, a small
// seeded noise description, or a 16-bit file (PNG or raw little-endian). Heights are held as
// 16-bit height-map codes: code / 65535 is the texel value, and a texel value of 0.5 stands
// for the top of the tile's height range (size y), so codes 0 … 32768 cover 0 … size y.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/type_info.hpp"

namespace engine {

// Fractal value noise in world x and z: tiles that share one description join without steps.
struct TerrainNoise {
    static constexpr const char* kTypeName = "TerrainNoise";
    int seed = 0;
    float wavelength = 64;   // metres across the largest features
    int octaves = 4;         // 1 … 16 layers, each `lacunarity` times finer
    float persistence = 0.5f;
    float lacunarity = 2;
    float base = 0;          // height under the noise, as a fraction of the height range
    float amplitude = 1;     // fraction of the height range the noise spans

    static void Reflect(Reflector<TerrainNoise>& r);
};

struct TerrainHeightSource {
    static constexpr const char* kTypeName = "TerrainHeightSource";
    // Metres above the tile, resolution × resolution values, row z = 0 (the −z edge) first.
    std::vector<float> values;
    std::shared_ptr<TerrainNoise> noise;
    // A 16-bit greyscale PNG or a raw file of little-endian 16-bit samples, relative to the
    // asset root; resolution × resolution samples, first row at the −z edge. Sample 65535 is
    // the top of the height range.
    std::string file;

    bool empty() const { return values.empty() && !noise && file.empty(); }
    static void Reflect(Reflector<TerrainHeightSource>& r);
};

// Codes for a resolution² grid, or an error that names the source and the problem.
struct HeightCodes {
    std::vector<std::uint16_t> codes;
    std::string error;
    explicit operator bool() const { return error.empty(); }
};

// The height-map code of a height given as a fraction of the tile's height range (1 = size y).
std::uint16_t HeightCodeOfFraction(float fraction);
// A 16-bit file sample (65535 = top of the range) as a height-map code.
std::uint16_t HeightCodeOfFileSample(std::uint16_t sample);

// Inline values in metres over a height range of `heightRange` metres.
HeightCodes HeightCodesFromValues(const std::vector<float>& metres, int resolution, float heightRange);
// Noise sampled at the tile's vertices: vertex (i, j) sits at originX + i · sizeX / (resolution − 1)
// and likewise in z.
HeightCodes HeightCodesFromNoise(const TerrainNoise& noise, int resolution, double originX, double originZ,
                                 double sizeX, double sizeZ);
// A .png file is decoded as a 16-bit greyscale PNG; any other file is read as raw samples.
HeightCodes HeightCodesFromFile(const std::filesystem::path& file, int resolution);

}  // namespace engine
