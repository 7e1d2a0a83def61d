// Two-phase flow of solids and water: `flowsolid` computes the sub-step's new state of both phases
// into the second halves of the pairs (the fluid exactly as `flow`, the solid layer with earth
// pressure, Coulomb friction and drag from the shared two-phase functions, the channel's solids
// with the channel scheme of the water, the solid properties carried with the solid mass);
// `flowsolid2` copies the new state back and keeps the maxima.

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
    water_step f = water_cell_step(T_DEM, T_H, T_VX, T_VY, T_F_INFILPOT, T_F_INFILFLOWCUM, T_N, cols, rows, c, r, dx,
                                   dt, dt_step, rain);
    channel_step ch = water_channel_step(T_DEM, T_CHMASK, T_CHWIDTH, T_CHHEIGHT, T_CHH, T_CHVX, T_N, cols, rows, c, r,
                                         dx, dt, &f);
    water_step s = solid_cell_step(T_DEM, T_HS, T_VSX, T_VSY, T_H, T_SDensity, T_SIfa, cols, rows, c, r, dx, dt, f.hn);

    // Solid properties carried with the solid mass: what stays keeps the cell's own, what comes in
    // brings its donor's.
    const float hs0 = fmax(0.0f, finite_or_zero(FIELD_READ(T_HS, c, r)));
    const float k = dt / dx;
    const int dc[4] = {-1, 1, 0, 0};
    const int dr[4] = {0, 0, -1, 1};
    const float own[3] = {FIELD_READ(T_SIfa, c, r), FIELD_READ(T_SRockSize, c, r), FIELD_READ(T_SDensity, c, r)};
    float kept = hs0;
    solid_mix mix = solid_mix_empty();
    for (int i = 0; i < 4; i++) {
        const bool right = (i & 1) == 1;
        const float out = (right ? s.fh[i] : -s.fh[i]) * k;
        const int nc = c + dc[i], nr = r + dr[i];
        if (out > 0.0f) {
            kept -= out;
        } else if (out < 0.0f && water_valid(T_DEM, cols, rows, nc, nr)) {
            solid_mix_add(&mix, -out, FIELD_READ(T_SIfa, nc, nr), FIELD_READ(T_SRockSize, nc, nr),
                          FIELD_READ(T_SDensity, nc, nr));
        }
    }
    solid_mix_add(&mix, kept, own[0], own[1], own[2]);
    float props[3];
    solid_mix_props(mix, own, props);

    // The channel's solids, in the room its new water leaves, exchanged with the surface solids as
    // the water is; their properties mix as the surface's do.
    const float area = dx * dx;
    const float hsSurface = s.hn;
    channel_step chs = solid_channel_step(T_DEM, T_CHMASK, T_CHWIDTH, T_CHHEIGHT, T_CHHS, T_CHVS, T_CHH, T_CHSDensity,
                                          T_CHSIfa, cols, rows, c, r, dx, dt, ch.volume, &s);
    const float chOwn[3] = {FIELD_READ(T_CHSIfa, c, r), FIELD_READ(T_CHSRockSize, c, r),
                            FIELD_READ(T_CHSDensity, c, r)};
    solid_mix chMix = solid_mix_empty();
    solid_mix_add(&chMix, chs.volume - chs.received - chs.in, chOwn[0], chOwn[1], chOwn[2]);
    for (int d = 1; d <= 9; d++) {
        const int uc = c + channel_dc(d), ur = r + channel_dr(d);
        solid_mix_add(&chMix, chs.from[d], FIELD_READ(T_CHSIfa, uc, ur), FIELD_READ(T_CHSRockSize, uc, ur),
                      FIELD_READ(T_CHSDensity, uc, ur));
    }
    solid_mix_add(&chMix, chs.in, props[0], props[1], props[2]);
    float chProps[3];
    solid_mix_props(chMix, chOwn, chProps);
    if (chs.in < 0.0f) {
        solid_mix back = solid_mix_empty();
        solid_mix_add(&back, hsSurface * area, props[0], props[1], props[2]);
        solid_mix_add(&back, -chs.in, chProps[0], chProps[1], chProps[2]);
        solid_mix_props(back, own, props);
    }

    // Drag between the phases, once both have moved, on the surface and in the channel.
    if (s.hn > WATER_DRY_DEPTH && f.hn > WATER_DRY_DEPTH) {
        const float K = two_phase_drag(s.hn, f.hn, props[2], props[1], drag_mult);
        two_phase_drag_exchange(K, props[2] * s.hn, FLUID_DENSITY * f.hn, dt, &s.un, &s.vn, &f.un, &f.vn);
    }
    if (chs.volume > 0.0f && ch.volume > 0.0f) {
        float across = 0.0f, fluidAcross = 0.0f;
        const float K = two_phase_drag(chs.h, ch.h, chProps[2], chProps[1], drag_mult);
        two_phase_drag_exchange(K, chProps[2] * chs.h, FLUID_DENSITY * ch.h, dt, &chs.u, &across, &ch.u, &fluidAcross);
    }

    FIELD_WRITE(T_HN, c, r, f.hn);
    FIELD_WRITE(T_VXN, c, r, f.un);
    FIELD_WRITE(T_VYN, c, r, f.vn);
    FIELD_WRITE(T_F_INFILACT, c, r, finite_or_zero(FIELD_READ(T_F_INFILFLOWCUM, c, r)) + f.infil);
    FIELD_WRITE(T_HSN, c, r, s.hn);
    FIELD_WRITE(T_VSXN, c, r, s.un);
    FIELD_WRITE(T_VSYN, c, r, s.vn);
    FIELD_WRITE(T_SIfaN, c, r, props[0]);
    FIELD_WRITE(T_SRockSizeN, c, r, props[1]);
    FIELD_WRITE(T_SDensityN, c, r, props[2]);
    FIELD_WRITE(T_CHHN, c, r, ch.h);
    FIELD_WRITE(T_CHVXN, c, r, ch.u);
    FIELD_WRITE(T_CHHSN, c, r, chs.h);
    FIELD_WRITE(T_CHVSN, c, r, chs.u);
    FIELD_WRITE(T_CHSIfaN, c, r, chProps[0]);
    FIELD_WRITE(T_CHSRockSizeN, c, r, chProps[1]);
    FIELD_WRITE(T_CHSDensityN, c, r, chProps[2]);

    const float face = dt * dx;
    FIELD_WRITE(T_QFOUTN, c, r, finite_or_zero(FIELD_READ(T_QFOUT, c, r)) + f.outflow * face + ch.outlet);
    FIELD_WRITE(T_QSOUTN, c, r, finite_or_zero(FIELD_READ(T_QSOUT, c, r)) + s.outflow * face + chs.outlet);
    water_write_faces(T_QFX1, T_QFX2, T_QFY1, T_QFY2, T_QFCHX1, T_QFCHX2, T_QFCHIN, cols, c, r, f, ch, face);
    FIELD_WRITE(T_DTREQ, c, r, phase_required_step(fmax(f.speed, s.speed), dx, dt_step));

    float ui;
    if (two_phase_display(ui_map, f, ch, s.hn, s.un, s.vn, props, chs.h, chs.u, &ui)) {
        FIELD_WRITE(T_UI, c, r, ui);
    }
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
    phase_write_maxima(T_HN, T_VXN, T_VYN, T_HFMax, T_VFMax, T_HFMaxN, T_VFMaxN, cols, rows, c, r);
    phase_write_maxima(T_HSN, T_VSXN, T_VSYN, T_HSMax, T_VSMax, T_HSMaxN, T_VSMaxN, cols, rows, c, r);
}
