#pragma once

#include "spatial/geo/raster/ctmap.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cpl_error.h>

class GDALDriver;

// Process set-up. PreInitializeGDAL runs before any GDAL or PROJ call and
// before the first application object; InitializeGDAL once afterwards.
int PreInitializeGDAL(QString exepath);
bool InitializeGDAL();
void CPL_STDCALL GDALERROR(CPLErr eErrClass, int err_no, const char *msg);

// Readers. Failures log at level 0 and throw the integer 1, except the
// property and statistics readers, which report an unreadable file softly.
cTMap readRaster(const QString &path);
QList<cTMap *> readRasterList(const QString &path);
cTMapProps readRasterProps(const QString &path, int band);
RasterBandStats readRasterStats(const QString &path, int band);
QList<cTMapProps> readRasterListProps(const QString &path);
QList<RasterBandStats> readRasterListStats(const QString &path);
// -1 for x0, y0, width or height takes the whole band in that direction; the
// window is resampled to the map's size.
void readRasterPixels(const QString &path, cTMap *map, int x0, int y0, int width, int height, int band);
// Whether GDAL opens the file read-only as a raster; it is closed again at once.
bool rasterCanBeOpenedForReading(const QString &path);
// A 0 x 0 map when the bytes hold no readable raster. Any thread: calls
// take turns on the one in-memory file they read through.
cTMap GetRasterFromQByteArrayGTIFF(QByteArray *data);

// Writers. Failures log at level 0, throw the integer 1 and keep the file
// that was at the path before.
void writeRaster(const cTMap &map, const QString &path, const QString &format);
void writeGDALRaster(const cTMap &map, const QString &path, GDALDriver &driver);
void writePCRasterRaster(const cTMap &map, const QString &path);
void WriteMapSeries(const cTMap &map, const QString &folder, const QString &name, int step, const QString &format);

// File copies; failures are logged as script output and never thrown.
void CopyMap(const QString &dir1, const QString &file1, const QString &dir2, const QString &file2);
void CopyMapByPath(const QString &path1, const QString &path2);
