/*
 * Loads the maps of small synthetic catchments into a model and checks what the model then holds
 * against the options it was given. The ModelLoading tests call Load on a ModelUnderTest, where -1
 * means success, and read the map members afterwards. The bad-input test instead runs the loading
 * steps on a StubModel through RequestStart, waits until it has stopped and compares the logged
 * errors. The log is shared, so a test that compares messages first calls GetMessages to empty it.
 */
#include <gtest/gtest.h>

#include "model/catchment.h"
#include "model/modeltest.h"
#include "support/messagelog.h"
#include "support/wait.h"

#include <QFileInfo>

namespace {

using krztest::Catchment;
using krztest::Grid;
using krztest::LoadedMaps;
using krztest::MissingCell;
using krztest::ModelUnderTest;

using krztest::Names;
using krztest::SortedNames;
using Set = krztest::OptionSet;

const Names ALWAYS = {"DEM",   "DEMM",     "MUI",      "MUIH",     "MUIUX",  "MUIUY",        "MUIHALL",
                      "MUIHS", "N",        "SLOPE",    "HILLSHADE", "RAIN",  "OUTLETS",      "LOC_R",
                      "LOC_C", "HF",       "Q",        "VFX",      "VFY",    "HS",           "VSX",
                      "VSY",   "VELF",     "VELS",     "SFrac",    "HFMax",  "HSMax",        "HTMax",
                      "VTMax", "VFMax",    "VSMax",    "SFracMax", "FLOWTIMING", "FLOWDURATION", "DTREQ",
                      "QFOUT"};
// These three are filled with the channel off as well; the channels row adds its own flow maps to
// them.
const Names NO_CHANNEL = {"CH_M", "CH_WIDTH", "CH_HEIGHT"};
// Expected with infiltration as well as with hydrology. Infiltration alone adds KSATTOPSIMPLE to
// them, hydrology the list below instead.
const Names SOIL = {"CLAY",  "SAND",   "GRAVEL", "ORGANIC",    "DENSITY",        "BUILDING",       "SD",
                    "GW_US", "THETAS", "KSAT_T", "INFIL",      "INFILTOTAL",     "SURFACESTORAGE", "CANOPYSTORAGE",
                    "EVAPOTRANSPIRATION"};
const Names HYDROLOGY = {"SMAX_CANOPY", "SMAX_SURFACE", "GW_S", "THETAR", "KSAT_B", "SWR_A", "SWR_B"};


// Every map of a switch set is read or made, every other map member stays null; DestroyMaps
// then frees them all.
TEST(ModelLoading, EachSwitchSetLoadsExactlyItsMaps)
{
    struct Row
    {
        const char *name;
        Set options;
        Names maps;
    };
    const std::vector<Row> rows = {
        {"flow only", {}, ALWAYS + NO_CHANNEL},
        {"infiltration only", {{"Include Infiltration", "1"}}, ALWAYS + NO_CHANNEL + SOIL + Names{"KSATTOPSIMPLE"}},
        {"hydrology", {{"Include Hydrology", "1"}}, ALWAYS + NO_CHANNEL + SOIL + HYDROLOGY},
        {"hydrology, slope stability, failure, seismic",
         {{"Include Hydrology", "1"},
          {"Include Slope Stability", "1"},
          {"Include Slope Failure", "1"},
          {"Include Seismic Trigger", "1"}},
         ALWAYS + NO_CHANNEL + SOIL + HYDROLOGY +
             Names{"COHESION", "IFA", "DENSITY_BOTTOM", "ROCKSIZE", "QSOUT", "SF", "SFMIN", "SFC", "PGA",
                   "SLOPEFAILURETEMP", "SLOPEFAILURE", "SLOPEFAILURETOTAL"}},
        {"initial solids, loose material, hydrology",
         {{"Include Initial Solids", "1"}, {"Include Loose Material Layer", "1"}, {"Include Hydrology", "1"}},
         ALWAYS + NO_CHANNEL + SOIL + HYDROLOGY +
             Names{"D50", "D90", "Y", "HARDCOVER", "VEGCOVER", "VEGH", "COH", "CHCOH", "MIFA", "MROCKSIZE",
                   "MDENSITY", "MD", "MDN", "INITIALHS", "INITIALIFA", "INITIALRS", "INITIALD", "INITIALCOH",
                   "QSOUT"}},
        {"channels",
         {{"Include Channel", "1"}},
         ALWAYS + NO_CHANNEL + Names{"QCH", "CHHF", "CHVFX", "CHHS", "CHVSX"}},
        {"initial water, groundwater, total height and velocity series",
         {{"Include Initial Water", "1"},
          {"Include GroundWater Flow", "1"},
          {"Output timeseries of HT (total height)", "1"},
          {"Output timeseries of HT (total averaged velocity)", "1"}},
         ALWAYS + NO_CHANNEL + Names{"INITIALHF", "INITIALHFPART", "GWOUT", "HT", "VT"}},
    };
    Catchment catchment;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ModelUnderTest t;
        ASSERT_EQ(t.Load(catchment.Options(row.options)), -1);
        // Comparing the full sorted lists makes a map too many fail just as a missing one does,
        // and leaves the order of loading free.
        EXPECT_EQ(SortedNames(LoadedMaps(t.model)), SortedNames(row.maps));
        EXPECT_EQ(t.model.FinishResult.Dir_Maps, catchment.Maps());
        EXPECT_EQ(t.model.FinishResult.Dir_Time, catchment.Time());
        EXPECT_EQ(t.model.FinishResult.Dir_Output, catchment.Res());
        t.model.DestroyMaps();
        // A second call finds nothing left to free.
        t.model.DestroyMaps();
        EXPECT_TRUE(t.model.m_MapList.isEmpty());
        EXPECT_TRUE(LoadedMaps(t.model).isEmpty());
        // The grid state is cleared with the maps: no pointer to the base map is left and the mask
        // box is back at its unset value of -1.
        EXPECT_EQ(t.model.m_BaseMap, nullptr);
        EXPECT_EQ(t.model.m_MaskRMin, -1);
    }
}

TEST(ModelLoading, CalibrationMultipliersAndUnitFactors)
{
    Catchment catchment;
    // One missing Manning cell, which no factor may change.
    catchment.WriteMap("n.map", [](int r, int c) { return r == 5 && c == 5 ? MissingCell() : 0.05f; });
    struct Row
    {
        const char *name;
        Set options;
        float manning;
        QString message;
    };
    // A multiplier that cannot be read leaves the map at 0.05, as a factor of 1 would, and logs an
    // error; loading still succeeds with -1.
    const std::vector<Row> rows = {
        {"no multiplier", {}, 0.05f, ""},
        {"multiplier 2", {{"Manning_cal_mult", "2"}}, 0.1f, ""},
        {"multiplier that is no number", {{"Manning_cal_mult", "x"}}, 0.05f,
         "Could not read value for parameter Manning : Manning_cal_mult=x"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        krztest::EnsureLog();
        // Empties the log, so that the errors read below come from this row alone.
        GetMessages();
        ModelUnderTest t;
        ASSERT_EQ(t.Load(catchment.Options(row.options)), -1);
        const cTMap &n = *t.model.N;
        // A missing cell is a NaN with all bits set, and a NaN compares unequal to itself, so the
        // bits are compared. A factor of 2 must leave them as they are.
        EXPECT_EQ(krztest::Bits(n.data.cell(5, 5)), 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(n.data.cell(5, 6), row.manning);
        EXPECT_FLOAT_EQ(n.data.cell(0, 0), row.manning);
        const QStringList errors = krztest::MessageTexts(GetMessages(), 0);
        EXPECT_EQ(errors, row.message.isEmpty() ? QStringList() : QStringList{row.message});
    }

    ModelUnderTest t;
    ASSERT_EQ(t.Load(catchment.Options(
                  {{"Include Slope Stability", "1"}, {"Include Hydrology", "1"}, {"Cohesion Bottom_cal_mult", "2"}})),
              -1);
    // The map value 5 is multiplied by the unit factor 1000 and by the multiplier 2, which gives
    // 10000. IFA below stays at 0.6, since the multiplier is for the cohesion map.
    EXPECT_FLOAT_EQ(t.model.COHESION->data.cell(3, 3), 5.0f * 1000.0f * 2.0f);
    EXPECT_FLOAT_EQ(t.model.IFA->data.cell(3, 3), 0.6f);
}

TEST(ModelLoading, SubsectionsCutEveryMapToTheMaskBox)
{
    Catchment catchment;
    ModelUnderTest t;
    // Mask value 3 covers rows 10 to 19 and columns 5 to 9 of the 25 by 15 catchment, so each
    // loaded map must shrink to 10 by 5 cells.
    ASSERT_EQ(t.Load(catchment.Options({{"Simulate Subsection", "1"},
                                        {"SubSection Value", "3"},
                                        {"Include Channel", "1"},
                                        {"Include Hydrology", "1"}})),
              -1);
    // Checked first because the loop below skips null members, and the last two checks read this
    // map through the pointer.
    ASSERT_NE(t.model.CH_M, nullptr);
    for (const auto &m : t.model.MapMembers()) {
        const cTMap *map = *m.second;
        if (map == nullptr) {
            continue;
        }
        SCOPED_TRACE(m.first.toStdString());
        EXPECT_EQ(map->nrRows(), 10);
        EXPECT_EQ(map->nrCols(), 5);
        // With cells of 10 the cut moves the origin: 10 rows take the north edge from 1000 to 900,
        // and 5 columns take the west edge from 500 to 550.
        EXPECT_DOUBLE_EQ(map->north(), 1000.0 - 10 * 10.0);
        EXPECT_DOUBLE_EQ(map->west(), 500.0 + 5 * 10.0);
    }
    EXPECT_EQ(t.model.m_BaseWidth, 5);
    EXPECT_EQ(t.model.m_BaseHeight, 10);
    EXPECT_FLOAT_EQ(t.model.DEM->data.cell(0, 0), catchment.Dem().data.cell(10, 5));
    EXPECT_FLOAT_EQ(t.model.DEMM->data.cell(9, 4), catchment.Dem().data.cell(19, 9));
    // The channel in column 7 of the catchment is column 2 of the cut, its cells drain south.
    EXPECT_FLOAT_EQ(t.model.CH_M->data.cell(0, 2), 2.0f);
    EXPECT_EQ(krztest::Bits(t.model.CH_M->data.cell(0, 1)), 0xFFFFFFFFu);
}

TEST(ModelLoading, MaskValuesRoundToTheNearestIndex)
{
    Catchment catchment;
    // One cell, row 3 and column 4, holds 2.6 and the rest -0.7, so that neither value equals an
    // index exactly.
    catchment.WriteMap("mask.map", [](int r, int c) { return r == 3 && c == 4 ? 2.6f : -0.7f; });
    struct Row
    {
        const char *name;
        int index;
        int rows, cols;
        double north, west;
    };
    // The box is the smallest rectangle around the cells that match. For 3 that is one cell, with
    // its north edge at 970 and its west edge at 540; for 0 it spans the full 25 by 15 grid and
    // takes in the cell of 2.6 too.
    const std::vector<Row> rows = {
        {"the one cell of 2.6 counts for 3", 3, 1, 1, 1000.0 - 30.0, 500.0 + 40.0},
        {"cells of -0.7 count for 0", 0, 25, 15, 1000.0, 500.0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ModelUnderTest t;
        ASSERT_EQ(t.Load(catchment.Options({{"Simulate Subsection", "1"}, {"SubSection Value", QString::number(row.index)}})),
                  -1);
        EXPECT_TRUE(t.model.m_MaskMapSet);
        EXPECT_EQ(t.model.N->nrRows(), row.rows);
        EXPECT_EQ(t.model.N->nrCols(), row.cols);
        EXPECT_DOUBLE_EQ(t.model.N->north(), row.north);
        EXPECT_DOUBLE_EQ(t.model.N->west(), row.west);
    }

    krztest::EnsureLog();
    GetMessages();
    ModelUnderTest t;
    // No cell counts for 7, so Load returns 1 in place of -1 and the log names the index asked
    // for.
    EXPECT_EQ(t.Load(catchment.Options({{"Simulate Subsection", "1"}, {"SubSection Value", "7"}})), 1);
    EXPECT_EQ(krztest::MessageTexts(GetMessages(), 0),
              QStringList{"ERROR: Subsection for simulation can not be found (index = 7)"});
}

TEST(ModelLoading, ParticleSplitMovesInitialWaterOnlyUnderSolids)
{
    Catchment catchment;
    // Rows 0 to 4 hold 2 of solids. The two single cells lie on either side of the smallest depth
    // that counts as solids: 1e-8 leaves the water in place and 1e-6 moves it.
    catchment.WriteMap("initialsh.map", [](int r, int c) {
        if (r == 6 && c == 6) {
            return 1e-8f;
        }
        if (r == 7 && c == 7) {
            return 1e-6f;
        }
        return r < 5 ? 2.0f : 0.0f;
    });
    ModelUnderTest t;
    ASSERT_EQ(t.Load(catchment.Options({{"Include Initial Solids", "1"},
                                        {"Use Material Point Method", "1"},
                                        {"Include Initial Water", "1"}})),
              -1);
    const cTMap &hf = *t.model.INITIALHF;
    const cTMap &part = *t.model.INITIALHFPART;
    struct Cell
    {
        int r, c;
        float hf, part;
    };
    // The initial water of 0.5 goes whole into one of the two maps and the other gets 0, so their
    // sum stays 0.5: under solids it is in INITIALHFPART, elsewhere in INITIALHF.
    for (const Cell &cell : {Cell{2, 2, 0.0f, 0.5f}, Cell{6, 6, 0.5f, 0.0f}, Cell{7, 7, 0.0f, 0.5f},
                             Cell{10, 3, 0.5f, 0.0f}}) {
        SCOPED_TRACE(std::to_string(cell.r) + "," + std::to_string(cell.c));
        EXPECT_FLOAT_EQ(hf.data.cell(cell.r, cell.c), cell.hf);
        EXPECT_FLOAT_EQ(part.data.cell(cell.r, cell.c), cell.part);
    }
    // The solids map gives 2 in this corner cell as well, yet the result has to stay missing and
    // must not become 0 or 0.5.
    EXPECT_EQ(krztest::Bits(part.data.cell(0, 0)), 0xFFFFFFFFu);
}

TEST(ModelLoading, ConstantMapsFollowTheBaseMap)
{
    Catchment catchment;
    krztest::WriteGeoTiffDem(catchment, "dem.tif");

    struct Row
    {
        const char *name;
        QString dem;
        int cells;
    };
    // The grid has 375 cells; two are missing in the first elevation map and three in the second,
    // which leaves 373 and 372 valid ones.
    for (const Row &row : {Row{"PCRaster DEM", "dem.map", 25 * 15 - 2}, Row{"GeoTIFF DEM with NaN no-data", "dem.tif", 25 * 15 - 3}}) {
        SCOPED_TRACE(row.name);
        ModelUnderTest t;
        ASSERT_EQ(t.Load(catchment.Options({{"DEM", row.dem}, {"Include Slope Stability", "1"}, {"Include Hydrology", "1"}})),
                  -1);
        KRZModel &m = t.model;
        cTMap *zero = m.GetMap(0.0f);
        int valid = 0;
        for (size_t i = 0; i < m.DEM->data.nr_cells(); i++) {
            const bool missing = m.DEM->data.is_mv(i);
            valid += missing ? 0 : 1;
            // A constant map takes over the missing cells of the elevation map instead of holding
            // its value everywhere, so the valid cells are the same set in both.
            EXPECT_EQ(zero->data.is_mv(i), missing);
            EXPECT_EQ(m.SFMIN->data.is_mv(i), missing);
            if (!missing) {
                EXPECT_EQ(zero->data.cell(i), 0.0f);
                EXPECT_EQ(m.SFMIN->data.cell(i), 1000.0f);
            }
        }
        EXPECT_EQ(valid, row.cells);
        EXPECT_EQ(zero->_projection, m.DEM->_projection);
        EXPECT_EQ(m.SFMIN->_projection, m.DEM->_projection);
        EXPECT_EQ(zero->nrRows(), 25);
        EXPECT_DOUBLE_EQ(zero->north(), 1000.0);
        EXPECT_DOUBLE_EQ(zero->cellSizeY(), m.DEM->cellSizeY());
        if (row.dem.endsWith(".tif")) {
            EXPECT_TRUE(gdaltest::SameCRS(zero->_projection, 32631));
        }
        // The cell count comes with the initial calculations.
        m.InitialCalculations();
        EXPECT_EQ(m.m_NCells, row.cells);
    }
}

TEST(ModelLoading, FolderOptionsWithoutATrailingSeparator)
{
    Catchment catchment;
    QString maps = catchment.Maps();
    // Takes off the closing slash; since the folder exists, the model has to put it back, or the
    // map names would run into the folder name.
    maps.chop(1);
    ModelUnderTest t;
    ASSERT_EQ(t.Load(catchment.Options({{"Map Directory", maps}})), -1);
    EXPECT_EQ(t.model.m_Dir_Maps, catchment.Maps());
    EXPECT_EQ(t.model.N->mapName(), catchment.Maps() + "n.map");
    EXPECT_FLOAT_EQ(t.model.N->data.cell(1, 1), 0.05f);
    // A text that names no folder is a prefix of the file names, as it stands.
    ModelUnderTest prefix;
    // The folder in front of run1_ exists, so the load succeeds; the row with the folder nothere
    // in the bad-input test shows the other outcome.
    EXPECT_EQ(prefix.Load(catchment.Options({{"Output Directory", catchment.Res() + "run1_"}})), -1);
    EXPECT_EQ(prefix.model.m_Dir_Res, catchment.Res() + "run1_");
}

TEST(ModelLoading, ReportIntervalsBelowOneBecomeOne)
{
    Catchment catchment;
    struct Row
    {
        const char *value;
        int every;
    };
    // 0 and -3 give no usable interval and are raised to 1, while 5 passes unchanged; both report
    // options follow the same rule.
    for (const Row &row : {Row{"0", 1}, Row{"-3", 1}, Row{"5", 5}}) {
        SCOPED_TRACE(row.value);
        ModelUnderTest t;
        ASSERT_EQ(t.Load(catchment.Options({{"Report every", row.value}, {"Report particles every", row.value}})), -1);
        EXPECT_EQ(t.model.m_DoOutputTimeseriesEvery, row.every);
        EXPECT_EQ(t.model.m_DoOutputParticleTimeseriesEvery, row.every);
    }
}

// Bad input ends the run with its message, the model's error stop and no map left.
class ModelBadInput : public ::testing::Test
{
protected:
    void SetUp() override { krztest::EnsureLog(); }
};

TEST_F(ModelBadInput, EndsTheRunWithAMessageNamingTheInput)
{
    // options and message are functions of the catchment because its folders are known only once a
    // row has built it; prepare may be null when the files need no change.
    struct Row
    {
        const char *name;
        std::function<void(Catchment &)> prepare;
        std::function<Set(const Catchment &)> options;
        std::function<QString(const Catchment &)> message;
    };
    const QString demGrid = "25 rows x 15 columns, north 1000, west 500, cell size 10 x -10";
    const std::vector<Row> rows = {
        {"a missing map file", nullptr, [](const Catchment &) { return Set{{"Manning", "nothere.map"}}; },
         [](const Catchment &c) { return "Map " + c.Maps() + "nothere.map cannot be opened."; }},
        {"a Manning map of 24 rows",
         [](Catchment &c) { c.WriteGrid("n.map", Grid(24, 15, [](int, int) { return 0.05f; })); },
         [](const Catchment &) { return Set{}; },
         [demGrid](const Catchment &c) {
             return "Map " + c.Maps() + "n.map (24 rows x 15 columns, north 1000, west 500, cell size 10 x -10) "
                    "does not lie on the grid of the elevation map " + c.Maps() + "dem.map (" + demGrid + ")";
         }},
        {"a Manning map shifted by a cell",
         [](Catchment &c) { c.WriteGrid("n.map", Grid(25, 15, [](int, int) { return 0.05f; }, 10.0, 1000.0, 510.0)); },
         [](const Catchment &) { return Set{}; },
         [demGrid](const Catchment &c) {
             // The size is right here and just the west edge differs, 510 against 500: the grid
             // check covers the position as well as the rows and columns.
             return "Map " + c.Maps() + "n.map (25 rows x 15 columns, north 1000, west 510, cell size 10 x -10) "
                    "does not lie on the grid of the elevation map " + c.Maps() + "dem.map (" + demGrid + ")";
         }},
        {"a mask of another size",
         [](Catchment &c) { c.WriteGrid("mask.map", Grid(25, 14, [](int, int) { return 3.0f; })); },
         [](const Catchment &) { return Set{{"Simulate Subsection", "1"}, {"SubSection Value", "3"}}; },
         [demGrid](const Catchment &c) {
             return "Mask map " + c.Maps() + "mask.map (25 rows x 14 columns, north 1000, west 500, cell size 10 x -10) "
                    "does not lie on the grid of the elevation map " + c.Maps() + "dem.map (" + demGrid + ")";
         }},
        {"a DEM without a valid cell",
         [](Catchment &c) { c.WriteMap("empty.map", [](int, int) { return MissingCell(); }); },
         [](const Catchment &) { return Set{{"DEM", "empty.map"}}; },
         [](const Catchment &c) { return "Elevation map " + c.Maps() + "empty.map has no valid cell"; }},
        {"a DEM without a valid cell inside the subsection",
         [](Catchment &c) {
             // The hole is exactly the box of mask value 3, rows 10 to 19 and columns 5 to 9. The
             // elevation map as a whole has valid cells, so it fails only once it is cut to the
             // box.
             c.WriteMap("holed.map", [](int r, int col) {
                 return r >= 10 && r <= 19 && col >= 5 && col <= 9 ? MissingCell() : 100.0f;
             });
         },
         [](const Catchment &) { return Set{{"DEM", "holed.map"}, {"Simulate Subsection", "1"}, {"SubSection Value", "3"}}; },
         [](const Catchment &c) { return "Elevation map " + c.Maps() + "holed.map has no valid cell inside the subsection"; }},
        {"a map option without a file", nullptr, [](const Catchment &) { return Set{{"Manning", ""}}; },
         [](const Catchment &) { return QString("No file is given for the map option Manning"); }},
        {"a missing rainfall file", nullptr, [](const Catchment &) { return Set{{"Rainfall", "none"}}; },
         [](const Catchment &c) { return "Error in time series file " + c.Time() + "none: the file does not exist"; }},
        {"a rainfall file with a map record",
         [](Catchment &c) { Catchment::WriteText(c.Time() + "rain", "rain\n2\ntime\nrain\n0 10\n30 rainmap\n"); },
         [](const Catchment &) { return Set{}; },
         [](const Catchment &c) {
             // The record 0 10 gives an intensity and is accepted; the one at 30 names a map, and
             // that stops the run.
             return "Rainfall file " + c.Time() +
                    "rain names the map rainmap at 30 min; the model needs a rainfall intensity in every record";
         }},
        {"an output folder that does not exist", nullptr,
         [](const Catchment &c) { return Set{{"Output Directory", c.Root() + "nothere/"}}; },
         [](const Catchment &c) {
             return "Output folder " + c.Root() + "nothere does not exist (Output Directory: " + c.Root() + "nothere/)";
         }},
        {"initial solids and loose material without infiltration or hydrology", nullptr,
         [](const Catchment &) { return Set{{"Include Initial Solids", "1"}, {"Include Loose Material Layer", "1"}}; },
         [](const Catchment &) {
             // SD comes with infiltration or hydrology, as the SOIL list shows, so the maps load
             // without complaint and the run stops when the texture list is made.
             return QString("The texture T_SDN of this run would be made from the map SD, which the chosen processes "
                            "do not load");
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row has its own catchment, since prepare overwrites files that another row relies
        // on.
        Catchment catchment;
        if (row.prepare) {
            row.prepare(catchment);
        }
        OpenGLCLManager manager;
        ParameterManager parameters;
        krztest::StubModel model(&manager, &parameters);
        // The set-up steps this issue builds, in the order the time loop runs them.
        model.body = [](krztest::StubModel &m) {
            m.ModelRunLoadData();
            m.InitialCalculations();
            m.ModelRunLoadRain();
            m.ModelRunTextureList();
        };
        GetMessages();
        {
            krztest::RenderPump pump(&manager, &model);
            model.RequestStart(catchment.Options(row.options(catchment)));
            ASSERT_TRUE(krztest::WaitUntil([&]() { return model.stopped >= 1; }, 20000));
        }
        model.Destroy();
        EXPECT_TRUE(model.lastError);
        const QStringList errors = krztest::MessageTexts(GetMessages(), 0);
        const QString expected = row.message(catchment);
        // Other errors may be logged too, so the expected one only has to be among them; the
        // closing message of the model has to be the last.
        EXPECT_TRUE(errors.contains(expected)) << expected.toStdString() << krztest::Joined(errors);
        EXPECT_EQ(errors.last(), "KELVAROZ ERROR, QUITTING MODEL!");
        // Maps read before the failing step must be freed as well, with no member left pointing at
        // one.
        EXPECT_TRUE(model.m_MapList.isEmpty());
        EXPECT_TRUE(LoadedMaps(model).isEmpty());
        EXPECT_EQ(model.m_BaseMap, nullptr);
        EXPECT_EQ(model.m_MaskMap, nullptr);
    }
}

} // namespace
