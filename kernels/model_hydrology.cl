// The bodies pass the state through and compute no process yet: each first kernel copies
// every read field into its written partner, each second kernel copies the pairs back.

#include "model_fields.h"

__kernel void InfilOnly(int cols,
                        int rows,
                        float dx,
                        float dt,
                        FIELD_IN(T_LOCR),
                        FIELD_IN(T_LOCC),
                        FIELD_IN(T_DEM),
                        FIELD_IN(T_H),
                        FIELD_IN(T_KSATTOPSIMPLE),
                        FIELD_IN(T_INFIL),
                        FIELD_IN(T_F_INFILACT),
                        FIELD_OUT(T_HN),
                        FIELD_OUT(T_GW_WFN),
                        FIELD_OUT(T_F_INFILPOT),
                        FIELD_OUT(T_F_INFILFLOWCUM),
                        FIELD_OUT(T_UI),
                        int ui_map,
                        float rain)
{
    int c, r;
    if (!cell_of_work_item(T_LOCR, T_LOCC, cols, rows, &c, &r)) {
        return;
    }
    FIELD_WRITE(T_HN, c, r, FIELD_READ(T_H, c, r));
    FIELD_WRITE(T_GW_WFN, c, r, FIELD_READ(T_INFIL, c, r));
}

__kernel void InfilOnly2(int cols,
                         int rows,
                         float dx,
                         float dt,
                         FIELD_IN(T_LOCR),
                         FIELD_IN(T_LOCC),
                         FIELD_OUT(T_H),
                         FIELD_OUT(T_INFIL),
                         FIELD_IN(T_HN),
                         FIELD_IN(T_GW_WFN))
{
    int c, r;
    if (!cell_of_work_item(T_LOCR, T_LOCC, cols, rows, &c, &r)) {
        return;
    }
    FIELD_WRITE(T_H, c, r, FIELD_READ(T_HN, c, r));
    FIELD_WRITE(T_INFIL, c, r, FIELD_READ(T_GW_WFN, c, r));
}

__kernel void hydrology(int cols,
                        int rows,
                        float dx,
                        float dt,
                        FIELD_IN(T_LOCR),
                        FIELD_IN(T_LOCC),
                        FIELD_IN(T_DEM),
                        FIELD_IN(T_H),
                        FIELD_IN(T_SCANOPY),
                        FIELD_IN(T_SSURFACE),
                        FIELD_IN(T_INFIL),
                        FIELD_IN(T_F_INFILACT),
                        FIELD_IN(T_GW_US),
                        FIELD_IN(T_GW_S),
                        FIELD_IN(T_THETAS),
                        FIELD_IN(T_THETAR),
                        FIELD_IN(T_SD),
                        FIELD_IN(T_KSAT_T),
                        FIELD_IN(T_KSAT_B),
                        FIELD_IN(T_SWR_A),
                        FIELD_IN(T_SWR_B),
                        FIELD_IN(T_SMAX_CANOPY),
                        FIELD_IN(T_SMAX_SURFACE),
                        FIELD_IN(T_CHMASK),
                        FIELD_IN(T_CHWIDTH),
                        FIELD_IN(T_CHHEIGHT),
                        FIELD_IN(T_CHH),
                        FIELD_OUT(T_HN),
                        FIELD_OUT(T_SCANOPYN),
                        FIELD_OUT(T_SSURFACEN),
                        FIELD_OUT(T_F_INFILPOT),
                        FIELD_OUT(T_GW_WFN),
                        FIELD_OUT(T_GW_USN),
                        FIELD_OUT(T_GW_SN),
                        FIELD_OUT(T_F_INFILFLOWCUM),
                        FIELD_OUT(T_CHHN),
                        FIELD_OUT(T_UI),
                        int ui_map,
                        float rain)
{
    int c, r;
    if (!cell_of_work_item(T_LOCR, T_LOCC, cols, rows, &c, &r)) {
        return;
    }
    FIELD_WRITE(T_HN, c, r, FIELD_READ(T_H, c, r));
    FIELD_WRITE(T_SCANOPYN, c, r, FIELD_READ(T_SCANOPY, c, r));
    FIELD_WRITE(T_SSURFACEN, c, r, FIELD_READ(T_SSURFACE, c, r));
    FIELD_WRITE(T_GW_WFN, c, r, FIELD_READ(T_INFIL, c, r));
    FIELD_WRITE(T_GW_USN, c, r, FIELD_READ(T_GW_US, c, r));
    FIELD_WRITE(T_GW_SN, c, r, FIELD_READ(T_GW_S, c, r));
    FIELD_WRITE(T_CHHN, c, r, FIELD_READ(T_CHH, c, r));
}

__kernel void hydrology2(int cols,
                         int rows,
                         float dx,
                         float dt,
                         FIELD_IN(T_LOCR),
                         FIELD_IN(T_LOCC),
                         FIELD_OUT(T_H),
                         FIELD_OUT(T_SCANOPY),
                         FIELD_OUT(T_SSURFACE),
                         FIELD_OUT(T_INFIL),
                         FIELD_OUT(T_GW_US),
                         FIELD_OUT(T_GW_S),
                         FIELD_OUT(T_CHH),
                         FIELD_IN(T_HN),
                         FIELD_IN(T_SCANOPYN),
                         FIELD_IN(T_SSURFACEN),
                         FIELD_IN(T_GW_WFN),
                         FIELD_IN(T_GW_USN),
                         FIELD_IN(T_GW_SN),
                         FIELD_IN(T_CHHN))
{
    int c, r;
    if (!cell_of_work_item(T_LOCR, T_LOCC, cols, rows, &c, &r)) {
        return;
    }
    FIELD_WRITE(T_H, c, r, FIELD_READ(T_HN, c, r));
    FIELD_WRITE(T_SCANOPY, c, r, FIELD_READ(T_SCANOPYN, c, r));
    FIELD_WRITE(T_SSURFACE, c, r, FIELD_READ(T_SSURFACEN, c, r));
    FIELD_WRITE(T_INFIL, c, r, FIELD_READ(T_GW_WFN, c, r));
    FIELD_WRITE(T_GW_US, c, r, FIELD_READ(T_GW_USN, c, r));
    FIELD_WRITE(T_GW_S, c, r, FIELD_READ(T_GW_SN, c, r));
    FIELD_WRITE(T_CHH, c, r, FIELD_READ(T_CHHN, c, r));
}
