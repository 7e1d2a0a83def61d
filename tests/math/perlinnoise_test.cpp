/*
 * Checks a seeded 3D gradient noise whose results lie in 0 to 1. The tests look at the permutation
 * table, one reference value, and the properties that follow from a 256-cell lattice: one half at
 * integer points and a period of 256 along each axis. The rest covers seeds and coordinates that
 * are huge or not finite.
 */
#include "math/perlinnoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The second half must repeat the first. Sorting a copy of the first half must then give 0 to 255,
// which holds only if each value occurs exactly once.
void ExpectPermutationTwice(const PerlinNoise &n)
{
    ASSERT_EQ(n.p.size(), 512u);
    std::vector<int> first(n.p.begin(), n.p.begin() + 256);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), n.p.begin() + 256));
    std::sort(first.begin(), first.end());
    for (int i = 0; i < 256; i++) {
        EXPECT_EQ(first[i], i);
    }
}

} // namespace

TEST(PerlinNoise, TablesArePermutationsRepeated)
{
    ExpectPermutationTwice(PerlinNoise());
    ExpectPermutationTwice(PerlinNoise(0));
    ExpectPermutationTwice(PerlinNoise(123456789u));
    EXPECT_EQ(PerlinNoise().p[0], 151);
    EXPECT_EQ(PerlinNoise().p[255], 180);
}

TEST(PerlinNoise, ReferenceValue)
{
    // The improved-noise reference gives 0.13691995878400012 at (3.14, 42, 7) in -1..1.
    EXPECT_NEAR(PerlinNoise().noise(3.14, 42, 7), (0.13691995878400012 + 1.0) * 0.5, 1e-12);
}

TEST(PerlinNoise, HalfAtIntegers)
{
    // At an integer point the offset from the lattice corner is zero, so the raw noise is 0 and
    // maps to (0 + 1) / 2 = 0.5 for any seed.
    const PerlinNoise generators[] = {PerlinNoise(), PerlinNoise(7)};
    const double points[][3] = {{0, 0, 0}, {1, 2, 3}, {-1, -256, 17}, {255, 256, 511}, {-1000, 99, -3}};
    for (const PerlinNoise &g : generators) {
        for (const auto &p : points) {
            EXPECT_EQ(g.noise(p[0], p[1], p[2]), 0.5) << p[0] << " " << p[1] << " " << p[2];
        }
    }
}

TEST(PerlinNoise, Period256)
{
    const PerlinNoise g(99);
    const PerlinNoise d;
    // Exactly representable offsets keep the fractional parts identical.
    const double points[][3] = {{0.25, 1.5, 3.125}, {-7.75, 0.5, 100.375}, {12.0625, -0.875, 0.5}};
    // All are multiples of 256, for example 768 = 3 * 256, so the lattice index wraps to the same
    // cell and the results must be equal to the last bit.
    const double shifts[] = {256, -256, 768, 256 * 1000};
    for (const auto &p : points) {
        for (double s : shifts) {
            EXPECT_EQ(g.noise(p[0] + s, p[1] + s, p[2] - s), g.noise(p[0], p[1], p[2]));
            EXPECT_EQ(d.noise(p[0] + s, p[1], p[2] + s), d.noise(p[0], p[1], p[2]));
        }
    }
}

TEST(PerlinNoise, SeedsAndRange)
{
    // 2147483648 is one more than 2147483647 and so reduces to 1, the same as seed 1.
    const PerlinNoise a(42), b(42), other(43), def, zero(0), one(1), modulus(2147483647u), wrapped(2147483648u);
    bool defDiffersFromZero = false;
    bool seedsDiffer = false;
    for (int i = 0; i < 2000; i++) {
        // x runs from -300 to about 440, so it crosses zero and several lattice periods.
        const double x = i * 0.37 - 300.0;
        const double y = i * 0.113;
        const double z = -i * 0.071;
        const double va = a.noise(x, y, z);
        EXPECT_EQ(va, b.noise(x, y, z));
        // A seed that is 0 modulo 2147483647 is used as 1.
        EXPECT_EQ(zero.noise(x, y, z), one.noise(x, y, z));
        EXPECT_EQ(modulus.noise(x, y, z), one.noise(x, y, z));
        EXPECT_EQ(wrapped.noise(x, y, z), one.noise(x, y, z));
        // Collected over all points, because two tables can agree at single ones: at i = 0 the
        // point is (-300, 0, 0), where every generator gives 0.5.
        defDiffersFromZero |= def.noise(x, y, z) != zero.noise(x, y, z);
        seedsDiffer |= va != other.noise(x, y, z);
        for (double v : {va, def.noise(x, y, z)}) {
            EXPECT_GE(v, 0.0);
            EXPECT_LE(v, 1.0);
        }
    }
    EXPECT_TRUE(defDiffersFromZero);
    EXPECT_TRUE(seedsDiffer);
}

TEST(PerlinNoise, FarAndNonFiniteCoordinates)
{
    // Beyond the int range the lattice index must still be formed safely.
    const PerlinNoise g;
    // 3e9 is just past the int limit of 2147483647; the other values are far past it.
    for (double v : {1e20, -1e20, 3e9, -3e9, 1e300}) {
        const double n = g.noise(v, 0.5, 0.25);
        EXPECT_GE(n, 0.0) << v;
        EXPECT_LE(n, 1.0) << v;
    }
    EXPECT_TRUE(std::isnan(g.noise(std::numeric_limits<double>::quiet_NaN(), 0.5, 0.5)));
    // Infinity minus its own floor is NaN, so the fractional part and the result are NaN as well.
    EXPECT_TRUE(std::isnan(g.noise(std::numeric_limits<double>::infinity(), 0.5, 0.5)));
}
