// The particle kernels over one sub-step. The dynamics body is still a pass-through: it returns
// after the guard of its work item.

#include "model_fields.h"

// Props[1]: set when the new position lies on a missing cell, so that the second kernel, which
// sees no elevation, lets the particle leave.
#define PARTICLE_ON_MISSING 1.0f

__kernel void _particledynamics(int cols,
                                int rows,
                                float dx,
                                float dt,
                                __global float *m_DataPos,
                                __global float *m_DataVel,
                                __global float *m_DataProps,
                                __global float *m_DataStressTensor,
                                __global int *m_DataIndex,
                                __global int *m_DataIndexC,
                                __global float *m_DataUI,
                                int n_pos,
                                FIELD_IN(T_DEM),
                                FIELD_IN(T_P_Index),
                                __global float *m_DataPosN,
                                __global float *m_DataVelN,
                                __global float *m_DataPropsPhysical,
                                __global float *m_DataStressTensorN,
                                __global float *m_DataDispTensor,
                                __global float *m_DataFluidProps,
                                FIELD_IN(T_N),
                                float drag_mult)
{
    if (get_global_id(0) >= (size_t)(n_pos / 2)) {
        return;
    }
}

// Makes the sub-step's new state current for active particles and moves the states on: a slot
// not yet seen becomes active; an active particle whose new position is on or beyond the grid
// edge, on a missing cell or not a number, leaves: it is frozen at the edge (at its last position
// beside a missing cell) and still counted. Left is final.
__kernel void _particledynamics2(__global float *m_DataPos,
                                 __global float *m_DataVel,
                                 __global float *m_DataProps,
                                 __global float *m_DataStressTensor,
                                 __global int *m_DataIndex,
                                 __global float *m_DataPosN,
                                 __global float *m_DataVelN,
                                 __global float *m_DataPropsPhysical,
                                 __global float *m_DataStressTensorN,
                                 FIELD_IN(T_P_Index),
                                 float dx,
                                 int cols,
                                 int rows,
                                 float n_particle)
{
    const int id = (int)get_global_id(0);
    if ((float)id >= n_particle) {
        return;
    }
    const float state = m_DataProps[4 * id + 2];
    if (state == PARTICLE_NOT_SEEN) {
        m_DataProps[4 * id + 2] = PARTICLE_ACTIVE;
        return;
    }
    if (state != PARTICLE_ACTIVE) {
        return;
    }
    const float x = m_DataPosN[2 * id];
    const float y = m_DataPosN[2 * id + 1];
    const float width = (float)cols * dx;
    const float height = (float)rows * dx;
    if (!isfinite(x) || !isfinite(y) || m_DataProps[4 * id + 1] == PARTICLE_ON_MISSING) {
        m_DataVel[2 * id] = 0.0f;
        m_DataVel[2 * id + 1] = 0.0f;
        m_DataProps[4 * id + 2] = PARTICLE_LEFT;
        return;
    }
    for (int k = 0; k < 4; ++k) {
        m_DataStressTensor[4 * id + k] = m_DataStressTensorN[4 * id + k];
    }
    if (x <= 0.0f || y <= 0.0f || x >= width || y >= height) {
        // Frozen just inside the edge, so that its key stays a cell of the grid.
        const float inside = 1e-3f * dx;
        m_DataPos[2 * id] = clamp(x, inside, width - inside);
        m_DataPos[2 * id + 1] = clamp(y, inside, height - inside);
        m_DataVel[2 * id] = 0.0f;
        m_DataVel[2 * id + 1] = 0.0f;
        m_DataProps[4 * id + 2] = PARTICLE_LEFT;
        return;
    }
    m_DataPos[2 * id] = x;
    m_DataPos[2 * id + 1] = y;
    m_DataVel[2 * id] = m_DataVelN[2 * id];
    m_DataVel[2 * id + 1] = m_DataVelN[2 * id + 1];
}
