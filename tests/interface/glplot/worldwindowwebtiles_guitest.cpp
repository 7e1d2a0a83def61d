#include <gtest/gtest.h>

#include "interface/glplot/worldwindow.h"
#include "interface/layer/geo/uiwebtilelayer.h"
#include "io/network/downloadmanager.h"
#include "support/httptestserver.h"
#include "support/tilelayerfixture.h"
#include "support/wait.h"
#include "support/worldframe.h"

#include <QElapsedTimer>
#include <QImage>

#include <memory>

using krztest::GridServer;
using krztest::TileView;

namespace {

// Level 3 of a four-level grid (125-unit tiles): columns 1 .. 6 and rows
// 2 .. 6 (the row below the view included) make 30 tiles.
GeoWindowState CaptureView() { return TileView(130, 874, 380, 754, 200, 100); }

// A world window over the process's manager, with only a web tile layer on a
// loopback server and the download manager on this (the GUI) thread, as in
// the program: captures wait for tiles here.
class WebTileCapture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m.reset(krztest::StartManager());
        ASSERT_NE(m, nullptr) << "no manager (tests run under xvfb-run)";
        krztest::SetWindowSize(*m, 200, 100);
        server = std::make_unique<krztest::HttpTestServer>();
        krztest::ServeTiles(*server);
        downloads = std::make_unique<DownloadManager>();
        downloads->m_WaitLimitMs = 300;
        previous = CDownloadManager;
        CDownloadManager = downloads.get();
        w = std::make_unique<WorldWindow>(m.get());
        for (UILayer *builtIn : w->m_UILayerList) {
            builtIn->m_Exists = false;
        }
    }
    void TearDown() override
    {
        if (m == nullptr) {
            return;
        }
        glfwMakeContextCurrent(m->window);
        w.reset();
        CDownloadManager = previous;
        krztest::WaitUntil([] { return false; }, 50);
        downloads.reset();
        server.reset();
        m->Destroy();
    }
    UIWebTileLayer *AddTiles(const QString &route)
    {
        auto *layer = new UIWebTileLayer(GridServer(server->Url("/" + route + "/{z}/{x}/{y}"), 4));
        w->AddUILayer(layer, false);
        // The window's own frames look elsewhere, off the grid.
        w->LookAt(BoundingBox(5000, 6000, 5000, 6000));
        return layer;
    }

    std::unique_ptr<OpenGLCLManager> m;
    std::unique_ptr<krztest::HttpTestServer> server;
    std::unique_ptr<DownloadManager> downloads;
    DownloadManager *previous = nullptr;
    std::unique_ptr<WorldWindow> w;
};

} // namespace

TEST_F(WebTileCapture, ACaptureFetchesAndShowsEveryMissingTile)
{
    AddTiles("png");
    testing::internal::CaptureStdout();
    std::unique_ptr<QImage> image(w->DoExternalDraw(CaptureView()));
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(image, nullptr);
    ASSERT_FALSE(image->isNull());
    int shown = 0;
    for (int k = 1; k <= 6; k++) {
        for (int row = 2; row <= 6; row++) {
            // The tile's centre, on the image (top row first).
            const double x = (125.0 * k + 62.5 - 130.0) / 744.0 * 200.0;
            const double y = (1.0 - (125.0 * row + 62.5 - 380.0) / 374.0) * 100.0;
            if (x < 0 || x >= 200 || y < 0 || y >= 100) {
                continue;
            }
            const QColor c = krztest::TileColor(k, 7 - row, 3);
            const QColor got = image->pixelColor(int(x), int(y));
            EXPECT_TRUE(std::abs(got.red() - c.red()) <= 2 && std::abs(got.green() - c.green()) <= 2 &&
                        std::abs(got.blue() - c.blue()) <= 2)
                << "tile " << k << " " << 7 - row << ": " << got.name().toStdString() << " for "
                << c.name().toStdString();
            shown++;
        }
    }
    EXPECT_EQ(shown, 18) << "the tiles whose centres lie in the image";
    const auto count = [&out](const std::string &line) {
        int n = 0;
        for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) {
            n++;
        }
        return n;
    };
    EXPECT_EQ(count("download added \n"), 30);
    EXPECT_EQ(count("wait... \n"), 30);
    EXPECT_EQ(count("finished \n"), 30);
}

TEST_F(WebTileCapture, AHangingServerCostsOneLimitBesideTheRunningLoop)
{
    AddTiles("hang");
    krztest::RenderLoop loop(*m, *w);
    EXPECT_TRUE(loop.FrameAfter(0.0f)) << "frames run";

    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QImage> image(w->DoExternalDraw(CaptureView()));
    const qint64 ms = clock.elapsed();
    EXPECT_LT(ms, 3 * 300) << "gives up after one limit, not one per tile";
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->isNull());
    // The first of the 30 waited; the others are queued to this thread's
    // manager, which starts them once this thread serves its events. (The
    // running frames may already trim the undone tiles the capture left.)
    EXPECT_EQ(downloads->m_TaskList.size(), 29);

    EXPECT_TRUE(loop.FrameAfter(loop.FrameTime())) << "frames go on";
}
