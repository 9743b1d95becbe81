/*
 * Translates a noise description into what a shader reads: one keyword that selects the noise
 * function, and four material properties that carry its parameters. PrepareMaterial does both,
 * building on the keyword lookup and the prefixed property names. The keywords are merely
 * collected in the caller's list, which the caller still has to assign to the material.
 */
#include "terrain/core/noise.hpp"

#include "engine/gpu/material.hpp"
#include "engine/gpu/texture_2d.hpp"

namespace rivlo {

using engine::EnumEntry;

namespace {
// The numbers in these tables must match the enumerators' values in the header, or a name would
// stand for another choice.
constexpr EnumEntry kNoiseTypes[] = {{0, "None"}, {1, "Simple"},  {2, "FBM"},    {3, "Worley"},
                                     {4, "Worm"}, {5, "WormFBM"}, {6, "Texture"}};
constexpr EnumEntry kNoiseSpaces[] = {{0, "World"}, {1, "Stamp"}};
constexpr EnumEntry kTextureChannels[] = {{0, "R"}, {1, "G"}, {2, "B"}, {3, "A"}};
constexpr EnumEntry kNoiseOps[] = {{0, "Add"},     {1, "Subtract"}, {2, "Multiply"},
                                   {3, "Overlay"}, {4, "Min"},      {5, "Max"}};
}  // namespace

std::span<const EnumEntry> EnumEntries(NoiseType*) {
    return kNoiseTypes;
}
std::span<const EnumEntry> EnumEntries(NoiseSpace*) {
    return kNoiseSpaces;
}
std::span<const EnumEntry> EnumEntries(TextureChannel*) {
    return kTextureChannels;
}
std::span<const EnumEntry> EnumEntries(NoiseOp*) {
    return kNoiseOps;
}

// The order follows the struct's members. The prefix "_X" gives "_XNoise", "_XNoise2",
// "_XNoiseTexture" and "_XNoiseChannel".
NoisePropertyNames NoisePropertyNames::FromPrefix(std::string_view prefix) {
    const std::string p(prefix);
    return {p + "Noise", p + "Noise2", p + "NoiseTexture", p + "NoiseChannel"};
}

void Noise::Reflect(engine::Reflector<Noise>& r) {
    r.Field("noiseType", &Noise::noiseType)
        .Field("noiseSpace", &Noise::noiseSpace)
        .Field("frequency", &Noise::frequency)
        .Field("amplitude", &Noise::amplitude)
        .Field("offset", &Noise::offset)
        .Field("balance", &Noise::balance)
        .Field("texture", &Noise::texture)
        .Field("textureST", &Noise::textureST)
        .Field("channel", &Noise::channel)
        .Field("displayGamma", &Noise::displayGamma);
}

// The suffix goes straight after the key, so any separator must be part of the key: "_A_" with
// Worm gives "_A_WORM".
std::string Noise::KeywordLookup(std::string_view key, NoiseType nt) {
    const char* suffix = nullptr;
    switch (nt) {
        case NoiseType::None:
            return {};
        case NoiseType::Simple:
            suffix = "NOISE";
            break;
        case NoiseType::FBM:
            suffix = "FBM";
            break;
        case NoiseType::Worley:
            suffix = "WORLEY";
            break;
        case NoiseType::Worm:
            suffix = "WORM";
            break;
        case NoiseType::WormFBM:
            suffix = "WORMFBM";
            break;
        case NoiseType::Texture:
            suffix = "NOISETEXTURE";
            break;
    }
    // Reached without a suffix when the value is none of the enumerators, for example after a cast
    // from a number; it is then treated like None.
    if (!suffix) return {};
    std::string k(key);
    k += suffix;
    return k;
}

// Appends without clearing, so several noises can share one list. The test keeps the empty string
// for None out of it.
void Noise::EnableKeyword(std::string_view prefix, std::vector<std::string>& keywords) const {
    if (noiseType != NoiseType::None) keywords.push_back(KeywordLookup(prefix, noiseType));
}

// Writing the properties for None too replaces values a reused material may hold from another
// noise. The texture goes over as a raw pointer, null if unset; this object keeps its share of the
// ownership.
void Noise::SetProperties(engine::Material& mat, const NoisePropertyNames& names) const {
    mat.SetVector(names.param, GetParamVector());
    mat.SetVector(names.param2, GetParam2Vector());
    mat.SetTexture(names.texture, texture.get(), GetTextureScale(), GetTextureOffset());
    mat.SetFloat(names.channel, static_cast<float>(channel));
}

// `key` prefixes the keyword and `prop` the property names, so the two can differ.
void Noise::PrepareMaterial(engine::Material& mat, std::string_view key, std::string_view prop,
                            std::vector<std::string>& keywords) const {
    EnableKeyword(key, keywords);
    SetProperties(mat, NoisePropertyNames::FromPrefix(prop));
}

}  // namespace rivlo
