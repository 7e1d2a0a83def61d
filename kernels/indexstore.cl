// The bodies compute no process yet: they return after the guard of their work item.

#include "model_fields.h"

__kernel void _storeindices(__global int *m_DataIndex,
                            __global int *m_DataIndexC,
                            FIELD_OUT(T_P_Index),
                            int n_particle,
                            int cols,
                            int rows)
{
    if (get_global_id(0) >= (size_t)n_particle) {
        return;
    }
}
