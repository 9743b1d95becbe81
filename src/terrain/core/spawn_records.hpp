#pragma once
// Per-tile records of the spawn processor, kept in the composer's data cache. The scattering
// steps fill them in; the composer itself only releases an object record's clear map.
namespace engine {
class RenderTexture;
}

namespace rivlo {

struct TreeData {
    engine::RenderTexture* heightMap = nullptr;
    int layerIndex = 0;
    engine::RenderTexture* treeClearMap = nullptr;
};

struct DetailData {
    engine::RenderTexture* clearMap = nullptr;
    int layerIndex = 0;
};

struct ObjectData {
    engine::RenderTexture* clearMap = nullptr;
};

}  // namespace rivlo
