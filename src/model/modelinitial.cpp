/*
 * Prepares the CPU maps and the rainfall series before the GPU textures of a run are created.
 * InitialCalculations visits the valid cells of the elevation map once to index them, shade the
 * relief, derive soil hydraulics and grain sizes and convert units, then makes two more passes to
 * blend the shading with elevation. Soil values come from EvaluateSoil, run once with clamped and
 * once with the cell's own sand and clay, the first serving as fallback for the second. Several
 * input maps are overwritten with converted values, so the calculation must run only once on
 * freshly loaded maps. ModelRunLoadRain then loads the rainfall and rejects records without an
 * intensity.
 */
#include "model/model.h"

#include "common/error/krzerror.h"
#include "spatial/geo/raster/ctmap.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double MM_PER_HOUR_TO_M_PER_S = 2.777778e-7;

// The soil water characteristics of Saxton and Rawls (2006) with the density factor 0.9.
struct SoilEvaluation
{
    double theta1500 = 0.0;
    // Reduced by the density step.
    double theta33 = 0.0;
    // Before the density step.
    double thetaS = 0.0;
    double density = 0.0;
    double B = 0.0;
    // Saturated conductivity, mm/h.
    double ks = 0.0;
};

// S, Cl and OM enter as plain numbers, with sand and clay as fractions from 0 to 1. For S 0.4, Cl
// 0.2 and OM 0 the results are theta1500 0.122, thetaS 0.394, density 1.445, B 4.91 and ks about
// 6.3 mm/h.
SoilEvaluation EvaluateSoil(double S, double Cl, double OM)
{
    SoilEvaluation e;
    const double t1500 = -0.024 * S + 0.487 * Cl + 0.006 * OM + 0.005 * S * OM - 0.013 * Cl * OM + 0.068 * S * Cl + 0.031;
    e.theta1500 = t1500 + (0.14 * t1500 - 0.02);
    const double t33 = -0.251 * S + 0.195 * Cl + 0.011 * OM + 0.006 * S * OM - 0.027 * Cl * OM + 0.452 * S * Cl + 0.299;
    const double theta33 = t33 + (1.283 * t33 * t33 - 0.374 * t33 - 0.015);
    const double tS33 = 0.278 * S + 0.034 * Cl + 0.022 * OM - 0.018 * S * OM - 0.027 * Cl * OM - 0.584 * S * Cl + 0.078;
    const double thetaS33 = tS33 + (0.636 * tS33 - 0.107);
    e.thetaS = theta33 + thetaS33 - 0.097 * S + 0.043;
    e.density = (1.0 - e.thetaS) * 2.65 * 0.9;
    const double porosityDF = 1.0 - e.density / 2.65;
    // The lower density gives a porosity above thetaS, so the bracket is negative and theta33
    // rises: in the example above from 0.253 to 0.265, with porosity 0.455 against thetaS 0.394.
    e.theta33 = theta33 - 0.2 * (e.thetaS - porosityDF);
    // Needs both water contents to be positive. With S 1 and Cl 0, theta1500 is about -0.012, its
    // logarithm is NaN, and B, ks and everything built on them become NaN too.
    e.B = 3.816712825623821 / (std::log(e.theta33) - std::log(e.theta1500));
    e.ks = 1930.0 * std::pow(e.thetaS - e.theta33, 3.0 - 1.0 / e.B);
    return e;
}

// Conductivity in m/s with the gravel correction.
double GravelConductivity(const SoilEvaluation &e, double gravel)
{
    // Without gravel the factor is 1, and with gravel 1 it is 0. For gravel 0.1 and density 1.445
    // it is 0.9 / 0.982, about 0.917.
    return e.ks * (1.0 - gravel) / (1.0 - gravel * (1.0 - 1.5 * e.density / 2.65)) * MM_PER_HOUR_TO_M_PER_S;
}

// What the second evaluation stores.
struct SoilResult
{
    double thetas, thetar, ksatB, swrA, swrB;
};

// The exponential turns theta33 and B into the factor of a power curve, a constant times theta33
// to the power B, so a NaN in B reaches swrA, swrB and ksatB while thetas and thetar can stay
// finite.
SoilResult ResultOf(const SoilEvaluation &e, double gravel)
{
    return {1.0 - 0.9 * e.density / 2.65, e.theta33, GravelConductivity(e, gravel),
            std::exp(std::log(e.theta33) * e.B + 3.4965076), e.B};
}

// Replaces a non-finite value by the fallback; true when it did.
bool KeepFinite(double &value, double fallback)
{
    if (std::isfinite(value)) {
        return false;
    }
    value = fallback;
    return true;
}

// The argument order matters for NaN: std::max(lo, v) returns lo when the comparison fails, so a
// NaN input comes out as the lower bound.
double Clamp(double v, double lo, double hi) { return std::min(hi, std::max(lo, v)); }

// Safe rescale: a zero range gives 0.
double Fraction(double v, double lo, double hi) { return hi > lo ? (v - lo) / (hi - lo) : 0.0; }

} // namespace

// Slope and direction come from weighted differences over the eight neighbours, with side
// neighbours counted twice. On a border cell, or where all neighbours equal the centre, both
// gradients are 0, the sine term vanishes and the result is 255 * 0.342, about 87.2.
double KRZModel::HillShade(const MaskedRaster<float> &dem, int r, int c, double dx)
{
    const int rows = int(dem.nr_rows());
    const int cols = int(dem.nr_cols());
    const double z = dem.cell(r, c);
    const bool border = r == 0 || c == 0 || r == rows - 1 || c == cols - 1;
    auto at = [&](int dr, int dc) {
        // The border test comes first so that no index outside the grid is used. A missing
        // neighbour takes the height of the centre cell and so adds no artificial cliff.
        if (border || dem.is_mv(r + dr, c + dc)) {
            return z;
        }
        return double(dem.cell(r + dr, c + dc));
    };
    const double z1 = at(-1, -1), z2 = at(-1, 0), z3 = at(-1, 1), z4 = at(0, -1), z6 = at(0, 1), z7 = at(1, -1),
                 z8 = at(1, 0), z9 = at(1, 1);
    const double px = ((z3 + 2 * z6 + z9) - (z1 + 2 * z4 + z7)) / (8 * dx);
    const double qy = ((z1 + 2 * z2 + z3) - (z7 + 2 * z8 + z9)) / (8 * dx);
    const double slope = std::atan(2.0 * std::sqrt(px * px + qy * qy));
    double f;
    if (px != 0.0) {
        double aspect = std::atan2(qy, -px);
        if (aspect < 0.0) {
            aspect += 6.28318;
        }
        f = std::cos(4.188787 - aspect);
    } else {
        // With px zero the direction is straight along the column, and these are the cosines the
        // formula above gives for aspects of pi/2 and 3*pi/2.
        f = qy > 0.0 ? -0.8660244 : 0.8660257;
    }
    return 255.0 * (0.9396923 * std::sin(slope) * f + 0.34202105 * std::cos(slope));
}

void KRZModel::InitialCalculations()
{
    const int rows = DEM->nrRows();
    const int cols = DEM->nrCols();
    const double dx = _dx;
    const size_t positions = size_t(rows) * size_t(cols);
    // Positions that receive no valid cell keep -1 in both index maps.
    std::fill(LOC_R->data._cells.begin(), LOC_R->data._cells.end(), -1.0f);
    std::fill(LOC_C->data._cells.begin(), LOC_C->data._cells.end(), -1.0f);

    const bool soil = m_DoHydrology || m_DoInfiltration;
    // The null tests apply to both option groups, so without sand and clay maps the grain sizes
    // are skipped instead of reading through a null pointer.
    const bool grains = ((m_DoHydrology && (m_DoErosion || (m_DoSlopeFailure && m_DoEntrainment))) ||
                         (m_DoInitialSolids && m_DoEntrainment)) &&
                        SAND != nullptr && CLAY != nullptr;
    const float missing = KRZMissingValue<float>();
    int fallbackCells = 0;
    double zmin = 1e9;
    double zmax = -1e9;
    size_t count = 0;

    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < cols; c++) {
            if (DEM->data.is_mv(r, c)) {
                continue;
            }
            count++;
            // Cell n (from 1) at position n mod (rows x cols): on a fully valid grid the last
            // cell takes position 0, which no other cell uses.
            const size_t p = count % positions;
            // Positions run down the columns: with 3 rows, position 1 is row 1 of column 0 and
            // position 3 is row 0 of column 1. The stored values are the row and column of the
            // valid cell in the elevation grid.
            LOC_R->data.cell(p % rows, p / rows) = float(r);
            LOC_C->data.cell(p % rows, p / rows) = float(c);

            if (m_DoChannel) {
                float &ch = CH_M->data.cell(r, c);
                // Keeps missing values and values strictly between 0 and 10; the rest become 0, so
                // 3 stays while -1 and 10 are both reset.
                if (!KRZIsMissingValue(ch) && !(ch > 0.0f && ch < 10.0f)) {
                    ch = 0.0f;
                }
            }

            const double z = DEM->data.cell(r, c);
            HILLSHADE->data.cell(r, c) = float(HillShade(DEM->data, r, c, dx));
            zmin = std::min(zmin, z);
            zmax = std::max(zmax, z);

            if (soil) {
                if (m_DoInfiltration && !m_DoHydrology) {
                    // A reference into the map, so the converted value replaces the input: 10 mm/h
                    // becomes about 2.78e-6 m/s.
                    float &k = KSATTOPSIMPLE->data.cell(r, c);
                    if (!KRZIsMissingValue(k)) {
                        k = float(k * MM_PER_HOUR_TO_M_PER_S);
                    }
                }
                float &om = ORGANIC->data.cell(r, c);
                float &gravel = GRAVEL->data.cell(r, c);
                const float sand = SAND->data.cell(r, c);
                const float clay = CLAY->data.cell(r, c);
                if (!KRZIsMissingValue(om)) {
                    // Percent to fraction with the factor 1.72, written back into the map: 2
                    // becomes 0.0344.
                    om = float(om * 1.72 / 100.0);
                }
                if (!KRZIsMissingValue(gravel)) {
                    gravel = float(gravel / 100.0);
                }
                if (KRZIsMissingValue(om) || KRZIsMissingValue(gravel) || KRZIsMissingValue(sand) ||
                    KRZIsMissingValue(clay)) {
                    // Nothing to derive from a missing input.
                    KSAT_T->data.cell(r, c) = missing;
                    THETAS->data.cell(r, c) = missing;
                    if (m_DoHydrology) {
                        for (cTMap *m : {THETAR, KSAT_B, SWR_A, SWR_B}) {
                            m->data.cell(r, c) = missing;
                        }
                    }
                } else {
                    const SoilEvaluation first =
                        EvaluateSoil(Clamp(sand, 0.1, 0.9), Clamp(clay, 0.1, 0.9), Clamp(om, 0.1, 1000.0));
                    KSAT_T->data.cell(r, c) = float(GravelConductivity(first, Clamp(gravel, 0.1, 1000.0)));
                    // Sand near 1 without clay has no wilting point: the clamped evaluation stands in.
                    SoilResult second = ResultOf(EvaluateSoil(sand, clay, 0.0), gravel);
                    // Built from the clamped evaluation but with the cell's own gravel, like the
                    // result it may replace.
                    const SoilResult fallback = ResultOf(first, gravel);
                    bool replaced = KeepFinite(second.thetas, fallback.thetas);
                    THETAS->data.cell(r, c) = float(second.thetas);
                    if (m_DoHydrology) {
                        // KeepFinite stands left of the "or" on purpose: with replaced first, an
                        // earlier replacement would short-circuit the call and leave this value
                        // non-finite.
                        replaced = KeepFinite(second.thetar, fallback.thetar) || replaced;
                        replaced = KeepFinite(second.ksatB, fallback.ksatB) || replaced;
                        replaced = KeepFinite(second.swrA, fallback.swrA) || replaced;
                        replaced = KeepFinite(second.swrB, fallback.swrB) || replaced;
                        THETAR->data.cell(r, c) = float(second.thetar);
                        KSAT_B->data.cell(r, c) = float(second.ksatB);
                        SWR_A->data.cell(r, c) = float(second.swrA);
                        SWR_B->data.cell(r, c) = float(second.swrB);
                        float &gws = GW_S->data.cell(r, c);
                        if (!KRZIsMissingValue(gws)) {
                            // Uses the THETAS value of this cell, so it must follow the store
                            // above. The map is scaled in place: 2.0 with THETAS 0.5 becomes 1.0.
                            gws = float(gws * THETAS->data.cell(r, c));
                        }
                        GW_US->data.cell(r, c) = 0.0f;
                    }
                    fallbackCells += replaced ? 1 : 0;
                }
            }

            if (grains) {
                const float S = SAND->data.cell(r, c);
                const float Cl = CLAY->data.cell(r, c);
                if (KRZIsMissingValue(S) || KRZIsMissingValue(Cl)) {
                    D50->data.cell(r, c) = missing;
                    D90->data.cell(r, c) = missing;
                } else {
                    const double w = 20.0 * (1.0 - S - Cl);
                    // For S 0.4 and Cl 0.2, w is 8 and d50 is 900 / 28.4, about 31.7, which makes
                    // D90 about 79.2. The lower limit keeps the divisor positive where sand and
                    // clay add up to more than 1.
                    const double d50 = (1000.0 * S + 500.0 * Cl + 50.0 * w) / std::max(S + 100.0 * Cl + w, 0.01);
                    D50->data.cell(r, c) = float(d50);
                    D90->data.cell(r, c) = float(2.5 * d50);
                }
            }
        }
    }

    if (fallbackCells > 0) {
        AddMessage(QString("Soil hydraulics: %1 cells of the maps Sand (%2) and Clay (%3) give no finite value "
                           "with their own sand and clay; the values of the clamped evaluation are used there")
                       .arg(fallbackCells)
                       .arg(SAND->_mapName, CLAY->_mapName),
                   0);
    }

    double hmin = 1e20;
    double hmax = -1e20;
    for (size_t i = 0; i < DEM->data.nr_cells(); i++) {
        if (DEM->data.is_mv(i)) {
            DEMM->data.cell(i) = -9999.0f;
        }
        if (!HILLSHADE->data.is_mv(i)) {
            hmin = std::min(hmin, double(HILLSHADE->data.cell(i)));
            hmax = std::max(hmax, double(HILLSHADE->data.cell(i)));
        }
    }
    // Needs a pass of its own, because the shading range is known only after the loop above has
    // seen all cells.
    for (size_t i = 0; i < DEM->data.nr_cells(); i++) {
        if (DEM->data.is_mv(i) || HILLSHADE->data.is_mv(i)) {
            continue;
        }
        float &h = HILLSHADE->data.cell(i);
        // Both parts are scaled to 0 to 1 before weighting, so the blend stays in that range: a
        // cell at half the elevation range with the brightest shading gets 0.1 + 0.8 = 0.9.
        h = float(0.2 * Fraction(DEM->data.cell(i), zmin, zmax) + 0.8 * Fraction(h, hmin, hmax));
    }
    m_NCells = int(count);
}

void KRZModel::ModelRunLoadRain()
{
    m_Rain.Clear();
    m_Rain.m_Mult = 1.0f;
    // The two strings are joined without a separator, so m_Dir_Time has to end with one if the
    // option holds a bare file name.
    const QString path = m_Dir_Time + GetOptionString("Rainfall");
    m_Rain.LoadFromFile(path, true, true, GetMapMult("Rainfall"));
    // The time loop reads an intensity from every record.
    for (const TimeData &record : m_Rain.m_Data) {
        if (record.is_map || record.valuesf.isEmpty()) {
            AddMessage(QString("Rainfall file %1 names the map %2 at %3 min; the model needs a rainfall "
                               "intensity in every record")
                           .arg(path, record.value)
                           .arg(double(record.t) / 60.0),
                       0);
            // Throws an int, so a handler must catch that type or everything. The time in the
            // message is converted from seconds: 1800 is shown as 30 min.
            throw 1;
        }
    }
}
