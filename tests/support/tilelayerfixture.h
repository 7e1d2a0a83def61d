#pragma once

// Web tile layers over a simple generic grid, served on loopback: shared by
// the tile layer's unit, GL and capture tests.

#include "interface/layer/geo/uiwebtilelayer.h"
#include "io/network/downloadmanager.h"
#include "support/httptestserver.h"
#include "support/tilefixtures.h"
#include "support/wait.h"

#include <QMutexLocker>

namespace krztest {

// `levels` levels over 0..size in x and y; level z has 2^z x 2^z tiles of
// `pix` pixels; tile y counts from the north edge (size).
inline TileServerInfo GridServer(const QString &url, int levels, int pix = 4, double size = 1000.0)
{
    TileServerInfo info;
    info.SetName("grid");
    info.SetUrl(url);
    info.SetProjection(GeoProjection::GetGeneric());
    for (int z = 0; z < levels; z++) {
        const int n = 1 << z;
        info.AddZoomLevel(z, pix, pix, n, n, 0.0, 0.0, size, size);
    }
    info.SetBoundingBox(BoundingBox(0.0, size, 0.0, size));
    info.SetCacheSize(400);
    return info;
}

// A view of minx..maxx, miny..maxy on pw x ph pixels.
inline GeoWindowState TileView(float minx, float maxx, float miny, float maxy, int pw, int ph)
{
    GeoWindowState s;
    s.tlx = minx;
    s.brx = maxx;
    s.tly = miny;
    s.bry = maxy;
    s.width = maxx - minx;
    s.height = maxy - miny;
    s.scale = s.width;
    s.translation_x = (minx + maxx) / 2;
    s.translation_y = (miny + maxy) / 2;
    s.scr_pixwidth = s.scr_width = float(pw);
    s.scr_pixheight = s.scr_height = float(ph);
    s.scr_ratio = float(ph) / float(pw);
    s.projection = GeoProjection::GetGeneric();
    return s;
}

// Serves "/png/<z>/<x>/<y>" as PNG tiles of TileColor, "/jpg/..." as JPEG,
// "/mark/..." as PNG tiles whose top row is white,
// "/tif/<z>/<x>/<y>" as GeoTIFFs whose cells are 1000 z + 100 x + y + the
// cell's index / 100; "/big/..." as PNGs of `pix` pixels and "/small/..." of
// 128, "/sized/..." of 128 at level 0 and 256 above, "/html/..." as a web page, "/hang/...", "/slow/...", "/short/...",
// "/redirect/..." (to the PNG) and "/404/...".
inline void ServeTiles(HttpTestServer &server, int pix = 4)
{
    const QString base = server.Url("");
    server.SetHandler([pix, base](const QByteArray &path, HttpTestServer::Reply *r) {
        int x = 0;
        int y = 0;
        int z = 0;
        const auto is = [&](const char *prefix) { return TileOfPath(path, prefix, &x, &y, &z); };
        if (is("png")) {
            r->body = EncodedImage(pix, pix, TileColor(x, y, z), "PNG");
        } else if (is("jpg")) {
            r->body = EncodedImage(pix, pix, TileColor(x, y, z), "JPG");
        } else if (is("mark")) {
            QImage image(pix, pix, QImage::Format_RGB32);
            image.fill(TileColor(x, y, z));
            for (int j = 0; j < pix; j++) {
                image.setPixelColor(j, 0, Qt::white);
            }
            QBuffer buffer(&r->body);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        } else if (is("big")) {
            r->body = EncodedImage(pix, pix, TileColor(x, y, z), "PNG");
        } else if (is("sized")) {
            r->body = EncodedImage(z == 0 ? 128 : 256, z == 0 ? 128 : 256, TileColor(x, y, z), "PNG");
        } else if (is("small")) {
            r->body = EncodedImage(128, 128, TileColor(x, y, z), "PNG");
        } else if (is("tif")) {
            std::vector<float> cells(size_t(pix) * size_t(pix));
            for (size_t k = 0; k < cells.size(); k++) {
                cells[k] = float(1000 * z + 100 * x + y) + float(k) / 100.0f;
            }
            r->body = GeoTiffBytes(pix, pix, cells);
        } else if (is("html")) {
            r->body = "<html><body>no tile here</body></html>";
            r->headers = {"Content-Type: text/html"};
        } else if (is("hang")) {
            r->hang = true;
        } else if (is("slow")) {
            r->body = QByteArray(200 * 1024, 'x');
            r->slow = true;
        } else if (is("short")) {
            r->body = EncodedImage(pix, pix, TileColor(x, y, z), "PNG");
            r->cutShort = true;
        } else if (is("redirect")) {
            r->status = "302 Found";
            r->headers = {"Location: " + (base + QString("/png/%1/%2/%3").arg(z).arg(x).arg(y)).toUtf8()};
        } else if (is("404")) {
            r->status = "404 Not Found";
            r->body = "not found";
        } else {
            return false;
        }
        return true;
    });
}

// The held tiles, copied element by element under the tile lock: a shared
// list detached later would read the records while callbacks write them.
inline QList<TileInfo> HeldTiles(UIWebTileLayer &layer)
{
    QMutexLocker lock(&layer.m_TileMutex);
    QList<TileInfo> copy;
    for (const TileInfo &t : qAsConst(layer.m_RequiredTiles)) {
        copy.append(t);
    }
    return copy;
}

inline int DoneTiles(UIWebTileLayer &layer)
{
    int n = 0;
    for (const TileInfo &t : HeldTiles(layer)) {
        n += t.is_done ? 1 : 0;
    }
    return n;
}

// One frame's bookkeeping without drawing: the trimming, then the choice.
inline int TileFrame(UIWebTileLayer &layer, const GeoWindowState &s)
{
    layer.OnDraw(nullptr, s);
    return layer.GetRequiredTiles(s, nullptr);
}

} // namespace krztest
