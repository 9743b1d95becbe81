#pragma once
// The filter set's strength a row at a time for the common sets (simple bands without noise,
// no weight noises or texture filter, a Global, Box or Range falloff without noise or areas, no
// occlusion to honour): the values FilterStrength gives, to the bit, several texels at a time.
#include <array>

#include "engine/gpu/row_sampler.hpp"
#include "terrain/core/filter_evaluator.hpp"

namespace rivlo {

// True when FilterStrengthRow covers the set.
bool FilterStrengthRowFits(const FilterSetParams& p);
// Strengths at row.At(0 .. count − 1) from the filter inputs of those texels (inputs[i] null
// for an input that is not read, which counts as 0).
void FilterStrengthRow(const FilterSetParams& p, engine::UvRow row, const std::array<const float*, kFilterInputs>& inputs,
                       int count, float* strength);

}  // namespace rivlo
