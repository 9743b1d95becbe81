#pragma once
// The noise description shared by stamps, filters and falloffs: which noise a shader evaluates
// (chosen by a keyword suffix), its parameters (one vector each) and an optional noise texture.
// The noise functions themselves belong to the kernels.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/vector.hpp"
#include "engine/scene/field_type.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {
class Material;
class Texture2D;
}  // namespace engine

namespace rivlo {

enum class NoiseType {
    None = 0,
    Simple = 1,
    FBM = 2,
    Worley = 3,
    Worm = 4,
    WormFBM = 5,
    Texture = 6
};
enum class NoiseSpace { World = 0, Stamp = 1 };
enum class TextureChannel { R = 0, G = 1, B = 2, A = 3 };
// How the second and third weight noises combine with the first.
enum class NoiseOp { Add = 0, Subtract = 1, Multiply = 2, Overlay = 3, Min = 4, Max = 5 };

std::span<const engine::EnumEntry> EnumEntries(NoiseType*);
std::span<const engine::EnumEntry> EnumEntries(NoiseSpace*);
std::span<const engine::EnumEntry> EnumEntries(TextureChannel*);
std::span<const engine::EnumEntry> EnumEntries(NoiseOp*);

// The four material properties one noise is handed through.
struct NoisePropertyNames {
    std::string param;    // (frequency, amplitude, offset, balance)
    std::string param2;   // (space, 0, 0, 0)
    std::string texture;  // the noise texture, with its scale and offset in texture + "_ST"
    std::string channel;  // the texture channel, as a float
    // prefix + "Noise", "Noise2", "NoiseTexture", "NoiseChannel".
    static NoisePropertyNames FromPrefix(std::string_view prefix);
};

struct Noise {
    static constexpr const char* kTypeName = "Noise";

    NoiseType noiseType = NoiseType::None;
    NoiseSpace noiseSpace = NoiseSpace::World;
    float frequency = 10;
    float amplitude = 1;
    float offset = 0;
    float balance = 0;
    std::shared_ptr<engine::Texture2D> texture;  // read with NoiseType::Texture
    engine::Vector4 textureST{1, 1, 0, 0};       // scale x, scale y, offset x, offset y
    TextureChannel channel = TextureChannel::R;
    float displayGamma = 1;  // editor preview only

    static void Reflect(engine::Reflector<Noise>& r);

    Noise Clone() const { return *this; }

    engine::Vector4 GetParamVector() const { return {frequency, amplitude, offset, balance}; }
    engine::Vector4 GetParam2Vector() const { return {static_cast<float>(noiseSpace), 0, 0, 0}; }
    engine::Vector4 GetTextureParams() const { return textureST; }
    engine::Vector2 GetTextureScale() const { return {textureST.x, textureST.y}; }
    engine::Vector2 GetTextureOffset() const { return {textureST.z, textureST.w}; }

    // key + the suffix of the noise type ("NOISE", "FBM", "WORLEY", "WORM", "WORMFBM",
    // "NOISETEXTURE"); empty for None.
    static std::string KeywordLookup(std::string_view key, NoiseType nt);
    // Adds this noise's keyword (prefix + suffix) unless the type is None.
    void EnableKeyword(std::string_view prefix, std::vector<std::string>& keywords) const;
    // Sets the four properties, whatever the type.
    void SetProperties(engine::Material& mat, const NoisePropertyNames& names) const;
    // EnableKeyword(key), then the properties named from prefix `prop`.
    void PrepareMaterial(engine::Material& mat, std::string_view key, std::string_view prop,
                         std::vector<std::string>& keywords) const;
};

}  // namespace rivlo
