// The bodies pass the state through and compute no process yet: each first kernel copies
// every read field into its written partner, each second kernel copies the pairs back.

#include "model_fields.h"

__kernel void flowsolid(int cols,
                        int rows,
                        float dx,
                        float dt,
                        FIELD_IN(T_LOCR),
                        FIELD_IN(T_LOCC),
                        FIELD_IN(T_DEM),
                        FIELD_IN(T_H),
                        FIELD_IN(T_VX),
                        FIELD_IN(T_VY),
                        FIELD_IN(T_HS),
                        FIELD_IN(T_VSX),
                        FIELD_IN(T_VSY),
                        FIELD_IN(T_SIfa),
                        FIELD_IN(T_SRockSize),
                        FIELD_IN(T_SDensity),
                        FIELD_IN(T_F_INFILPOT),
                        FIELD_IN(T_F_INFILFLOWCUM),
                        FIELD_IN(T_CHMASK),
                        FIELD_IN(T_CHWIDTH),
                        FIELD_IN(T_CHHEIGHT),
                        FIELD_IN(T_CHH),
                        FIELD_IN(T_CHVX),
                        FIELD_IN(T_CHHS),
                        FIELD_IN(T_CHVS),
                        FIELD_IN(T_CHSIfa),
                        FIELD_IN(T_CHSRockSize),
                        FIELD_IN(T_CHSDensity),
                        FIELD_OUT(T_HN),
                        FIELD_OUT(T_VXN),
                        FIELD_OUT(T_VYN),
                        FIELD_OUT(T_HSN),
                        FIELD_OUT(T_VSXN),
                        FIELD_OUT(T_VSYN),
                        FIELD_OUT(T_SIfaN),
                        FIELD_OUT(T_SRockSizeN),
                        FIELD_OUT(T_SDensityN),
                        FIELD_OUT(T_F_INFILACT),
                        FIELD_OUT(T_CHHN),
                        FIELD_OUT(T_CHVXN),
                        FIELD_OUT(T_CHHSN),
                        FIELD_OUT(T_CHVSN),
                        FIELD_OUT(T_CHSIfaN),
                        FIELD_OUT(T_CHSRockSizeN),
                        FIELD_OUT(T_CHSDensityN),
                        FIELD_OUT(T_UI),
                        int ui_map,
                        float dt_step,
                        FIELD_IN(T_QFOUT),
                        FIELD_OUT(T_QFOUTN),
                        FIELD_IN(T_QSOUT),
                        FIELD_OUT(T_QSOUTN),
                        FIELD_OUT(T_DTREQ),
                        float rain,
                        FIELD_IN(T_N),
                        float drag_mult,
                        FIELD_OUT(T_QFX1),
                        FIELD_OUT(T_QFX2),
                        FIELD_OUT(T_QFY1),
                        FIELD_OUT(T_QFY2),
                        FIELD_OUT(T_QFCHX1),
                        FIELD_OUT(T_QFCHX2),
                        FIELD_OUT(T_QFCHIN))
{
    int c, r;
    if (!cell_of_work_item(T_LOCR, T_LOCC, cols, rows, &c, &r)) {
        return;
    }
    FIELD_WRITE(T_HN, c, r, FIELD_READ(T_H, c, r));
    FIELD_WRITE(T_VXN, c, r, FIELD_READ(T_VX, c, r));
    FIELD_WRITE(T_VYN, c, r, FIELD_READ(T_VY, c, r));
    FIELD_WRITE(T_HSN, c, r, FIELD_READ(T_HS, c, r));
    FIELD_WRITE(T_VSXN, c, r, FIELD_READ(T_VSX, c, r));
    FIELD_WRITE(T_VSYN, c, r, FIELD_READ(T_VSY, c, r));
    FIELD_WRITE(T_SIfaN, c, r, FIELD_READ(T_SIfa, c, r));
    FIELD_WRITE(T_SRockSizeN, c, r, FIELD_READ(T_SRockSize, c, r));
    FIELD_WRITE(T_SDensityN, c, r, FIELD_READ(T_SDensity, c, r));
    FIELD_WRITE(T_F_INFILACT, c, r, FIELD_READ(T_F_INFILFLOWCUM, c, r));
    FIELD_WRITE(T_CHHN, c, r, FIELD_READ(T_CHH, c, r));
    FIELD_WRITE(T_CHVXN, c, r, FIELD_READ(T_CHVX, c, r));
    FIELD_WRITE(T_CHHSN, c, r, FIELD_READ(T_CHHS, c, r));
    FIELD_WRITE(T_CHVSN, c, r, FIELD_READ(T_CHVS, c, r));
    FIELD_WRITE(T_CHSIfaN, c, r, FIELD_READ(T_CHSIfa, c, r));
    FIELD_WRITE(T_CHSRockSizeN, c, r, FIELD_READ(T_CHSRockSize, c, r));
    FIELD_WRITE(T_CHSDensityN, c, r, FIELD_READ(T_CHSDensity, c, r));
    FIELD_WRITE(T_QFOUTN, c, r, FIELD_READ(T_QFOUT, c, r));
    FIELD_WRITE(T_QSOUTN, c, r, FIELD_READ(T_QSOUT, c, r));
}

__kernel void flowsolid2(int cols,
                         int rows,
                         float dx,
                         float dt,
                         FIELD_IN(T_LOCR),
                         FIELD_IN(T_LOCC),
                         FIELD_IN(T_DEM),
                         FIELD_OUT(T_H),
                         FIELD_OUT(T_VX),
                         FIELD_OUT(T_VY),
                         FIELD_OUT(T_HS),
                         FIELD_OUT(T_VSX),
                         FIELD_OUT(T_VSY),
                         FIELD_OUT(T_SIfa),
                         FIELD_OUT(T_SRockSize),
                         FIELD_OUT(T_SDensity),
                         FIELD_OUT(T_F_INFILFLOWCUM),
                         FIELD_OUT(T_CHH),
                         FIELD_OUT(T_CHVX),
                         FIELD_OUT(T_CHHS),
                         FIELD_OUT(T_CHVS),
                         FIELD_OUT(T_CHSIfa),
                         FIELD_OUT(T_CHSRockSize),
                         FIELD_OUT(T_CHSDensity),
                         FIELD_IN(T_HN),
                         FIELD_IN(T_VXN),
                         FIELD_IN(T_VYN),
                         FIELD_IN(T_HSN),
                         FIELD_IN(T_VSXN),
                         FIELD_IN(T_VSYN),
                         FIELD_IN(T_SIfaN),
                         FIELD_IN(T_SRockSizeN),
                         FIELD_IN(T_SDensityN),
                         FIELD_IN(T_F_INFILACT),
                         FIELD_IN(T_CHHN),
                         FIELD_IN(T_CHVXN),
                         FIELD_IN(T_CHHSN),
                         FIELD_IN(T_CHVSN),
                         FIELD_IN(T_CHSIfaN),
                         FIELD_IN(T_CHSRockSizeN),
                         FIELD_IN(T_CHSDensityN),
                         FIELD_IN(T_HFMax),
                         FIELD_IN(T_VFMax),
                         FIELD_OUT(T_HFMaxN),
                         FIELD_OUT(T_VFMaxN),
                         FIELD_IN(T_HSMax),
                         FIELD_IN(T_VSMax),
                         FIELD_OUT(T_HSMaxN),
                         FIELD_OUT(T_VSMaxN))
{
    int c, r;
    if (!cell_of_work_item(T_LOCR, T_LOCC, cols, rows, &c, &r)) {
        return;
    }
    FIELD_WRITE(T_H, c, r, FIELD_READ(T_HN, c, r));
    FIELD_WRITE(T_VX, c, r, FIELD_READ(T_VXN, c, r));
    FIELD_WRITE(T_VY, c, r, FIELD_READ(T_VYN, c, r));
    FIELD_WRITE(T_HS, c, r, FIELD_READ(T_HSN, c, r));
    FIELD_WRITE(T_VSX, c, r, FIELD_READ(T_VSXN, c, r));
    FIELD_WRITE(T_VSY, c, r, FIELD_READ(T_VSYN, c, r));
    FIELD_WRITE(T_SIfa, c, r, FIELD_READ(T_SIfaN, c, r));
    FIELD_WRITE(T_SRockSize, c, r, FIELD_READ(T_SRockSizeN, c, r));
    FIELD_WRITE(T_SDensity, c, r, FIELD_READ(T_SDensityN, c, r));
    FIELD_WRITE(T_F_INFILFLOWCUM, c, r, FIELD_READ(T_F_INFILACT, c, r));
    FIELD_WRITE(T_CHH, c, r, FIELD_READ(T_CHHN, c, r));
    FIELD_WRITE(T_CHVX, c, r, FIELD_READ(T_CHVXN, c, r));
    FIELD_WRITE(T_CHHS, c, r, FIELD_READ(T_CHHSN, c, r));
    FIELD_WRITE(T_CHVS, c, r, FIELD_READ(T_CHVSN, c, r));
    FIELD_WRITE(T_CHSIfa, c, r, FIELD_READ(T_CHSIfaN, c, r));
    FIELD_WRITE(T_CHSRockSize, c, r, FIELD_READ(T_CHSRockSizeN, c, r));
    FIELD_WRITE(T_CHSDensity, c, r, FIELD_READ(T_CHSDensityN, c, r));
    FIELD_WRITE(T_HFMaxN, c, r, FIELD_READ(T_HFMax, c, r));
    FIELD_WRITE(T_VFMaxN, c, r, FIELD_READ(T_VFMax, c, r));
    FIELD_WRITE(T_HSMaxN, c, r, FIELD_READ(T_HSMax, c, r));
    FIELD_WRITE(T_VSMaxN, c, r, FIELD_READ(T_VSMax, c, r));
}
