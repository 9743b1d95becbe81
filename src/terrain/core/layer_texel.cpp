/*
 * Converts a texel between the packed index and weight maps and a short list of layer weights that
 * stamps can be blended into. PaintLayerTexel is the full round trip: decode, scale down what is
 * there, add the painted weight, encode. Encoding gives position 0 no slot of its own; its share
 * is whatever the slots leave below 1.
 */
#include "terrain/core/layer_texel.hpp"

#include <algorithm>
#include <utility>

namespace rivlo {

void LayerTexel::Add(int pos, float w) {
    // Written as a negated comparison so that a NaN weight is dropped too.
    if (pos < 0 || pos >= kMaxLayerPositions || !(w > 0.0f)) return;
    if (pos == 0) {
        base += w;
        return;
    }
    for (int i = 0; i < count; ++i)
        if (layer[static_cast<std::size_t>(i)] == pos) {
            weight[static_cast<std::size_t>(i)] += w;
            return;
        }
    // There are five entries and decoding fills at most three, so two new positions fit before a
    // weight is lost.
    if (count >= static_cast<int>(layer.size())) return;
    layer[static_cast<std::size_t>(count)] = pos;
    weight[static_cast<std::size_t>(count)] = w;
    ++count;
}

float LayerTexel::WeightOf(int pos) const {
    if (pos == 0) return base;
    for (int i = 0; i < count; ++i)
        if (layer[static_cast<std::size_t>(i)] == pos) return weight[static_cast<std::size_t>(i)];
    return 0.0f;
}

void LayerTexel::Paint(int pos, float a) {
    if (!(a > 0.0f)) return;
    a = std::min(a, 1.0f);
    // Weights that sum to 1 keep doing so: base 1 painted with 0.25 becomes 0.75 and 0.25, and 0.5
    // on a third position then gives 0.375, 0.125 and 0.5.
    const float keep = 1.0f - a;
    base *= keep;
    for (int i = 0; i < count; ++i) weight[static_cast<std::size_t>(i)] *= keep;
    Add(pos, a);
}

float LayerTexel::Total() const {
    float s = base;
    for (int i = 0; i < count; ++i) s += weight[static_cast<std::size_t>(i)];
    return s;
}

LayerTexel DecodeLayerTexel(engine::Vector4 index, engine::Vector4 weight) {
    LayerTexel t;
    // A new LayerTexel starts with base 1, which would be counted on top of the remainder added
    // below.
    t.base = 0.0f;
    const float idx[kLayerSlots] = {index.x, index.y, index.z};
    const float w[kLayerSlots] = {weight.x, weight.y, weight.z};
    float slots = 0.0f;
    for (int k = 0; k < kLayerSlots; ++k) {
        slots += w[k];
        t.Add(LayerPosition(idx[k]), w[k]);
    }
    // Slots of 0.5 and 0.3 leave 0.2 for position 0; slots summing above 1 leave nothing, not a
    // negative weight.
    t.base += std::max(0.0f, 1.0f - slots);
    t.lock = weight.w;
    return t;
}

void EncodeLayerTexel(const LayerTexel& t, engine::Vector4& index, engine::Vector4& weight) {
    // Order the other positions by weight, heaviest first, ties to the lower position.
    std::array<int, kLayerSlots + 2> order{};
    int n = 0;
    for (int i = 0; i < t.count; ++i)
        if (t.weight[static_cast<std::size_t>(i)] > 0.0f) order[static_cast<std::size_t>(n++)] = i;
    const auto before = [&](int a, int b) {
        const float wa = t.weight[static_cast<std::size_t>(a)], wb = t.weight[static_cast<std::size_t>(b)];
        if (wa != wb) return wa > wb;
        return t.layer[static_cast<std::size_t>(a)] < t.layer[static_cast<std::size_t>(b)];
    };
    // Insertion sort: at most five entries.
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && before(order[static_cast<std::size_t>(j)], order[static_cast<std::size_t>(j - 1)]); --j)
            std::swap(order[static_cast<std::size_t>(j)], order[static_cast<std::size_t>(j - 1)]);
    n = std::min(n, kLayerSlots);
    float total = std::max(0.0f, t.base);
    // Dropped positions don't count, so their share is spread over what stays. Base 0.2 with 0.4,
    // 0.2, 0.1 and 0.1 keeps 0.9, and the heaviest slot becomes 0.4 / 0.9 = 0.444.
    for (int k = 0; k < n; ++k) total += t.weight[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
    const float scale = total > 0.0f ? 1.0f / total : 0.0f;
    float outIndex[kLayerSlots] = {0, 0, 0};
    float outWeight[kLayerSlots] = {0, 0, 0};
    for (int k = 0; k < n; ++k) {
        const std::size_t e = static_cast<std::size_t>(order[static_cast<std::size_t>(k)]);
        outIndex[k] = static_cast<float>(t.layer[e]) / 255.0f;
        outWeight[k] = t.weight[e] * scale;
    }
    index = {outIndex[0], outIndex[1], outIndex[2], 0.0f};
    weight = {outWeight[0], outWeight[1], outWeight[2], t.lock};
}

void PaintLayerTexel(int pos, float a, engine::Vector4& index, engine::Vector4& weight) {
    if (!(a > 0.0f)) return;
    if (weight.x == 0.0f && weight.y == 0.0f && weight.z == 0.0f && pos > 0 && pos < kMaxLayerPositions) {
        // Position 0 holds everything (base 1): painting keeps 1 − a of it and gives a to pos.
        const float p = std::min(a, 1.0f);
        // Computed rather than taken as 1, so that rounding matches the long path, which forms the
        // same sum.
        const float total = std::max(0.0f, 1.0f - p) + p;
        const float scale = total > 0.0f ? 1.0f / total : 0.0f;
        index = {static_cast<float>(pos) / 255.0f, 0.0f, 0.0f, 0.0f};
        weight = {p * scale, 0.0f, 0.0f, weight.w};
        return;
    }
    LayerTexel t = DecodeLayerTexel(index, weight);
    t.Paint(pos, a);
    EncodeLayerTexel(t, index, weight);
}

}  // namespace rivlo
