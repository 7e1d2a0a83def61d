// The display choice lists and the maps GetOutput derives from the read-back outputs (no GPU:
// without textures every read-back is skipped and the host maps are the test's).

#include "model/catchment.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <string>

namespace {

using krztest::ModelUnderTest;

// One row of the table below: a set of process switches and the display list they must produce.
// Rows are brace-initialised by position, so reordering fields silently moves a flag to another
// switch.
struct ChoiceCase
{
    const char *what;
    bool I, H, CH, E, SS, SF, IS, PS, EN;
    // Comma-joined, in list order; the entry at each position pairs with the number at the same
    // position in `codes`.
    const char *names;
    std::vector<int> codes;
};

TEST(ModelDisplay, TheChoiceListsFollowTheProcessSwitches)
{
    // The codes are not ascending: V is 14 yet sits third, after H. Infiltration alone gives WFH
    // and infil but no GWH, while hydrology without the infiltration switch still gives all three.
    const ChoiceCase cases[] = {
        {"flow only", false, false, false, false, false, false, false, false, false, "default,H,V", {0, 1, 14}},
        {"hydrology and infiltration list each name once", true, true, false, false, false, false, false, false,
         false, "default,H,V,WFH,GWH,infil", {0, 1, 14, 2, 3, 4}},
        {"infiltration alone", true, false, false, false, false, false, false, false, false,
         "default,H,V,WFH,infil", {0, 1, 14, 2, 4}},
        {"initial solids with channels, no failure", false, false, true, false, false, false, true, false, false,
         "default,H,V,channel h,channel v,Solid Height,Solid Velocity,Channel Solid Height,Channel Solid "
         "Velocity,IFA,Rocksize,Density",
         {0, 1, 14, 5, 15, 8, 10, 12, 13, 17, 18, 19}},
        {"hydrology, erosion, stability, failure, entrainment and material points", false, true, false, true, true,
         true, false, true, true,
         "default,H,V,WFH,GWH,infil,Net Soil Loss (kg/m2),Sediment Concentration (kg/m3),Sediment Load "
         "(kg/m2),FoS,Failure Height,Solid Height,Solid Velocity,Entrainment,IFA,Rocksize,Density,Coh. Fraction",
         {0, 1, 14, 2, 3, 4, 25, 26, 27, 6, 7, 8, 10, 28, 17, 18, 19, 20}},
    };
    for (const ChoiceCase &c : cases) {
        SCOPED_TRACE(c.what);
        // A new model for each row, so no switch or list entry carries over from the row before.
        ModelUnderTest t;
        KRZModel &m = t.model;
        m.m_DoInfiltration = c.I;
        m.m_DoHydrology = c.H;
        m.m_DoChannel = c.CH;
        m.m_DoErosion = c.E;
        m.m_DoSlopeStability = c.SS;
        m.m_DoSlopeFailure = c.SF;
        m.m_DoInitialSolids = c.IS;
        m.m_DoParticleSolids = c.PS;
        m.m_DoEntrainment = c.EN;
        m.SetUIMaps();
        // Comparing the joined string checks order and duplicates as well as presence.
        EXPECT_EQ(QStringList(m.m_UIMapNames).join(",").toStdString(), c.names);
        EXPECT_EQ(std::vector<int>(m.m_UIMapNums.begin(), m.m_UIMapNums.end()), c.codes);
    }
}

TEST(ModelDisplay, GetOutputDerivesSpeedsFractionsAndAccumulatesFailuresAndSafety)
{
    ModelUnderTest t;
    KRZModel &m = t.model;
    m.m_DoHydrology = m.m_DoSlopeStability = m.m_DoSlopeFailure = true;
    // Takes the address of the model's pointer so that the new one-row map lands in the member
    // itself, and also lists it in m_MapList.
    auto map = [&](cTMap **member, const std::vector<float> &cells) {
        *member = new cTMap(krztest::Grid(1, 4, [&](int, int c) { return cells[c]; }));
        m.m_MapList.append(*member);
    };
    const float mv = krztest::MissingCell();
    // The last cell is missing in the DEM only; the other maps hold real numbers there, so a
    // result that ignored the mask would show.
    map(&m.DEM, {1.0f, 1.0f, 1.0f, mv});
    map(&m.VFX, {3.0f, 0.0f, -1.0f, 5.0f});
    map(&m.VFY, {4.0f, 0.0f, 0.0f, 5.0f});
    map(&m.VSX, {0.0f, 6.0f, 0.0f, 5.0f});
    map(&m.VSY, {0.0f, 8.0f, 0.0f, 5.0f});
    // With HS, cell 2 totals 0.00005 m, under the 1e-4 floor: the fraction is 0.00003 / 0.0001 =
    // 0.3, not 0.6.
    map(&m.HF, {1.0f, 0.0f, 0.00002f, 1.0f});
    map(&m.HS, {3.0f, 0.0f, 0.00003f, 1.0f});
    map(&m.SF, {0.8f, 2.0f, 1.5f, 0.1f});
    // A running minimum: 0.8 replaces 1.0, 2.0 leaves 1.0, and 1.5 replaces the huge start value.
    map(&m.SFMIN, {1.0f, 1.0f, 1e30f, 1.0f});
    map(&m.SLOPEFAILURE, {0.5f, 0.0f, 0.25f, 9.0f});
    // A running sum: 1.0 + 0.5 = 1.5 in cell 0.
    map(&m.SLOPEFAILURETOTAL, {1.0f, 0.0f, 0.0f, 0.0f});
    map(&m.SFrac, {0.0f, 0.0f, 0.0f, 0.0f});
    map(&m.SFracMax, {0.9f, 0.0f, 0.1f, 0.0f});
    map(&m.VELF, {0.0f, 0.0f, 0.0f, 0.0f});
    map(&m.VELS, {0.0f, 0.0f, 0.0f, 0.0f});

    m.GetOutput();
    struct Expect
    {
        const char *name;
        cTMap *map;
        std::vector<float> cells;
    };
    // Built after GetOutput, so the pointers are those the model holds by then. Speeds are vector
    // lengths, such as 5 from (3, 4).
    const Expect expected[] = {
        {"VELF", m.VELF, {5.0f, 0.0f, 1.0f, 0.0f}},
        {"VELS", m.VELS, {0.0f, 10.0f, 0.0f, 0.0f}},
        // Below 1e-4 m of total height the sum is 1e-4.
        {"SFrac", m.SFrac, {0.75f, 0.0f, 0.3f, 0.0f}},
        {"SFracMax", m.SFracMax, {0.9f, 0.0f, 0.3f, 0.0f}},
        {"SFMIN", m.SFMIN, {0.8f, 1.0f, 1.5f, 1.0f}},
        {"SLOPEFAILURETOTAL", m.SLOPEFAILURETOTAL, {1.5f, 0.0f, 0.25f, 0.0f}},
    };
    for (const Expect &e : expected) {
        // Includes the missing cell, where each map must keep its starting value: SFMIN stays 1.0
        // although SF is 0.1.
        for (int c = 0; c < 4; c++) {
            EXPECT_NEAR(e.map->data.cell(0, c), e.cells[c], 1e-6) << e.name << " cell " << c;
        }
    }
}

} // namespace
