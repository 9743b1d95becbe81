/*
 * Fills one shared texture with random values from a fixed seed, so its contents are the same in
 * each run. The first call to RandomTexture builds it and later calls return the same object.
 */
#include "terrain/trees/random_texture.hpp"

#include "engine/gpu/half.hpp"
#include "terrain/trees/xorshift.hpp"

namespace rivlo {

namespace {

std::unique_ptr<engine::Texture2D> MakeRandomTexture() {
    engine::TextureDesc d;
    d.width = d.height = kRandomTextureSize;
    d.format = engine::TextureFormat::RGBA16F;
    auto t = std::make_unique<engine::Texture2D>(d, "RandomTexture");
    t->SetFilter(engine::FilterMode::Point);
    t->SetWrap(engine::WrapMode::Repeat);
    XorShift32 rng{kRandomTextureSeed};
    for (int y = 0; y < kRandomTextureSize; ++y)
        for (int x = 0; x < kRandomTextureSize; ++x) {
            // Separate declarators are evaluated left to right, which fixes the order of the draws
            // as x, y, z, w.
            const float a = rng.Next(), b = rng.Next(), c = rng.Next(), e = rng.Next();
            t->Store(x, y, {a, b, c, e});
        }
    t->Apply(false);
    return t;
}

}  // namespace

const engine::Texture2D& RandomTexture() {
    // Initialising a function-local static is thread-safe, and the reference stays valid until
    // static objects are destroyed at exit.
    static const std::unique_ptr<engine::Texture2D> texture = MakeRandomTexture();
    return *texture;
}

}  // namespace rivlo
