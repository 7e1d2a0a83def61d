#pragma once

#include "io/gdal/gdaltestsupport.h"

// Small GeoTIFF fixtures of the raster layer tests.
namespace gdaltest {

// 4 x 4 cells valued 10 × row + column, west 100, cell size 10; north 200
// with a negative cell height, or origin 160 with a positive one.
inline Fixture Grid(bool northUp = true, float offset = 0.0f, int bands = 1)
{
    Fixture f;
    f.cols = 4;
    f.rows = 4;
    for (int b = 0; b < bands; b++) {
        std::vector<float> cells;
        for (int r = 0; r < 4; r++) {
            for (int c = 0; c < 4; c++) {
                cells.push_back(offset + 100.0f * b + 10.0f * r + c);
            }
        }
        f.bands.push_back(Band{cells});
    }
    f.wkt = WKT(32633);
    if (!northUp) {
        f.gt[3] = 160.0;
        f.gt[5] = 10.0;
    }
    return f;
}

// Writes fixtures as GeoTIFF into the test's folder.
class RasterFiles : public GDALTest
{
protected:
    QString Write(const QString &name, const Fixture &f)
    {
        const QString path = Path(name);
        WriteFixture(path, "GTiff", f);
        return path;
    }
};

} // namespace gdaltest
