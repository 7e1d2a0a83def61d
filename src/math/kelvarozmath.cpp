#include "math/kelvarozmath.h"

#include <cstdlib>

void KelvarozMath::swap(int *a, int *b)
{
    const int t = *a;
    *a = *b;
    *b = t;
}

int KelvarozMath::segregate(int *arr, int n)
{
    int j = 0;
    for (int i = 0; i < n; i++) {
        if (arr[i] <= 0) {
            swap(&arr[i], &arr[j]);
            j++;
        }
    }
    return j;
}

int KelvarozMath::findMissingPositive(int *arr, int n)
{
    // Values <= 0 are first made out of range: left in place, a non-positive
    // entry would read as "this index is present", and |INT_MIN| overflows.
    for (int i = 0; i < n; i++) {
        if (arr[i] <= 0) {
            arr[i] = n + 1;
        }
    }
    // Mark value a as present by making the entry at a - 1 negative.
    for (int i = 0; i < n; i++) {
        const int a = std::abs(arr[i]);
        if (a >= 1 && a <= n && arr[a - 1] > 0) {
            arr[a - 1] = -arr[a - 1];
        }
    }
    for (int i = 0; i < n; i++) {
        if (arr[i] > 0) {
            return i + 1;
        }
    }
    return n + 1;
}

int KelvarozMath::findMissing(int *arr, int n)
{
    const int shift = segregate(arr, n);
    return findMissingPositive(arr + shift, n - shift);
}
