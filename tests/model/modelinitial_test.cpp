/*
 * Checks what the model holds between loading its input and starting a run: the maps derived from
 * elevation, soil and channel data, the rainfall table, and the list of textures the run would
 * create. Each test builds an Initialised, which loads a catchment into a model, runs the initial
 * calculations and keeps the logged messages; the test then reads maps and counts straight from
 * that model. The texture tests go one step further, ask the same model for ModelRunTextureList
 * and compare the answer with the name groups defined halfway down.
 */
#include <gtest/gtest.h>

#include "model/catchment.h"
#include "support/messagelog.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace {

using krztest::Catchment;
using krztest::CellValue;
using krztest::Grid;
using krztest::MissingCell;
using krztest::ModelUnderTest;

using Set = krztest::OptionSet;

// The missing marker has every bit set, which makes it a NaN. An == on the floats would be false
// even against itself, so the bits are compared; a NaN with other bits does not count as missing.
bool IsMissing(float v) { return krztest::Bits(v) == 0xFFFFFFFFu; }

// A small catchment of cell size 1 on which the test runs the load and the initial calculations.
struct Initialised
{
    // The order matters: prepare writes its maps before Load reads them, and the calculations come
    // last. ASSERT macros cannot be used in a constructor, so a failed load is only recorded by
    // EXPECT, and the check on DEM keeps the calculations from running without an elevation map.
    Initialised(const cTMap &dem, const Set &options, const std::function<void(Catchment &)> &prepare = nullptr)
        : catchment(dem)
    {
        krztest::EnsureLog();
        if (prepare) {
            prepare(catchment);
        }
        // Drops what was logged earlier, so that errors reflects this load and these calculations
        // alone.
        GetMessages();
        EXPECT_EQ(t.Load(catchment.Options(options)), -1);
        if (t.model.DEM != nullptr) {
            t.model.InitialCalculations();
        }
        errors = krztest::MessageTexts(GetMessages(), 0);
    }
    float At(cTMap *map, int r, int c) const { return map->data.cell(r, c); }

    // Declared before the model, so it is built first and destroyed last: the catchment outlives
    // the model that was loaded from it.
    Catchment catchment;
    ModelUnderTest t;
    QStringList errors;
};

TEST(ModelInitialCalculations, HillshadeOfAPlaneRisingEastwards)
{
    const cTMap dem = Grid(3, 3, [](int, int c) { return float(c); }, 1.0);
    // The plane rises by 1 per cell of size 1, yet the expected slope angle is atan(2), so the
    // gradient enters doubled. The two terms are 0.4202 and 0.1530; their sum 0.5732 times 255 is
    // 146.17, which the next check repeats as a plain number so that formula and result vouch for
    // each other.
    EXPECT_NEAR(KRZModel::HillShade(dem.data, 1, 1, 1.0),
                255.0 * (0.9396923 * std::sin(std::atan(2.0)) * 0.5 + 0.34202105 * std::cos(std::atan(2.0))), 1e-3);
    EXPECT_NEAR(KRZModel::HillShade(dem.data, 1, 1, 1.0), 146.17, 0.01);
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            if (r != 1 || c != 1) {
                // Cells on the border get the shade of level ground: with slope 0 the sine term
                // vanishes and the cosine is 1, leaving 255 * 0.34202105 = 87.2.
                EXPECT_NEAR(KRZModel::HillShade(dem.data, r, c, 1.0), 255.0 * 0.34202105, 1e-9);
            }
        }
    }
    Initialised run(dem, {});
    KRZModel &m = run.t.model;
    // The stored map is rescaled. The expected values agree with 0.8 times the shade plus 0.2
    // times the elevation, each stretched to 0..1: the centre has the highest shade and middle
    // elevation, 0.8 + 0.2 * 0.5 = 0.9, while the border has the lowest shade and keeps 0.2 * c /
    // 2 = 0.1 * c.
    EXPECT_NEAR(run.At(m.HILLSHADE, 1, 1), 0.9f, 1e-6);
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            if (r != 1 || c != 1) {
                EXPECT_NEAR(run.At(m.HILLSHADE, r, c), 0.1f * c, 1e-6) << r << "," << c;
            }
        }
    }
}

TEST(ModelInitialCalculations, HillshadeIsFiniteWithoutARange)
{
    struct Row
    {
        const char *name;
        cTMap dem;
    };
    // In a single row every cell lies on the border, so the shades are equal although the
    // elevation varies; in the flat grid both shade and elevation are constant. Dividing by either
    // empty range would give NaN or infinity.
    const std::vector<Row> rows = {
        {"one row", Grid(1, 5, [](int, int c) { return float(10 + c); }, 1.0)},
        {"flat", Grid(3, 3, [](int, int) { return 10.0f; }, 1.0)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Initialised run(row.dem, {});
        for (float v : run.t.model.HILLSHADE->data._cells) {
            EXPECT_TRUE(std::isfinite(v));
        }
        // Every shade is the border shade, so the rescale has no range either.
        EXPECT_EQ(run.At(run.t.model.HILLSHADE, 0, 0), 0.0f);
    }
}

TEST(ModelInitialCalculations, CellListPositions)
{
    // One expectation: at position (r, c) of the maps LOC_R and LOC_C stand the row and column of
    // a listed valid cell, or -1 in both where the list has no cell.
    struct Entry
    {
        int r, c;
        float row, col;
    };
    struct Row
    {
        const char *name;
        std::function<bool(int, int)> valid;
        std::vector<Entry> entries;
        int cells;
    };
    // 3 rows by 4 columns: cell n sits at row (n mod 12) mod 3, column (n mod 12) div 3.
    const std::vector<Row> rows = {
        {"first valid cell top-left",
         [](int r, int c) { return !(r == 2 && c >= 2); },
         {{1, 0, 0, 0}, {0, 0, -1, -1}, {1, 3, 2, 1}, {2, 3, -1, -1}},
         10},
        {"as many valid cells as rows",
         [](int r, int c) { return c == r + 1; },
         {{1, 0, 0, 1}, {2, 0, 1, 2}, {0, 1, 2, 3}, {0, 0, -1, -1}, {1, 1, -1, -1}},
         3},
        {"fully valid grid", [](int, int) { return true; }, {{0, 0, 2, 3}, {1, 0, 0, 0}, {2, 3, 2, 2}, {2, 0, 0, 1}}, 12},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Initialised run(Grid(3, 4, [&](int r, int c) { return row.valid(r, c) ? float(r + c) : MissingCell(); }, 1.0),
                        {});
        KRZModel &m = run.t.model;
        EXPECT_EQ(m.m_NCells, row.cells);
        for (const Entry &e : row.entries) {
            SCOPED_TRACE(std::to_string(e.r) + "," + std::to_string(e.c));
            EXPECT_EQ(run.At(m.LOC_R, e.r, e.c), e.row);
            EXPECT_EQ(run.At(m.LOC_C, e.r, e.c), e.col);
        }
    }
}

TEST(ModelInitialCalculations, ChannelMaskValuesOutsideTheDirectionsBecomeZero)
{
    const std::vector<float> in = {-1.0f, 0.0f, 5.0f, 9.5f, 10.0f, 12.0f, MissingCell(), 3.0f, 7.0f};
    // Values below 0 and from 10 upwards turn into 0, fractions such as 9.5 stay as they are, and
    // a missing cell stays missing instead of becoming 0.
    const std::vector<float> out = {0.0f, 0.0f, 5.0f, 9.5f, 0.0f, 0.0f, MissingCell(), 3.0f, 7.0f};
    Initialised run(Grid(3, 3, [](int r, int c) { return float(r * c); }, 1.0), {{"Include Channel", "1"}},
                    [&](Catchment &c) { c.WriteMap("channelldd.map", [&](int r, int col) { return in[r * 3 + col]; }); });
    for (size_t i = 0; i < in.size(); i++) {
        SCOPED_TRACE(i);
        // Compared by bits because the missing value is a NaN, which EXPECT_EQ on floats would
        // reject even when it is right.
        EXPECT_EQ(krztest::Bits(run.t.model.CH_M->data.cell(i)), krztest::Bits(out[i]));
    }
}

TEST(ModelInitialCalculations, ElevationWithoutMissingCellsAndTheCellCount)
{
    Initialised run(krztest::TiltedDem(), {});
    KRZModel &m = run.t.model;
    // Of the 375 cells, 373 are counted. The two corners checked next are the missing ones: DEMM
    // replaces them with the number -9999, whereas HILLSHADE keeps the missing marker.
    EXPECT_EQ(m.m_NCells, 25 * 15 - 2);
    EXPECT_EQ(run.At(m.DEMM, 0, 0), -9999.0f);
    EXPECT_EQ(run.At(m.DEMM, 24, 14), -9999.0f);
    EXPECT_FLOAT_EQ(run.At(m.DEMM, 3, 4), 200.0f - 6.0f + 2.0f);
    EXPECT_TRUE(IsMissing(run.At(m.HILLSHADE, 0, 0)));
}

TEST(ModelInitialCalculations, SoilHydraulics)
{
    const cTMap dem = Grid(3, 3, [](int, int) { return 10.0f; }, 1.0);
    // Writes uniform gravel and gives three cells of the top left their own texture, so that one
    // run covers the ordinary case, the clamp and the case without a finite result.
    auto soil = [](Catchment &c) {
        c.WriteMap("gravel.map", [](int, int) { return 5.0f; });
        // (0, 0) as the others, (0, 1) sand 0.9, (0, 2) sand 0.95, (1, 0) sand 1 without clay.
        c.WriteMap("sand.map", [](int r, int col) {
            return r == 0 && col == 1 ? 0.9f : r == 0 && col == 2 ? 0.95f : r == 1 && col == 0 ? 1.0f : 0.5f;
        });
        c.WriteMap("clay.map", [](int r, int col) { return r == 1 && col == 0 ? 0.0f : 0.2f; });
    };
    Initialised run(dem, {{"Include Hydrology", "1"}}, soil);
    KRZModel &m = run.t.model;
    // Sand 0.5, clay 0.2, organic matter 2 %, gravel 5 %, computed by hand.
    EXPECT_FLOAT_EQ(run.At(m.ORGANIC, 0, 0), 2.0f * 1.72f / 100.0f);
    EXPECT_FLOAT_EQ(run.At(m.GRAVEL, 0, 0), 0.05f);
    EXPECT_NEAR(run.At(m.KSAT_T, 0, 0), 2.22987603e-06, 1e-12);
    EXPECT_NEAR(run.At(m.THETAS, 0, 0), 0.505590352, 1e-6);
    EXPECT_NEAR(run.At(m.THETAR, 0, 0), 0.243730965, 1e-6);
    EXPECT_NEAR(run.At(m.KSAT_B, 0, 0), 2.27640098e-06, 1e-12);
    EXPECT_NEAR(run.At(m.SWR_A, 0, 0), 0.0158002591, 1e-8);
    EXPECT_NEAR(run.At(m.SWR_B, 0, 0), 5.41495307, 1e-5);
    // The expected value is 0.4 of the THETAS value above, about 0.2022, so a change to THETAS
    // moves this one too.
    EXPECT_NEAR(run.At(m.GW_S, 0, 0), 0.4 * 0.505590352, 1e-6);
    EXPECT_EQ(run.At(m.GW_US, 0, 0), 0.0f);
    // The first evaluation clamps sand to 0.9, the second takes 0.95 as it is.
    EXPECT_EQ(run.At(m.KSAT_T, 0, 2), run.At(m.KSAT_T, 0, 1));
    EXPECT_NE(run.At(m.THETAS, 0, 2), run.At(m.THETAS, 0, 1));
    // Sand 1 without clay has no wilting point of its own.
    for (cTMap *map : {m.THETAS, m.THETAR, m.KSAT_B, m.SWR_A, m.SWR_B, m.KSAT_T}) {
        EXPECT_TRUE(std::isfinite(run.At(map, 1, 0)));
    }
    // Only cell (1, 0) falls back to the clamped values, hence the count of 1. The whole list is
    // compared, so a further message from this run would fail the test as well.
    EXPECT_EQ(run.errors,
              QStringList{"Soil hydraulics: 1 cells of the maps Sand (" + run.catchment.Maps() + "sand.map) and Clay (" +
                          run.catchment.Maps() + "clay.map) give no finite value with their own sand and clay; the "
                                                 "values of the clamped evaluation are used there"});

    Initialised infiltration(dem, {{"Include Infiltration", "1"}});
    // 10 * 2.777778e-7 = 2.777778e-6. The cast brings the double product to float, the type
    // EXPECT_FLOAT_EQ compares.
    EXPECT_FLOAT_EQ(infiltration.At(infiltration.t.model.KSATTOPSIMPLE, 1, 1), float(10.0 * 2.777778e-7));
    EXPECT_TRUE(infiltration.errors.isEmpty());
}

TEST(ModelInitialCalculations, GrainSizes)
{
    Initialised run(Grid(3, 3, [](int, int) { return 10.0f; }, 1.0), {{"Include Hydrology", "1"}, {"Include Erosion", "1"}});
    // 900 / 26.5 gives about 33.96 for D50, and D90 is 2.5 times that, about 84.91.
    EXPECT_NEAR(run.At(run.t.model.D50, 1, 1), 900.0 / 26.5, 1e-3);
    EXPECT_NEAR(run.At(run.t.model.D90, 1, 1), 2.5 * 900.0 / 26.5, 1e-3);
}

TEST(ModelInitialCalculations, RainfallWithItsMultiplier)
{
    Initialised run(Grid(3, 3, [](int, int) { return 10.0f; }, 1.0), {{"Rainfall_cal_mult", "2"}});
    KRZModel &m = run.t.model;
    m.ModelRunLoadRain();
    EXPECT_EQ(m.m_Rain.m_Mult, 2.0f);
    // An ASSERT, because the lines below read element 1 and must not run on a shorter list.
    ASSERT_EQ(m.m_Rain.m_Data.size(), 2);
    EXPECT_EQ(m.m_Rain.m_Data.at(1).t, 1800.0f);
    EXPECT_EQ(m.m_Rain.m_Data.at(1).valuesf, QList<float>{20.0f});
    // A second load starts afresh.
    m.ModelRunLoadRain();
    // Rows appended to those of the first load would make 4.
    EXPECT_EQ(m.m_Rain.m_Data.size(), 2);
}

// Texture groups by name.
using krztest::Names;
using krztest::SortedNames;
// The groups are sets, and + forms their union. Objects in one source file are initialised from
// top to bottom, so ALL_OFF and SOLIDS must stay below the groups they are built from.
const Names BASIC = {"T_LOCR",   "T_LOCC",   "T_DEM",    "T_N",      "T_H",        "T_VX",         "T_VY",
                     "T_HN",     "T_VXN",    "T_VYN",    "T_UI",     "T_F_INFILACT", "T_F_INFILFLOWCUM",
                     "T_F_INFILPOT", "T_HFMax", "T_HSMax", "T_VFMax", "T_VSMax",    "T_HFMaxN",     "T_HSMaxN",
                     "T_VFMaxN", "T_VSMaxN", "T_DTREQ",  "T_QFX1",   "T_QFX2",     "T_QFY1",       "T_QFY2",
                     "T_QFCHX1", "T_QFCHX2", "T_QFCHIN", "T_QFOUT",  "T_QFOUTN"};
const Names CHANNEL = {"T_CHH", "T_CHHN", "T_CHWIDTH", "T_CHHEIGHT", "T_CHVX", "T_CHVXN", "T_CHMASK"};
const Names DISPLAY = {"TUI_H",  "TUI_UX", "TUI_UY",        "TUI_HALL", "TUI_VX",
                       "TUI_VY", "TUI_UI", "TUI_HILLSHADE", "TUI_DEM",  "TUI_HS"};
// What a run creates with no option set. T_HALL stands apart from DISPLAY because a run with
// limited memory drops both, but gets T_HALL back once particle solids are on.
const Names ALL_OFF = BASIC + CHANNEL + DISPLAY + Names{"T_HALL"};
const Names INFIL_OR_HYDROLOGY = {"T_INFIL", "T_GW_WFN", "T_THETAS"};
const Names HYDROLOGY = {"T_SCANOPY", "T_SSURFACE", "T_GW_US",       "T_GW_S",         "T_THETAR",   "T_SD",
                         "T_KSAT_T",  "T_KSAT_B",   "T_SWR_A",       "T_SWR_B",        "T_SMAX_CANOPY",
                         "T_SMAX_SURFACE", "T_SCANOPYN", "T_SSURFACEN", "T_GW_USN", "T_GW_SN"};
const Names STABILITY = {"T_COHESION", "T_IFA", "T_DENSITY_BOTTOM", "T_SF",   "T_PGA",
                         "T_SFFX",     "T_SFFY", "T_SFFXN",         "T_SFFYN"};
// Kept apart from FAILURE_SUMS since erosion and the loose material layer need these four textures
// too, without the sums.
const Names FAILURE_GEOMETRY = {"T_SFH", "T_SFC", "T_SDN", "T_DEMN"};
const Names FAILURE_SUMS = {"T_SFHCUM", "T_SFHCUMN"};
const Names SOLIDS_MOVING = {"T_HS",       "T_SDensity",   "T_SIfa",          "T_SRockSize",    "T_VSX",
                             "T_VSY",      "T_HSN",        "T_VSXN",          "T_VSYN",         "T_SDensityN",
                             "T_SIfaN",    "T_SRockSizeN", "T_CHHS",          "T_CHVS",         "T_CHHSN",
                             "T_CHVSN",    "T_CHSDensity", "T_CHSIfa",        "T_CHSRockSize",  "T_CHSDensityN",
                             "T_CHSIfaN",  "T_CHSRockSizeN"};
// The two outflow textures are separate because erosion with hydrology creates the moving solids
// without them.
const Names SOLIDS = SOLIDS_MOVING + Names{"T_QSOUT", "T_QSOUTN"};
const Names PARTICLE_SOLIDS = {"T_SCohesion", "T_SFLUIDH", "T_SFLUIDHADD", "T_SCohesionFrac", "T_SCohesionFracOld"};
const Names EROSION = {"T_HARDCOVER", "T_VEGCOVER", "T_VEGH",  "T_D50",    "T_D90",     "T_COH",
                       "T_CHCOH",     "T_Y",        "T_MD",    "T_MDN",    "T_MIFA",    "T_MROCKSIZE",
                       "T_MDENSITY",  "T_SED",      "T_CHSED", "T_DETTOT", "T_DEPTOT",  "T_ENTRAINMENTTOT",
                       "T_SEDN",      "T_CHSEDN",   "T_DETTOTN", "T_DEPTOTN", "T_ENTRAINMENTTOTN", "T_QSEDOUT",
                       "T_QSEDOUTN"};
const Names ENTRAINMENT = {"T_ENTRAINMENT", "T_ENTRAINMENTN", "T_ENTRAINMENTCH", "T_ENTRAINMENTCHN"};

TEST(ModelTextureList, WhichTexturesARunCreates)
{
    struct Row
    {
        const char *name;
        Set options;
        Names textures;
    };
    // Each row names the complete set for its options, so a texture too many fails as surely as
    // one too few. A new texture has to be added to the group of the option that creates it.
    const std::vector<Row> rows = {
        {"all off", {}, ALL_OFF},
        {"limited memory", {{"Limit Memory Usage", "1"}}, BASIC + CHANNEL + Names{"TUI_H"}},
        {"limited memory with particle solids",
         {{"Limit Memory Usage", "1"}, {"Use Material Point Method", "1"}, {"Include Initial Solids", "1"}},
         BASIC + CHANNEL + Names{"TUI_H", "T_HALL"} + SOLIDS + PARTICLE_SOLIDS},
        {"infiltration only", {{"Include Infiltration", "1"}}, ALL_OFF + INFIL_OR_HYDROLOGY + Names{"T_KSATTOPSIMPLE"}},
        {"hydrology, slope stability, failure, seismic",
         {{"Include Hydrology", "1"},
          {"Include Slope Stability", "1"},
          {"Include Slope Failure", "1"},
          {"Include Seismic Trigger", "1"}},
         ALL_OFF + INFIL_OR_HYDROLOGY + HYDROLOGY + STABILITY + FAILURE_GEOMETRY + FAILURE_SUMS + SOLIDS},
        {"erosion: the sediment kernels' entrainment textures",
         {{"Include Hydrology", "1"}, {"Include Erosion", "1"}},
         ALL_OFF + INFIL_OR_HYDROLOGY + HYDROLOGY + FAILURE_GEOMETRY + SOLIDS_MOVING + EROSION +
             Names{"T_ENTRAINMENT", "T_ENTRAINMENTCH"}},
        {"sediment without hydrology: the hydrology textures it binds",
         {{"Include Infiltration", "1"}, {"Include Initial Solids", "1"}, {"Include Loose Material Layer", "1"}},
         ALL_OFF + INFIL_OR_HYDROLOGY + Names{"T_KSATTOPSIMPLE"} + FAILURE_GEOMETRY + SOLIDS + EROSION + ENTRAINMENT +
             Names{"T_SD", "T_GW_US", "T_GW_S", "T_GW_USN", "T_GW_SN"}},
        {"slope failure without hydrology: the solids textures", {{"Include Slope Failure", "1"}}, ALL_OFF + SOLIDS},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Initialised run(krztest::TiltedDem(), row.options);
        KRZModel &m = run.t.model;
        const QList<ModelTexture> list = m.ModelRunTextureList();
        Names names;
        // Holds the addresses of the model's texture pointers. Two entries aimed at the same
        // pointer would collapse into one here, and the second texture would replace the first.
        QSet<OpenGLCLTexture **> members;
        for (const ModelTexture &t : list) {
            SCOPED_TRACE(t.name.toStdString());
            names.insert(t.name);
            members.insert(t.member);
            // Width is the number of columns and height the number of rows, so a swap of the two
            // shows on this 25 by 15 grid.
            EXPECT_EQ(t.width, 15);
            EXPECT_EQ(t.height, 25);
            const bool mapMade = t.map != nullptr;
            // A display texture is drawn into only when no map fills it: TUI_DEM and TUI_HILLSHADE
            // come from maps and therefore have no frame buffer.
            EXPECT_EQ(t.frameBuffer, t.name.startsWith("TUI_") && !mapMade);
            if (!mapMade) {
                // The prefix matches T_SCohesionFrac and T_SCohesionFracOld, which start at 1, but
                // not T_SCohesion, which starts at 0 like the others.
                EXPECT_EQ(t.fill, t.name.startsWith("T_SCohesionFrac") ? 1.0f : 0.0f);
            }
        }
        EXPECT_EQ(names.size(), list.size()) << "a texture listed twice";
        EXPECT_EQ(members.size(), list.size());
        EXPECT_EQ(SortedNames(names), SortedNames(row.textures));
    }
}

TEST(ModelTextureList, SourcesAndMembers)
{
    Initialised run(krztest::TiltedDem(), {{"Include Hydrology", "1"},
                                           {"Include Erosion", "1"},
                                           {"Include Initial Solids", "1"},
                                           {"Include Loose Material Layer", "1"},
                                           {"Include Initial Water", "1"}});
    KRZModel &m = run.t.model;
    QMap<QString, ModelTexture> byName;
    for (const ModelTexture &t : m.ModelRunTextureList()) {
        byName.insert(t.name, t);
    }
    struct Row
    {
        const char *texture;
        OpenGLCLTexture **member;
        cTMap *map;
        const char *mapName;
    };
    // T_GW_USN and T_MDN show that a written partner starts from the same map as the texture it
    // belongs to. T_VX stands for the textures without a map, which have a null pointer and an
    // empty name.
    for (const Row &row : {Row{"T_DEM", &m.T_DEM, m.DEMM, "DEMM"}, Row{"T_LOCR", &m.T_LOCR, m.LOC_R, "LOC_R"},
                           Row{"T_H", &m.T_H, m.INITIALHF, "INITIALHF"}, Row{"T_GW_USN", &m.T_GW_USN, m.GW_US, "GW_US"},
                           Row{"T_MDN", &m.T_MDN, m.MD, "MD"}, Row{"T_HS", &m.T_HS, m.INITIALHS, "INITIALHS"},
                           Row{"T_SDensity", &m.T_SDensity, m.INITIALD, "INITIALD"},
                           Row{"TUI_DEM", &m.TUI_DEM, m.DEMM, "DEMM"},
                           Row{"TUI_HILLSHADE", &m.TUI_HILLSHADE, m.HILLSHADE, "HILLSHADE"},
                           Row{"T_VX", &m.T_VX, nullptr, ""}}) {
        SCOPED_TRACE(row.texture);
        // Needed before value(), which would return a default ModelTexture for an unknown name and
        // blur the reason for the failure.
        ASSERT_TRUE(byName.contains(row.texture));
        const ModelTexture &t = byName.value(row.texture);
        EXPECT_EQ(t.member, row.member);
        EXPECT_EQ(t.map, row.map);
        EXPECT_EQ(t.mapName, QString(row.mapName));
    }
}

TEST(ModelTextureList, ATextureFromAMapTheRunDoesNotLoadIsRefused)
{
    // The same two options work in the table above together with infiltration. Alone they leave SD
    // unloaded, yet the load itself still succeeds; the refusal comes when the texture list is
    // made, as a thrown 1 and one message.
    Initialised run(krztest::TiltedDem(), {{"Include Initial Solids", "1"}, {"Include Loose Material Layer", "1"}});
    GetMessages();
    EXPECT_EQ(krztest::ThrownCode([&]() { run.t.model.ModelRunTextureList(); }), 1);
    EXPECT_EQ(krztest::MessageTexts(GetMessages(), 0),
              QStringList{"The texture T_SDN of this run would be made from the map SD, which the chosen processes do "
                          "not load"});
}

} // namespace
