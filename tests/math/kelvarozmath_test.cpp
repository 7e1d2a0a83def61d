/*
 * Checks the search for the smallest positive integer that an array lacks, and the partition that
 * moves non-positive values to the front. The functions get a mutable pointer, so each call works
 * on a copy of the case's values.
 */
#include "math/kelvarozmath.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

TEST(KelvarozMath, FindMissingPositive)
{
    struct Case { std::vector<int> values; int expected; };
    const Case cases[] = {
        {{}, 1},
        {{3, 1, 2}, 4},
        {{2, 5}, 1},
        {{1, 1}, 2},
        {{1, 2, 3, 5}, 4},
        {{7, 8, 9}, 1},
        {{4, 3, 2, 1}, 5},
        // Non-positive values are not layer numbers and must not hide a gap.
        {{0}, 1},
        {{-2, 3}, 1},
        {{-1, 2}, 1},
        {{0, 1}, 2},
        {{INT_MIN, 1}, 2},
        {{INT_MAX, 1}, 2},
    };
    for (const Case &c : cases) {
        std::vector<int> arr = c.values;
        EXPECT_EQ(KelvarozMath::findMissingPositive(arr.data(), int(arr.size())), c.expected)
            << "size " << c.values.size() << " first " << (c.values.empty() ? 0 : c.values[0]);
    }
}

TEST(KelvarozMath, FindMissingSegregatesFirst)
{
    struct Case { std::vector<int> values; int nonPositive; int missing; };
    const Case cases[] = {
        {{}, 0, 1},
        {{-3, 0, 1, 2}, 2, 3},
        {{2, -1, 1, 0, 4}, 2, 3},
        {{-5, -6}, 2, 1},
        {{1, 2}, 0, 3},
    };
    for (const Case &c : cases) {
        std::vector<int> arr = c.values;
        const int n = int(arr.size());
        // The return value is the number of values that are 0 or less: 2 for {2, -1, 1, 0, 4}.
        EXPECT_EQ(KelvarozMath::segregate(arr.data(), n), c.nonPositive);
        for (int i = 0; i < n; i++) {
            // Exactly the first nonPositive places may hold such values; the order within each
            // part is left open.
            EXPECT_EQ(arr[i] <= 0, i < c.nonPositive) << i;
        }
        // The partition has reordered arr, so findMissing starts again from the original order.
        arr = c.values;
        EXPECT_EQ(KelvarozMath::findMissing(arr.data(), n), c.missing);
    }
}
