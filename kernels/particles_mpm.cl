// The bodies compute no process yet: they return after the guard of their work item.

#include "model_fields.h"

__kernel void _particletomaps(int cols,
                              int rows,
                              float dx,
                              float dt,
                              FIELD_IN(T_LOCR),
                              FIELD_IN(T_LOCC),
                              __global float *m_DataPos,
                              __global float *m_DataVel,
                              __global float *m_DataProps,
                              __global float *m_DataPropsPhysical,
                              __global int *m_DataIndex,
                              __global int *m_DataIndexC,
                              int n_particle,
                              FIELD_IN(T_P_Index),
                              FIELD_OUT(T_HS),
                              FIELD_OUT(T_VSX),
                              FIELD_OUT(T_VSY),
                              FIELD_OUT(T_SRockSize),
                              FIELD_OUT(T_SDensity),
                              FIELD_OUT(T_SIfa),
                              FIELD_OUT(T_SCohesion),
                              FIELD_OUT(T_SCohesionFrac),
                              __global float *m_DataFluidProps,
                              FIELD_OUT(T_SFLUIDH),
                              FIELD_OUT(T_SFLUIDHADD))
{
    int c, r;
    if (!cell_of_work_item(T_LOCR, T_LOCC, cols, rows, &c, &r)) {
        return;
    }
    (void)c;
    (void)r;
}

__kernel void _particlefrommaps(int cols,
                                int rows,
                                float dx,
                                float dt,
                                __global float *m_DataPos,
                                __global float *m_DataVel,
                                __global float *m_DataStressTensor,
                                __global float *m_DataProps,
                                __global int *m_DataIndex,
                                __global int *m_DataIndexC,
                                int n_particle,
                                FIELD_IN(T_P_Index),
                                FIELD_IN(T_HS),
                                FIELD_IN(T_VSX),
                                FIELD_IN(T_VSY),
                                FIELD_IN(T_VSXN),
                                FIELD_IN(T_VSYN),
                                FIELD_IN(T_HN),
                                FIELD_IN(T_VXN),
                                FIELD_IN(T_VYN))
{
    if (get_global_id(0) >= (size_t)n_particle) {
        return;
    }
}
