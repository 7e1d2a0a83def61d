// After a sort: each cell's first sorted position into T_P_Index, and the outside key for the
// slots beyond the particle count, so that a slot seeded later starts in no cell. Keys are read
// only below the count and written only at or above it, so no work item reads what another writes.
// Cells are never cleared: readers validate a start (particle_cell_start).

#include "model_fields.h"

__kernel void _storeindices(__global int *m_DataIndex,
                            __global int *m_DataIndexC,
                            FIELD_OUT(T_P_Index),
                            int n_particle,
                            int cols,
                            int rows)
{
    const int j = (int)get_global_id(0);
    if (j >= n_particle) {
        // Padded work items beyond the slots are not told apart here: the slot capacity is at
        // least the work group, so every launched item at or beyond the count is a slot.
        m_DataIndexC[m_DataIndex[j]] = rows * cols;
        return;
    }
    const int k = m_DataIndexC[m_DataIndex[j]];
    if (k < 0 || k >= rows * cols) {
        return;
    }
    if (j == 0 || m_DataIndexC[m_DataIndex[j - 1]] != k) {
        FIELD_WRITE(T_P_Index, k % cols, k / cols, (float)j);
    }
}
