// The erosion block between a flow family's two kernels: `sediment` carries suspended sediment
// with the water fluxes the flow kernel recorded, detaches and deposits it against the transport
// capacity (water erosion), and lets solid flows entrain the loose surface layer; `sediment2`
// copies the new state back.

#include "model_fields.h"

// Below this water depth (m) all suspended sediment deposits.
#define SEDIMENT_MIN_DEPTH 1e-4f
#define SEDIMENT_GRAIN_DENSITY 2650.0f
// The critical unit stream power (cm/s) of Govers' relation.
#define SEDIMENT_CRITICAL_STREAM_POWER 0.4f
// The transport capacity stays below this concentration (kg/m3), a volume fraction of 0.32.
#define SEDIMENT_MAX_CONCENTRATION 848.0f
// Takahashi's bed concentration and erosion coefficient.
#define ENTRAINMENT_BED_CONCENTRATION 0.65f
#define ENTRAINMENT_COEFFICIENT 0.0007f

// Govers (1990): the volumetric concentration c (omega - omega_cr)^eta of unit stream power omega
// = 100 S V (cm/s), with c = ((D50 + 5) / 0.32)^-0.6 and eta = ((D50 + 5) / 300)^0.25, D50 in um,
// as a mass concentration (kg/m3) of grains of 2650 kg/m3.
inline float govers_transport_capacity(float slope, float speed, float d50)
{
    const float omega = 100.0f * slope * speed;
    if (!(omega > SEDIMENT_CRITICAL_STREAM_POWER) || !(d50 > 0.0f)) {
        return 0.0f;
    }
    const float cg = pow((d50 + 5.0f) / 0.32f, -0.6f);
    const float eta = pow((d50 + 5.0f) / 300.0f, 0.25f);
    return fmin(SEDIMENT_MAX_CONCENTRATION,
                SEDIMENT_GRAIN_DENSITY * cg * pow(omega - SEDIMENT_CRITICAL_STREAM_POWER, eta));
}

// The erosion velocity (m/s) of the loose layer under a solid flow, Takahashi (1991):
// i = delta (Cinf - C) / (C* - Cinf) q / d, with the equilibrium concentration
// Cinf = rho_f tan(theta) / ((rho_m - rho_f)(tan(phi_m) - tan(theta))) of the bed slope, the flow's
// solid concentration C = hs / (hs + h), its discharge q = (hs + h) |v| and the layer's grain
// size d. None where the flow is saturated (C >= Cinf).
inline float takahashi_entrainment_rate(float hs, float h, float speed, float slope, float ifa, float rho_m,
                                        float d)
{
    const float tanphi = solid_friction_tan(ifa);
    const float cmax = 0.9f * ENTRAINMENT_BED_CONCENTRATION;
    float cinf = cmax;
    if (slope < tanphi && rho_m > FLUID_DENSITY) {
        cinf = fmin(cmax, FLUID_DENSITY * slope / ((rho_m - FLUID_DENSITY) * (tanphi - slope)));
    }
    const float conc = hs / (hs + fmax(0.0f, h));
    if (!(conc < cinf) || !(speed > 0.0f)) {
        return 0.0f;
    }
    const float size = isfinite(d) && d > 1e-4f ? d : 1e-4f;
    return ENTRAINMENT_COEFFICIENT * (cinf - conc) / (ENTRAINMENT_BED_CONCENTRATION - cinf) * (hs + h) * speed / size;
}

// A cell's water face volumes of the sub-step (positive out of the cell), whether each face is
// open, what the outflow takes, and the concentration (kg/m3) at which it takes it: the sediment
// over the water the cell held before the sub-step's flow (before the faces and the exchange
// `chin` with its channel), so that no more leaves than it holds.
typedef struct
{
    float q[4];
    bool open[4];
    float leaving, conc;
} sediment_faces;

inline sediment_faces sediment_cell_faces(FIELD_IN(dem), FIELD_IN(qx1), FIELD_IN(qx2), FIELD_IN(qy1),
                                          FIELD_IN(qy2), FIELD_IN(chin), FIELD_IN(H), FIELD_IN(SED), int cols,
                                          int rows, int c, int r, float dx)
{
    sediment_faces f;
    f.q[0] = finite_or_zero(FIELD_READ(qx1, c, r));
    f.q[1] = finite_or_zero(FIELD_READ(qx2, c, r));
    f.q[2] = finite_or_zero(FIELD_READ(qy1, c, r));
    f.q[3] = finite_or_zero(FIELD_READ(qy2, c, r));
    const int dc[4] = {-1, 1, 0, 0};
    const int dr[4] = {0, 0, -1, 1};
    float vout = 0.0f, vin = 0.0f;
    for (int k = 0; k < 4; k++) {
        f.open[k] = !water_valid(dem, cols, rows, c + dc[k], r + dr[k]);
        vout += fmax(0.0f, f.q[k]);
        vin += f.open[k] ? 0.0f : fmax(0.0f, -f.q[k]);
    }
    const float area = dx * dx;
    const float mass = fmax(0.0f, finite_or_zero(FIELD_READ(SED, c, r))) * area;
    const float before = fmax(0.0f, finite_or_zero(FIELD_READ(H, c, r))) * area + finite_or_zero(FIELD_READ(chin, c, r));
    // Never less than what left.
    const float water = fmax(vout, before + vout - vin);
    f.conc = water > 0.0f ? mass / water : 0.0f;
    f.leaving = vout * f.conc;
    return f;
}

// A channel cell's sediment in the sub-step: the water the channel held before the flow (m3; the
// channel fields are those of before it), what it sent downstream and the concentration at which
// it sent it.
typedef struct
{
    float water, sent, conc;
} sediment_channel;

inline sediment_channel sediment_channel_at(FIELD_IN(dem), FIELD_IN(mask), FIELD_IN(width), FIELD_IN(depth),
                                            FIELD_IN(CHH), FIELD_IN(CHVX), FIELD_IN(sentf), FIELD_IN(CHSED),
                                            int cols, int rows, float dx, int c, int r)
{
    const channel_cell ch = channel_load(dem, mask, width, depth, CHH, CHVX, cols, rows, dx, c, r);
    sediment_channel s;
    s.water = ch.h * ch.w * dx;
    s.sent = fmax(0.0f, finite_or_zero(FIELD_READ(sentf, c, r)));
    const float mass = fmax(0.0f, finite_or_zero(FIELD_READ(CHSED, c, r))) * dx * dx;
    const float water = fmax(s.sent, s.water);
    s.conc = water > 0.0f ? mass / water : 0.0f;
    return s;
}

// The exchange over dt between the bed and water of depth h (over the area it covers) that holds
// `sed` kg/m2 of that area, towards Govers' capacity: detachment `det` (scaled by 1 - cover) and
// deposition `dep`, in kg/m2 of that area.
inline void sediment_exchange(float h, float speed, float slope, float d50, float coh, float cover, float sed, float dt,
                              float *det, float *dep)
{
    *det = 0.0f;
    *dep = 0.0f;
    if (h < SEDIMENT_MIN_DEPTH) {
        *dep = sed;
        return;
    }
    const float tc = govers_transport_capacity(slope, speed, d50);
    const float vs = stokes_settling_velocity(fmax(0.0f, d50) * 1e-6f, SEDIMENT_GRAIN_DENSITY);
    const float conc = sed / h;
    if (tc > conc) {
        const float y = 1.0f / (0.89f + 0.56f * fmax(0.0f, coh));
        *det = (tc - conc) * (1.0f - exp(-y * vs * dt / h)) * h * (1.0f - clamp(cover, 0.0f, 1.0f));
    } else {
        *dep = fmin(sed, (conc - tc) * (1.0f - exp(-vs * dt / h)) * h);
    }
}

__kernel void sediment(int cols,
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
                       FIELD_IN(T_CHH),
                       FIELD_IN(T_CHVX),
                       FIELD_IN(T_CHHS),
                       FIELD_IN(T_CHVS),
                       FIELD_IN(T_CHSIfa),
                       FIELD_IN(T_CHSRockSize),
                       FIELD_IN(T_CHSDensity),
                       FIELD_IN(T_CHMASK),
                       FIELD_IN(T_CHWIDTH),
                       FIELD_IN(T_CHHEIGHT),
                       FIELD_IN(T_D50),
                       FIELD_IN(T_D90),
                       FIELD_IN(T_COH),
                       FIELD_IN(T_CHCOH),
                       FIELD_IN(T_Y),
                       FIELD_IN(T_SD),
                       FIELD_IN(T_MD),
                       FIELD_IN(T_MIFA),
                       FIELD_IN(T_MROCKSIZE),
                       FIELD_IN(T_MDENSITY),
                       FIELD_IN(T_SED),
                       FIELD_IN(T_CHSED),
                       FIELD_IN(T_DETTOT),
                       FIELD_IN(T_DEPTOT),
                       FIELD_IN(T_INFIL),
                       FIELD_IN(T_GW_US),
                       FIELD_IN(T_GW_S),
                       FIELD_IN(T_ENTRAINMENTTOT),
                       FIELD_OUT(T_GW_WFN),
                       FIELD_OUT(T_GW_USN),
                       FIELD_OUT(T_GW_SN),
                       FIELD_OUT(T_SEDN),
                       FIELD_OUT(T_CHSEDN),
                       FIELD_OUT(T_DETTOTN),
                       FIELD_OUT(T_DEPTOTN),
                       FIELD_OUT(T_SDN),
                       FIELD_OUT(T_MDN),
                       FIELD_OUT(T_ENTRAINMENT),
                       FIELD_OUT(T_ENTRAINMENTCH),
                       FIELD_OUT(T_ENTRAINMENTTOTN),
                       FIELD_OUT(T_DEMN),
                       FIELD_IN(T_QSEDOUT),
                       FIELD_OUT(T_QSEDOUTN),
                       FIELD_OUT(T_UI),
                       int ui_map,
                       int solids_on_grid,
                       FIELD_OUT(T_HSN),
                       FIELD_OUT(T_VSXN),
                       FIELD_OUT(T_VSYN),
                       FIELD_OUT(T_SIfaN),
                       FIELD_OUT(T_SRockSizeN),
                       FIELD_OUT(T_SDensityN),
                       FIELD_OUT(T_CHHSN),
                       FIELD_OUT(T_CHVSN),
                       FIELD_OUT(T_CHSIfaN),
                       FIELD_OUT(T_CHSRockSizeN),
                       FIELD_OUT(T_CHSDensityN),
                       FIELD_IN(T_N),
                       FIELD_IN(T_QFX1),
                       FIELD_IN(T_QFX2),
                       FIELD_IN(T_QFY1),
                       FIELD_IN(T_QFY2),
                       FIELD_IN(T_QFCHX1),
                       FIELD_IN(T_QFCHX2),
                       FIELD_IN(T_QFCHIN),
                       float rain,
                       FIELD_IN(T_HARDCOVER),
                       FIELD_IN(T_VEGCOVER),
                       FIELD_IN(T_VEGH),
                       int erosion_on,
                       FIELD_OUT(T_HN),
                       FIELD_OUT(T_VXN),
                       FIELD_OUT(T_VYN))
{
    int c, r;
    if (!cell_of_work_item(T_LOCR, T_LOCC, cols, rows, &c, &r)) {
        return;
    }
    const float h = fmax(0.0f, finite_or_zero(FIELD_READ(T_H, c, r)));
    const float u = finite_or_zero(FIELD_READ(T_VX, c, r)), v = finite_or_zero(FIELD_READ(T_VY, c, r));
    const float2 grad = bed_gradient(T_DEM, cols, rows, c, r, dx);
    const float slope = sqrt(grad.x * grad.x + grad.y * grad.y);

    const float area = dx * dx;
    float sed = fmax(0.0f, finite_or_zero(FIELD_READ(T_SED, c, r)));
    float chsed = fmax(0.0f, finite_or_zero(FIELD_READ(T_CHSED, c, r)));
    float det = 0.0f, dep = 0.0f, out = finite_or_zero(FIELD_READ(T_QSEDOUT, c, r));
    if (erosion_on == 1) {
        // Transport with the sub-step's face volumes, at the donor's concentration.
        const sediment_faces own = sediment_cell_faces(T_DEM, T_QFX1, T_QFX2, T_QFY1, T_QFY2, T_QFCHIN, T_H, T_SED,
                                                       cols, rows, c, r, dx);
        const int dc[4] = {-1, 1, 0, 0};
        const int dr[4] = {0, 0, -1, 1};
        float mass = sed * area - own.leaving;
        for (int k = 0; k < 4; k++) {
            const float q = own.q[k];
            if (q > 0.0f && own.open[k]) {
                out += q * own.conc;
            } else if (q < 0.0f && !own.open[k]) {
                const sediment_faces n = sediment_cell_faces(T_DEM, T_QFX1, T_QFX2, T_QFY1, T_QFY2, T_QFCHIN, T_H,
                                                             T_SED, cols, rows, c + dc[k], r + dr[k], dx);
                mass -= q * n.conc;
            }
        }
        mass = fmax(0.0f, mass);
        const float d50 = finite_or_zero(FIELD_READ(T_D50, c, r));
        const float cover = finite_or_zero(FIELD_READ(T_HARDCOVER, c, r));

        // The channel carries its sediment downstream with its water, as the channel scheme moved
        // it, and exchanges it with the surface at the donor's concentration.
        if (channel_at(T_DEM, T_CHMASK, T_CHWIDTH, cols, rows, c, r)) {
            const channel_cell ch = channel_load(T_DEM, T_CHMASK, T_CHWIDTH, T_CHHEIGHT, T_CHH, T_CHVX, cols, rows, dx,
                                                 c, r);
            const sediment_channel mine = sediment_channel_at(T_DEM, T_CHMASK, T_CHWIDTH, T_CHHEIGHT, T_CHH, T_CHVX,
                                                              T_QFCHX1, T_CHSED, cols, rows, dx, c, r);
            float chMass = chsed * area - mine.sent * mine.conc;
            float water = mine.water - mine.sent;
            const channel_route to = channel_route_of(T_DEM, T_CHMASK, T_CHWIDTH, cols, rows, c, r, ch.code);
            if (to.outlet) {
                out += mine.sent * mine.conc;
            }
            for (int d = 1; d <= 9; d++) {
                if (d == 5 || !channel_drains_here(T_DEM, T_CHMASK, T_CHWIDTH, cols, rows, c, r, d)) {
                    continue;
                }
                const sediment_channel up = sediment_channel_at(T_DEM, T_CHMASK, T_CHWIDTH, T_CHHEIGHT, T_CHH, T_CHVX,
                                                                T_QFCHX1, T_CHSED, cols, rows, dx, c + channel_dc(d),
                                                                r + channel_dr(d));
                chMass += up.sent * up.conc;
                water += up.sent;
            }
            chMass = fmax(0.0f, chMass);
            const float in = finite_or_zero(FIELD_READ(T_QFCHIN, c, r));
            if (in > 0.0f) {
                const float moved = mass * fmin(1.0f, in / fmax(in, h * area + in));
                mass -= moved;
                chMass += moved;
            } else if (in < 0.0f) {
                const float moved = chMass * fmin(1.0f, -in / fmax(-in, water));
                chMass -= moved;
                mass += moved;
            }

            // The exchange with the channel's bed (per m2 of the bed, then of the cell), on the
            // bed's slope towards the next channel cell, else on the terrain's.
            const float bed = ch.w * dx;
            float chSlope = slope;
            if (to.hasDown) {
                const channel_cell down = channel_load(T_DEM, T_CHMASK, T_CHWIDTH, T_CHHEIGHT, T_CHH, T_CHVX, cols,
                                                       rows, dx, to.tc, to.tr);
                const float len = (channel_dc(ch.code) != 0 && channel_dr(ch.code) != 0) ? dx * M_SQRT2_F : dx;
                chSlope = fmax(0.0f, (ch.z - ch.depth) - (down.z - down.depth)) / len;
            }
            float chDet, chDep;
            sediment_exchange(fmax(0.0f, water + in) / bed, ch.u, chSlope, d50,
                              finite_or_zero(FIELD_READ(T_CHCOH, c, r)), cover, chMass / bed, dt, &chDet, &chDep);
            chMass = fmax(0.0f, chMass + (chDet - chDep) * bed);
            det += chDet * bed / area;
            dep += chDep * bed / area;
            chsed = chMass / area;
        }

        // Exchange with the soil towards the transport capacity.
        sed = mass / area;
        float surfDet, surfDep;
        sediment_exchange(h, sqrt(u * u + v * v), slope, d50, finite_or_zero(FIELD_READ(T_COH, c, r)), cover, sed, dt,
                          &surfDet, &surfDep);
        sed = fmax(0.0f, sed + surfDet - surfDep);
        det += surfDet;
        dep += surfDep;
    }
    const float dettot = finite_or_zero(FIELD_READ(T_DETTOT, c, r)) + det;
    const float deptot = finite_or_zero(FIELD_READ(T_DEPTOT, c, r)) + dep;
    FIELD_WRITE(T_SEDN, c, r, sed);
    FIELD_WRITE(T_DETTOTN, c, r, dettot);
    FIELD_WRITE(T_DEPTOTN, c, r, deptot);
    FIELD_WRITE(T_QSEDOUTN, c, r, out);
    FIELD_WRITE(T_CHSEDN, c, r, chsed);

    // Entrainment of the loose layer by solid flows.
    const float md = fmax(0.0f, finite_or_zero(FIELD_READ(T_MD, c, r)));
    const float hs = fmax(0.0f, finite_or_zero(FIELD_READ(T_HS, c, r)));
    float us = finite_or_zero(FIELD_READ(T_VSX, c, r)), vs = finite_or_zero(FIELD_READ(T_VSY, c, r));
    float props[3] = {FIELD_READ(T_SIfa, c, r), FIELD_READ(T_SRockSize, c, r), FIELD_READ(T_SDensity, c, r)};
    float e = 0.0f;
    if (solids_on_grid == 1 && md > 0.0f && hs > WATER_DRY_DEPTH) {
        const float layer[3] = {finite_or_zero(FIELD_READ(T_MIFA, c, r)),
                                finite_or_zero(FIELD_READ(T_MROCKSIZE, c, r)),
                                solid_density(FIELD_READ(T_MDENSITY, c, r))};
        const float rate = takahashi_entrainment_rate(hs, h, sqrt(us * us + vs * vs), slope, layer[0], layer[2],
                                                      layer[1]);
        e = fmin(md, rate * dt);
        if (e > 0.0f) {
            const float total = hs + e;
            props[2] = solid_density(props[2]);
            for (int j = 0; j < 3; j++) {
                props[j] = (finite_or_zero(props[j]) * hs + layer[j] * e) / total;
            }
            us *= hs / total;
            vs *= hs / total;
        }
    }
    FIELD_WRITE(T_HSN, c, r, hs + e);
    FIELD_WRITE(T_VSXN, c, r, us);
    FIELD_WRITE(T_VSYN, c, r, vs);
    FIELD_WRITE(T_SIfaN, c, r, props[0]);
    FIELD_WRITE(T_SRockSizeN, c, r, props[1]);
    FIELD_WRITE(T_SDensityN, c, r, props[2]);
    FIELD_WRITE(T_MDN, c, r, md - e);
    FIELD_WRITE(T_DEMN, c, r, FIELD_READ(T_DEM, c, r) - e);
    FIELD_WRITE(T_ENTRAINMENT, c, r, e);
    FIELD_WRITE(T_ENTRAINMENTTOTN, c, r, finite_or_zero(FIELD_READ(T_ENTRAINMENTTOT, c, r)) + e);
    FIELD_WRITE(T_ENTRAINMENTCH, c, r, 0.0f);

    // What this block does not change.
    FIELD_WRITE(T_GW_WFN, c, r, FIELD_READ(T_INFIL, c, r));
    FIELD_WRITE(T_GW_USN, c, r, FIELD_READ(T_GW_US, c, r));
    FIELD_WRITE(T_GW_SN, c, r, FIELD_READ(T_GW_S, c, r));
    FIELD_WRITE(T_SDN, c, r, FIELD_READ(T_SD, c, r));
    FIELD_WRITE(T_HN, c, r, FIELD_READ(T_H, c, r));
    FIELD_WRITE(T_VXN, c, r, FIELD_READ(T_VX, c, r));
    FIELD_WRITE(T_VYN, c, r, FIELD_READ(T_VY, c, r));
    // The channel's solids are not written: the block swaps none of their pairs, so T_CHHS and the
    // others here are the state before the flow kernel, and the second halves hold its new state,
    // which a copy would undo.

    if (ui_map == 25) {
        FIELD_WRITE(T_UI, c, r, dettot - deptot);
    } else if (ui_map == 26) {
        FIELD_WRITE(T_UI, c, r, h < SEDIMENT_MIN_DEPTH ? 0.0f : sed / h);
    } else if (ui_map == 27) {
        FIELD_WRITE(T_UI, c, r, sed);
    } else if (ui_map == 28) {
        FIELD_WRITE(T_UI, c, r, finite_or_zero(FIELD_READ(T_ENTRAINMENTTOT, c, r)) + e);
    }
}

__kernel void sediment2(int cols,
                        int rows,
                        float dx,
                        float dt,
                        FIELD_IN(T_LOCR),
                        FIELD_IN(T_LOCC),
                        FIELD_OUT(T_DEM),
                        FIELD_OUT(T_H),
                        FIELD_OUT(T_VX),
                        FIELD_OUT(T_VY),
                        FIELD_OUT(T_HS),
                        FIELD_OUT(T_VSX),
                        FIELD_OUT(T_VSY),
                        FIELD_OUT(T_SIfa),
                        FIELD_OUT(T_SRockSize),
                        FIELD_OUT(T_SDensity),
                        FIELD_IN(T_CHH),
                        FIELD_IN(T_CHVX),
                        FIELD_OUT(T_CHHS),
                        FIELD_OUT(T_CHVS),
                        FIELD_OUT(T_CHSIfa),
                        FIELD_OUT(T_CHSRockSize),
                        FIELD_OUT(T_CHSDensity),
                        FIELD_IN(T_CHMASK),
                        FIELD_IN(T_CHWIDTH),
                        FIELD_IN(T_CHHEIGHT),
                        FIELD_IN(T_D50),
                        FIELD_IN(T_D90),
                        FIELD_IN(T_COH),
                        FIELD_IN(T_CHCOH),
                        FIELD_IN(T_Y),
                        FIELD_OUT(T_SD),
                        FIELD_OUT(T_MD),
                        FIELD_IN(T_MIFA),
                        FIELD_IN(T_MROCKSIZE),
                        FIELD_IN(T_MDENSITY),
                        FIELD_OUT(T_SED),
                        FIELD_OUT(T_CHSED),
                        FIELD_OUT(T_DETTOT),
                        FIELD_OUT(T_DEPTOT),
                        FIELD_OUT(T_INFIL),
                        FIELD_OUT(T_GW_US),
                        FIELD_OUT(T_GW_S),
                        FIELD_OUT(T_ENTRAINMENTTOT),
                        FIELD_IN(T_GW_WFN),
                        FIELD_IN(T_GW_USN),
                        FIELD_IN(T_GW_SN),
                        FIELD_IN(T_SEDN),
                        FIELD_IN(T_CHSEDN),
                        FIELD_IN(T_DETTOTN),
                        FIELD_IN(T_DEPTOTN),
                        FIELD_IN(T_SDN),
                        FIELD_IN(T_MDN),
                        FIELD_IN(T_ENTRAINMENT),
                        FIELD_IN(T_ENTRAINMENTCH),
                        FIELD_IN(T_ENTRAINMENTTOTN),
                        FIELD_IN(T_DEMN),
                        FIELD_OUT(T_QSEDOUT),
                        FIELD_IN(T_QSEDOUTN),
                        FIELD_OUT(T_UI),
                        int ui_map,
                        int solids_on_grid,
                        FIELD_IN(T_HSN),
                        FIELD_IN(T_VSXN),
                        FIELD_IN(T_VSYN),
                        FIELD_IN(T_SIfaN),
                        FIELD_IN(T_SRockSizeN),
                        FIELD_IN(T_SDensityN),
                        FIELD_IN(T_CHHSN),
                        FIELD_IN(T_CHVSN),
                        FIELD_IN(T_CHSIfaN),
                        FIELD_IN(T_CHSRockSizeN),
                        FIELD_IN(T_CHSDensityN),
                        FIELD_IN(T_HN),
                        FIELD_IN(T_VXN),
                        FIELD_IN(T_VYN))
{
    int c, r;
    if (!cell_of_work_item(T_LOCR, T_LOCC, cols, rows, &c, &r)) {
        return;
    }
    FIELD_WRITE(T_DEM, c, r, FIELD_READ(T_DEMN, c, r));
    FIELD_WRITE(T_H, c, r, FIELD_READ(T_HN, c, r));
    FIELD_WRITE(T_VX, c, r, FIELD_READ(T_VXN, c, r));
    FIELD_WRITE(T_VY, c, r, FIELD_READ(T_VYN, c, r));
    FIELD_WRITE(T_HS, c, r, FIELD_READ(T_HSN, c, r));
    FIELD_WRITE(T_VSX, c, r, FIELD_READ(T_VSXN, c, r));
    FIELD_WRITE(T_VSY, c, r, FIELD_READ(T_VSYN, c, r));
    FIELD_WRITE(T_SIfa, c, r, FIELD_READ(T_SIfaN, c, r));
    FIELD_WRITE(T_SRockSize, c, r, FIELD_READ(T_SRockSizeN, c, r));
    FIELD_WRITE(T_SDensity, c, r, FIELD_READ(T_SDensityN, c, r));
    FIELD_WRITE(T_CHHS, c, r, FIELD_READ(T_CHHSN, c, r));
    FIELD_WRITE(T_CHVS, c, r, FIELD_READ(T_CHVSN, c, r));
    FIELD_WRITE(T_CHSIfa, c, r, FIELD_READ(T_CHSIfaN, c, r));
    FIELD_WRITE(T_CHSRockSize, c, r, FIELD_READ(T_CHSRockSizeN, c, r));
    FIELD_WRITE(T_CHSDensity, c, r, FIELD_READ(T_CHSDensityN, c, r));
    FIELD_WRITE(T_SD, c, r, FIELD_READ(T_SDN, c, r));
    FIELD_WRITE(T_MD, c, r, FIELD_READ(T_MDN, c, r));
    FIELD_WRITE(T_SED, c, r, FIELD_READ(T_SEDN, c, r));
    FIELD_WRITE(T_CHSED, c, r, FIELD_READ(T_CHSEDN, c, r));
    FIELD_WRITE(T_DETTOT, c, r, FIELD_READ(T_DETTOTN, c, r));
    FIELD_WRITE(T_DEPTOT, c, r, FIELD_READ(T_DEPTOTN, c, r));
    FIELD_WRITE(T_INFIL, c, r, FIELD_READ(T_GW_WFN, c, r));
    FIELD_WRITE(T_GW_US, c, r, FIELD_READ(T_GW_USN, c, r));
    FIELD_WRITE(T_GW_S, c, r, FIELD_READ(T_GW_SN, c, r));
    FIELD_WRITE(T_ENTRAINMENTTOT, c, r, FIELD_READ(T_ENTRAINMENTTOTN, c, r));
    FIELD_WRITE(T_QSEDOUT, c, r, FIELD_READ(T_QSEDOUTN, c, r));
}
