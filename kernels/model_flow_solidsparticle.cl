// Two-phase flow with particle solids: the particles carry the solid mass, so the grid moves only
// the fluid, as `flowsolid` does (the same fluid and channel sub-step and infiltration hand-over),
// and takes in the fluid the particles release. The grid solids, which `_particletomaps` gathered
// from the particles, stay where they are: they receive only the coupling with the fluid, whose
// change `_particlefrommaps` hands back to the particles. `flowsolidparticle2` makes the fluid
// state current and keeps the maxima, but leaves the solid velocity of the sub-step's start in
// T_VSX/T_VSY beside the new one in T_VSXN/T_VSYN.

#include "model_fields.h"

// The plan acceleration that the fluid gives the solids of a cell, whose share 1 - b of the weight
// is carried by buoyancy (b from solid_buoyancy): the buoyancy takes that share off the weight's
// pull along the bed, -g cos^2(beta) grad z, and the fluid's pressure pushes down its surface
// gradient, -g (1 - b) grad(z + h).
inline float2 solid_fluid_coupling(FIELD_IN(dem), FIELD_IN(H), int cols, int rows, int c, int r, float dx, float b)
{
    const float2 gz = bed_gradient(dem, cols, rows, c, r, dx);
    const float2 gh = field_gradient(dem, H, cols, rows, c, r, dx);
    const float cos2 = 1.0f / (1.0f + gz.x * gz.x + gz.y * gz.y);
    const float k = WATER_G * (1.0f - b);
    return (float2)(k * (cos2 * gz.x - gz.x - gh.x), k * (cos2 * gz.y - gz.y - gh.y));
}

__kernel void flowsolidparticle(int cols,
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
                                FIELD_IN(T_SCohesionFrac),
                                FIELD_IN(T_SFLUIDH),
                                FIELD_IN(T_SFLUIDHADD),
                                FIELD_OUT(T_HALL),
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
    const channel_step ch = water_channel_step(T_DEM, T_CHMASK, T_CHWIDTH, T_CHHEIGHT, T_CHH, T_CHVX, T_N, cols, rows,
                                               c, r, dx, dt, &f);
    // The fluid the particles release joins the surface water at rest.
    const float add = fmax(0.0f, finite_or_zero(FIELD_READ(T_SFLUIDHADD, c, r)));
    if (add > 0.0f) {
        const float keep = f.hn / (f.hn + add);
        f.hn += add;
        f.un = f.hn > WATER_DRY_DEPTH ? f.un * keep : 0.0f;
        f.vn = f.hn > WATER_DRY_DEPTH ? f.vn * keep : 0.0f;
    }

    const float hs = fmax(0.0f, finite_or_zero(FIELD_READ(T_HS, c, r)));
    const float props[3] = {finite_or_zero(FIELD_READ(T_SIfa, c, r)), finite_or_zero(FIELD_READ(T_SRockSize, c, r)),
                            solid_density(FIELD_READ(T_SDensity, c, r))};
    float us = 0.0f, vs = 0.0f;
    if (hs > WATER_DRY_DEPTH) {
        us = finite_or_zero(FIELD_READ(T_VSX, c, r));
        vs = finite_or_zero(FIELD_READ(T_VSY, c, r));
        if (f.hn > WATER_DRY_DEPTH) {
            const float2 a = solid_fluid_coupling(T_DEM, T_H, cols, rows, c, r, dx,
                                                  solid_buoyancy(hs, f.hn, props[2]));
            us += a.x * dt;
            vs += a.y * dt;
            const float K = two_phase_drag(hs, f.hn, props[2], props[1], drag_mult);
            two_phase_drag_exchange(K, props[2] * hs, FLUID_DENSITY * f.hn, dt, &us, &vs, &f.un, &f.vn);
        }
        phase_cap_speed(&us, &vs, dx, dt);
    }

    FIELD_WRITE(T_HN, c, r, f.hn);
    FIELD_WRITE(T_VXN, c, r, f.un);
    FIELD_WRITE(T_VYN, c, r, f.vn);
    FIELD_WRITE(T_F_INFILACT, c, r, finite_or_zero(FIELD_READ(T_F_INFILFLOWCUM, c, r)) + f.infil);
    FIELD_WRITE(T_HSN, c, r, hs);
    FIELD_WRITE(T_VSXN, c, r, us);
    FIELD_WRITE(T_VSYN, c, r, vs);
    FIELD_WRITE(T_SIfaN, c, r, props[0]);
    FIELD_WRITE(T_SRockSizeN, c, r, props[1]);
    FIELD_WRITE(T_SDensityN, c, r, FIELD_READ(T_SDensity, c, r));
    FIELD_WRITE(T_CHHN, c, r, ch.h);
    FIELD_WRITE(T_CHVXN, c, r, ch.u);
    // No particle feeds the channel's solids: they are kept where they are.
    const float chhs = finite_or_zero(FIELD_READ(T_CHHS, c, r)), chvs = finite_or_zero(FIELD_READ(T_CHVS, c, r));
    FIELD_WRITE(T_CHHSN, c, r, chhs);
    FIELD_WRITE(T_CHVSN, c, r, chvs);
    FIELD_WRITE(T_CHSIfaN, c, r, FIELD_READ(T_CHSIfa, c, r));
    FIELD_WRITE(T_CHSRockSizeN, c, r, FIELD_READ(T_CHSRockSize, c, r));
    FIELD_WRITE(T_CHSDensityN, c, r, FIELD_READ(T_CHSDensity, c, r));

    const float face = dt * dx;
    FIELD_WRITE(T_QFOUTN, c, r, finite_or_zero(FIELD_READ(T_QFOUT, c, r)) + f.outflow * face + ch.outlet);
    FIELD_WRITE(T_QSOUTN, c, r, finite_or_zero(FIELD_READ(T_QSOUT, c, r)));
    water_write_faces(T_QFX1, T_QFX2, T_QFY1, T_QFY2, T_QFCHX1, T_QFCHX2, T_QFCHIN, cols, c, r, f, ch, face);
    FIELD_WRITE(T_DTREQ, c, r, phase_required_step(fmax(f.speed, sqrt(us * us + vs * vs)), dx, dt_step));
    FIELD_WRITE(T_HALL, c, r, f.hn + hs + fmax(0.0f, finite_or_zero(FIELD_READ(T_SFLUIDH, c, r))));

    float ui;
    if (ui_map == 20) {
        FIELD_WRITE(T_UI, c, r, FIELD_READ(T_SCohesionFrac, c, r));
    } else if (two_phase_display(ui_map, f, ch, hs, us, vs, props, chhs, chvs, &ui)) {
        FIELD_WRITE(T_UI, c, r, ui);
    }
}

__kernel void flowsolidparticle2(int cols,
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
                                 FIELD_OUT(T_VSMaxN),
                                 FIELD_IN(T_SCohesionFrac))
{
    int c, r;
    if (!cell_of_work_item(T_LOCR, T_LOCC, cols, rows, &c, &r)) {
        return;
    }
    FIELD_WRITE(T_H, c, r, FIELD_READ(T_HN, c, r));
    FIELD_WRITE(T_VX, c, r, FIELD_READ(T_VXN, c, r));
    FIELD_WRITE(T_VY, c, r, FIELD_READ(T_VYN, c, r));
    FIELD_WRITE(T_HS, c, r, FIELD_READ(T_HSN, c, r));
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
