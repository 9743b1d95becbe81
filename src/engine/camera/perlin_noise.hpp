#pragma once
// Gradient (Perlin) noise in one and three dimensions. Lattice gradients come from an integer
// hash of the cell, so the values depend on nothing but the input: the same on every run and
// platform. Values lie in about [-1, 1] and are 0 on every lattice point.
#include "engine/core/vector.hpp"

namespace engine {

// 1D noise repeats every kPerlin1DPeriod units (a power of two), so a running phase can be
// wrapped without a seam.
inline constexpr int kPerlin1DPeriod = 1024;

float PerlinNoise1D(float x);
float PerlinNoise3D(Vector3 p);
// Sum of `octaves` layers of 1D noise, each twice the frequency and `persistence` times the
// amplitude of the one before, scaled back into about [-1, 1]. Repeats like PerlinNoise1D.
float FractalNoise1D(float x, int octaves, float persistence);

}  // namespace engine
