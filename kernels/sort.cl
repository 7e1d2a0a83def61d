// The bodies compute no process yet: they return after the guard of their work item.

#include "model_fields.h"

__kernel void _kbitonic_stl_sort(__global int *index,
                                 __global int *index_c,
                                 int stage,
                                 int pass_of_stage,
                                 int n,
                                 int n_particle)
{
    if (get_global_id(0) >= (size_t)(n / 2)) {
        return;
    }
}
