/*
 * Gives passes their property values and adapts per-texel functions to the row form the device
 * runs. A PassContext getter asks the material first and falls back to the globals. The two
 * adapters walk a row, call the function at each texel centre and let Put spread the result over
 * the interleaved target rows.
 */
#include "engine/gpu/shader.hpp"

#include <utility>

#include "engine/gpu/material.hpp"

namespace engine {

bool PassContext::IsKeywordEnabled(std::string_view keyword) const { return material_.IsKeywordEnabled(keyword); }

float PassContext::Float(PropertyId id) const {
    const float* v = material_.FindFloat(id);
    // The test is on the pointer, not the value, so a material that sets 0 still overrides the
    // global.
    return v ? *v : globals_.GetFloat(id);
}

int PassContext::Int(PropertyId id) const {
    const int* v = material_.FindInt(id);
    return v ? *v : globals_.GetInt(id);
}

Vector4 PassContext::Vector(PropertyId id) const {
    const Vector4* v = material_.FindVector(id);
    return v ? *v : globals_.GetVector(id);
}

Matrix4x4 PassContext::Matrix(PropertyId id) const {
    const Matrix4x4* v = material_.FindMatrix(id);
    return v ? *v : globals_.GetMatrix(id);
}

const Texture* PassContext::Tex(PropertyId id) const {
    // A bound source wins over a "_MainTex" set on the material; with none bound, the usual lookup
    // applies.
    if (id == kMainTexId && mainTex_) return mainTex_;
    Texture* const* v = material_.FindTexture(id);
    // A material entry that holds a null texture counts as set: null is returned and the global is
    // not consulted.
    return v ? *v : globals_.GetTexture(id);
}

const std::vector<float>* PassContext::FloatArray(PropertyId id) const {
    const auto* v = material_.FindFloatArray(id);
    return v ? v : globals_.FindFloatArray(id);
}

const std::vector<Vector4>* PassContext::VectorArray(PropertyId id) const {
    const auto* v = material_.FindVectorArray(id);
    return v ? v : globals_.FindVectorArray(id);
}

const GraphicsBuffer* PassContext::Buffer(PropertyId id) const {
    GraphicsBuffer* const* v = material_.FindBuffer(id);
    return v ? *v : globals_.GetBuffer(id);
}

namespace {

void Put(const PassRow& row, int k, int x, Vector4 v) {
    // Channels are interleaved, so texel 5 of a 4-channel target starts at float 20.
    float* p = row.out[static_cast<std::size_t>(k)] + static_cast<std::size_t>(x) * row.channels[static_cast<std::size_t>(k)];
    for (int c = 0; c < row.channels[static_cast<std::size_t>(k)]; ++c) p[c] = v[c];
}

}  // namespace

PassFunction TexelPass(TexelFunction f) {
    return [f = std::move(f)](const PassContext& ctx, const PassRow& row) {
        const float v = row.V();
        for (int x = 0; x < row.width; ++x) {
            const Vector4 value = f(ctx, Vector2{row.U(x), v}, x, row.y);
            for (int k = 0; k < row.targetCount; ++k) Put(row, k, x, value);
        }
    };
}

PassFunction MrtTexelPass(MrtTexelFunction f) {
    return [f = std::move(f)](const PassContext& ctx, const PassRow& row) {
        const float v = row.V();
        std::array<Vector4, kMaxColorTargets> values{};
        for (int x = 0; x < row.width; ++x) {
            // Cleared for each texel, so a target that f leaves unwritten does not inherit the
            // previous texel's value.
            values.fill(Vector4{});
            f(ctx, Vector2{row.U(x), v}, x, row.y, values);
            for (int k = 0; k < row.targetCount; ++k) Put(row, k, x, values[static_cast<std::size_t>(k)]);
        }
    };
}

int Shader::FindPass(std::string_view name) const {
    // With duplicate names, the first pass wins.
    for (std::size_t i = 0; i < passes_.size(); ++i)
        if (passes_[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace engine
