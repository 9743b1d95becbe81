#pragma once
// Scratch rows for kernels that work a row at a time. Each worker thread keeps its own rows,
// grown to the largest width seen and reused by every later row, so steady passes allocate
// nothing.
#include <array>
#include <cstddef>
#include <vector>

namespace rivlo {

inline constexpr int kScratchRows = 16;

// Row `slot` (0 .. kScratchRows - 1) of this thread, at least n floats.
inline float* ScratchRow(int slot, std::size_t n) {
    thread_local std::array<std::vector<float>, kScratchRows> rows;
    std::vector<float>& r = rows[static_cast<std::size_t>(slot)];
    if (r.size() < n) r.resize(n);
    return r.data();
}

}  // namespace rivlo
