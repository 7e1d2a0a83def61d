/*
 * Runs a raster layer that reads its files through a provider: the flags it takes from that
 * provider, its point probes, its time tables and its trip through scene JSON. The fixture's Write
 * puts small grids on disk, FileLayer wraps their paths in a provider and a layer, and the Layer
 * pointer releases the result. Tests walk tables of cases and compare the layer with the expected
 * columns. Several steps delete a file after a layer or scene has been made from it, so the order
 * of writing, building and removing matters.
 */
#include "interface/layer/geo/uistreamrasterlayer.h"

#include "interface/layer/geo/rastertestfiles.h"
#include "interface/layer/uilayertyperegistry.h"
#include "io/table/matrixtable.h"

#include <QFile>
#include <QJsonObject>

#include <functional>
#include <memory>

using namespace gdaltest;

namespace {

// Releases a layer as the world window does.
struct Destroyed
{
    // unique_ptr calls this just for a non-null pointer, so an empty Layer is fine. OnDestroy has
    // to run before delete; the null stands for the manager, as no OpenGL objects were made here.
    void operator()(UIStreamRasterLayer *l) const
    {
        l->OnDestroy(nullptr);
        delete l;
    }
};
using Layer = std::unique_ptr<UIStreamRasterLayer, Destroyed>;

// The provider is handed to the layer and not deleted here. For an empty list, files.value(0)
// yields an empty string where files[0] would be out of range.
Layer FileLayer(QList<QString> files, bool duo, bool memory = false)
{
    auto *rdp = new RasterDataProvider(files, duo);
    if (memory) {
        // Set before the layer is built, so that its constructor already sees an in-memory
        // provider.
        rdp->SetInMemory();
    }
    return Layer(new UIStreamRasterLayer(rdp, "layer", true, files.value(0), false));
}

class StreamRasterLayer : public RasterFiles
{
};

// Being in memory is not enough to be editable: the single file in memory is, the series in memory
// is not. Three bands in one file give a triple band without a legend, while two files with duo
// set give a pair.
TEST_F(StreamRasterLayer, FlagsFromTheProvider)
{
    const QString a = Write("a.tif", Grid());
    const QString b = Write("b.tif", Grid(true, 1000.0f));
    const QString c = Write("c.tif", Grid(true, 2000.0f));
    const QString rgb = Write("rgb.tif", Grid(true, 0.0f, 3));
    // The test owns this map, and the native case's lambda reads the pointer when it is called. It
    // may be deleted once the loop is over, since each layer dies at the end of its iteration.
    cTMap *model = krztest::FilledMap(4, 4, 1.0f);
    struct Case
    {
        const char *what;
        // A factory instead of a finished layer, so that building happens under the case's trace
        // and one layer lives at a time.
        std::function<Layer()> make;
        bool single, duo, triple, legend, editable, timeable;
        int bands;
    };
    const std::vector<Case> cases = {
        {"single file", [&] { return FileLayer({a}, false); }, true, false, false, true, false, false, 0},
        {"single file in memory", [&] { return FileLayer({a}, false, true); }, true, false, false, true, true, false,
         0},
        {"RGB", [&] { return FileLayer({rgb}, false); }, false, false, true, false, false, false, 3},
        {"pair", [&] { return FileLayer({a, b}, true); }, false, true, false, false, false, true, 0},
        {"series", [&] { return FileLayer({a, b, c}, false, true); }, true, false, false, true, false, true, 0},
        {"native", [&] { return Layer(new UIStreamRasterLayer(new RasterDataProvider({{model}}, {{nullptr}}, false,
                                                                                       false),
                                                                "model", false, "", true)); },
         true, false, false, true, false, true, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Layer l = k.make();
        const KRZStyle s = l->GetStyle();
        EXPECT_EQ(s.m_HasSingleBand, k.single);
        EXPECT_EQ(s.m_HasDuoBand, k.duo);
        EXPECT_EQ(s.m_HasTripleBand, k.triple);
        EXPECT_EQ(s.m_StyleSimpleGradient, k.single);
        EXPECT_EQ(s.m_Bands, k.bands);
        EXPECT_EQ(l->m_HasLegend, k.legend);
        EXPECT_EQ(l->m_Editable, k.editable);
        EXPECT_EQ(l->m_IsTimeSeriesAble, k.timeable);
        EXPECT_EQ(s.m_HasTime, k.timeable);
        EXPECT_TRUE(l->m_IsGeo);
        EXPECT_TRUE(l->m_CouldBeDEM);
        EXPECT_EQ(l->layertypeName(), "RasterStreamLayer");
        // The label doubles as the key here: renaming the "native" case would turn its expectation
        // round.
        EXPECT_EQ(l->IsLayerSaveAble(), std::string(k.what) != "native");
    }
    delete model;

    // The style editor's whole-style write keeps what the provider decided.
    Layer series = FileLayer({a, b, c}, false);
    Layer three = FileLayer({rgb}, false);
    for (UIStreamRasterLayer *l : {series.get(), three.get()}) {
        const KRZStyle before = l->GetStyle();
        // A default style knows nothing of bands or times, so a plain overwrite would lose them.
        // The changed transparency proves that the write did take effect.
        KRZStyle fresh;
        fresh.m_Transparancy = 0.5f;
        l->SetStyle(fresh, true);
        const KRZStyle after = l->GetStyle();
        EXPECT_EQ(after.m_Bands, before.m_Bands);
        EXPECT_EQ(after.m_HasTime, before.m_HasTime);
        EXPECT_EQ(after.m_TimeMin, before.m_TimeMin);
        EXPECT_EQ(after.m_TimeMax, before.m_TimeMax);
        EXPECT_FLOAT_EQ(after.m_Transparancy, 0.5f);
    }
    // Comparing before with after would also pass if both held defaults, so these two lines pin
    // real values: three files are steps 0, 1 and 2, hence a maximum of 2.
    EXPECT_EQ(series->GetStyle().m_TimeMax, 2);
    EXPECT_EQ(three->GetStyle().m_Bands, 3);
}

// The grid has 4 x 4 cells of 10 units, from (100, 200) at the north-west to (140, 160). A cell
// holds 10 * row + column plus the offset given to Grid, with rows counted from the north.
TEST_F(StreamRasterLayer, ProbeAndTimeSeries)
{
    Fixture f = Grid();
    // Index 5 is row 1, column 1 of a grid four cells wide, the cell under (115, 185).
    f.bands[0].cells[5] = Missing();
    const QString holes = Write("holes.tif", f);
    const QString gone = Write("gone.tif", Grid());
    Layer streamed = FileLayer({holes}, false);
    Layer deleted = FileLayer({gone}, false);
    // Removed after the layer was built: the layer knows the file, but the probe can no longer
    // read it and must report a miss.
    ASSERT_TRUE(QFile::remove(gone));

    const GeoProjection utm = GeoProjection::GetFromEPSG(32633);
    const GeoProjection wgs = GeoProjection::GetFromEPSG(4326);
    std::unique_ptr<GeoCoordTransformer> toWgs(GeoCoordTransformer::GetCoordTransformer(utm, wgs));
    struct Case
    {
        const char *what;
        UIStreamRasterLayer *layer;
        KRZVector2 pos;
        GeoProjection proj;
        bool hit;
        QString value;
    };
    // (125, 175) lies in column 2 and row 2, giving 22. At x = 140 the border still belongs to the
    // last column, giving 23, while 141 is a miss. A missing cell counts as a hit and returns a
    // text in place of a number.
    const std::vector<Case> cases = {
        {"inside", streamed.get(), KRZVector2(125, 175), utm, true, "22"},
        {"on the east border", streamed.get(), KRZVector2(140, 175), utm, true, "23"},
        {"on the north-west corner", streamed.get(), KRZVector2(100, 200), utm, true, "0"},
        {"outside", streamed.get(), KRZVector2(141, 175), utm, false, ""},
        {"missing", streamed.get(), KRZVector2(115, 185), utm, true, "Missing Value"},
        {"another CRS", streamed.get(), toWgs->Transform(KRZVector2(125, 175)), wgs, true, "22"},
        {"file deleted", deleted.get(), KRZVector2(125, 175), utm, false, ""},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const LayerProbeResult r = k.layer->Probe(k.pos, k.proj, 0.0);
        EXPECT_EQ(r.hit, k.hit);
        // A miss must leave both lists empty, not holding one empty string.
        EXPECT_EQ(r.AttrValues, k.hit ? QList<QString>{k.value} : QList<QString>{});
        EXPECT_EQ(r.AttrNames, k.hit ? QList<QString>{"Raster Value"} : QList<QString>{});
    }

    QList<QString> files;
    for (int t = 0; t < 5; t++) {
        // arg fills the lowest-numbered marker first, so the names run from step0.001 to
        // step4.005. The offset of 100 * t makes the step readable in the value.
        files << Write(QString("step%1.00%2").arg(t).arg(t + 1), Grid(true, 100.0f * t));
    }
    Layer series = FileLayer(files, false);
    // The caller owns the returned table. Positions in the generic projection are used as map
    // coordinates of the layer, without a transform.
    std::unique_ptr<MatrixTable> table(
        series->GetTimeSeries({KRZVector2(105, 195), KRZVector2(135, 165)}, GeoProjection::GetGeneric()));
    ASSERT_EQ(table->GetNumberOfRows(), 5);
    // One column for the time and one for each of the two positions.
    ASSERT_EQ(table->GetNumberOfCols(), 3);
    for (int t = 0; t < 5; t++) {
        EXPECT_EQ(table->GetValueStringQ(t, 0), QString::number(series->m_RDP->GetTimes().at(t)));
        EXPECT_EQ(table->GetValueStringQ(t, 1), QString::number(100 * t));
        // (135, 165) is the last cell, holding 33, so step 2 reads 233.
        EXPECT_EQ(table->GetValueStringQ(t, 2), QString::number(100 * t + 33));
    }
    // A step whose file went away leaves its cells empty.
    ASSERT_TRUE(QFile::remove(files.at(2)));
    table.reset(series->GetTimeSeries({KRZVector2(105, 195)}, GeoProjection::GetGeneric()));
    EXPECT_EQ(table->GetValueStringQ(2, 1), QString());
    // One lost file must not end the series: the step after it is still read.
    EXPECT_EQ(table->GetValueStringQ(3, 1), "300");

    // A layer without time steps returns a table with no rows, not null.
    std::unique_ptr<MatrixTable> none(streamed->GetTimeSeries({KRZVector2(105, 195)}, utm));
    EXPECT_EQ(none->GetNumberOfRows(), 0);
}

TEST_F(StreamRasterLayer, ScenesRoundTrip)
{
    const QString a = Write("a.tif", Grid());
    const QString b = Write("b.tif", Grid(true, 1000.0f));
    UILayerTypeRegistry registry;
    registry.registerModel<UIStreamRasterLayer>();
    struct Case
    {
        const char *what;
        QList<QString> files;
        bool duo, memory;
    };
    const std::vector<Case> cases = {
        {"streamed", {a}, false, false},
        {"in memory", {a}, false, true},
        {"pair", {a, b}, true, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Layer saved = FileLayer(k.files, k.duo, k.memory);
        saved->m_Name = "saved name";
        KRZStyle style = saved->GetStyle();
        style.m_Transparancy = 0.25f;
        style.m_IsHS = true;
        saved->SetStyle(style, false);
        QJsonObject obj;
        saved->SaveLayer(&obj);

        // The registry finds the type by the name that layertypeName returns. The static_cast
        // holds because this one type was registered under it.
        Layer restored(static_cast<UIStreamRasterLayer *>(registry.create("RasterStreamLayer")));
        ASSERT_NE(restored, nullptr);
        restored->RestoreLayer(&obj);
        EXPECT_TRUE(restored->m_Exists);
        EXPECT_EQ(restored->m_RDP->m_FilesOrg, k.files);
        EXPECT_EQ(restored->m_RDP->IsDuoMap(), k.duo);
        EXPECT_EQ(restored->m_RDP->IsMemoryMap(), k.memory);
        EXPECT_EQ(restored->m_Name, "saved name");
        // A pair keeps both paths in its provider, but m_File holds just the first.
        EXPECT_EQ(restored->m_File, k.files.first());
        EXPECT_FALSE(restored->m_IsNative);
        EXPECT_TRUE(restored->GetProjection().IsEqualTo(saved->GetProjection()));
        EXPECT_FLOAT_EQ(restored->GetStyle().m_Transparancy, 0.25f);
        EXPECT_TRUE(restored->GetStyle().m_IsHS);
        EXPECT_EQ(restored->GetStyle().m_HasDuoBand, k.duo);
    }

    Layer saved = FileLayer({b}, false);
    QJsonObject obj;
    saved->SaveLayer(&obj);
    // The same object serves two restores: first without its CRS, which must give the generic
    // projection, then again after the file is gone, which must clear m_Exists.
    obj.remove("CRS");
    Layer generic(new UIStreamRasterLayer());
    generic->RestoreLayer(&obj);
    EXPECT_TRUE(generic->GetProjection().IsGeneric());

    ASSERT_TRUE(QFile::remove(b));
    Layer missing(new UIStreamRasterLayer());
    missing->RestoreLayer(&obj);
    EXPECT_FALSE(missing->m_Exists);
}

} // namespace
