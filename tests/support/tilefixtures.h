#pragma once

// Tiles that tests make and serve from krztest::HttpTestServer: images whose
// colour encodes the tile's x, y and z, and single-band GeoTIFF rasters.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QRegularExpression>

#include <cpl_vsi.h>
#include <gdal.h>

#include <vector>

namespace krztest {

// The colour of tile (x, y, z): 20 x, 20 y, 40 z + 15, within 0..255.
inline QColor TileColor(int x, int y, int z) { return QColor((20 * x) % 256, (20 * y) % 256, (40 * z + 15) % 256); }

// An image of w x h in one colour, encoded as "PNG" or "JPG".
inline QByteArray EncodedImage(int w, int h, QColor color, const char *format)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 100);
    return bytes;
}

// A w x h Float32 GeoTIFF, row 0 first: made in memory, copied to GTiff in /vsimem.
inline QByteArray GeoTiffBytes(int w, int h, const std::vector<float> &cells)
{
    GDALAllRegister();
    GDALDatasetH mem = GDALCreate(GDALGetDriverByName("MEM"), "", w, h, 1, GDT_Float32, nullptr);
    GDALRasterBandH band = GDALGetRasterBand(mem, 1);
    std::vector<float> copy = cells;
    if (GDALRasterIO(band, GF_Write, 0, 0, w, h, copy.data(), w, h, GDT_Float32, 0, 0) != CE_None) {
        GDALClose(mem);
        return QByteArray();
    }
    const char *path = "/vsimem/krztest_tile.tif";
    GDALDatasetH tif = GDALCreateCopy(GDALGetDriverByName("GTiff"), path, mem, FALSE, nullptr, nullptr, nullptr);
    GDALClose(tif);
    GDALClose(mem);
    vsi_l_offset size = 0;
    GByte *data = VSIGetMemFileBuffer(path, &size, FALSE);
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    VSIUnlink(path);
    return bytes;
}

// x, y and z of a tile path "/<prefix>/<z>/<x>/<y>...", or false.
inline bool TileOfPath(const QByteArray &path, const QByteArray &prefix, int *x, int *y, int *z)
{
    const QRegularExpression re("^/" + QRegularExpression::escape(QString::fromLatin1(prefix)) +
                                "/(\\d+)/(\\d+)/(\\d+)");
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(path));
    if (!m.hasMatch()) {
        return false;
    }
    *z = m.captured(1).toInt();
    *x = m.captured(2).toInt();
    *y = m.captured(3).toInt();
    return true;
}

} // namespace krztest
