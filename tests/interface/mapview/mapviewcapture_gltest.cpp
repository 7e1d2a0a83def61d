/*
 * Renders the map view into image and video files through the tool's capture controls and checks
 * the results by reading the files back. Show puts a two-coloured raster in the view and draws one
 * frame, after which a capture can be compared with known colours and positions. The tests share
 * one manager, and each builds its own host on it. The last test runs a table dialog requested by
 * a thread that holds the layer and GL locks, and checks that the Qt thread puts its work off
 * until the dialog is closed.
 */
#include <gtest/gtest.h>

#include "interface/layer/geowindowstate.h"
#include "io/multimedia/videoexporter.h"
#include "io/table/matrixtable.h"
#include "openglcl/managertest.h"
#include "io/gdal/gdaltestsupport.h"
#include "support/coutcapture.h"
#include "support/mapviewhost.h"
#include "support/modaldialog.h"
#include "support/videodecode.h"
#include "support/wait.h"
#include "support/worldframe.h"

#include <GLFW/glfw3.h>

#include <QImage>
#include <QTest>
#include <QThread>
#include <QLineEdit>
#include <QSpinBox>
#include <QDoubleSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <atomic>
#include <memory>

using krztest::CoutCapture;
using krztest::MapViewHost;
using krztest::ServeQueued;

namespace {

// Started on the first call and kept for the rest of the run, as a function-local static is
// initialised once. It may be null, which SetUp checks before a test uses it.
OpenGLCLManager *Manager()
{
    static OpenGLCLManager *shared = krztest::StartManager();
    return shared;
}

// A 4 x 4 GeoTIFF, cell size 10, over 0..40 x 0..40: columns 0 and 1 hold
// 0, the others 15; with `stripe` column 2 alone holds 15.
QString Grid(const QString &folder, bool stripe = false)
{
    std::vector<float> cells;
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++) {
            cells.push_back((stripe ? c == 2 : c >= 2) ? 15.0f : 0.0f);
        }
    }
    gdaltest::Fixture f = gdaltest::SingleBand(cells, 4, 4);
    // GDAL's order: left edge, cell width, row skew, top edge, column skew, cell height. The
    // negative height makes rows run down from y = 40, so row 3 ends at 40 - 4 * 10 = 0.
    const double gt[6] = {0.0, 10.0, 0.0, 40.0, 0.0, -10.0};
    std::copy(gt, gt + 6, f.gt);
    const QString path = folder + (stripe ? "/stripe.tif" : "/grid.tif");
    gdaltest::WriteFixture(path, "GTiff", f);
    return path;
}

// Shows the file red at 0 to blue at 15, without its legend, and looks at it.
void Show(MapViewHost &h, const QString &path)
{
    UILayer *l = h.window->GetUILayerFromFile(path);
    KRZStyle s = l->GetStyle();
    s.m_ColorGradientb1 = KRZColorGradient({0.0f, 1.0f}, {ColorF(1.0f, 0.0f, 0.0f, 1.0f), ColorF(0.0f, 0.0f, 1.0f, 1.0f)});
    // The interval ends are the two cell values, so cells get the pure end colours and no mixture.
    s.m_Intervalb1.Set(0.0f, 15.0f);
    l->SetStyle(s, true);
    l->SetDrawLegend(false);
    h.window->AddUILayer(l, true);
    h.window->LookAt(BoundingBox(0.0, 40.0, 0.0, 40.0));
    // A frame prepares the layer, as the render loop would before any capture.
    krztest::DriveFrame(*Manager(), *h.window);
}

class Capture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { gdaltest::SetUpGDALOnce(); }
    void SetUp() override
    {
        ASSERT_NE(Manager(), nullptr) << "no manager (tests run under xvfb-run)";
        // The manager is shared, so a size left by an earlier test would carry over into this one.
        krztest::SetWindowSize(*Manager(), 200, 100);
        ASSERT_TRUE(dir.isValid());
        GetMessages();
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(Capture, ViewStateOfTheCapture)
{
    MapViewHost h(Manager());
    struct Case
    {
        int w;
        int h;
        float uiScale;
    };
    // 16 and 100 pixels give the same 0.5, so the scale does not keep shrinking with small
    // captures.
    for (const Case &c : {Case{100, 100, 0.5f}, Case{16, 16, 0.5f}, Case{1920, 1080, 1.5f}}) {
        SCOPED_TRACE(QString("%1 x %2").arg(c.w).arg(c.h).toStdString());
        EXPECT_FLOAT_EQ(h.tool->CaptureState(c.w, c.h).ui_scale, c.uiScale);
    }
    h.window->LookAt(BoundingBox(0.0, 1000.0, 0.0, 1000.0));
    const BoundingBox look = h.window->GetLook();
    ASSERT_NEAR(look.GetSizeX(), 1000.0, 1e-3);
    // The view's width is kept and the height follows the shape of the capture: 1000 * 1000 / 2000
    // = 500. The edges therefore lie 500 and 250 from the centre of the look, and bry is the edge
    // with the larger y.
    const GeoWindowState s = h.tool->CaptureState(2000, 1000);
    EXPECT_FLOAT_EQ(s.width, 1000.0f);
    EXPECT_FLOAT_EQ(s.height, 500.0f);
    EXPECT_FLOAT_EQ(s.tlx, static_cast<float>(look.GetCenterX() - 500.0));
    EXPECT_FLOAT_EQ(s.bry, static_cast<float>(look.GetCenterY() + 250.0));
    EXPECT_FLOAT_EQ(s.scr_ratio, 0.5f);
    EXPECT_TRUE(s.no_async);
    EXPECT_TRUE(s.draw_ui && s.draw_legends);
    EXPECT_FALSE(s.is_3d || s.draw_lines);

    h.window->SetCurrentProjection(GeoProjection::GetFromEPSG(32631), false);
    krztest::DriveFrame(*Manager(), *h.window);
    EXPECT_EQ(h.tool->CaptureState(10, 10).projection.GetName(), "WGS 84 / UTM zone 31N");
}

TEST_F(Capture, ImageOfARasterShowsItsRampColours)
{
    MapViewHost h(Manager());
    Show(h, Grid(dir.path()));
    const QString path = dir.path() + "/image.png";
    h.tool->m_WidthImBox->setValue(64);
    h.tool->m_HeightImBox->setValue(48);
    h.tool->m_RecordImFile->setText(path);
    h.tool->OnImageRecord();
    QImage image(path);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(64, 48));
    // The map border frames the map inside margins: cells of columns 1 and 2.
    const QColor west = image.pixelColor(24, 24);
    // Column 1 holds 0, the red end, and column 2 holds 15, the blue end. Limits instead of exact
    // values leave room for smoothing.
    EXPECT_GT(west.red(), 200);
    EXPECT_LT(west.blue(), 60);
    const QColor east = image.pixelColor(36, 24);
    EXPECT_LT(east.red(), 60);
    EXPECT_GT(east.blue(), 200);
}

TEST_F(Capture, ANullImageIsReportedAndWritesNoFile)
{
    // Wider than any render target here (the box's own range stops below).
    MapViewHost h(Manager());
    const QString path = dir.path() + "/none.png";
    // Raised first, because a spin box cuts a value down to its current maximum.
    h.tool->m_WidthImBox->setMaximum(100000);
    h.tool->m_WidthImBox->setValue(100000);
    h.tool->m_HeightImBox->setValue(16);
    h.tool->m_RecordImFile->setText(path);
    auto text = std::make_shared<QString>();
    krztest::AnswerMessageBox(QMessageBox::Ok, text);
    h.tool->OnImageRecord();
    EXPECT_EQ(*text, "Could not render the image for " + path);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(Capture, VideoFramesKeepTheirRowsWhenRowsArePadded)
{
    MapViewHost h(Manager());
    Show(h, Grid(dir.path(), true));
    const QString path = dir.path() + "/video.mp4";
    // Even, because an odd width is refused, but no multiple of 16, so that rows in memory can be
    // longer than their pixels. A copy that ignored the padding would shift each row a little more
    // and slant the stripe.
    h.tool->m_WidthBox->setValue(66);
    h.tool->m_HeightBox->setValue(48);
    // The box holds seconds between frames: 0.05 gives the timer interval of 50 ms checked below.
    h.tool->m_FPSBox->setValue(0.05);
    h.tool->m_RecordFile->setText(path);

    int lines = 0;
    {
        CoutCapture out;
        h.tool->OnVideoRecord();
        EXPECT_FALSE(h.tool->m_RecordButton->isEnabled());
        EXPECT_EQ(h.tool->m_VideoTimer.interval(), 50);
        krztest::WaitUntil([&out]() { return out.Count("get video frame") >= 4; }, 20000);
        h.tool->OnVideoStop();
        // Counted after the stop, when no more frames can be added, so it can be compared with the
        // number of frames in the file.
        lines = out.Count("get video frame");
    }
    EXPECT_TRUE(h.tool->m_RecordButton->isEnabled());
    EXPECT_EQ(h.tool->m_VideoCapture, nullptr);

    // The blue stripe (column 2 of 4, darker than the red) lies in the same pixel columns on the first and last row.
    std::vector<int> firstRow;
    std::vector<int> lastRow;
    const krztest::Decoded d = krztest::Decode(path, [&](const AVFrame *f) {
        // Returns the leftmost pixel with the lowest brightness in a row. Rows are addressed by
        // linesize, which may be larger than the width.
        const auto darkest = [f](int y) {
            int best = 0;
            for (int x = 0; x < f->width; x++) {
                const uint8_t *row = f->data[0] + static_cast<long>(y) * f->linesize[0];
                best = row[x] < row[best] ? x : best;
            }
            return best;
        };
        firstRow.push_back(darkest(0));
        lastRow.push_back(darkest(f->height - 1));
    });
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.width, 66);
    EXPECT_EQ(static_cast<int>(d.numbers.size()), lines);
    for (size_t i = 0; i < firstRow.size(); i++) {
        // The two rows are 47 apart, so a shift of even one pixel per row would be far outside the
        // tolerance, which only allows for lossy coding.
        EXPECT_NEAR(firstRow[i], lastRow[i], 2) << "frame " << i;
    }
}

TEST_F(Capture, VideoRefusalsAndDeletion)
{
    {
        SCOPED_TRACE("odd width: message, idle, no file");
        MapViewHost h(Manager());
        const QString path = dir.path() + "/odd.mp4";
        h.tool->m_WidthBox->setValue(65);
        h.tool->m_HeightBox->setValue(48);
        h.tool->m_RecordFile->setText(path);
        // Shared with the armed answer, which fills it in when the box appears during
        // OnVideoRecord.
        auto text = std::make_shared<QString>();
        krztest::AnswerMessageBox(QMessageBox::Ok, text);
        h.tool->OnVideoRecord();
        EXPECT_TRUE(text->startsWith("Could not start the recording " + path)) << text->toStdString();
        EXPECT_TRUE(h.tool->m_RecordButton->isEnabled());
        EXPECT_FALSE(h.tool->m_StopButton->isEnabled());
        EXPECT_FALSE(h.tool->m_VideoTimer.isActive());
        EXPECT_EQ(h.tool->m_VideoCapture, nullptr);
        EXPECT_FALSE(QFile::exists(path));
    }
    {
        SCOPED_TRACE("delete: no file");
        MapViewHost h(Manager());
        const QString path = dir.path() + "/deleted.mp4";
        h.tool->m_WidthBox->setValue(64);
        h.tool->m_HeightBox->setValue(48);
        h.tool->m_FPSBox->setValue(0.05);
        h.tool->m_RecordFile->setText(path);
        h.tool->OnVideoRecord();
        // Time for a few 50 ms ticks, so that a recording in progress is deleted and not one that
        // has just begun.
        QTest::qWait(200);
        h.tool->OnVideoDel();
        EXPECT_EQ(h.tool->m_VideoCapture, nullptr);
        EXPECT_TRUE(h.tool->m_RecordButton->isEnabled());
        EXPECT_FALSE(QFile::exists(path));
    }
}

// A plain TEST, since the static function needs neither a manager nor a view.
TEST(VideoBitRate, FollowsTheFrameHeight)
{
    EXPECT_EQ(MapViewTool::VideoBitRate(1280, 720), 350000);
    EXPECT_EQ(MapViewTool::VideoBitRate(1920, 1080), 6000000);
    EXPECT_EQ(MapViewTool::VideoBitRate(3840, 2160), 24000000);
}

TEST_F(Capture, WorkWaitsForTheTableDialogWithoutBlocking)
{
    OpenGLCLManager *m = Manager();
    MapViewHost h(m);
    UILayer *l = h.AddPlaying("playing");
    // The rebuild for the new layer is done here, before the count is taken, so that it is not
    // mistaken for work done during the dialog.
    emit h.window->OnMapsChanged();
    ServeQueued();
    h.tool->m_WidthBox->setValue(64);
    h.tool->m_HeightBox->setValue(48);
    h.tool->m_FPSBox->setValue(0.05);
    h.tool->m_RecordFile->setText(dir.path() + "/dialog.mp4");
    // The hand-over runs from the manager's event hook, armed by its first call.
    m->ProcessEvents();

    // Starts at -1 so that the checks for 0 fail if the dialog never opens.
    int rebuildsDuring = -1;
    int stepsDuring = -1;
    const int rebuildsBefore = h.tool->m_Rebuilds;
    CoutCapture out;
    // Runs on the Qt thread inside the dialog, while the requester holds the layer and GL locks.
    // It asks for a rebuild and starts a recording; if either waited for a lock, the dialog could
    // not close and the locks would never be released.
    krztest::WhenModal<QDialog>([&](QDialog *d) {
        const int time = l->GetStyle().m_CurrentTime;
        emit h.window->OnMapsChanged();
        emit h.window->OnFocusLocationChanged();
        h.tool->OnVideoRecord();
        // Six capture intervals of 50 ms, enough for capture and animation ticks to come due while
        // the dialog is open.
        QTest::qWait(300);
        rebuildsDuring = h.tool->m_Rebuilds - rebuildsBefore;
        stepsDuring = l->GetStyle().m_CurrentTime - time;
        d->reject();
    });
    std::atomic<bool> done{false};
    std::unique_ptr<QThread> requester(QThread::create([&]() {
        // Stands in for a frame that asks for a dialog: it takes the layer lock, then the GL
        // locks, and keeps both until the dialog is answered.
        QMutexLocker layers(&h.window->m_UILayerMutex);
        m->TakeGLLocks();
        MatrixTable table;
        // The returned object belongs to the caller. After a rejected dialog it may be null, which
        // delete accepts.
        delete m->DoTableDialog(&table);
        m->ReleaseGLLocks();
        done = true;
    }));
    requester->start();
    // Waits with the event loop running, because this thread has to show the dialog. Calling
    // requester->wait() straight away would block it, and neither thread could go on.
    ASSERT_TRUE(krztest::WaitUntil([&done]() { return done.load(); }, 60000));
    requester->wait();
    EXPECT_EQ(rebuildsDuring, 0);
    EXPECT_EQ(stepsDuring, 0);
    EXPECT_EQ(out.Count("get video frame"), 0);

    // Once the dialog is gone, the deferred work runs.
    EXPECT_TRUE(krztest::WaitUntil([&]() { return h.tool->m_Rebuilds > rebuildsBefore; }, 5000));
    EXPECT_TRUE(krztest::WaitUntil([&]() { return l->GetStyle().m_CurrentTime > 0; }, 5000));
    EXPECT_TRUE(krztest::WaitUntil([&]() { return out.Count("get video frame") > 0; }, 10000));
    // Ends the recording that was started inside the dialog, so that no capture runs on while the
    // host is taken down.
    h.tool->OnVideoDel();
}
