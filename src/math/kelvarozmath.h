#pragma once

// Integer-array helpers; the world view uses findMissingPositive to give a new
// layer the smallest free positive number. The arrays are modified.
class KelvarozMath
{
public:
    KelvarozMath() {}

    static void swap(int *a, int *b);
    // Moves every value <= 0 to the front; returns how many there are.
    static int segregate(int *arr, int n);
    // Smallest positive integer that is not among the n values.
    static int findMissingPositive(int *arr, int n);
    // segregate, then findMissingPositive over the positive part.
    static int findMissing(int *arr, int n);
};

// Names only.
class KRZMatrix2x2
{
public:
    KRZMatrix2x2() {}
};

class KRZVector
{
public:
    KRZVector() {}
};
