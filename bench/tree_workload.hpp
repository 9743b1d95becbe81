#pragma once
// The three tree stamps of the scatter workload, shared by the tree and scatter benchmarks so
// that both measure the same stamps: density 4 on a 64-point pattern, the second keeping 4 m
// from other trees, the third raising the ground under its trees.
#include <memory>

#include "engine/gpu/texture_2d.hpp"
#include "terrain/trees/tree_stamp.hpp"

namespace rivlo::bench {

inline void ConfigureWorkloadTreeStamp(TreeStamp& s, int k, std::shared_ptr<engine::Texture2D> disc) {
    s.density = 4;
    s.seed = k;
    s.poissonDisk = std::move(disc);
    s.prototypes.resize(1);
    s.prototypes[0].bendFactor = static_cast<float>(k);
    s.randomizations.resize(1);
    if (k == 1) s.minDistanceFromTree = 4;
    if (k == 2) s.heightModAmount = 1;
}

}  // namespace rivlo::bench
