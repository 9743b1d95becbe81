/*
 * Bakes a profile curve into a one-row texture once and reads it back on the CPU through the
 * engine's sampler.
 */
#include "terrain/splines/spline_curve_lut.hpp"

#include <algorithm>

#include "engine/gpu/sampler.hpp"

namespace rivlo {

engine::Texture2D* UpdateSplineCurveLut(BuiltTexture& lut, const engine::Curve& curve, engine::TextureFormat format,
                                        const char* name) {
    // An existing texture is returned without a look at the curve or format, so whoever edits the
    // curve has to reset `lut` to get a new one.
    if (lut) return lut.get();
    auto t = std::make_unique<engine::Texture2D>(
        engine::TextureDesc{kSplineCurveLutWidth, 1, format, false, false, false}, name);
    t->SetWrap(engine::WrapMode::Clamp);
    for (int i = 0; i < kSplineCurveLutWidth; ++i) {
        const float v = curve.Evaluate(static_cast<float>(i) / static_cast<float>(kSplineCurveLutWidth));
        t->Store(i, 0, engine::Vector4(v, v, v, v));
    }
    t->Apply(false);
    // The texture is handed over only after its texels are stored and applied.
    lut.reset(std::move(t));
    return lut.get();
}

float SampleSplineCurveLut(const engine::Texture& lut, float u) {
    // Texel i sits at i / 128, so u maps to the texel centre (i + 0.5) / 128 of i = u · 128.
    const float x = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(kSplineCurveLutWidth - 1) + 0.5f;
    return engine::SampleChannel(lut, {x / static_cast<float>(kSplineCurveLutWidth), 0.5f}, 0);
}

}  // namespace rivlo
