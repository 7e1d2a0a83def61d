// The water balance of a step, run once per step before the flow sub-steps. It takes the step's
// rain (`rain`, m), hands the flow kernels the step's infiltration capacity in T_F_INFILPOT and
// clears T_F_INFILFLOWCUM; the flow kernels infiltrate from the water present and leave the
// step's infiltration in T_F_INFILACT, which the next step's balance books into the soil.
// `InfilOnly` is a constant-rate loss; `hydrology` intercepts rain in the canopy and in surface
// depressions, advances the Green-Ampt wetting front, percolates to and exfiltrates from the
// groundwater (the soil functions of model_fields.h). Display codes: 2 front depth (cumulative
// infiltration for InfilOnly), 3 water table height, 4 the last step's infiltration.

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
    const float h = fmax(0.0f, finite_or_zero(FIELD_READ(T_H, c, r)));
    const float i = fmax(0.0f, finite_or_zero(FIELD_READ(T_F_INFILACT, c, r)));
    const float f = fmax(0.0f, finite_or_zero(FIELD_READ(T_INFIL, c, r))) + i;
    const float pot = soil_conductivity(FIELD_READ(T_KSATTOPSIMPLE, c, r)) * fmax(0.0f, dt);
    FIELD_WRITE(T_HN, c, r, h + fmax(0.0f, finite_or_zero(rain)));
    FIELD_WRITE(T_GW_WFN, c, r, f);
    FIELD_WRITE(T_F_INFILPOT, c, r, pot);
    FIELD_WRITE(T_F_INFILFLOWCUM, c, r, 0.0f);
    if (ui_map == 2) {
        FIELD_WRITE(T_UI, c, r, f);
    } else if (ui_map == 4) {
        FIELD_WRITE(T_UI, c, r, i);
    }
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
    const float dtv = fmax(0.0f, finite_or_zero(dt));
    const float fall = fmax(0.0f, finite_or_zero(rain));
    float h = fmax(0.0f, finite_or_zero(FIELD_READ(T_H, c, r)));
    const float sc = fmax(0.0f, finite_or_zero(FIELD_READ(T_SCANOPY, c, r)));
    const float ss = fmax(0.0f, finite_or_zero(FIELD_READ(T_SSURFACE, c, r)));
    const float i = fmax(0.0f, finite_or_zero(FIELD_READ(T_F_INFILACT, c, r)));
    const float zf0 = FIELD_READ(T_INFIL, c, r);
    const float us0 = FIELD_READ(T_GW_US, c, r);
    const float gs0 = FIELD_READ(T_GW_S, c, r);
    soil_column s = soil_column_make(FIELD_READ(T_THETAS, c, r), FIELD_READ(T_SD, c, r), zf0, us0, gs0);

    float pot = 0.0f;
    if (soil_has_soil(s)) {
        // 1. The last step's infiltration moves the front; 2. a dry spell resets it.
        s = soil_front_advance(s, i);
        if (!(i > 0.0f) && !(h > 0.0f) && !(ss > 0.0f) && !(fall > 0.0f)) {
            s = soil_front_reset(s);
        }
        // 3. Percolation; 4. exfiltration of what the column cannot hold.
        s = soil_percolate(s, FIELD_READ(T_KSAT_B, c, r), FIELD_READ(T_THETAR, c, r), dtv);
        h += soil_exfiltrate(&s);
    } else {
        // Without soil nothing could take the infiltration in: it stays on the surface.
        h += i;
    }

    // 5. Interception: the channel's share of the cell, then the canopy.
    float onCell = fall;
    float chh = finite_or_zero(FIELD_READ(T_CHH, c, r));
    const float chw = FIELD_READ(T_CHWIDTH, c, r);
    if (FIELD_READ(T_CHMASK, c, r) > 0.0f && isfinite(chw) && chw > 0.0f && dx > 0.0f) {
        const float w = fmin(chw, dx) / dx;
        // Channel water is a depth over the channel's width: its share of the rain over that width.
        chh += fall * w * dx / chw;
        onCell = fall * (1.0f - w);
    }
    const float smaxc = fmax(0.0f, finite_or_zero(FIELD_READ(T_SMAX_CANOPY, c, r)));
    const float caught = fmin(onCell, fmax(0.0f, smaxc - sc));
    const float scn = sc + caught;
    const float throughfall = onCell - caught;

    // 6. The infiltration capacity of the step; 7. depression storage.
    const float w = h + ss + throughfall;
    if (soil_has_soil(s)) {
        const float deficit = fmax(0.0f, s.thetas - soil_unsaturated_theta(s));
        const float g = soil_capillary_drive(FIELD_READ(T_SWR_A, c, r), FIELD_READ(T_SWR_B, c, r), s.thetas);
        pot = green_ampt_increment(soil_conductivity(FIELD_READ(T_KSAT_T, c, r)), g * deficit, deficit * s.zf, dtv);
        pot = fmin(pot, soil_free_pore_space(s));
    }
    const float smaxs = fmax(0.0f, finite_or_zero(FIELD_READ(T_SMAX_SURFACE, c, r)));
    const float ssn = fmin(smaxs, fmax(0.0f, w - pot));

    FIELD_WRITE(T_HN, c, r, w - ssn);
    FIELD_WRITE(T_SCANOPYN, c, r, scn);
    FIELD_WRITE(T_SSURFACEN, c, r, ssn);
    FIELD_WRITE(T_F_INFILPOT, c, r, pot);
    FIELD_WRITE(T_GW_WFN, c, r, soil_has_soil(s) ? s.zf : zf0);
    FIELD_WRITE(T_GW_USN, c, r, soil_has_soil(s) ? s.us : us0);
    FIELD_WRITE(T_GW_SN, c, r, soil_has_soil(s) ? s.gs : gs0);
    FIELD_WRITE(T_F_INFILFLOWCUM, c, r, 0.0f);
    FIELD_WRITE(T_CHHN, c, r, chh);
    if (ui_map == 2) {
        FIELD_WRITE(T_UI, c, r, s.zf);
    } else if (ui_map == 3) {
        FIELD_WRITE(T_UI, c, r, soil_water_table(s));
    } else if (ui_map == 4) {
        FIELD_WRITE(T_UI, c, r, i);
    }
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
