// The bodies compute no process yet: they return after the guard of their work item.

#include "model_fields.h"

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
    if ((float)get_global_id(0) >= n_particle) {
        return;
    }
}
