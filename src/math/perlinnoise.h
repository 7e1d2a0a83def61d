#pragma once

#include <vector>

// Improved gradient noise in three dimensions, scaled into 0..1.
class PerlinNoise
{
public:
    // 512 entries: a permutation of 0..255 and a second copy of it, so that
    // indices up to 511 need no wrapping.
    std::vector<int> p;

    // The reference permutation.
    PerlinNoise();
    // 0..255 shuffled by a minimal-standard generator (multiplier 16807)
    // seeded with seed; a seed that is 0 modulo 2147483647 counts as 1.
    explicit PerlinNoise(unsigned int seed);

    // Period 256 on every axis; exactly 0.5 at integer coordinates.
    double noise(double x, double y, double z) const;

    static double fade(double t);
    static double lerp(double t, double a, double b);
    static double grad(int hash, double x, double y, double z);
};
