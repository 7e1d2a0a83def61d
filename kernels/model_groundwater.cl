// Lateral groundwater flow: Dupuit-Forchheimer unconfined flow above the soil base, explicit
// over the step. `GroundWaterFlow` computes the new groundwater into T_GW_SN from the old state;
// `GroundWaterFlow2` copies it back.

#include "model_fields.h"

typedef struct
{
    bool valid;
    float thetas, gs, hs, head, k;
} groundwater_cell;

// A cell takes part when it has soil and a positive conductivity; hs is the saturated
// thickness and head the water table's elevation.
inline groundwater_cell groundwater_load(FIELD_IN(dem), FIELD_IN(gws), FIELD_IN(thetas), FIELD_IN(sd), FIELD_IN(ksat),
                                         int cols, int rows, int c, int r)
{
    groundwater_cell g;
    const soil_column s = soil_column_make(FIELD_READ(thetas, c, r), FIELD_READ(sd, c, r), 0.0f, 0.0f,
                                           FIELD_READ(gws, c, r));
    const float z = FIELD_READ(dem, c, r);
    g.k = soil_conductivity(FIELD_READ(ksat, c, r));
    g.valid = soil_has_soil(s) && g.k > 0.0f && isfinite(z);
    g.thetas = s.thetas;
    g.gs = s.gs;
    // Above a full column the water still drives the head.
    g.hs = g.valid ? s.gs / s.thetas : 0.0f;
    g.head = z - s.sd + g.hs;
    return g;
}

// The water depth (over one cell) that moves from a to b in dt: the Dupuit flux
// q = -K_f h_f (H_b - H_a) / dx through the face of width dx, with K_f the harmonic mean of the
// conductivities and h_f the mean saturated thickness, so that the discrete steady state is
// Dupuit's. Limited to a quarter of what would level the two heads and a quarter of what the
// donor holds, so that no cell overshoots or gives more than it has over its four faces.
inline float groundwater_face(groundwater_cell a, groundwater_cell b, float dx, float dt)
{
    const float kf = 2.0f * a.k * b.k / (a.k + b.k);
    const float hf = 0.5f * (a.hs + b.hs);
    const float dh = a.head - b.head;
    float moved = kf * hf * dh / dx * dt / dx;
    const float level = fabs(dh) * a.thetas * b.thetas / (a.thetas + b.thetas);
    const float donor = dh > 0.0f ? a.gs : b.gs;
    const float cap = 0.25f * fmin(level, donor);
    moved = clamp(moved, -cap, cap);
    // Cut to a quantum of the larger store's binade (a few of its last bits), so that both
    // cells add it without rounding and a transfer too small for the larger store is made by
    // neither: water is conserved exactly, not only to rounding.
    int e;
    frexp(fmax(fmax(a.gs, b.gs), FLT_MIN), &e);
    const float q = ldexp(1.0f, e - 21);
    moved = trunc(moved / q) * q;
    return isfinite(moved) ? moved : 0.0f;
}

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
    const float gs = FIELD_READ(T_GW_S, c, r);
    const groundwater_cell own = groundwater_load(T_DEM, T_GW_S, T_THETAS, T_SD, T_KSAT_B, cols, rows, c, r);
    if (!own.valid) {
        FIELD_WRITE(T_GW_SN, c, r, gs);
        return;
    }
    const int dc[4] = {-1, 1, 0, 0};
    const int dr[4] = {0, 0, -1, 1};
    float gain = 0.0f;
    for (int k = 0; k < 4; k++) {
        const int nc = c + dc[k], nr = r + dr[k];
        if (!in_domain(T_DEM, cols, rows, nc, nr)) {
            continue;
        }
        const groundwater_cell n = groundwater_load(T_DEM, T_GW_S, T_THETAS, T_SD, T_KSAT_B, cols, rows, nc, nr);
        if (!n.valid) {
            continue;
        }
        // Each face from its west or north cell to its east or south cell, as both cells see it.
        const bool ownFirst = (k & 1) == 1;
        const float moved = ownFirst ? groundwater_face(own, n, dx, dt) : groundwater_face(n, own, dx, dt);
        gain += ownFirst ? -moved : moved;
    }
    FIELD_WRITE(T_GW_SN, c, r, own.gs + gain);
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
