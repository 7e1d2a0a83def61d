// A screenshot of the world window drawn by its frame driver: web imagery
// served on loopback, a LAS point cloud and model particles over it, as a
// user sees them; run by hand under Xvfb:
//   krz_mapshot <output png>
#include "interface/glplot/worldwindow.h"
#include "interface/layer/geo/uimodelpointlayer.h"
#include "interface/layer/geo/uipointcloudlayer.h"
#include "interface/layer/geo/uiwebtilelayer.h"
#include "io/network/downloadmanager.h"
#include "io/pdal/lastestwriter.h"
#include "support/httptestserver.h"
#include "support/particlebuffers.h"
#include "support/tilelayerfixture.h"
#include "support/worldframe.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <iostream>

namespace {

// Imagery of a made-up landscape: each tile paints its part of one smooth
// field (green lowlands, brown hills, a blue river), with its z/x/y written on.
QByteArray LandscapeTile(int x, int y, int z)
{
    // u and v place each pixel's centre in 0..1 across the whole grid of 2^z tiles, not within the
    // tile, so neighbouring tiles and zoom levels sample the same field and join without seams. At
    // z = 2, x = 1, i = 64, u = (1 + 64.5 / 128) / 4, about 0.376.
    const int pix = 128;
    const int n = 1 << z;
    QImage image(pix, pix, QImage::Format_RGB32);
    for (int j = 0; j < pix; j++) {
        for (int i = 0; i < pix; i++) {
            const double u = (x + (i + 0.5) / pix) / n;
            const double v = (y + (j + 0.5) / pix) / n;
            // h stays within 0.05..0.95, which keeps the land colours below inside QColor's
            // 0..255: red 66..174, green 102..138, blue 51..69.
            const double h = 0.5 + 0.25 * std::sin(6.0 * u) * std::cos(5.0 * v) + 0.2 * std::sin(17.0 * u * v);
            const double river = std::fabs(v - 0.55 - 0.1 * std::sin(9.0 * u));
            QColor c = river < 0.015 ? QColor(40, 90, 200)
                                     : QColor(int(60 + 120 * h), int(140 - 40 * h), int(50 + 20 * h));
            image.setPixelColor(i, j, c);
        }
    }
    QPainter p(&image);
    p.setPen(QColor(255, 255, 255, 90));
    p.drawRect(0, 0, pix - 1, pix - 1);
    p.drawText(4, 14, QString("%1/%2/%3").arg(z).arg(x).arg(y));
    // Painting has to end before the image is encoded below.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A spiral of coloured points around (500, 500), heights rising outwards.
QString WriteCloud(const QTemporaryDir &dir)
{
    lastest::File f;
    f.format = 2;
    // Coordinates are stored as integers in steps of 0.01, hence the factor 100 below. For i = 0,
    // t = 0 and r = 20, so x = 520 is stored as 52000 and z as 2000.
    f.scale[0] = f.scale[1] = f.scale[2] = 0.01;
    for (int i = 0; i < 3000; i++) {
        const double t = i * 0.02;
        const double r = 20.0 + 3.0 * t;
        lastest::Point p;
        p.x = int((500.0 + r * std::cos(t)) * 100.0);
        p.y = int((500.0 + r * std::sin(t)) * 100.0);
        p.z = int(r * 100.0);
        // The sine term runs over 0..1, so the product fits 16 bits.
        p.red = uint16_t(65535.0 * (0.5 + 0.5 * std::sin(t)));
        p.green = uint16_t(65535.0 * (0.5 + 0.5 * std::cos(0.7 * t)));
        p.blue = 65535;
        f.points.push_back(p);
    }
    const QString path = dir.filePath("spiral.las");
    // Closed by its destructor on return, so the data is on disk before the caller opens the path.
    // The caller's QTemporaryDir must outlive the use of the file.
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(lastest::Build(f));
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    // Drawing the tiles' text needs Qt's GUI application object. It also strips the options it
    // knows from argc and argv, so the arguments are checked only afterwards.
    QApplication app(argc, argv);
    if (argc < 2) {
        std::cerr << "usage: krz_mapshot <output png>" << std::endl;
        return 2;
    }
    std::unique_ptr<OpenGLCLManager> m(krztest::StartManager());
    if (m == nullptr) {
        std::cerr << "no GL/CL manager" << std::endl;
        return 1;
    }
    krztest::SetWindowSize(*m, 900, 600);
    krztest::HttpTestServer server;
    // Runs on the server's thread and captures nothing, so it shares no state with main. Returning
    // false hands the path on to the server's built-in routes.
    server.SetHandler([](const QByteArray &path, krztest::HttpTestServer::Reply *r) {
        int x = 0, y = 0, z = 0;
        if (!krztest::TileOfPath(path, "land", &x, &y, &z)) {
            return false;
        }
        r->body = LandscapeTile(x, y, z);
        return true;
    });
    InitDownloadManager();

    int status = 0;
    {
        // Has a block of its own so that it is gone before the download manager and the GL/CL
        // manager are destroyed.
        WorldWindow w(m.get());
        TileServerInfo land = krztest::GridServer(server.Url("/land/{z}/{x}/{y}"), 5, 128);
        land.SetName("loopback imagery");
        auto *tiles = new UIWebTileLayer(land);
        w.AddUILayer(tiles, false);

        QTemporaryDir dir;
        UILayer *cloud = w.GetUIPointCloudLayerFromFile(WriteCloud(dir));
        w.AddUILayer(cloud, false);

        // Particles of a debris front moving down the river valley: west 0, north 1000.
        std::vector<krztest::Particle> particles;
        for (int i = 0; i < 600; i++) {
            const double u = (i % 60) / 60.0;
            // Integer division on purpose: ten level rows of 60. For i = 125, row = 2 and u = 5 /
            // 60, giving x of about 208.3 and y of about 452.4.
            const double row = i / 60;
            particles.push_back({float(150.0 + 700.0 * u), float(420.0 + 6.0 * row + 30.0 * std::sin(9.0 * u)),
                                 float(u)});
        }
        krztest::ParticleBuffers buffers(m.get(), particles, 1024);
        // Gets the address of a member of buffers, which therefore stays in scope until the layers
        // are torn down below.
        auto *points = new UIModelPointLayer(&buffers.pos, 0.0f, 1000.0f);
        KRZStyle style = GetStyleDefault(KRZ_STYLE_DEFAULT_RASTER_UI);
        style.m_ColorGradientb1 = KRZColorGradient({0.0f, 0.5f, 1.0f}, {ColorF(1.0f, 1.0f, 0.0f, 1.0f),
                                                                        ColorF(1.0f, 0.5f, 0.0f, 1.0f),
                                                                        ColorF(0.8f, 0.0f, 0.0f, 1.0f)});
        style.m_Intervalb1.Set(0.0f, 1.0f);
        points->SetStyle(style, true);
        w.AddUILayer(points, false);
        w.LookAt(BoundingBox(0, 1000, 100, 900));

        // Frames until every tile in view has arrived and is drawn.
        for (int frame = 0; frame < 400; frame++) {
            krztest::DriveFrame(*m, w);
            // app.exec() is never called, so queued Qt events are delivered here, between frames.
            app.processEvents(QEventLoop::AllEvents, 10);
        }
        // Draws once more what the last round of events brought in, before the target is read.
        krztest::DriveFrame(*m, w);
        std::unique_ptr<QImage> image(m->m_MSAATarget->ToQImage());
        status = image->save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
        glfwMakeContextCurrent(m->window);
        {
            // Released at the end of the inner block, before w and its mutex are destroyed.
            QMutexLocker lock(&w.m_UILayerMutex);
            for (UILayer *l : w.m_UILayerList) {
                l->OnDestroy(m.get());
            }
        }
        // Freed by hand, and only after the layer's OnDestroy has run.
        delete static_cast<UIPointCloudLayer *>(cloud)->m_PointCloud;
    }
    DestroyDownloadManager();
    m->Destroy();
    return status;
}
