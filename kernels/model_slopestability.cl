// Slope stability and failure: the factor of safety of the soil column (infinite slope at the soil
// base, static or pseudo-static), the failure of unstable columns into the solid and fluid phases,
// and the accumulation program that copies a pass's result back and sums the failed depth.

#include "model_fields.h"

// The factor of safety of a stable or flat cell.
#define SLOPE_FS_MAX 1000.0f

// The tangent of the bed slope from the 3x3 neighbourhood (Horn's weights, as the hillshade), a
// missing or outside neighbour counting as the cell itself, and the downslope unit vector (x along
// columns, y along rows; 0 on flat ground).
typedef struct
{
    float tanb;
    float2 down;
} slope_bed;

inline slope_bed slope_bed_3x3(FIELD_IN(dem), int cols, int rows, int c, int r, float dx)
{
    const float z0 = FIELD_READ(dem, c, r);
    float z[3][3];
    for (int j = -1; j <= 1; j++) {
        for (int i = -1; i <= 1; i++) {
            z[j + 1][i + 1] = water_valid(dem, cols, rows, c + i, r + j) ? FIELD_READ(dem, c + i, r + j) : z0;
        }
    }
    // dz per metre along columns (x) and along rows (y).
    const float gx = ((z[0][2] + 2.0f * z[1][2] + z[2][2]) - (z[0][0] + 2.0f * z[1][0] + z[2][0])) / (8.0f * dx);
    const float gy = ((z[2][0] + 2.0f * z[2][1] + z[2][2]) - (z[0][0] + 2.0f * z[0][1] + z[0][2])) / (8.0f * dx);
    slope_bed b;
    b.tanb = sqrt(gx * gx + gy * gy);
    b.down = b.tanb > 0.0f ? (float2)(-gx, -gy) / b.tanb : (float2)(0.0f, 0.0f);
    if (!isfinite(b.tanb)) {
        b.tanb = 0.0f;
        b.down = (float2)(0.0f, 0.0f);
    }
    return b;
}

// A soil column's stability: the weight W of soil and water per unit area (N/m2), the factor of
// safety with the horizontal seismic coefficient k, and the static one (k = 0).
typedef struct
{
    float w, fs, fs_static;
    slope_bed bed;
    soil_column soil;
} slope_state;

// (c + (W (cos^2 b - k sin b cos b) - u) tan(phi)) / (W (sin b cos b + k cos^2 b)), with the pore
// pressure u = rho_w g hs cos^2 b of the water table hs; at most SLOPE_FS_MAX, which is also the
// value of a flat cell or one without soil.
inline float slope_factor_of_safety(float tanb, float cohesion, float tanphi, float w, float u, float k)
{
    if (!(tanb > 0.0f) || !(w > 0.0f)) {
        return SLOPE_FS_MAX;
    }
    const float cos2 = 1.0f / (1.0f + tanb * tanb);
    const float sc = tanb * cos2;
    const float drive = w * (sc + k * cos2);
    const float normal = fmax(0.0f, w * (cos2 - k * sc) - u);
    const float fs = (cohesion + normal * tanphi) / drive;
    return isfinite(fs) ? fmin(SLOPE_FS_MAX, fs) : SLOPE_FS_MAX;
}

// The stability of a cell from its fields; `pga` in m/s2 (0 for the static kernels).
inline slope_state slope_cell_state(FIELD_IN(dem), FIELD_IN(cohesion), FIELD_IN(ifa), FIELD_IN(density),
                                    FIELD_IN(infil), FIELD_IN(gwus), FIELD_IN(gws), FIELD_IN(thetas), FIELD_IN(sd),
                                    int cols, int rows, int c, int r, float dx, float pga)
{
    slope_state st;
    st.bed = slope_bed_3x3(dem, cols, rows, c, r, dx);
    st.soil = soil_column_make(FIELD_READ(thetas, c, r), FIELD_READ(sd, c, r), FIELD_READ(infil, c, r),
                               FIELD_READ(gwus, c, r), FIELD_READ(gws, c, r));
    st.w = 0.0f;
    st.fs = SLOPE_FS_MAX;
    st.fs_static = SLOPE_FS_MAX;
    if (!soil_has_soil(st.soil)) {
        return st;
    }
    const float rho = solid_density(FIELD_READ(density, c, r));
    st.w = WATER_G * (rho * (1.0f - st.soil.thetas) * st.soil.sd + FLUID_DENSITY * soil_column_water(st.soil));
    const float tanphi = solid_friction_tan(FIELD_READ(ifa, c, r));
    const float coh = fmax(0.0f, finite_or_zero(FIELD_READ(cohesion, c, r)));
    const float cos2 = 1.0f / (1.0f + st.bed.tanb * st.bed.tanb);
    const float u = FLUID_DENSITY * WATER_G * soil_water_table(st.soil) * cos2;
    const float k = fmax(0.0f, finite_or_zero(pga)) / WATER_G;
    st.fs_static = slope_factor_of_safety(st.bed.tanb, coh, tanphi, st.w, u, 0.0f);
    st.fs = k > 0.0f ? slope_factor_of_safety(st.bed.tanb, coh, tanphi, st.w, u, k) : st.fs_static;
    return st;
}

// Failure of a cell in a pass: with FS below the threshold (T_SFC with initial stability, else 1)
// its whole soil column joins the flow, solids and water; other cells keep their state.
typedef struct
{
    float sfh, sdn, hn, hsn, ifan, densityn, rocksizen, wfn, usn, gsn, demn;
} slope_failure;

inline slope_failure slope_fail(slope_state st, FIELD_IN(dem), FIELD_IN(ifa), FIELD_IN(density), FIELD_IN(infil),
                                FIELD_IN(gwus), FIELD_IN(gws), FIELD_IN(sd), FIELD_IN(H), FIELD_IN(HS), FIELD_IN(SIfa),
                                FIELD_IN(SDensity), FIELD_IN(SRockSize), FIELD_IN(sfc), int cols, int rows, int c,
                                int r, int initial_stability)
{
    slope_failure f;
    const float threshold = initial_stability == 1 ? finite_or_zero(FIELD_READ(sfc, c, r)) : 1.0f;
    const float z = FIELD_READ(dem, c, r);
    const float h = FIELD_READ(H, c, r), hs = FIELD_READ(HS, c, r);
    f.sfh = 0.0f;
    f.sdn = FIELD_READ(sd, c, r);
    f.hn = h;
    f.hsn = hs;
    f.ifan = FIELD_READ(SIfa, c, r);
    f.densityn = FIELD_READ(SDensity, c, r);
    f.rocksizen = FIELD_READ(SRockSize, c, r);
    f.wfn = FIELD_READ(infil, c, r);
    f.usn = FIELD_READ(gwus, c, r);
    f.gsn = FIELD_READ(gws, c, r);
    f.demn = z;
    if (!soil_has_soil(st.soil) || !(st.fs < threshold)) {
        return f;
    }
    const float h0 = fmax(0.0f, finite_or_zero(h)), hs0 = fmax(0.0f, finite_or_zero(hs));
    const float solids = (1.0f - st.soil.thetas) * st.soil.sd;
    f.sfh = st.soil.sd;
    f.demn = z - st.soil.sd;
    f.sdn = 0.0f;
    f.wfn = 0.0f;
    f.usn = 0.0f;
    f.gsn = 0.0f;
    f.hn = h0 + soil_column_water(st.soil);
    f.hsn = hs0 + solids;
    const float angle = clamp(finite_or_zero(FIELD_READ(ifa, c, r)), 0.0f, SOLID_MAX_FRICTION_ANGLE);
    const float rho = solid_density(FIELD_READ(density, c, r));
    f.ifan = (finite_or_zero(f.ifan) * hs0 + angle * solids) / f.hsn;
    f.densityn = (solid_density(f.densityn) * hs0 + rho * solids) / f.hsn;
    // No rock-size map reaches the failure: new solids take the solids' own size, or 0.1 m.
    f.rocksizen = hs0 > 0.0f ? finite_or_zero(f.rocksizen) : 0.1f;
    return f;
}

// A stability pass's results: FS, the threshold of initial stability at the first step (the static
// FS less the margin, at most 1) and display map 6.
inline void slope_write_stability(slope_state st, FIELD_OUT(sf), FIELD_OUT(sfc), FIELD_OUT(ui), int cols, int rows,
                                  int c, int r, int first_step, int ui_map, float stab_margin)
{
    FIELD_WRITE(sf, c, r, st.fs);
    if (first_step == 1) {
        FIELD_WRITE(sfc, c, r, fmin(1.0f, st.fs_static - stab_margin));
    }
    if (ui_map == 6) {
        FIELD_WRITE(ui, c, r, st.fs);
    }
}

// A failure pass's new state of the cell, and the failed depth as display map 7.
inline void slope_write_failure(slope_failure f, FIELD_OUT(sfh), FIELD_OUT(sdn), FIELD_OUT(hn), FIELD_OUT(hsn),
                                FIELD_OUT(ifan), FIELD_OUT(densityn), FIELD_OUT(rocksizen), FIELD_OUT(wfn),
                                FIELD_OUT(usn), FIELD_OUT(gsn), FIELD_OUT(demn), FIELD_OUT(ui), int cols, int rows,
                                int c, int r, int ui_map)
{
    FIELD_WRITE(sfh, c, r, f.sfh);
    FIELD_WRITE(sdn, c, r, f.sdn);
    FIELD_WRITE(hn, c, r, f.hn);
    FIELD_WRITE(hsn, c, r, f.hsn);
    FIELD_WRITE(ifan, c, r, f.ifan);
    FIELD_WRITE(densityn, c, r, f.densityn);
    FIELD_WRITE(rocksizen, c, r, f.rocksizen);
    FIELD_WRITE(wfn, c, r, f.wfn);
    FIELD_WRITE(usn, c, r, f.usn);
    FIELD_WRITE(gsn, c, r, f.gsn);
    FIELD_WRITE(demn, c, r, f.demn);
    if (ui_map == 7) {
        FIELD_WRITE(ui, c, r, f.sfh);
    }
}

// The soil side of a pass's result copied back (soil water, soil depth, DEM), and the failed depth
// summed over the passes of the step.
inline void slope_accept_soil(FIELD_IN(sfh), FIELD_OUT(infil), FIELD_OUT(gwus), FIELD_OUT(gws), FIELD_OUT(sd),
                              FIELD_IN(sdn), FIELD_IN(wfn), FIELD_IN(usn), FIELD_IN(gsn), FIELD_IN(sfhcum),
                              FIELD_OUT(sfhcumn), FIELD_IN(demn), FIELD_OUT(dem), int cols, int rows, int c, int r,
                              int first_pass)
{
    FIELD_WRITE(infil, c, r, FIELD_READ(wfn, c, r));
    FIELD_WRITE(gwus, c, r, FIELD_READ(usn, c, r));
    FIELD_WRITE(gws, c, r, FIELD_READ(gsn, c, r));
    FIELD_WRITE(sd, c, r, FIELD_READ(sdn, c, r));
    FIELD_WRITE(dem, c, r, FIELD_READ(demn, c, r));
    const float failed = finite_or_zero(FIELD_READ(sfh, c, r));
    FIELD_WRITE(sfhcumn, c, r, first_pass == 1 ? failed : failed + finite_or_zero(FIELD_READ(sfhcum, c, r)));
}

__kernel void SlopeStability(int cols,
                             int rows,
                             float dx,
                             float dt,
                             FIELD_IN(T_LOCR),
                             FIELD_IN(T_LOCC),
                             FIELD_IN(T_DEM),
                             FIELD_IN(T_COHESION),
                             FIELD_IN(T_IFA),
                             FIELD_IN(T_DENSITY_BOTTOM),
                             FIELD_IN(T_INFIL),
                             FIELD_IN(T_GW_US),
                             FIELD_IN(T_GW_S),
                             FIELD_IN(T_THETAS),
                             FIELD_IN(T_THETAR),
                             FIELD_IN(T_SD),
                             FIELD_OUT(T_SF),
                             FIELD_OUT(T_SFC),
                             int first_step,
                             FIELD_OUT(T_UI),
                             int ui_map,
                             float stab_margin)
{
    int c, r;
    if (!cell_of_work_item(T_LOCR, T_LOCC, cols, rows, &c, &r)) {
        return;
    }
    const slope_state st = slope_cell_state(T_DEM, T_COHESION, T_IFA, T_DENSITY_BOTTOM, T_INFIL, T_GW_US, T_GW_S,
                                            T_THETAS, T_SD, cols, rows, c, r, dx, 0.0f);
    slope_write_stability(st, T_SF, T_SFC, T_UI, cols, rows, c, r, first_step, ui_map, stab_margin);
}

__kernel void SlopeStabilityExtended(int cols,
                                     int rows,
                                     float dx,
                                     float dt,
                                     FIELD_IN(T_LOCR),
                                     FIELD_IN(T_LOCC),
                                     FIELD_IN(T_DEM),
                                     FIELD_IN(T_COHESION),
                                     FIELD_IN(T_IFA),
                                     FIELD_IN(T_DENSITY_BOTTOM),
                                     FIELD_IN(T_INFIL),
                                     FIELD_IN(T_GW_US),
                                     FIELD_IN(T_GW_S),
                                     FIELD_IN(T_THETAS),
                                     FIELD_IN(T_THETAR),
                                     FIELD_IN(T_SD),
                                     FIELD_IN(T_PGA),
                                     FIELD_OUT(T_SFFX),
                                     FIELD_OUT(T_SFFY),
                                     FIELD_OUT(T_SF),
                                     FIELD_OUT(T_SFC),
                                     int first_step,
                                     FIELD_OUT(T_UI),
                                     int ui_map,
                                     float stab_margin)
{
    int c, r;
    if (!cell_of_work_item(T_LOCR, T_LOCC, cols, rows, &c, &r)) {
        return;
    }
    const slope_state st = slope_cell_state(T_DEM, T_COHESION, T_IFA, T_DENSITY_BOTTOM, T_INFIL, T_GW_US, T_GW_S,
                                            T_THETAS, T_SD, cols, rows, c, r, dx, FIELD_READ(T_PGA, c, r));
    const float2 load = st.w * fmax(0.0f, finite_or_zero(FIELD_READ(T_PGA, c, r))) / WATER_G * st.bed.down;
    FIELD_WRITE(T_SFFX, c, r, st.bed.tanb > 0.0f ? load.x : 0.0f);
    FIELD_WRITE(T_SFFY, c, r, st.bed.tanb > 0.0f ? load.y : 0.0f);
    slope_write_stability(st, T_SF, T_SFC, T_UI, cols, rows, c, r, first_step, ui_map, stab_margin);
}

__kernel void SlopeFailure(int cols,
                           int rows,
                           float dx,
                           float dt,
                           FIELD_IN(T_LOCR),
                           FIELD_IN(T_LOCC),
                           FIELD_IN(T_DEM),
                           FIELD_IN(T_COHESION),
                           FIELD_IN(T_IFA),
                           FIELD_IN(T_DENSITY_BOTTOM),
                           FIELD_IN(T_INFIL),
                           FIELD_IN(T_GW_US),
                           FIELD_IN(T_GW_S),
                           FIELD_IN(T_THETAS),
                           FIELD_IN(T_THETAR),
                           FIELD_IN(T_SD),
                           FIELD_IN(T_H),
                           FIELD_IN(T_HS),
                           FIELD_IN(T_SIfa),
                           FIELD_IN(T_SDensity),
                           FIELD_IN(T_SRockSize),
                           FIELD_IN(T_SFC),
                           FIELD_OUT(T_SFH),
                           FIELD_OUT(T_SDN),
                           FIELD_OUT(T_HN),
                           FIELD_OUT(T_HSN),
                           FIELD_OUT(T_SIfaN),
                           FIELD_OUT(T_SDensityN),
                           FIELD_OUT(T_SRockSizeN),
                           FIELD_OUT(T_GW_WFN),
                           FIELD_OUT(T_GW_USN),
                           FIELD_OUT(T_GW_SN),
                           FIELD_OUT(T_DEMN),
                           FIELD_OUT(T_UI),
                           int ui_map,
                           int initial_stability)
{
    int c, r;
    if (!cell_of_work_item(T_LOCR, T_LOCC, cols, rows, &c, &r)) {
        return;
    }
    const slope_state st = slope_cell_state(T_DEM, T_COHESION, T_IFA, T_DENSITY_BOTTOM, T_INFIL, T_GW_US, T_GW_S,
                                            T_THETAS, T_SD, cols, rows, c, r, dx, 0.0f);
    slope_write_failure(slope_fail(st, T_DEM, T_IFA, T_DENSITY_BOTTOM, T_INFIL, T_GW_US, T_GW_S, T_SD, T_H, T_HS,
                                   T_SIfa, T_SDensity, T_SRockSize, T_SFC, cols, rows, c, r, initial_stability),
                        T_SFH, T_SDN, T_HN, T_HSN, T_SIfaN, T_SDensityN, T_SRockSizeN, T_GW_WFN, T_GW_USN, T_GW_SN,
                        T_DEMN, T_UI, cols, rows, c, r, ui_map);
}

__kernel void SlopeFailureExtended(int cols,
                                   int rows,
                                   float dx,
                                   float dt,
                                   FIELD_IN(T_LOCR),
                                   FIELD_IN(T_LOCC),
                                   FIELD_IN(T_DEM),
                                   FIELD_IN(T_COHESION),
                                   FIELD_IN(T_IFA),
                                   FIELD_IN(T_DENSITY_BOTTOM),
                                   FIELD_IN(T_INFIL),
                                   FIELD_IN(T_GW_US),
                                   FIELD_IN(T_GW_S),
                                   FIELD_IN(T_THETAS),
                                   FIELD_IN(T_THETAR),
                                   FIELD_IN(T_SD),
                                   FIELD_IN(T_H),
                                   FIELD_IN(T_HS),
                                   FIELD_IN(T_SIfa),
                                   FIELD_IN(T_SDensity),
                                   FIELD_IN(T_SRockSize),
                                   FIELD_IN(T_SFC),
                                   FIELD_IN(T_PGA),
                                   FIELD_IN(T_SFFX),
                                   FIELD_IN(T_SFFY),
                                   FIELD_OUT(T_SFH),
                                   FIELD_OUT(T_SDN),
                                   FIELD_OUT(T_HN),
                                   FIELD_OUT(T_HSN),
                                   FIELD_OUT(T_SIfaN),
                                   FIELD_OUT(T_SDensityN),
                                   FIELD_OUT(T_SRockSizeN),
                                   FIELD_OUT(T_GW_WFN),
                                   FIELD_OUT(T_GW_USN),
                                   FIELD_OUT(T_GW_SN),
                                   FIELD_OUT(T_DEMN),
                                   FIELD_OUT(T_UI),
                                   int ui_map,
                                   int initial_stability)
{
    int c, r;
    if (!cell_of_work_item(T_LOCR, T_LOCC, cols, rows, &c, &r)) {
        return;
    }
    const slope_state st = slope_cell_state(T_DEM, T_COHESION, T_IFA, T_DENSITY_BOTTOM, T_INFIL, T_GW_US, T_GW_S,
                                            T_THETAS, T_SD, cols, rows, c, r, dx, FIELD_READ(T_PGA, c, r));
    slope_write_failure(slope_fail(st, T_DEM, T_IFA, T_DENSITY_BOTTOM, T_INFIL, T_GW_US, T_GW_S, T_SD, T_H, T_HS,
                                   T_SIfa, T_SDensity, T_SRockSize, T_SFC, cols, rows, c, r, initial_stability),
                        T_SFH, T_SDN, T_HN, T_HSN, T_SIfaN, T_SDensityN, T_SRockSizeN, T_GW_WFN, T_GW_USN, T_GW_SN,
                        T_DEMN, T_UI, cols, rows, c, r, ui_map);
}

__kernel void SlopeFailure2(int cols,
                            int rows,
                            float dx,
                            float dt,
                            FIELD_IN(T_LOCR),
                            FIELD_IN(T_LOCC),
                            FIELD_IN(T_SFH),
                            FIELD_OUT(T_INFIL),
                            FIELD_OUT(T_GW_US),
                            FIELD_OUT(T_GW_S),
                            FIELD_OUT(T_SD),
                            FIELD_OUT(T_H),
                            FIELD_OUT(T_HS),
                            FIELD_OUT(T_SIfa),
                            FIELD_OUT(T_SDensity),
                            FIELD_OUT(T_SRockSize),
                            FIELD_IN(T_SDN),
                            FIELD_IN(T_HN),
                            FIELD_IN(T_HSN),
                            FIELD_IN(T_SIfaN),
                            FIELD_IN(T_SDensityN),
                            FIELD_IN(T_SRockSizeN),
                            FIELD_IN(T_GW_WFN),
                            FIELD_IN(T_GW_USN),
                            FIELD_IN(T_GW_SN),
                            FIELD_IN(T_SFHCUM),
                            FIELD_OUT(T_SFHCUMN),
                            int first_pass,
                            FIELD_IN(T_DEMN),
                            FIELD_OUT(T_DEM))
{
    int c, r;
    if (!cell_of_work_item(T_LOCR, T_LOCC, cols, rows, &c, &r)) {
        return;
    }
    slope_accept_soil(T_SFH, T_INFIL, T_GW_US, T_GW_S, T_SD, T_SDN, T_GW_WFN, T_GW_USN, T_GW_SN, T_SFHCUM, T_SFHCUMN,
                      T_DEMN, T_DEM, cols, rows, c, r, first_pass);
    FIELD_WRITE(T_H, c, r, FIELD_READ(T_HN, c, r));
    FIELD_WRITE(T_HS, c, r, FIELD_READ(T_HSN, c, r));
    FIELD_WRITE(T_SIfa, c, r, FIELD_READ(T_SIfaN, c, r));
    FIELD_WRITE(T_SDensity, c, r, FIELD_READ(T_SDensityN, c, r));
    FIELD_WRITE(T_SRockSize, c, r, FIELD_READ(T_SRockSizeN, c, r));
}

__kernel void SlopeFailureP2(int cols,
                             int rows,
                             float dx,
                             float dt,
                             FIELD_IN(T_LOCR),
                             FIELD_IN(T_LOCC),
                             FIELD_IN(T_SFH),
                             FIELD_OUT(T_INFIL),
                             FIELD_OUT(T_GW_US),
                             FIELD_OUT(T_GW_S),
                             FIELD_OUT(T_SD),
                             FIELD_OUT(T_H),
                             FIELD_OUT(T_HS),
                             FIELD_OUT(T_SIfa),
                             FIELD_OUT(T_SDensity),
                             FIELD_OUT(T_SRockSize),
                             FIELD_IN(T_SDN),
                             FIELD_IN(T_HN),
                             FIELD_IN(T_HSN),
                             FIELD_IN(T_SIfaN),
                             FIELD_IN(T_SDensityN),
                             FIELD_IN(T_SRockSizeN),
                             FIELD_IN(T_GW_WFN),
                             FIELD_IN(T_GW_USN),
                             FIELD_IN(T_GW_SN),
                             FIELD_IN(T_SFHCUM),
                             FIELD_OUT(T_SFHCUMN),
                             int first_pass,
                             FIELD_IN(T_DEMN),
                             FIELD_OUT(T_DEM))
{
    int c, r;
    if (!cell_of_work_item(T_LOCR, T_LOCC, cols, rows, &c, &r)) {
        return;
    }
    // The particles carry the failed solids and pore water (seeded by the host), so the grid's
    // phases and their properties stay as they are.
    slope_accept_soil(T_SFH, T_INFIL, T_GW_US, T_GW_S, T_SD, T_SDN, T_GW_WFN, T_GW_USN, T_GW_SN, T_SFHCUM, T_SFHCUMN,
                      T_DEMN, T_DEM, cols, rows, c, r, first_pass);
}
