/*
 * Checks what a model reports: the maps, map series, shapefiles and text files in its output
 * folder, and the totals and series kept for the interface. Tests built on Reporting load a run
 * without starting its time loop, overwrite maps in memory and then trigger single steps. A step
 * first updates the interface data, then starts the report thread and joins it; output may be read
 * only after that join. The last test instead sends a stub model through a requested run, to
 * follow a write failure from the report thread to the end of the run.
 */
#include <gtest/gtest.h>

#include "io/gdal/iogdalshape.h"
#include "model/catchment.h"
#include "model/modeltest.h"
#include "openglcl/textures/openglclbuffer.h"
#include "spatial/geo/shapes/shapefile.h"
#include "spatial/geometry/feature.h"
#include "spatial/geometry/point.h"
#include "support/messagelog.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gdal_priv.h>

#include <cmath>
#include <cstring>

namespace {

using krztest::Catchment;
using krztest::MissingCell;
using krztest::ModelUnderTest;

using Set = krztest::OptionSet;
using krztest::Names;
using krztest::SortedNames;

// The files of the output folder.
Names OutputFiles(const Catchment &c)
{
    // Directories are listed along with files, so a stray folder in the output also breaks an
    // exact comparison of names.
    const QStringList files = QDir(c.Res()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    return Names(files.begin(), files.end());
}

QStringList Lines(const QString &path)
{
    QString text = QString::fromUtf8(gdaltest::ReadAll(path));
    QStringList lines = text.split('\n');
    // A final line break makes split return one empty string at the end, which is dropped: "a\n"
    // gives one line. Only one is removed, so a blank last line still counts, and an empty file
    // gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

void Fill(cTMap *map, const krztest::CellValue &value)
{
    for (int r = 0; r < map->nrRows(); r++) {
        for (int c = 0; c < map->nrCols(); c++) {
            // Missing cells are left alone, so the map keeps its outline and `value` is called
            // only for cells with data.
            if (!KRZIsMissingValue(map->data.cell(r, c))) {
                map->data.cell(r, c) = value(r, c);
            }
        }
    }
}

void FillAll(cTMap *map, float value)
{
    Fill(map, [value](int, int) { return value; });
}

// A loaded run whose reports the test drives, step by step, as the time loop does.
struct Reporting
{
    // Without a shared catchment the run creates its own. Tests that load several runs in the same
    // folder, or prepare the folder before loading, pass theirs in, and it must outlive this
    // object.
    explicit Reporting(const Set &options, Catchment *shared = nullptr) : own(shared ? nullptr : new Catchment()),
                                                                          catchment(shared ? *shared : *own)
    {
        krztest::EnsureLog();
        // A successful load returns -1. The messages it produced are then fetched and dropped, so
        // a test that looks at messages later sees only those from reporting.
        EXPECT_EQ(t.Load(catchment.Options(options)), -1);
        GetMessages();
    }
    // The step's interface report, then its report thread, joined.
    void Report(int step, float time)
    {
        KRZModel &m = t.model;
        // The step is set first because the reports take their file names and intervals from it.
        // Joining before the return means that the files are complete and the maps may be changed
        // again for the next step.
        m.m_Step = step;
        m.ReportOutputToInterface(time);
        m.ModelRunStartReport();
        m.ModelRunJoinReport();
    }

    // Declared first because `catchment` may refer to it. Members are destroyed in reverse order,
    // so the model in `t` goes before the catchment it was loaded from.
    std::unique_ptr<Catchment> own;
    Catchment &catchment;
    ModelUnderTest t;
};

const Names FLOW_FINALS = {"hffinal", "vffinal", "hfmax", "vfmax"};
// Built from FLOW_FINALS, which must stay above it, as globals within one source file are
// initialised from top to bottom. Together they make nineteen names.
const Names ALL_FINALS = FLOW_FINALS + Names{"infiltotal", "surfstor", "canstor", "chhffinal", "chvffinal",
                                             "hsfinal",    "vsfinal",  "hsmax",   "vsmax",     "sfracmax",
                                             "chhsfinal",  "chvsfinal", "safetyfactor", "safetyfactorc",
                                             "slopefailure"};

TEST(ModelReportToDisk, FinalMapsReadBackCellForCell)
{
    Catchment catchment;
    krztest::WriteGeoTiffDem(catchment, "dem.tif");
    // The infiltration option is not set here, yet the rows using this set expect infiltotal as
    // well: hydrology is enough to bring that map in.
    const Set everything = {{"Include Hydrology", "1"},       {"Include Slope Stability", "1"},
                            {"Include Slope Failure", "1"},   {"Include Channel", "1"},
                            {"Include Initial Solids", "1"}};
    struct Row
    {
        const char *name;
        Set options;
        Names finals;
        QString ext;
    };
    const std::vector<Row> rows = {
        {"flow only", {}, FLOW_FINALS, ".map"},
        {"infiltration", {{"Include Infiltration", "1"}}, FLOW_FINALS + Names{"infiltotal"}, ".map"},
        {"every process", everything, ALL_FINALS, ".map"},
        {"every process as GeoTIFF from a GeoTIFF DEM", everything + Set{{"Output GeoTIFF format", "1"}, {"DEM", "dem.tif"}},
         ALL_FINALS, ".tif"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one catchment, so the folder is emptied and created again for each. Files
        // left by an earlier row would otherwise show up in the exact listing below.
        QDir(catchment.Res()).removeRecursively();
        QDir().mkpath(catchment.Res());
        Reporting run(row.options, &catchment);
        KRZModel &m = run.t.model;
        // The map pointers belong to the run just loaded, so the table is built anew for each row.
        // A process that is switched off may have no map; only the names in row.finals are
        // required to have one.
        const QMap<QString, cTMap *> maps = {
            {"hffinal", m.HF},       {"vffinal", m.VELF},   {"hfmax", m.HFMax},        {"vfmax", m.VFMax},
            {"infiltotal", m.INFILTOTAL}, {"surfstor", m.SURFACESTORAGE}, {"canstor", m.CANOPYSTORAGE},
            {"chhffinal", m.CHHF},   {"chvffinal", m.CHVFX}, {"hsfinal", m.HS},        {"vsfinal", m.VELS},
            {"hsmax", m.HSMax},      {"vsmax", m.VSMax},    {"sfracmax", m.SFracMax},  {"chhsfinal", m.CHHS},
            {"chvsfinal", m.CHVSX},  {"safetyfactor", m.SFMIN}, {"safetyfactorc", m.SFC},
            {"slopefailure", m.SLOPEFAILURETOTAL}};
        int k = 0;
        for (const QString &name : row.finals) {
            cTMap *map = maps.value(name);
            ASSERT_NE(map, nullptr) << name.toStdString();
            // The base rises by one per map, so maps written under each other's names do not pass.
            // In the first map, cell (2, 3) gets 1 + 0.02 - 1.5 = -0.48, which also shows swapped
            // rows and columns.
            const float base = float(++k);
            Fill(map, [base](int r, int c) { return base + 0.01f * r - 0.5f * c; });
            // Adds a missing cell at a chosen place, so the round trip has to preserve the marker
            // as well as the numbers.
            map->data.set_mv(5, 5);
        }
        run.Report(0, 0.0f);
        // The two text files are expected in every row, whatever the options. The comparison is
        // exact, so a map from a process that is switched off counts as an error.
        Names expected = {"hydro.csv", "tot.txt"};
        for (const QString &name : row.finals) {
            expected.insert(name + row.ext);
        }
        EXPECT_EQ(SortedNames(OutputFiles(catchment)), SortedNames(expected));
        for (const QString &name : row.finals) {
            SCOPED_TRACE(name.toStdString());
            const cTMap back = readRaster(catchment.Res() + name + row.ext);
            // Bit patterns are compared, which allows no rounding and includes the missing cells.
            // The reference is the map in memory after the report, so what the report itself adds
            // to a map is covered too.
            EXPECT_EQ(gdaltest::CellBits(back), gdaltest::CellBits(*maps.value(name)));
            if (row.ext == ".tif") {
                EXPECT_TRUE(gdaltest::SameCRS(back._projection, 32631));
            }
        }
        // The result names are checked for all nineteen maps in each row, including those whose
        // process is off. The flow-only run still names hsfinal.map although it writes no such
        // file.
        const AS_MODELRESULT &f = m.FinishResult;
        const QList<QPair<QString, QString>> names = {
            {f.Name_HFFINAL, "hffinal"},       {f.Name_VELFFINAL, "vffinal"},   {f.Name_HFMAX, "hfmax"},
            {f.Name_VFMAX, "vfmax"},           {f.Name_INFIL, "infiltotal"},    {f.Name_SURFACESTORAGE, "surfstor"},
            {f.Name_CANOPYSTORAGE, "canstor"}, {f.Name_CHHFFINAL, "chhffinal"}, {f.Name_CHVELFFINAL, "chvffinal"},
            {f.Name_HSFINAL, "hsfinal"},       {f.Name_VELSFINAL, "vsfinal"},   {f.Name_HSMAX, "hsmax"},
            {f.Name_VSMAX, "vsmax"},           {f.Name_SFracMax, "sfracmax"},   {f.Name_CHHSFINAL, "chhsfinal"},
            {f.Name_CHVELSFINAL, "chvsfinal"}, {f.Name_SF, "safetyfactor"},     {f.Name_SFC, "safetyfactorc"},
            {f.Name_FAILURE, "slopefailure"}};
        for (const auto &n : names) {
            EXPECT_EQ(n.first, n.second + row.ext);
        }
    }
}

TEST(ModelReportToDisk, MapSeriesAtTheirSteps)
{
    for (const bool tiff : {false, true}) {
        SCOPED_TRACE(tiff ? "GeoTIFF" : "PCRaster");
        Reporting run({{"Output timeseries", "1"},
                       {"Report every", "5"},
                       {"Output timeseries of H", "1"},
                       {"Output timeseries of HT (total height)", "1"},
                       {"Output timeseries of HT (total averaged velocity)", "1"},
                       {"Output GeoTIFF format", tiff ? "1" : "0"}});
        KRZModel &m = run.t.model;
        FillAll(m.HS, 0.25f);
        FillAll(m.VELS, 2.0f);
        FillAll(m.VELF, 3.0f);
        // Eleven steps are reported but only 0, 5 and 10 match the interval of five. The fluid
        // height is the step plus one, so a file shows which step it was taken from.
        for (int step = 0; step <= 10; step++) {
            FillAll(m.HF, float(step) + 1.0f);
            run.Report(step, 60.0f * step);
        }
        Names series;
        for (const QString &f : OutputFiles(run.catchment)) {
            // The digit in the prefix separates the series from the final maps: "hf0" matches
            // hf000000.005 but not hffinal.
            if (f.startsWith("hf0") || f.startsWith("ht0") || f.startsWith("vt0")) {
                series.insert(f);
            }
        }
        EXPECT_EQ(SortedNames(series), SortedNames({"hf000000.000", "hf000000.005", "hf000000.010", "ht000000.000", "ht000000.005",
                                          "ht000000.010", "vt000000.000", "vt000000.005", "vt000000.010"}));
        const QString res = run.catchment.Res();
        // The series files have the same names in both formats, with the step as the extension.
        // The format can therefore be told only by the driver that GDAL finds for the content.
        GDALDataset *ds = static_cast<GDALDataset *>(GDALOpen((res + "hf000000.005").toUtf8().constData(), GA_ReadOnly));
        ASSERT_NE(ds, nullptr);
        EXPECT_STREQ(ds->GetDriver()->GetDescription(), tiff ? "GTiff" : "PCRaster");
        GDALClose(ds);
        // Step 5 was filled with 5 + 1 = 6. The total height at step 10 is 11 of fluid plus 0.25
        // of solids.
        EXPECT_FLOAT_EQ(readRaster(res + "hf000000.005").data.cell(3, 3), 6.0f);
        EXPECT_FLOAT_EQ(readRaster(res + "ht000000.010").data.cell(3, 3), 11.0f + 0.25f);
        EXPECT_FLOAT_EQ(readRaster(res + "vt000000.010").data.cell(3, 3), 0.25f * 2.0f + 11.0f * 3.0f);
        EXPECT_TRUE(KRZIsMissingValue(readRaster(res + "ht000000.010").data.cell(0, 0)));
    }
}

TEST(ModelReportToDisk, ParticleShapefiles)
{
    Reporting run({{"Use Material Point Method", "1"}, {"Include Initial Solids", "1"}, {"Report particles every", "1"}});
    KRZModel &m = run.t.model;
    // Builds a buffer with host data alone, which is what the report reads here. InitData sets the
    // size first, then the values replace its content; the caller owns the result.
    auto buffer = [](std::vector<float> values) {
        auto *b = new OpenGLCLDataBuffer<float>();
        b->InitData(int(values.size()));
        b->m_Data = values;
        return b;
    };
    // The values of a particle lie next to each other: two floats each for position and velocity,
    // four each for the tensors and the properties. Particle 1 thus starts at index 2 or 4.
    m.m_DataPos = buffer({510.0f, 990.0f, 620.0f, 880.0f});
    m.m_DataVel = buffer({3.0f, 4.0f, -1.0f, 0.5f});
    m.m_DataStressTensor = buffer({1.0f, 2.0f, 3.0f, 4.0f, 0.5f, 0.0f, 0.0f, -0.5f});
    m.m_DataDispTensor = buffer({-1.0f, 2.0f, -3.0f, 4.0f, 0.0f, 0.0f, 0.0f, 0.25f});
    m.m_DataProps = buffer({0.0f, 0.0f, 0.0f, 0.8f, 0.0f, 0.0f, 0.0f, 2.0f});
    m.m_NParticle = 2;
    run.Report(0, 0.0f);
    // The buffers still hold two records, but the count says one. With a report due at every step,
    // the test expects no shapefile for step 1.
    m.m_NParticle = 1;
    run.Report(1, 10.0f);
    // The test created these buffers and frees them itself, after the join, when the report thread
    // has finished with them. The members are then set to null so that the model does not keep
    // pointers to freed memory.
    for (OpenGLCLDataBuffer<float> *b : {m.m_DataPos, m.m_DataVel, m.m_DataStressTensor, m.m_DataDispTensor, m.m_DataProps}) {
        delete b;
    }
    m.m_DataPos = m.m_DataVel = m.m_DataStressTensor = m.m_DataDispTensor = m.m_DataProps = nullptr;

    EXPECT_FALSE(QFile::exists(run.catchment.Res() + "particle1.shp"));
    krztest::Owned<ShapeFile> shapes = krztest::Own(LoadVector(run.catchment.Res() + "particle0.shp"));
    ASSERT_EQ(shapes->GetLayerCount(), 1);
    const ShapeLayer *layer = shapes->GetLayer(0);
    ASSERT_EQ(layer->GetFeatureCount(), 2);
    const QStringList columns = {"POS_X",     "POS_Y",     "VEL_X",      "VEL_Y",   "VEL_NORM",
                                 "STRESS_I1", "STRESS_J2", "STRAIN_VOL", "FRAC_COH"};
    ASSERT_EQ(layer->GetNumberOfAttributes(), columns.size());
    // Particle 0 has speed 5 from (3, 4), a stress trace of 1 + 4 = 5, and half of 1 + 2 * 2 * 3 +
    // 16, which is 14.5, for STRESS_J2. STRAIN_VOL adds the absolute values 1 + 2 + 3 + 4 = 10.
    // The properties 0.8 and 2.0 come out as 0.4 and 1.0.
    const std::vector<std::vector<float>> values = {
        {510.0f, 990.0f, 3.0f, 4.0f, 5.0f, 5.0f, 0.5f * (1.0f + 12.0f + 16.0f), 10.0f, 0.4f},
        {620.0f, 880.0f, -1.0f, 0.5f, std::sqrt(1.25f), 0.0f, 0.5f * (0.25f + 0.25f), 0.25f, 1.0f}};
    for (int c = 0; c < columns.size(); c++) {
        SCOPED_TRACE(columns.at(c).toStdString());
        const AttributeList *column = layer->GetAttributeList(c);
        EXPECT_EQ(column->m_Name, columns.at(c));
        for (int i = 0; i < 2; i++) {
            // Features keep the order of the particles, so row i belongs to particle i. The
            // columns hold doubles and are narrowed to float to match the source values.
            EXPECT_FLOAT_EQ(float(column->m_ListFloat64.value(i)), values[i][c]);
        }
    }
    // The cast gives null for any other kind of shape, so it also checks that the particles are
    // stored as points. Their coordinates are the particle positions, without an offset.
    const auto *point = dynamic_cast<const KRZPoint *>(layer->GetFeature(1)->GetShape(0));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetX(), 620.0);
    EXPECT_EQ(point->GetY(), 880.0);
}

TEST(ModelReportToInterface, HydrographFileWithoutChannels)
{
    Reporting run({});
    KRZModel &m = run.t.model;
    FillAll(m.RAIN, 0.001f);
    run.Report(0, 0.0f);
    run.Report(1, 60.0f);
    // The file has three heading lines and then one line per report, so the second report must
    // append to the first. Times are in minutes, which makes 60 seconds 1.000.
    EXPECT_EQ(Lines(run.catchment.Res() + "hydro.csv"),
              QStringList({"#Total flow and sed output file for all reporting points in map", "Time,P,Q #0,chanWH #0",
                           "min,mm/h,m3/s #0,m #0", "0.000,0.373,0.000,0.000", "1.000,0.373,0.000,0.000"}));
}

TEST(ModelReportToInterface, OutletsAtTheChannelPits)
{
    Reporting run({{"Include Channel", "1"}, {"Include Initial Solids", "1"}});
    KRZModel &m = run.t.model;
    // Only the cell at row 10, column 3 carries water. The other pit stays dry and shows that
    // values are not mixed between outlets.
    m.HF->data.cell(10, 3) = 0.2f;
    m.CHHF->data.cell(10, 3) = 0.5f;
    m.VELF->data.cell(10, 3) = -1.0f;
    m.CHVFX->data.cell(10, 3) = 2.0f;
    run.Report(0, 0.0f);
    EXPECT_EQ(m.Outlets, QList<int>({0, 1, 2}));
    // Outlet 0 has no cell of its own, hence the -1 for row and column. The two channel pits
    // follow as outlets 1 and 2.
    EXPECT_EQ(m.OutletsR, QList<int>({-1, 10, 24}));
    EXPECT_EQ(m.OutletsC, QList<int>({-1, 3, 7}));
    {
        // The interface data is guarded by this mutex. The inner block releases it before the file
        // is read.
        QMutexLocker lock(&m.m_ModelDataMutex);
        const MODELTOINTERFACE &d = m.m_InterfaceData;
        EXPECT_EQ(d.outlets, QList<int>({0, 1, 2}));
        ASSERT_EQ(d.H.size(), 3);
        EXPECT_EQ(*d.H.at(0), QList<float>{0.0f});
        // The height at an outlet is the sum of the flow on the surface and in the channel, 0.2 +
        // 0.5 = 0.7.
        EXPECT_FLOAT_EQ(d.H.at(1)->last(), 0.7f);
        EXPECT_FLOAT_EQ(d.Q.at(1)->last(), (1.0f * 0.2f + 2.0f * 0.5f) / 0.7f);
        EXPECT_FLOAT_EQ(d.V.at(1)->last(), 1.0f * 0.2f + 0.5f * 2.0f);
        EXPECT_EQ(*d.Q.at(2), QList<float>{0.0f});
    }
    const QStringList lines = Lines(run.catchment.Res() + "hydro.csv");
    ASSERT_EQ(lines.size(), 4);
    // With solids included, each outlet has a third column, Qs. Time and rain plus three outlets
    // of three columns make eleven fields.
    EXPECT_EQ(lines.at(1), "Time,P,Q #0,chanWH #0,Qs #0,Q #1,chanWH #1,Qs #1,Q #2,chanWH #2,Qs #2");
    EXPECT_EQ(lines.at(2), "min,mm/h,m3/s #0,m #0,kg/s #0,m3/s #1,m #1,kg/s #1,m3/s #2,m #2,kg/s #2");
    EXPECT_EQ(lines.at(3), "0.000,0.000,0.000,0.000,0,1.714,0.700,0,0.000,0.000,0");
}

TEST(ModelReportToInterface, TotalsFileAtNinetySeconds)
{
    Reporting run({});
    FillAll(run.t.model.RAIN, 0.001f);
    run.Report(0, 90.0f);
    // Every item is right-aligned in 12 characters, the line ends too.
    auto line = [](const char *label, const char *value) {
        // A seven-character value such as "3.73000" is preceded by five spaces. The line break
        // counts as an item of one character, so eleven spaces come before it.
        return QByteArray(label) + QByteArray(12 - int(strlen(value)), ' ') + value + QByteArray(11, ' ') + "\n";
    };
    // The closing quote and the line break form one item of two characters, hence ten spaces here
    // and not eleven. The time is 90 / 60 = 1.5 minutes.
    QByteArray golden = "Morvek results at time (min):," + QByteArray(5, ' ') + "1.50000" + QByteArray(10, ' ') + "\"\n";
    // The 373 cells with data cover 100 square metres each, which is 37300 square metres or 3.73
    // hectares. Below, 0.001 m of rain in each cell appears as 1 mm.
    golden += line("Catchment area              (ha): ", "3.73000");
    golden += line("Total rainfall              (mm): ", "1.00000");
    for (const char *label : {"Total surface flow          (mm): ", "Total infiltration          (mm): ",
                              "Total canopy storage        (mm): ", "Total surface storage       (mm): ",
                              "Total channel flow          (mm): ", "Total fluid outflow         (mm): ",
                              "Total failures (fluids)     (mm): ", "Total failures (solids)     (mm): ",
                              "Total surface solid flow    (mm): ", "Total solid outflow         (mm): "}) {
        golden += line(label, "0.00000");
    }
    // Checks the expected text itself: the title, two lines with values and ten with zero.
    EXPECT_EQ(golden.count('\n'), 13);
    EXPECT_EQ(gdaltest::ReadAll(run.catchment.Res() + "tot.txt"), golden);
}

TEST(ModelReportToInterface, RunningTotals)
{
    // The cell sums are formed in single precision, so the totals hold a few units in the last place.
    Catchment catchment;
    const Set options = {{"Include Hydrology", "1"}};
    // Kept as a function because the second load creates new maps, which have to be filled with
    // the same values again.
    auto prepare = [](KRZModel &m) {
        FillAll(m.RAIN, 0.001f);
        FillAll(m.INFIL, 0.002f);
        FillAll(m.SURFACESTORAGE, 0.01f);
        FillAll(m.CANOPYSTORAGE, 0.003f);
    };
    {
        Reporting run(options, &catchment);
        KRZModel &m = run.t.model;
        prepare(m);
        run.Report(0, 0.0f);
        EXPECT_NEAR(m.m_InterfaceData.rain_total, 1.0f, 1e-4);
        EXPECT_NEAR(m.m_InterfaceData.infil_total, 2.0f, 1e-4);
        EXPECT_FLOAT_EQ(m.INFILTOTAL->data.cell(3, 3), 0.002f);
        // Depth stores are averaged over the cells, as the flow height is.
        EXPECT_NEAR(m.m_InterfaceData.surfstor_total, 10.0f, 1e-4);
        EXPECT_NEAR(m.m_InterfaceData.canstor_total, 3.0f, 1e-4);
        EXPECT_FLOAT_EQ(m.m_InterfaceData.area, 373.0f * 100.0f);
        run.Report(1, 10.0f);
        // Each report adds the rain and infiltration maps once more, whatever time has passed: 1
        // mm becomes 2 mm after only ten seconds. The infiltration map total grows in the same
        // way, from 0.002 to 0.004 per cell.
        EXPECT_NEAR(m.m_InterfaceData.rain_total, 2.0f, 1e-4);
        EXPECT_NEAR(m.m_InterfaceData.infil_total, 4.0f, 1e-4);
        EXPECT_FLOAT_EQ(m.INFILTOTAL->data.cell(3, 3), 0.004f);
        EXPECT_EQ(m.m_InterfaceData.rain.size(), 2);

        // A new run on the same model starts its totals, series and hydrographs afresh.
        m.DestroyMaps();
        ASSERT_EQ(run.t.Load(catchment.Options(options)), -1);
        prepare(m);
        run.Report(0, 0.0f);
        EXPECT_NEAR(m.m_InterfaceData.rain_total, 1.0f, 1e-4);
        EXPECT_NEAR(m.m_InterfaceData.infil_total, 2.0f, 1e-4);
        EXPECT_EQ(m.m_InterfaceData.rain.size(), 1);
        EXPECT_EQ(m.m_InterfaceData.H.at(0)->size(), 1);
        // Three heading lines and one report. If the new run had appended to the old file, the
        // lines of the first run would still be there.
        EXPECT_EQ(Lines(catchment.Res() + "hydro.csv").size(), 4);
    }
}

TEST(ModelReportToInterface, AnUnwritableHydrographFileIsReportedOncePerRun)
{
    Catchment catchment;
    // A directory with the file's name makes opening it for writing fail, while the rest of the
    // folder stays writable.
    QDir().mkpath(catchment.Res() + "hydro.csv");
    Reporting run({}, &catchment);
    for (int runs = 0; runs < 2; runs++) {
        SCOPED_TRACE(runs);
        if (runs > 0) {
            run.t.model.DestroyMaps();
            ASSERT_EQ(run.t.Load(catchment.Options()), -1);
            GetMessages();
        }
        run.Report(0, 0.0f);
        run.Report(1, 10.0f);
        // Two reports fail but only one message may appear, so the model remembers that it has
        // complained. The second pass shows that loading a new run resets this.
        EXPECT_EQ(krztest::MessageTexts(GetMessages(), 0),
                  QStringList{"Could not write the hydrograph file " + catchment.Res() + "hydro.csv"});
        // The failed hydrograph must not keep the totals file from being written in the same step.
        EXPECT_EQ(Lines(catchment.Res() + "tot.txt").size(), 13);
    }
}

TEST(ModelReportToDisk, OtherFilesInTheOutputFolderStay)
{
    Reporting run({{"Output timeseries", "1"}, {"Output timeseries of H", "1"}});
    const QString res = run.catchment.Res();
    // Two of the names follow the patterns of the model's own output, a series file and a particle
    // file. Clearing the folder by pattern would delete them.
    const QMap<QString, QByteArray> others = {
        {"notes.txt", "notes\n"}, {"hf000000.099", "an earlier run\n"}, {"particle99.shp", "not a shapefile\n"}};
    for (auto it = others.begin(); it != others.end(); ++it) {
        Catchment::WriteText(res + it.key(), it.value());
    }
    run.Report(0, 0.0f);
    run.Report(1, 10.0f);
    for (auto it = others.begin(); it != others.end(); ++it) {
        EXPECT_EQ(gdaltest::ReadAll(res + it.key()), it.value()) << it.key().toStdString();
    }
    // Confirms that the series was really written to this folder, so the untouched files do not
    // merely reflect a report that did nothing.
    EXPECT_TRUE(QFile::exists(res + "hf000000.001"));
}

TEST(ModelReportRun, AWriteFailureOnTheReportThreadEndsTheRun)
{
    krztest::EnsureLog();
    Catchment catchment;
    OpenGLCLManager manager;
    ParameterManager parameters;
    krztest::StubModel model(&manager, &parameters);
    // After the load the output folder gives way to a file, so nothing can be written into it.
    model.body = [&](krztest::StubModel &m) {
        m.ModelRunLoadData();
        QDir(catchment.Res()).removeRecursively();
        Catchment::WriteText(catchment.Root() + "res", "a file\n");
        m.ReportOutputToInterface(0.0f);
        m.ModelRunStartReport();
        m.ModelRunJoinReport();
    };
    GetMessages();
    {
        // The pump has to exist before the start is requested and lasts until the run has stopped.
        // It ends with this block, before the model is destroyed.
        krztest::RenderPump pump(&manager, &model);
        model.RequestStart(catchment.Options());
        // The run goes on beside the test, so the test waits for the stop counter instead of
        // reading the result at once. The limit keeps a hanging run from blocking the suite.
        ASSERT_TRUE(krztest::WaitUntil([&]() { return model.stopped >= 1; }, 20000));
    }
    model.Destroy();
    EXPECT_TRUE(model.lastError);
    const QString res = catchment.Res();
    const QStringList errors = krztest::MessageTexts(GetMessages(), 0);
    // The order matters: the two text files fail first, then the four maps. One failed map does
    // not stop the next, and a single summary names them all with the step before the run gives
    // up.
    EXPECT_EQ(errors, QStringList({"Could not write the hydrograph file " + res + "hydro.csv",
                                   "Could not write the totals file " + res + "tot.txt",
                                   "Dataset " + res + "hffinal.map cannot be created.",
                                   "Dataset " + res + "vffinal.map cannot be created.",
                                   "Dataset " + res + "hfmax.map cannot be created.",
                                   "Dataset " + res + "vfmax.map cannot be created.",
                                   "The output of step 0 could not be written to " + res +
                                       ": hffinal.map, vffinal.map, hfmax.map, vfmax.map",
                                   "KELVAROZ ERROR, QUITTING MODEL!"}));
}

} // namespace
