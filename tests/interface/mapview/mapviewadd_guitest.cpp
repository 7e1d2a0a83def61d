/*
 * Adds layers to a map view through the add actions of its tool and checks what ends up in the
 * window's layer list. Where an action opens a dialog, the test arms the answer first, then calls
 * the slot, which returns only after the dialog is closed. Queued events are served where the
 * result depends on them, and the layer list, the row names or the logged messages are read last.
 * The input files are small fixtures written into a temporary directory of the test.
 */
#include <gtest/gtest.h>

#include "interface/layer/geo/rasterprovider/rasterdataprovider.h"
#include "interface/layer/geo/uistreamrasterlayer.h"
#include "interface/layer/geo/pointcloudfixture.h"
#include "interface/layer/geo/uivectorlayer.h"
#include "io/gdal/gdaltestsupport.h"
#include "support/mapviewhost.h"
#include "support/modaldialog.h"
#include "support/scripttools.h"
#include "support/wait.h"

#include <QFileDialog>
#include <QListView>
#include <QAction>
#include <QTemporaryDir>

#include <algorithm>

using krztest::MapViewHost;
using krztest::ServeQueued;

namespace {

// Each test gets a directory and a host of its own, since GoogleTest builds a new fixture object
// per test. Tests that compare several cases make further hosts, so that layers of one case are
// not counted in the next.
class AddLayers : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { gdaltest::SetUpGDALOnce(); }
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Writes the fixture raster under the given name and returns its full path. A size of 0 leaves
    // the file as written. The checks are EXPECT because ASSERT needs a function that returns
    // void.
    QString Raster(const QString &name, qint64 size = 0)
    {
        const QString path = dir.path() + "/" + name;
        EXPECT_TRUE(krztest::WriteGeoTiff(path));
        if (size > 0) {
            // Grown sparse: GDAL reads it as before.
            QFile f(path);
            EXPECT_TRUE(f.resize(size));
        }
        return path;
    }
    // Records a failure unless there is exactly one layer, but still returns the first one if
    // there are more. The result is null for an empty list or a layer of another type, so callers
    // assert on it before use.
    UIStreamRasterLayer *OnlyRaster()
    {
        const QList<UILayer *> users = h.window->GetUILayers();
        EXPECT_EQ(users.size(), 1);
        return users.isEmpty() ? nullptr : dynamic_cast<UIStreamRasterLayer *>(users.first());
    }

    // Declared before the host and so destroyed after it: the files are still there while the host
    // and its layers are taken down.
    QTemporaryDir dir;
    MapViewHost h;
};

} // namespace

TEST_F(AddLayers, OneRasterIsHeldInMemoryUpTo100MiB)
{
    struct Case
    {
        const char *what;
        qint64 size;
        bool inMemory;
    };
    // The limit itself still counts as in memory: 100 * 1024 * 1024 = 104,857,600 bytes, and a
    // single byte more makes the layer read from the file.
    for (const Case &c : {Case{"exactly 104,857,600 bytes", 104857600, true},
                          Case{"104,857,601 bytes", 104857601, false}}) {
        SCOPED_TRACE(c.what);
        MapViewHost host;
        const QString path = Raster(QString("r%1.tif").arg(c.size), c.size);
        // Must come before OnAddPressed, which does not return until the dialog has been answered.
        krztest::AnswerFilesDialog({path});
        host.tool->OnAddPressed();
        ServeQueued();
        const QList<UILayer *> users = host.window->GetUILayers();
        ASSERT_EQ(users.size(), 1);
        auto *layer = dynamic_cast<UIStreamRasterLayer *>(users.first());
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->m_RDP->IsMemoryMap(), c.inMemory);
        EXPECT_EQ(host.RowNames(), QStringList({QFileInfo(path).fileName()}));
    }
}

TEST_F(AddLayers, TheDialogListsTheFixturesUnderItsFilter)
{
    Raster("a.tif");
    // The same GeoTIFF content under another suffix; only the name matters to the dialog's filter.
    Raster("b.map");
    QStringList filters;
    // Stays -1 if the dialog never opens or has no list view, which tells these cases from an
    // empty list.
    int listed = -1;
    // Runs while OnAddPressed waits in the dialog, so capturing the locals by reference is fine:
    // they outlive the call.
    krztest::WhenModal<QFileDialog>([&](QFileDialog *d) {
        filters = d->nameFilters();
        d->setDirectory(dir.path());
        auto *view = d->findChild<QListView *>("listView");
        // The file dialog's model fills in the directory in the background, so the row count is
        // polled for up to 5 s instead of being read once.
        krztest::WaitUntil([&]() {
            listed = view != nullptr ? view->model()->rowCount(view->rootIndex()) : -1;
            return listed >= 2;
        }, 5000);
        // Closing without a choice must add nothing, which the last check of the test confirms.
        d->reject();
    });
    h.tool->OnAddPressed();
    // One entry, not three: the patterns share a single filter string, so both fixtures are listed
    // at once.
    EXPECT_EQ(filters, QStringList({"*.tif *.map *.*"}));
    EXPECT_EQ(listed, 2);
    EXPECT_TRUE(h.window->GetUILayers().isEmpty());
}

TEST_F(AddLayers, SeveralRastersMakeATimeSeriesAndAMissingOneAddsNothing)
{
    const QString a = Raster("a.tif");
    const QString b = Raster("b.tif");
    krztest::AnswerFilesDialog({a, b});
    h.tool->OnAddPressed();
    ServeQueued();
    UIStreamRasterLayer *layer = OnlyRaster();
    ASSERT_NE(layer, nullptr);
    // Two chosen files give one layer that holds both, not two layers.
    EXPECT_EQ(layer->m_RDP->m_Files.size(), 2);

    MapViewHost other;
    const QString c = Raster("c.tif");
    std::shared_ptr<QString> text = std::make_shared<QString>();
    // The file b is there when the files are picked and gone when the tool opens them. The message
    // box can only be answered if its answer is armed here, before the tool reports the failure.
    krztest::AnswerFilesDialog({a, b, c}, [b, text]() {
        QFile::remove(b);
        krztest::AnswerMessageBox(QMessageBox::Ok, text);
    });
    other.tool->OnAddPressed();
    ServeQueued();
    EXPECT_EQ(*text, QString("File \"%1\" can not be openend.").arg(b));
    // The files a and c are intact, yet no shorter series is made from them: one missing file
    // drops the whole selection.
    EXPECT_TRUE(other.window->GetUILayers().isEmpty());
}

TEST_F(AddLayers, MemoryStreamAndTimeSeriesActions)
{
    const QString a = Raster("a.tif");
    krztest::AnswerFileDialog(a);
    h.tool->OnAddRasterMemoryPressed();
    krztest::AnswerFileDialog(a);
    h.tool->OnAddRasterStreamPressed();
    krztest::AnswerFilesDialog({a});
    h.tool->OnAddRasterTimeSeriesPressed();
    ServeQueued();
    QList<UILayer *> users = h.window->GetUILayers();
    ASSERT_EQ(users.size(), 3);
    // The list has the newest layer first, so index 2 is the first press (memory), index 1 the
    // second (stream) and index 0 the time series.
    EXPECT_TRUE(dynamic_cast<UIStreamRasterLayer *>(users.at(2))->m_RDP->IsMemoryMap());
    EXPECT_FALSE(dynamic_cast<UIStreamRasterLayer *>(users.at(1))->m_RDP->IsMemoryMap());
    EXPECT_EQ(h.tool->m_Layers->count(), 3);
}

TEST_F(AddLayers, VectorFiles)
{
    const QString shp = dir.path() + "/points.shp";
    ASSERT_TRUE(krztest::WriteShapefile(shp));
    krztest::AnswerFileDialog(shp);
    h.tool->OnAddVPressed();
    ServeQueued();
    const QList<UILayer *> users = h.window->GetUILayers();
    ASSERT_EQ(users.size(), 1);
    EXPECT_NE(dynamic_cast<UIVectorLayer *>(users.first()), nullptr);

    MapViewHost other;
    const QString gone = dir.path() + "/gone.shp";
    ASSERT_TRUE(krztest::WriteShapefile(gone));
    // Drops what was logged so far, so that the check below sees only the messages of this press.
    GetMessages();
    // The file has to exist while the dialog accepts it; removing it right after leaves the tool
    // with a path that leads nowhere.
    krztest::WhenModal<QFileDialog>([gone](QFileDialog *d) {
        krztest::ChooseInFileDialog(d, gone);
        QFile::remove(gone);
    });
    other.tool->OnAddVPressed();
    ServeQueued();
    EXPECT_TRUE(krztest::HasMessage(GetMessages(), "File does not exist", 3));
    EXPECT_TRUE(other.window->GetUILayers().isEmpty());
}

TEST_F(AddLayers, TheFirstGeoLayerAimsTheView)
{
    const QString a = Raster("a.tif");
    krztest::AnswerFilesDialog({a});
    h.tool->OnAddPressed();
    // Read without serving queued events first, so the view must already be aimed when
    // OnAddPressed returns.
    const BoundingBox look = h.window->GetLook();
    // The 3 x 3 fixture spans 0..30 in both directions.
    EXPECT_NEAR(look.GetCenterX(), 15.0, 1e-3);
    EXPECT_NEAR(look.GetCenterY(), 15.0, 1e-3);
}

TEST_F(AddLayers, SceneryActionsAddALayerOnEveryPress)
{
    // Finds the action by its visible text and presses it. A text that matches no action does
    // nothing here and shows up later as a missing layer.
    const auto trigger = [this](const QString &text) {
        for (QAction *a : h.tool->findChildren<QAction *>()) {
            if (a->text() == text) {
                a->trigger();
            }
        }
        ServeQueued();
    };
    trigger("Ocean");
    trigger("Sky");
    trigger("Clouds");
    // The second press on the same action shows that an existing ocean layer is not reused.
    trigger("Ocean");
    QStringList kinds;
    QList<UILayer *> users = h.window->GetUILayers();
    // Turns the newest-first list into the order of the presses, so that the indices below follow
    // the triggers above.
    std::reverse(users.begin(), users.end());
    for (UILayer *l : users) {
        kinds << l->layertypeName() + ":" + l->GetName();
    }
    EXPECT_EQ(kinds.size(), 4);
    // value() gives an empty string for an index out of range, so a list that is too short fails
    // the check without crashing.
    EXPECT_EQ(kinds.value(0), "OceanLayer:Ocean");
    EXPECT_EQ(kinds.value(1), "SkyLayer:SkyLayer");
    EXPECT_TRUE(kinds.value(2).startsWith("CloudLayer:"));
    EXPECT_EQ(kinds.value(3), "OceanLayer:Ocean");
    EXPECT_EQ(h.tool->m_Layers->count(), 4);
}

TEST_F(AddLayers, PointCloudsComeThroughTheVectorButton)
{
    const lastest::File cloud = pointcloudtest::FourPoints();
    // The suffix is tried in both cases, as the choice of reader must not depend on its spelling.
    for (const char *name : {"points.las", "POINTS.LAS"}) {
        SCOPED_TRACE(name);
        MapViewHost host;
        krztest::AnswerFileDialog(pointcloudtest::WriteLas(dir, name, cloud));
        host.tool->OnAddVPressed();
        const QList<UILayer *> users = host.window->GetUILayers();
        ASSERT_EQ(users.size(), 1);
        EXPECT_EQ(users.first()->layertypeName(), "PointCloudLayer");
    }

    // A compressed file: the reader's refusal is logged, nothing is added.
    lastest::File compressed = cloud;
    // The high bit marks the points as compressed while the low bits keep the format number. The
    // rest of the cloud is the one that loaded above, so the refusal comes from this byte.
    compressed.formatByte = 0x80 | cloud.format;
    const QString laz = pointcloudtest::WriteLas(dir, "points.laz", compressed);
    GetMessages();
    krztest::AnswerFileDialog(laz);
    h.tool->OnAddVPressed();
    EXPECT_TRUE(h.window->GetUILayers().isEmpty());
    const QStringList errors = krztest::MessageTexts(GetMessages(), 0);
    EXPECT_TRUE(errors.join("\n").contains("compressed LAS (LAZ) is not supported")) << errors.join("\n").toStdString();
}

TEST_F(AddLayers, EveryWebPressAddsALayer)
{
    for (QAction *a : h.tool->findChildren<QAction *>()) {
        if (a->text() == "Sattelite") {
            a->trigger();
            a->trigger();
        }
    }
    QList<UILayer *> users = h.window->GetUILayers();
    ASSERT_EQ(users.size(), 2);
    EXPECT_EQ(users.at(0)->layertypeName(), "WebTileLayer");
    EXPECT_EQ(users.at(1)->layertypeName(), "WebTileLayer");
    // Two separate layer objects, not one object listed twice.
    EXPECT_NE(users.at(0), users.at(1));
    h.tool->OnAddWebDEMPressed();
    EXPECT_EQ(h.window->GetUILayers().size(), 3);
}
