#pragma once
// A GPU device with the map kernels, and height maps filled from a function of world position.
#include <functional>
#include <memory>
#include <vector>

#include "engine/gpu/gpu_device.hpp"
#include "terrain/core/map_kernels.hpp"

namespace maps_test {

struct MapDevice {
    engine::GpuDevice gpu;
    explicit MapDevice(int threads = 0) : gpu(threads) { rivlo::RegisterMapKernels(gpu.Shaders()); }
};

inline engine::TextureDesc HeightDesc(int size) { return {size, size, engine::TextureFormat::R16, false, true, false}; }

// Tile (tx, tz) of a grid whose tiles are `size` vertices a side and `spacing` metres between
// vertices; texel (i, j) holds f(world x, world z), with shared border vertices.
inline std::unique_ptr<engine::RenderTexture> HeightTile(int size, int tx, int tz, float spacing,
                                                         const std::function<float(float, float)>& f) {
    auto t = std::make_unique<engine::RenderTexture>(HeightDesc(size), "height");
    const float span = static_cast<float>(size - 1) * spacing;
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i)
            t->StoreChannel(i, j, 0, f(static_cast<float>(tx) * span + static_cast<float>(i) * spacing,
                                       static_cast<float>(tz) * span + static_cast<float>(j) * spacing));
    return t;
}

}  // namespace maps_test
