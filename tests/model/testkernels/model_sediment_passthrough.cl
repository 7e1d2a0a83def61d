// A sediment source for tests that only passes the state through: each first kernel copies every
// read field into its written partner, each second kernel copies the pairs back.

#include "model_fields.h"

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
    FIELD_WRITE(T_GW_WFN, c, r, FIELD_READ(T_INFIL, c, r));
    FIELD_WRITE(T_GW_USN, c, r, FIELD_READ(T_GW_US, c, r));
    FIELD_WRITE(T_GW_SN, c, r, FIELD_READ(T_GW_S, c, r));
    FIELD_WRITE(T_SEDN, c, r, FIELD_READ(T_SED, c, r));
    FIELD_WRITE(T_CHSEDN, c, r, FIELD_READ(T_CHSED, c, r));
    FIELD_WRITE(T_DETTOTN, c, r, FIELD_READ(T_DETTOT, c, r));
    FIELD_WRITE(T_DEPTOTN, c, r, FIELD_READ(T_DEPTOT, c, r));
    FIELD_WRITE(T_SDN, c, r, FIELD_READ(T_SD, c, r));
    FIELD_WRITE(T_MDN, c, r, FIELD_READ(T_MD, c, r));
    FIELD_WRITE(T_ENTRAINMENTTOTN, c, r, FIELD_READ(T_ENTRAINMENTTOT, c, r));
    FIELD_WRITE(T_DEMN, c, r, FIELD_READ(T_DEM, c, r));
    FIELD_WRITE(T_QSEDOUTN, c, r, FIELD_READ(T_QSEDOUT, c, r));
    FIELD_WRITE(T_HSN, c, r, FIELD_READ(T_HS, c, r));
    FIELD_WRITE(T_VSXN, c, r, FIELD_READ(T_VSX, c, r));
    FIELD_WRITE(T_VSYN, c, r, FIELD_READ(T_VSY, c, r));
    FIELD_WRITE(T_SIfaN, c, r, FIELD_READ(T_SIfa, c, r));
    FIELD_WRITE(T_SRockSizeN, c, r, FIELD_READ(T_SRockSize, c, r));
    FIELD_WRITE(T_SDensityN, c, r, FIELD_READ(T_SDensity, c, r));
    FIELD_WRITE(T_CHHSN, c, r, FIELD_READ(T_CHHS, c, r));
    FIELD_WRITE(T_CHVSN, c, r, FIELD_READ(T_CHVS, c, r));
    FIELD_WRITE(T_CHSIfaN, c, r, FIELD_READ(T_CHSIfa, c, r));
    FIELD_WRITE(T_CHSRockSizeN, c, r, FIELD_READ(T_CHSRockSize, c, r));
    FIELD_WRITE(T_CHSDensityN, c, r, FIELD_READ(T_CHSDensity, c, r));
    FIELD_WRITE(T_HN, c, r, FIELD_READ(T_H, c, r));
    FIELD_WRITE(T_VXN, c, r, FIELD_READ(T_VX, c, r));
    FIELD_WRITE(T_VYN, c, r, FIELD_READ(T_VY, c, r));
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
