#include "terrain/copy/copy_stamp.hpp"

#include <optional>

#include "engine/core/base64.hpp"
#include "engine/core/log.hpp"

namespace rivlo {

using engine::TextureFormat;

namespace {

// The engine keeps RGBA; stored index and weight texels are A, R, G, B.
void ArgbToRgba(std::vector<std::byte>& bytes) {
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
        const std::byte a = bytes[i];
        bytes[i] = bytes[i + 1];
        bytes[i + 1] = bytes[i + 2];
        bytes[i + 2] = bytes[i + 3];
        bytes[i + 3] = a;
    }
}

void RgbaToArgb(std::vector<std::byte>& bytes) {
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
        const std::byte a = bytes[i + 3];
        bytes[i + 3] = bytes[i + 2];
        bytes[i + 2] = bytes[i + 1];
        bytes[i + 1] = bytes[i];
        bytes[i] = a;
    }
}

std::vector<std::byte> RawBytes(const engine::Texture& t) {
    std::vector<std::byte> out(t.ByteSize());
    t.CopyBytesTo(out);
    return out;
}

// The texture of `size` and `format` holding `text`'s bytes, or null (reported) when they do
// not fit.
std::shared_ptr<engine::Texture2D> Build(const std::string& text, TexelSize size, TextureFormat format, const char* name,
                                         const char* field, bool argb, engine::Log* log) {
    const auto fail = [&](const std::string& problem) -> std::shared_ptr<engine::Texture2D> {
        if (log) log->Error(std::string("CopyStamp: ") + field + ": " + problem);
        return nullptr;
    };
    if (size.x < 1 || size.y < 1 || size.x > kMaxCopySize || size.y > kMaxCopySize)
        return fail("size " + std::to_string(size.x) + " x " + std::to_string(size.y) + " is outside 1 … " +
                    std::to_string(kMaxCopySize));
    std::optional<std::vector<std::byte>> bytes = engine::DecodeBase64(text);
    if (!bytes) return fail("is not base64 text");
    const std::size_t expected = static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) *
                                 static_cast<std::size_t>(engine::BytesPerTexel(format));
    if (bytes->size() != expected)
        return fail("holds " + std::to_string(bytes->size()) + " bytes, " + std::to_string(expected) + " expected");
    if (argb) ArgbToRgba(*bytes);
    auto t = std::make_shared<engine::Texture2D>(engine::TextureDesc{size.x, size.y, format}, name);
    t->LoadRawData(*bytes);
    t->SetWrap(engine::WrapMode::Clamp);
    t->Apply(false, true);
    return t;
}

}  // namespace

void CopyStamp::Reflect(engine::Reflector<CopyStamp>& r) {
    r.Field("layers", &CopyStamp::layers)
        .Field("heightRenorm", &CopyStamp::heightRenorm)
        .Field("heightData", &CopyStamp::heightData)
        .Field("indexData", &CopyStamp::indexData)
        .Field("weightData", &CopyStamp::weightData)
        .Field("holeData", &CopyStamp::holeData)
        .Field("heightSize", &CopyStamp::heightSize)
        .Field("indexWeightSize", &CopyStamp::indexWeightSize)
        .Field("holeSize", &CopyStamp::holeSize);
}

std::shared_ptr<CopyStamp> CopyStamp::Create(const engine::Texture* height, const engine::Texture* index,
                                             const engine::Texture* weight, const engine::Texture* hole,
                                             std::vector<std::shared_ptr<engine::TerrainLayer>> tLayers,
                                             engine::Vector2 heightRenorm) {
    auto copy = std::make_shared<CopyStamp>();
    copy->layers = std::move(tLayers);
    copy->heightRenorm = heightRenorm;
    if (height) {
        copy->heightData = engine::EncodeBase64(RawBytes(*height));
        copy->heightSize = {height->Width(), height->Height()};
    }
    if (index && weight) {
        std::vector<std::byte> i = RawBytes(*index), w = RawBytes(*weight);
        RgbaToArgb(i);
        RgbaToArgb(w);
        copy->indexData = engine::EncodeBase64(i);
        copy->weightData = engine::EncodeBase64(w);
        copy->indexWeightSize = {index->Width(), index->Height()};
    }
    if (hole) {
        copy->holeData = engine::EncodeBase64(RawBytes(*hole));
        copy->holeSize = {hole->Width(), hole->Height()};
    }
    return copy;
}

void CopyStamp::Unpack(engine::Log* log) {
    if (!heightMap && !heightData.empty())
        heightMap = Build(heightData, heightSize, TextureFormat::R16, kCopyHeightMapName, "heightData", false, log);
    if (!indexMap && !indexData.empty()) {
        indexMap = Build(indexData, indexWeightSize, TextureFormat::RGBA8, kCopyIndexMapName, "indexData", true, log);
        if (indexMap) indexMap->SetFilter(engine::FilterMode::Point);
    }
    if (!weightMap && !weightData.empty())
        weightMap = Build(weightData, indexWeightSize, TextureFormat::RGBA8, kCopyWeightMapName, "weightData", true, log);
    if (!holeMap && !holeData.empty())
        holeMap = Build(holeData, holeSize, TextureFormat::R8, kCopyHoleMapName, "holeData", false, log);
}

}  // namespace rivlo
