#pragma once
// Scratch of the world's parallel step runs (world_step_runs.cpp), kept between frames so
// that a frame allocates nothing once the lists have their size.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/scene/isolated_steps.hpp"

namespace engine {

struct StepRuns {
    // Per component of the run being prepared: its hierarchy's root, or null.
    std::vector<const Transform*> roots;
    std::vector<unsigned char> serial;  // 1: runnable but not isolated

    // The run's components by hierarchy, per step, kept while the run and its roots repeat.
    struct Grouping {
        bool valid = false;
        std::size_t begin = 0;
        std::vector<const Transform*> roots;  // the roots it was built for (null: not runnable)
        std::vector<int> order;               // offsets into the run, by root, then list order
        std::vector<int> groupStart;          // where each hierarchy starts in order, and the end
    };
    Grouping grouping[2];
    std::vector<std::pair<std::uint64_t, int>> keys;  // (root object id, offset), sorted
};

}  // namespace engine
