// Hydrology through the real time loop: ponded infiltration in a basin against Green-Ampt with
// the soil the run's set-up derived, the storage totals of "tot.txt", and a tilted catchment with
// rain and groundwater flow.

#include "model/flowrun.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

using krztest::Catchment;
using krztest::FlowResult;
using krztest::FlowSetUp;

using ModelHydrology = krztest::FlowRunTest;

// Green-Ampt under ponding from a dry start: t = (F - m ln(1 + F/m)) / ks, solved for F.
double GreenAmptF(double ks, double m, double t)
{
    double f = std::sqrt(2.0 * m * ks * t) + ks * t;
    for (int i = 0; i < 100; ++i) {
        f -= (f - m * std::log1p(f / m) - ks * t) / (f / (f + m));
    }
    return f;
}

// The value of a "tot.txt" line that starts with `label`.
double TotalsValue(const QString &file, const QString &label)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << file.toStdString();
    for (const QString &line : QString::fromUtf8(f.readAll()).split('\n')) {
        if (line.trimmed().startsWith(label)) {
            return line.section(':', 1).trimmed().toDouble();
        }
    }
    ADD_FAILURE() << "no line " << label.toStdString();
    return 0.0;
}

struct CellSoil
{
    double infiltotal = 0.0, ks = 0.0, thetas = 0.0, a = 0.0, b = 0.0;
    double surfstor = 0.0;
    float t = 0.0f;
};

TEST_F(ModelHydrology, PondedBasinInfiltratesAsGreenAmptWithTheDerivedSoil)
{
    const int n = 7;
    Catchment c(krztest::Grid(n, n, [=](int r, int col) {
        return r == 0 || col == 0 || r == n - 1 || col == n - 1 ? 10.0f : 0.0f;
    }));
    FlowSetUp s;
    s.water = [=](int r, int col) { return r == 0 || col == 0 || r == n - 1 || col == n - 1 ? 0.0f : 1.0f; };
    s.end = "20";
    s.timestep = "60";
    s.timestepFlow = "0.5";
    s.extra = {{"Include Hydrology", "1"}};
    CellSoil soil;
    const FlowResult r = ModelHydrology::Run(c, s, [&](KRZModel &m) {
        const int i = 3 * n + 3;
        soil.infiltotal = m.INFILTOTAL->data.cell(i);
        soil.ks = m.KSAT_T->data.cell(i);
        soil.thetas = m.THETAS->data.cell(i);
        soil.a = m.SWR_A->data.cell(i);
        soil.b = m.SWR_B->data.cell(i);
        double sum = 0.0;
        for (size_t k = 0; k < m.SURFACESTORAGE->data.nr_cells(); ++k) {
            sum += m.SURFACESTORAGE->data.cell(k);
        }
        soil.surfstor = 1000.0 * sum / double(n * n);
        soil.t = m.m_InterfaceData.t;
    });
    ASSERT_TRUE(r.finished) << r.log.join("\n").toStdString();
    EXPECT_FALSE(r.error);
    ASSERT_EQ(r.steps.size(), 20u);
    ASSERT_GT(soil.ks, 0.0);
    // The run starts with a dry unsaturated zone: the deficit is the porosity.
    const double lambda = 1.0 / soil.b;
    const double psib = soil.a * std::pow(soil.thetas, -soil.b) / 9.81;
    const double g = psib * (2.0 + 3.0 * lambda) / (1.0 + 3.0 * lambda);
    const double f = GreenAmptF(soil.ks, g * soil.thetas, 20 * 60.0);
    EXPECT_NEAR(soil.infiltotal, f, 0.01 * f);
    // Every inner cell holds its depression storage, 3 mm; the totals are per cell.
    EXPECT_NEAR(soil.surfstor, 1000.0 * 25 * 0.003 / 49, 1e-3);
    EXPECT_NEAR(TotalsValue(c.Res() + "tot.txt", "Total surface storage"), soil.surfstor, 1e-4);
}

TEST_F(ModelHydrology, RainOnATiltedCatchmentWithGroundwaterStaysFiniteAndWithinTheStorages)
{
    Catchment c(krztest::Grid(20, 20, [](int r, int col) { return float(100.0 - 0.5 * r + 0.2 * col); }));
    FlowSetUp s;
    s.water = [](int, int) { return 0.0f; };
    s.n = 0.05f;
    s.rain = "rain\n2\ntime\nrain\n0 40\n";
    s.end = "10";
    s.timestep = "30";
    s.timestepFlow = "0.5";
    s.extra = {{"Include Hydrology", "1"}, {"Include GroundWater Flow", "1"}};
    bool finite = true, withinStorage = true;
    const FlowResult r = ModelHydrology::Run(c, s, [&](KRZModel &m) {
        for (cTMap *map : {m.HF, m.INFIL, m.SURFACESTORAGE, m.CANOPYSTORAGE, m.VFX, m.VFY}) {
            for (size_t i = 0; i < map->data.nr_cells(); ++i) {
                finite = finite && std::isfinite(map->data.cell(i));
            }
        }
        for (size_t i = 0; i < m.DEM->data.nr_cells(); ++i) {
            withinStorage = withinStorage &&
                            m.SURFACESTORAGE->data.cell(i) <= m.SMAX_SURFACE->data.cell(i) + 1e-7f &&
                            m.CANOPYSTORAGE->data.cell(i) <= m.SMAX_CANOPY->data.cell(i) + 1e-7f;
        }
    });
    ASSERT_TRUE(r.finished) << r.log.join("\n").toStdString();
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.steps.size(), 20u);
    EXPECT_TRUE(finite);
    EXPECT_TRUE(withinStorage);
    EXPECT_GT(TotalsValue(c.Res() + "tot.txt", "Total canopy storage"), 1.9);
    EXPECT_GT(TotalsValue(c.Res() + "tot.txt", "Total infiltration"), 0.0);
}

} // namespace
