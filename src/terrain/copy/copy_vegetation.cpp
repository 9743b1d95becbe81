/*
 * Saves and rebuilds the vegetation of a copy: two textures that together describe the trees, and
 * one density texture for each detail layer. Unpack turns the stored text into textures through
 * BuildCopyTexture and skips those already built.
 */
#include "terrain/copy/copy_vegetation.hpp"

namespace rivlo {

using engine::TextureFormat;

void TreeCopyData::Reflect(engine::Reflector<TreeCopyData>& r) {
    r.Field("prototypes", &TreeCopyData::prototypes)
        .Field("randomsData", &TreeCopyData::randomsData)
        .Field("positionsData", &TreeCopyData::positionsData)
        .Field("dataSize", &TreeCopyData::dataSize);
}

// Both textures are read against the one dataSize, so they must hold the same number of texels.
// Either can fail alone, and the stamp then pastes no trees, as it needs both.
void TreeCopyData::Unpack(engine::Log* log) {
    if (!positonsTex && !positionsData.empty())
        positonsTex = BuildCopyTexture(positionsData, dataSize, TextureFormat::RGBA16F, kCopyTreePositionsName,
                                       "treeData.positionsData", false, log);
    if (!randomsTex && !randomsData.empty())
        randomsTex = BuildCopyTexture(randomsData, dataSize, TextureFormat::RGBA16F, kCopyTreeRandomsName,
                                      "treeData.randomsData", false, log);
}

void DetailCopyData::Layer::Reflect(engine::Reflector<Layer>& r) {
    r.Field("bytes", &Layer::bytes).Field("prototype", &Layer::prototype).Field("dataSize", &Layer::dataSize);
}

void DetailCopyData::Reflect(engine::Reflector<DetailCopyData>& r) { r.Field("layers", &DetailCopyData::layers); }

// The reference points into the vector, so a later call that appends a layer can invalidate it. A
// new layer starts without bytes, and Unpack passes over it until they are filled in.
DetailCopyData::Layer& DetailCopyData::FindOrCreateLayer(const DetailPrototypeSerializable& prototype) {
    for (Layer& l : layers)
        if (l.prototype == prototype) return l;
    Layer& l = layers.emplace_back();
    l.prototype = prototype;
    return l;
}

void DetailCopyData::Unpack(engine::Log* log) {
    for (std::size_t i = 0; i < layers.size(); ++i) {
        Layer& l = layers[i];
        if (l.texture || l.bytes.empty()) continue;
        // The layer's place goes into the reported field name, for example
        // detailData.layers/2.bytes.
        l.texture = BuildCopyTexture(l.bytes, l.dataSize, TextureFormat::R8, kCopyDetailMapName,
                                     "detailData.layers/" + std::to_string(i) + ".bytes", false, log);
    }
}

}  // namespace rivlo
