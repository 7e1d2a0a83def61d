// The bodies pass the state through and compute no process yet: each first kernel copies
// every read field into its written partner, each second kernel copies the pairs back.

#include "model_fields.h"

__kernel void GroundWaterFlow(int cols,
                              int rows,
                              float dx,
                              float dt,
                              FIELD_IN(T_LOCR),
                              FIELD_IN(T_LOCC),
                              FIELD_IN(T_DEM),
                              FIELD_IN(T_INFIL),
                              FIELD_IN(T_GW_US),
                              FIELD_IN(T_GW_S),
                              FIELD_IN(T_THETAS),
                              FIELD_IN(T_THETAR),
                              FIELD_IN(T_SD),
                              FIELD_IN(T_KSAT_B),
                              FIELD_OUT(T_GW_SN))
{
    int c, r;
    if (!cell_of_work_item(T_LOCR, T_LOCC, cols, rows, &c, &r)) {
        return;
    }
    FIELD_WRITE(T_GW_SN, c, r, FIELD_READ(T_GW_S, c, r));
}

__kernel void GroundWaterFlow2(int cols,
                               int rows,
                               float dx,
                               float dt,
                               FIELD_IN(T_LOCR),
                               FIELD_IN(T_LOCC),
                               FIELD_IN(T_DEM),
                               FIELD_OUT(T_GW_S),
                               FIELD_IN(T_GW_SN))
{
    int c, r;
    if (!cell_of_work_item(T_LOCR, T_LOCC, cols, rows, &c, &r)) {
        return;
    }
    FIELD_WRITE(T_GW_S, c, r, FIELD_READ(T_GW_SN, c, r));
}
