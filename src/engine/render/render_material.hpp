#pragma once
// A material as scene data: the name of the shader that draws it and the values of its
// properties by name (colours, numbers, textures named by asset path). The main colour and
// main texture are the properties most shaders read; the lists hold the rest. In a scene file
// a material is written inline: {"shader": "...", "color": [...], "colors": [{"name", "value"}]}.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/scene/type_info.hpp"

namespace engine {

struct NamedColor {
    std::string name;
    Color value = Color::White();
    static void Reflect(Reflector<NamedColor>& r) {
        r.Field("name", &NamedColor::name).Field("value", &NamedColor::value);
    }
};

struct NamedFloat {
    std::string name;
    float value = 0;
    static void Reflect(Reflector<NamedFloat>& r) {
        r.Field("name", &NamedFloat::name).Field("value", &NamedFloat::value);
    }
};

struct NamedTexture {
    std::string name;
    std::string texture;  // texture asset path or name; empty for none
    static void Reflect(Reflector<NamedTexture>& r) {
        r.Field("name", &NamedTexture::name).Field("texture", &NamedTexture::texture);
    }
};

class RenderMaterial {
public:
    static constexpr const char* kTypeName = "RenderMaterial";

    RenderMaterial() = default;
    explicit RenderMaterial(std::string shaderName) : shader(std::move(shaderName)) {}

    std::string shader;
    Color color = Color::White();
    std::string mainTexture;
    std::vector<NamedColor> colors;
    std::vector<NamedFloat> floats;
    std::vector<NamedTexture> textures;

    // Set adds the property or replaces its value; Get gives `fallback` for an unknown name.
    void SetColor(std::string_view property, Color value);
    Color GetColor(std::string_view property, Color fallback = Color::White()) const;
    bool HasColor(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property, float fallback = 0) const;
    bool HasFloat(std::string_view property) const;
    void SetTexture(std::string_view property, std::string texture);
    // Empty for an unknown name.
    const std::string& GetTexture(std::string_view property) const;
    bool HasTexture(std::string_view property) const;

    static void Reflect(Reflector<RenderMaterial>& r) {
        r.Field("shader", &RenderMaterial::shader)
            .Field("color", &RenderMaterial::color)
            .Field("mainTexture", &RenderMaterial::mainTexture)
            .Field("colors", &RenderMaterial::colors)
            .Field("floats", &RenderMaterial::floats)
            .Field("textures", &RenderMaterial::textures);
    }
};

}  // namespace engine
