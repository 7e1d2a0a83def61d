// Surface water and channel: `flow` computes the sub-step's new state into the second halves of
// the pairs (shallow-water fluxes, rain, infiltration, friction, the channel and its exchange with
// the surface, outflow, the required time step);
// `flow2` copies the new state back and keeps the maxima.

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
    water_step s = water_cell_step(T_DEM, T_H, T_VX, T_VY, T_F_INFILPOT, T_F_INFILFLOWCUM, T_N, cols, rows, c, r, dx,
                                   dt, dt_step, rain);
    const channel_step ch = water_channel_step(T_DEM, T_CHMASK, T_CHWIDTH, T_CHHEIGHT, T_CHH, T_CHVX, T_N, cols, rows,
                                               c, r, dx, dt, &s);
    const float hn = s.hn, un = s.un, vn = s.vn;

    FIELD_WRITE(T_HN, c, r, hn);
    FIELD_WRITE(T_VXN, c, r, un);
    FIELD_WRITE(T_VYN, c, r, vn);
    FIELD_WRITE(T_F_INFILACT, c, r, finite_or_zero(FIELD_READ(T_F_INFILFLOWCUM, c, r)) + s.infil);
    FIELD_WRITE(T_CHHN, c, r, ch.h);
    FIELD_WRITE(T_CHVXN, c, r, ch.u);

    const float face = dt * dx;
    FIELD_WRITE(T_QFOUTN, c, r, finite_or_zero(FIELD_READ(T_QFOUT, c, r)) + s.outflow * face + ch.outlet);
    water_write_faces(T_QFX1, T_QFX2, T_QFY1, T_QFY2, T_QFCHX1, T_QFCHX2, T_QFCHIN, cols, c, r, s, ch, face);

    FIELD_WRITE(T_DTREQ, c, r, phase_required_step(s.speed, dx, dt_step));

    if (ui_map == 0) {
        FIELD_WRITE(T_UI, c, r, 0.0f);
    } else if (ui_map == 1) {
        FIELD_WRITE(T_UI, c, r, hn);
    } else if (ui_map == 14) {
        FIELD_WRITE(T_UI, c, r, sqrt(un * un + vn * vn));
    } else if (ui_map == 5) {
        FIELD_WRITE(T_UI, c, r, ch.h);
    } else if (ui_map == 15) {
        FIELD_WRITE(T_UI, c, r, ch.u);
    }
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
    phase_write_maxima(T_HN, T_VXN, T_VYN, T_HFMax, T_VFMax, T_HFMaxN, T_VFMaxN, cols, rows, c, r);
}
