/*
 * Moves a copy between its two forms, base64 text with sizes for saving and textures for pasting.
 * Create fills the text from captured textures and leaves the maps null, so a fresh copy needs
 * Unpack before use just as a loaded one does. Unpack builds what is still unbuilt and passes on
 * to the trees and details, which keep their own text. Both directions must agree on format, size
 * and byte order for each map.
 */
#include "terrain/copy/copy_stamp.hpp"

namespace rivlo {

using engine::TextureFormat;

void CopyStamp::Reflect(engine::Reflector<CopyStamp>& r) {
    // Only the text, sizes and settings are listed; the built maps stay out and are made again by
    // Unpack.
    r.Field("layers", &CopyStamp::layers)
        .Field("heightRenorm", &CopyStamp::heightRenorm)
        .Field("treeData", &CopyStamp::treeData)
        .Field("detailData", &CopyStamp::detailData)
        .Field("heightData", &CopyStamp::heightData)
        .Field("indexData", &CopyStamp::indexData)
        .Field("weightData", &CopyStamp::weightData)
        .Field("holeData", &CopyStamp::holeData)
        .Field("heightSize", &CopyStamp::heightSize)
        .Field("indexWeightSize", &CopyStamp::indexWeightSize)
        .Field("holeSize", &CopyStamp::holeSize);
}

// The tree and detail data are not cloned: the copy shares them with any other holder of the
// pointers.
std::shared_ptr<CopyStamp> CopyStamp::Create(const engine::Texture* height, const engine::Texture* index,
                                             const engine::Texture* weight, const engine::Texture* hole,
                                             std::vector<std::shared_ptr<engine::TerrainLayer>> tLayers,
                                             engine::Vector2 heightRenorm, std::shared_ptr<TreeCopyData> treeData,
                                             std::shared_ptr<DetailCopyData> detailData) {
    auto copy = std::make_shared<CopyStamp>();
    copy->layers = std::move(tLayers);
    copy->heightRenorm = heightRenorm;
    copy->treeData = std::move(treeData);
    copy->detailData = std::move(detailData);
    if (height) {
        copy->heightData = EncodeCopyTexels(*height);
        copy->heightSize = {height->Width(), height->Height()};
    }
    // One size serves both maps and is read from the index map, so the weight map must match it.
    // With a 512 x 512 index map, Unpack expects 1,048,576 bytes of weights; a 256 x 256 weight
    // map stores 262,144 and would be rejected.
    if (index && weight) {
        copy->indexData = EncodeCopyTexels(*index, true);
        copy->weightData = EncodeCopyTexels(*weight, true);
        copy->indexWeightSize = {index->Width(), index->Height()};
    }
    if (hole) {
        copy->holeData = EncodeCopyTexels(*hole);
        copy->holeSize = {hole->Width(), hole->Height()};
    }
    return copy;
}

// Can be called again at little cost, since built maps are skipped. A map that failed stays null,
// so each further call tries it again and reports it again.
void CopyStamp::Unpack(engine::Log* log) {
    if (!heightMap && !heightData.empty())
        heightMap = BuildCopyTexture(heightData, heightSize, TextureFormat::R16, kCopyHeightMapName, "heightData", false, log);
    if (!indexMap && !indexData.empty()) {
        indexMap = BuildCopyTexture(indexData, indexWeightSize, TextureFormat::RGBA8, kCopyIndexMapName, "indexData", true, log);
        // Index texels name layers, so filtering between 2 and 6 would yield 4, a different layer.
        // The check is needed because rejected bytes leave the map null.
        if (indexMap) indexMap->SetFilter(engine::FilterMode::Point);
    }
    if (!weightMap && !weightData.empty())
        weightMap = BuildCopyTexture(weightData, indexWeightSize, TextureFormat::RGBA8, kCopyWeightMapName, "weightData", true, log);
    if (!holeMap && !holeData.empty())
        holeMap = BuildCopyTexture(holeData, holeSize, TextureFormat::R8, kCopyHoleMapName, "holeData", false, log);
    if (treeData) treeData->Unpack(log);
    if (detailData) detailData->Unpack(log);
}

}  // namespace rivlo
