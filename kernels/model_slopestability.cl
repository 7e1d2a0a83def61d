// The bodies pass the state through and compute no process yet: each first kernel copies
// every read field into its written partner, each second kernel copies the pairs back.

#include "model_fields.h"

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
    FIELD_WRITE(T_SDN, c, r, FIELD_READ(T_SD, c, r));
    FIELD_WRITE(T_HN, c, r, FIELD_READ(T_H, c, r));
    FIELD_WRITE(T_HSN, c, r, FIELD_READ(T_HS, c, r));
    FIELD_WRITE(T_SIfaN, c, r, FIELD_READ(T_SIfa, c, r));
    FIELD_WRITE(T_SDensityN, c, r, FIELD_READ(T_SDensity, c, r));
    FIELD_WRITE(T_SRockSizeN, c, r, FIELD_READ(T_SRockSize, c, r));
    FIELD_WRITE(T_GW_WFN, c, r, FIELD_READ(T_INFIL, c, r));
    FIELD_WRITE(T_GW_USN, c, r, FIELD_READ(T_GW_US, c, r));
    FIELD_WRITE(T_GW_SN, c, r, FIELD_READ(T_GW_S, c, r));
    FIELD_WRITE(T_DEMN, c, r, FIELD_READ(T_DEM, c, r));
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
    FIELD_WRITE(T_SDN, c, r, FIELD_READ(T_SD, c, r));
    FIELD_WRITE(T_HN, c, r, FIELD_READ(T_H, c, r));
    FIELD_WRITE(T_HSN, c, r, FIELD_READ(T_HS, c, r));
    FIELD_WRITE(T_SIfaN, c, r, FIELD_READ(T_SIfa, c, r));
    FIELD_WRITE(T_SDensityN, c, r, FIELD_READ(T_SDensity, c, r));
    FIELD_WRITE(T_SRockSizeN, c, r, FIELD_READ(T_SRockSize, c, r));
    FIELD_WRITE(T_GW_WFN, c, r, FIELD_READ(T_INFIL, c, r));
    FIELD_WRITE(T_GW_USN, c, r, FIELD_READ(T_GW_US, c, r));
    FIELD_WRITE(T_GW_SN, c, r, FIELD_READ(T_GW_S, c, r));
    FIELD_WRITE(T_DEMN, c, r, FIELD_READ(T_DEM, c, r));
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
    FIELD_WRITE(T_INFIL, c, r, FIELD_READ(T_GW_WFN, c, r));
    FIELD_WRITE(T_GW_US, c, r, FIELD_READ(T_GW_USN, c, r));
    FIELD_WRITE(T_GW_S, c, r, FIELD_READ(T_GW_SN, c, r));
    FIELD_WRITE(T_SD, c, r, FIELD_READ(T_SDN, c, r));
    FIELD_WRITE(T_H, c, r, FIELD_READ(T_HN, c, r));
    FIELD_WRITE(T_HS, c, r, FIELD_READ(T_HSN, c, r));
    FIELD_WRITE(T_SIfa, c, r, FIELD_READ(T_SIfaN, c, r));
    FIELD_WRITE(T_SDensity, c, r, FIELD_READ(T_SDensityN, c, r));
    FIELD_WRITE(T_SRockSize, c, r, FIELD_READ(T_SRockSizeN, c, r));
    FIELD_WRITE(T_SFHCUMN, c, r, FIELD_READ(T_SFHCUM, c, r));
    FIELD_WRITE(T_DEM, c, r, FIELD_READ(T_DEMN, c, r));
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
    FIELD_WRITE(T_INFIL, c, r, FIELD_READ(T_GW_WFN, c, r));
    FIELD_WRITE(T_GW_US, c, r, FIELD_READ(T_GW_USN, c, r));
    FIELD_WRITE(T_GW_S, c, r, FIELD_READ(T_GW_SN, c, r));
    FIELD_WRITE(T_SD, c, r, FIELD_READ(T_SDN, c, r));
    FIELD_WRITE(T_SFHCUMN, c, r, FIELD_READ(T_SFHCUM, c, r));
    FIELD_WRITE(T_DEM, c, r, FIELD_READ(T_DEMN, c, r));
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
    (void)c;
    (void)r;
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
    (void)c;
    (void)r;
}
