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
    const water_cell w = water_load(T_DEM, T_H, T_VX, T_VY, cols, rows, c, r);
    const water_faces own = water_cell_faces(T_DEM, T_H, T_VX, T_VY, cols, rows, c, r);
    const float ownShare = water_donor_share(own, w.h, dx, dt);
    const int dc[4] = {-1, 1, 0, 0};
    const int dr[4] = {0, 0, -1, 1};

    // Each face's fluxes, scaled by the share of the cell that gives the water.
    float fh[4], dm[4], ft[4];
    float speed = 0.0f;
    float outflow = 0.0f;
    for (int k = 0; k < 4; k++) {
        const water_face f = own.f[k];
        const bool right = (k & 1) == 1;
        const bool fromOwn = right ? f.fh > 0.0f : f.fh < 0.0f;
        float share = 1.0f;
        if (fromOwn) {
            share = ownShare;
        } else if (!own.open[k] && f.fh != 0.0f) {
            const int nc = c + dc[k], nr = r + dr[k];
            // The neighbour's face towards this cell is this cell's face k: both compute it alike.
            const water_faces nf = water_cell_faces_with(T_DEM, T_H, T_VX, T_VY, cols, rows, nc, nr, k ^ 1, f);
            const float nh = fmax(0.0f, finite_or_zero(FIELD_READ(T_H, nc, nr)));
            share = water_donor_share(nf, nh, dx, dt);
        }
        fh[k] = f.fh * share;
        ft[k] = f.ft * share;
        // The normal momentum flux less the pressure of the cell's own reconstructed depth: the
        // pressure of its full depth cancels between opposite faces, which keeps a lake at rest.
        const float hown = right ? f.hl : f.hr;
        dm[k] = f.fm * share - 0.5f * WATER_G * hown * hown;
        speed = fmax(speed, f.speed);
        if (own.open[k]) {
            outflow += right ? fh[k] : -fh[k];
        }
    }

    const float k = dt / dx;
    float hn = w.h - k * ((fh[1] - fh[0]) + (fh[3] - fh[2]));
    float qx = w.h * w.u - k * ((dm[1] - dm[0]) + (ft[3] - ft[2]));
    float qy = w.h * w.v - k * ((dm[3] - dm[2]) + (ft[1] - ft[0]));
    hn = fmax(0.0f, hn);
    hn += fmax(0.0f, finite_or_zero(rain));

    // Infiltration takes what the soil can take in this sub-step, from the water present.
    const float pot = fmax(0.0f, finite_or_zero(FIELD_READ(T_F_INFILPOT, c, r)));
    const float cum = finite_or_zero(FIELD_READ(T_F_INFILFLOWCUM, c, r));
    float infil = 0.0f;
    if (pot > 0.0f && dt_step > 0.0f) {
        infil = fmax(0.0f, fmin(hn, fmin(pot * dt / dt_step, pot - cum)));
        hn -= infil;
    }

    float un = 0.0f, vn = 0.0f;
    if (hn > WATER_DRY_DEPTH) {
        un = qx / hn;
        vn = qy / hn;
        // Manning friction, point-implicit.
        const float n = finite_or_zero(FIELD_READ(T_N, c, r));
        const float s = sqrt(un * un + vn * vn);
        const float div = 1.0f + dt * WATER_G * n * n * s / (hn * cbrt(hn));
        un /= div;
        vn /= div;
        const float cap = fmin(WATER_MAX_SPEED, dt > 0.0f ? dx / dt : WATER_MAX_SPEED);
        const float sn = sqrt(un * un + vn * vn);
        if (!(sn <= cap)) {
            const float f = isfinite(sn) && sn > 0.0f ? cap / sn : 0.0f;
            un = isfinite(un) ? un * f : 0.0f;
            vn = isfinite(vn) ? vn * f : 0.0f;
        }
    }
    const float c0 = sqrt(WATER_G * hn);
    speed = fmax(speed, fmax(fabs(un), fabs(vn)) + c0);

    // The channel: what it sends downstream, what its upstream cells send it, then the exchange
    // with the surface water over its share of the cell.
    float chn = finite_or_zero(FIELD_READ(T_CHH, c, r));
    float chu = finite_or_zero(FIELD_READ(T_CHVX, c, r));
    float chSent = 0.0f, chReceived = 0.0f, chIn = 0.0f, chOutlet = 0.0f;
    if (channel_at(T_DEM, T_CHMASK, T_CHWIDTH, cols, rows, c, r)) {
        const channel_cell ch = channel_load(T_DEM, T_CHMASK, T_CHWIDTH, T_CHHEIGHT, T_CHH, T_CHVX, cols, rows, dx, c, r);
        const float n = finite_or_zero(FIELD_READ(T_N, c, r));
        chu = 0.0f;
        // Downstream: another channel cell, an outlet (code 5, the grid's edge or outside the
        // domain), or a valid cell without a channel, where nothing leaves.
        bool outlet = ch.code == 5, sends = true, hasDown = false;
        channel_cell down = ch;
        if (!outlet) {
            const int tc = c + channel_dc(ch.code), tr = r + channel_dr(ch.code);
            if (!water_valid(T_DEM, cols, rows, tc, tr)) {
                outlet = true;
            } else if (channel_at(T_DEM, T_CHMASK, T_CHWIDTH, cols, rows, tc, tr)) {
                hasDown = true;
                down = channel_load(T_DEM, T_CHMASK, T_CHWIDTH, T_CHHEIGHT, T_CHH, T_CHVX, cols, rows, dx, tc, tr);
            } else {
                sends = false;
            }
        }
        if (sends) {
            const channel_face out = channel_discharge(ch, hasDown, down, n, dx, dt);
            chSent = out.volume;
            chOutlet = outlet ? out.volume : 0.0f;
            chu = out.u;
            speed = fmax(speed, out.speed);
        }
        for (int k = 1; k <= 9; k++) {
            if (k == 5) {
                continue;
            }
            // The neighbour in direction k drains here when its own code points back, 10 - k.
            const int uc = c + channel_dc(k), ur = r + channel_dr(k);
            if (!channel_at(T_DEM, T_CHMASK, T_CHWIDTH, cols, rows, uc, ur) ||
                channel_code(T_CHMASK, cols, rows, uc, ur) != 10 - k) {
                continue;
            }
            const channel_cell up = channel_load(T_DEM, T_CHMASK, T_CHWIDTH, T_CHHEIGHT, T_CHH, T_CHVX, cols, rows, dx, uc, ur);
            const float upN = finite_or_zero(FIELD_READ(T_N, uc, ur));
            chReceived += channel_discharge(up, true, ch, upN, dx, dt).volume;
        }
        const float cellArea = dx * dx;
        const float chArea = ch.w * dx;
        float volume = ch.h * chArea - chSent + chReceived;
        // The surface water over the channel's share enters; what rises above the channel's
        // depth spills back over the whole cell.
        chIn = hn * chArea;
        volume += chIn;
        hn -= hn * (ch.w / dx);
        const float full = ch.depth * chArea;
        if (volume > full) {
            const float spill = volume - full;
            volume = full;
            hn += spill / cellArea;
            chIn -= spill;
        }
        chn = fmax(0.0f, volume / chArea);
        if (!(chn > WATER_DRY_DEPTH)) {
            chu = 0.0f;
        }
        speed = fmax(speed, chu + sqrt(WATER_G * chn));
        if (!(hn > WATER_DRY_DEPTH)) {
            un = 0.0f;
            vn = 0.0f;
        }
    }

    FIELD_WRITE(T_HN, c, r, hn);
    FIELD_WRITE(T_VXN, c, r, un);
    FIELD_WRITE(T_VYN, c, r, vn);
    FIELD_WRITE(T_F_INFILACT, c, r, cum + infil);
    FIELD_WRITE(T_CHHN, c, r, chn);
    FIELD_WRITE(T_CHVXN, c, r, chu);

    const float face = dt * dx;
    FIELD_WRITE(T_QFOUTN, c, r, finite_or_zero(FIELD_READ(T_QFOUT, c, r)) + outflow * face + chOutlet);
    FIELD_WRITE(T_QFX1, c, r, -fh[0] * face);
    FIELD_WRITE(T_QFX2, c, r, fh[1] * face);
    FIELD_WRITE(T_QFY1, c, r, -fh[2] * face);
    FIELD_WRITE(T_QFY2, c, r, fh[3] * face);
    FIELD_WRITE(T_QFCHX1, c, r, chSent);
    FIELD_WRITE(T_QFCHX2, c, r, chReceived);
    FIELD_WRITE(T_QFCHIN, c, r, chIn);

    const float cap = dt_step;
    FIELD_WRITE(T_DTREQ, c, r, speed > 0.0f ? fmin(cap, WATER_COURANT * dx / speed) : cap);

    if (ui_map == 0) {
        FIELD_WRITE(T_UI, c, r, 0.0f);
    } else if (ui_map == 1) {
        FIELD_WRITE(T_UI, c, r, hn);
    } else if (ui_map == 14) {
        FIELD_WRITE(T_UI, c, r, sqrt(un * un + vn * vn));
    } else if (ui_map == 5) {
        FIELD_WRITE(T_UI, c, r, chn);
    } else if (ui_map == 15) {
        FIELD_WRITE(T_UI, c, r, chu);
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
    const float h = FIELD_READ(T_HN, c, r);
    const float u = FIELD_READ(T_VXN, c, r), v = FIELD_READ(T_VYN, c, r);
    FIELD_WRITE(T_HFMaxN, c, r, fmax(finite_or_zero(FIELD_READ(T_HFMax, c, r)), h));
    FIELD_WRITE(T_VFMaxN, c, r, fmax(finite_or_zero(FIELD_READ(T_VFMax, c, r)), sqrt(u * u + v * v)));
}
