#pragma once
// A shader is a named list of passes written in C++. A pass runs once for every row of its
// targets (rows in parallel), writing unquantised floats for each texel; the device then
// stores them into the targets, quantising per format. A pass must compute each texel from
// its inputs alone, never from other texels of its targets, so that any split of the rows
// over threads gives the same result.
#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/matrix4x4.hpp"
#include "engine/core/vector.hpp"
#include "engine/gpu/property_block.hpp"
#include "engine/gpu/texture_desc.hpp"

namespace engine {

class Material;
class Texture;

inline constexpr int kMaxColorTargets = 3;
inline constexpr PropertyId kMainTexId = PropertyToId("_MainTex");

// What a pass reads: the source bound as "_MainTex" (none for a draw), the material's values
// and keywords, and the device's global values for anything the material does not set.
class PassContext {
public:
    PassContext(const Material& material, const PropertyBlock& globals, const Texture* mainTex,
                std::span<const TextureDesc> targets, int pass)
        : material_(material), globals_(globals), mainTex_(mainTex), targets_(targets), pass_(pass) {}

    const Material& Mat() const { return material_; }
    const Texture* MainTex() const { return mainTex_; }
    int Pass() const { return pass_; }
    int TargetCount() const { return static_cast<int>(targets_.size()); }
    const TextureDesc& Target(int k) const { return targets_[static_cast<std::size_t>(k)]; }
    int Width() const { return targets_[0].width; }
    int Height() const { return targets_[0].height; }

    bool IsKeywordEnabled(std::string_view keyword) const;
    float Float(PropertyId id) const;
    int Int(PropertyId id) const;
    Vector4 Vector(PropertyId id) const;
    Matrix4x4 Matrix(PropertyId id) const;
    // "_MainTex" is the source while one is bound; null means "none".
    const Texture* Tex(PropertyId id) const;
    const std::vector<float>* FloatArray(PropertyId id) const;
    const std::vector<Vector4>* VectorArray(PropertyId id) const;
    const GraphicsBuffer* Buffer(PropertyId id) const;

private:
    const Material& material_;
    const PropertyBlock& globals_;
    const Texture* mainTex_;
    std::span<const TextureDesc> targets_;
    int pass_;
};

// One row of every target: `channels[k]` floats per texel, `width` texels.
struct PassRow {
    int y = 0;
    int width = 0;
    int height = 0;
    int targetCount = 0;
    std::array<float*, kMaxColorTargets> out{};
    std::array<int, kMaxColorTargets> channels{};

    float U(int x) const { return (static_cast<float>(x) + 0.5f) / static_cast<float>(width); }
    float V() const { return (static_cast<float>(y) + 0.5f) / static_cast<float>(height); }
};

using PassFunction = std::function<void(const PassContext&, const PassRow&)>;
// Per-texel forms, with uv at the texel centre. TexelPass writes its one value to every target,
// MrtTexelPass one value per target; each target keeps the channels its format has.
using TexelFunction = std::function<Vector4(const PassContext&, Vector2 uv, int x, int y)>;
using MrtTexelFunction = std::function<void(const PassContext&, Vector2 uv, int x, int y,
                                            std::span<Vector4, kMaxColorTargets> out)>;
PassFunction TexelPass(TexelFunction f);
PassFunction MrtTexelPass(MrtTexelFunction f);

struct ShaderPass {
    std::string name;
    PassFunction run;
};

class Shader {
public:
    Shader(std::string name, std::vector<ShaderPass> passes) : name_(std::move(name)), passes_(std::move(passes)) {}

    const std::string& Name() const { return name_; }
    int PassCount() const { return static_cast<int>(passes_.size()); }
    const ShaderPass& Pass(int i) const { return passes_[static_cast<std::size_t>(i)]; }
    // Index of the pass with this name, or -1.
    int FindPass(std::string_view name) const;

private:
    std::string name_;
    std::vector<ShaderPass> passes_;
};

}  // namespace engine
