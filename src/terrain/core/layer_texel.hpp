#pragma once
// One texel of a tile's index and weight maps, decoded into the layer weights it stands for,
// and encoded back (the encoding of docs/gpu-conventions.md, "Index and weight maps"):
// index R, G, B = three layer positions as raw bytes, weight R, G, B = their weights, weight
// A = the texture lock; what the slots leave belongs to position 0. Every kernel that reads
// or writes these maps (painting, rasterising, seams, hole and scatter filters) goes through
// this one codec, so they all agree on what a texel means.
#include <array>

#include "engine/core/vector.hpp"

namespace rivlo {

inline constexpr int kLayerSlots = 3;
inline constexpr int kMaxLayerPositions = 32;

struct LayerTexel {
    // Weight of position 0: the remainder the slots leave plus any slot naming position 0.
    float base = 1.0f;
    // The other positions with weight, in no particular order (at most 3 decoded, one more
    // while a stamp paints or a seam remaps).
    int count = 0;
    std::array<int, kLayerSlots + 2> layer{};
    std::array<float, kLayerSlots + 2> weight{};
    float lock = 0.0f;  // texture occlusion: later texture stamps scale their effect by 1 − lock

    // Adds w to position `pos` (merging with an entry it already has); positions outside
    // 0 .. 31 and a full texel drop the weight.
    void Add(int pos, float w);
    // Weight of position `pos`.
    float WeightOf(int pos) const;
    // A stamp of strength a on position `pos`: every weight (position 0 too) scales by 1 − a,
    // then a is added to `pos`.
    void Paint(int pos, float a);
    // Sum of every weight.
    float Total() const;
};

// The texel of loaded (float) index and weight values; an index value reads back its byte.
LayerTexel DecodeLayerTexel(engine::Vector4 index, engine::Vector4 weight);

// Keeps the three heaviest positions other than 0 (ties: the lower position), scales what is
// kept to sum 1 with position 0 as the remainder, and writes the slots sorted by weight,
// unused slots 0. The lock goes to weight A.
void EncodeLayerTexel(const LayerTexel& t, engine::Vector4& index, engine::Vector4& weight);

// Decode, Paint(pos, a) and encode in one: the same values, with a short path for a texel whose
// slots are all empty (a fresh map), which needs no decode, merge or sort.
void PaintLayerTexel(int pos, float a, engine::Vector4& index, engine::Vector4& weight);

// Raw layer position of an index-map value (byte / 255).
inline int LayerPosition(float indexValue) { return static_cast<int>(indexValue * 255.0f + 0.5f); }

}  // namespace rivlo
