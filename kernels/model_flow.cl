// The bodies pass the state through and compute no process yet: each first kernel copies
// every read field into its written partner, each second kernel copies the pairs back.

#include "model_fields.h"

__kernel void flow(int cols,
                   int rows,
                   float dx,
                   float dt,
                   FIELD_IN(T_LOCR),
                   FIELD_IN(T_LOCC),
                   FIELD_IN(T_DEM),
                   FIELD_IN(T_H),
                   FIELD_IN(T_VX),
                   FIELD_IN(T_VY),
                   FIELD_IN(T_F_INFILPOT),
                   FIELD_IN(T_F_INFILFLOWCUM),
                   FIELD_IN(T_CHMASK),
                   FIELD_IN(T_CHWIDTH),
                   FIELD_IN(T_CHHEIGHT),
                   FIELD_IN(T_CHH),
                   FIELD_IN(T_CHVX),
                   FIELD_OUT(T_HN),
                   FIELD_OUT(T_VXN),
                   FIELD_OUT(T_VYN),
                   FIELD_OUT(T_F_INFILACT),
                   FIELD_OUT(T_CHHN),
                   FIELD_OUT(T_CHVXN),
                   FIELD_OUT(T_UI),
                   int ui_map,
                   float dt_step,
                   FIELD_IN(T_QFOUT),
                   FIELD_OUT(T_QFOUTN),
                   FIELD_OUT(T_DTREQ),
                   FIELD_OUT(T_QFX1),
                   FIELD_OUT(T_QFX2),
                   FIELD_OUT(T_QFY1),
                   FIELD_OUT(T_QFY2),
                   FIELD_OUT(T_QFCHX1),
                   FIELD_OUT(T_QFCHX2),
                   FIELD_OUT(T_QFCHIN),
                   float rain,
                   FIELD_IN(T_N))
{
    int c, r;
    if (!cell_of_work_item(T_LOCR, T_LOCC, cols, rows, &c, &r)) {
        return;
    }
    FIELD_WRITE(T_HN, c, r, FIELD_READ(T_H, c, r));
    FIELD_WRITE(T_VXN, c, r, FIELD_READ(T_VX, c, r));
    FIELD_WRITE(T_VYN, c, r, FIELD_READ(T_VY, c, r));
    FIELD_WRITE(T_F_INFILACT, c, r, FIELD_READ(T_F_INFILFLOWCUM, c, r));
    FIELD_WRITE(T_CHHN, c, r, FIELD_READ(T_CHH, c, r));
    FIELD_WRITE(T_CHVXN, c, r, FIELD_READ(T_CHVX, c, r));
    FIELD_WRITE(T_QFOUTN, c, r, FIELD_READ(T_QFOUT, c, r));
}

__kernel void flow2(int cols,
                    int rows,
                    float dx,
                    float dt,
                    FIELD_IN(T_LOCR),
                    FIELD_IN(T_LOCC),
                    FIELD_IN(T_DEM),
                    FIELD_OUT(T_H),
                    FIELD_OUT(T_VX),
                    FIELD_OUT(T_VY),
                    FIELD_OUT(T_F_INFILFLOWCUM),
                    FIELD_OUT(T_CHH),
                    FIELD_OUT(T_CHVX),
                    FIELD_IN(T_HN),
                    FIELD_IN(T_VXN),
                    FIELD_IN(T_VYN),
                    FIELD_IN(T_F_INFILACT),
                    FIELD_IN(T_CHHN),
                    FIELD_IN(T_CHVXN),
                    FIELD_IN(T_HFMax),
                    FIELD_IN(T_VFMax),
                    FIELD_OUT(T_HFMaxN),
                    FIELD_OUT(T_VFMaxN))
{
    int c, r;
    if (!cell_of_work_item(T_LOCR, T_LOCC, cols, rows, &c, &r)) {
        return;
    }
    FIELD_WRITE(T_H, c, r, FIELD_READ(T_HN, c, r));
    FIELD_WRITE(T_VX, c, r, FIELD_READ(T_VXN, c, r));
    FIELD_WRITE(T_VY, c, r, FIELD_READ(T_VYN, c, r));
    FIELD_WRITE(T_F_INFILFLOWCUM, c, r, FIELD_READ(T_F_INFILACT, c, r));
    FIELD_WRITE(T_CHH, c, r, FIELD_READ(T_CHHN, c, r));
    FIELD_WRITE(T_CHVX, c, r, FIELD_READ(T_CHVXN, c, r));
    FIELD_WRITE(T_HFMaxN, c, r, FIELD_READ(T_HFMax, c, r));
    FIELD_WRITE(T_VFMaxN, c, r, FIELD_READ(T_VFMax, c, r));
}
