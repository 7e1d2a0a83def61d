// One compare-exchange pass of Batcher's bitonic network over the sorted order `index`, keyed by
// the cell of each particle: the time loop runs every (stage, pass) of n = the slot capacity.

#include "model_fields.h"

// Slots at or beyond the particle count sort last, whatever their stored key.
inline int particle_sort_key(__global const int *index, __global const int *index_c, int j, int n_particle)
{
    const int id = index[j];
    return id < n_particle ? index_c[id] : INT_MAX;
}

__kernel void _kbitonic_stl_sort(__global int *index,
                                 __global int *index_c,
                                 int stage,
                                 int pass_of_stage,
                                 int n,
                                 int n_particle)
{
    const int i = (int)get_global_id(0);
    if (i >= n / 2) {
        return;
    }
    const int distance = 1 << (stage - pass_of_stage);
    const int left = (i / distance) * 2 * distance + i % distance;
    const int right = left + distance;
    const bool ascending = (left & (2 << stage)) == 0;
    const int a = particle_sort_key(index, index_c, left, n_particle);
    const int b = particle_sort_key(index, index_c, right, n_particle);
    if ((a > b) == ascending && a != b) {
        const int t = index[left];
        index[left] = index[right];
        index[right] = t;
    }
}
