// Screenshots of the world view with a 4096 x 4096 DEM opened as a raster file
// (GetUIStreamLayerFromFile, in the file's CRS), as its window shows it:
// whole, panned, zoomed in, and with hill shade. The terrain rises to the
// north and holds a low arrow near its north edge pointing north, so that an
// upright map shows the arrow at the top pointing up. Run by hand under Xvfb:
//   krz_rastershots <output folder>
#include "interface/glplot/gl2dcamera.h"
#include "interface/glplot/worldwindow.h"
#include "interface/layer/geo/uigeolayer.h"
#include "io/gdal/gdaltestsupport.h"
#include "openglcl/managertest.h"
#include "support/gltestcontext.h"
#include "support/worldframe.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gdal_priv.h>

#include <cmath>
#include <iostream>
#include <vector>

namespace {

const int Size = 4096;

bool WriteDEM(const QString &path)
{
    const char *options[] = {"TILED=YES", "BLOCKXSIZE=256", "BLOCKYSIZE=256", nullptr};
    GDALDataset *ds = GetGDALDriverManager()->GetDriverByName("GTiff")->Create(
        path.toUtf8().constData(), Size, Size, 1, GDT_Float32, const_cast<char **>(options));
    if (ds == nullptr) {
        return false;
    }
    const double gt[6] = {500000.0, 10.0, 0.0, 5000000.0, 0.0, -10.0};
    ds->SetGeoTransform(const_cast<double *>(gt));
    ds->SetProjection(gdaltest::WKT(32631).c_str());
    GDALRasterBand *band = ds->GetRasterBand(1);
    bool ok = true;
    std::vector<float> row(Size);
    for (int r = 0; r < Size; r++) {
        for (int c = 0; c < Size; c++) {
            // Rows from the north; the arrow's apex at row 300, its base at row 900.
            const double fromSouth = Size - r;
            double v = 1000.0 * fromSouth / Size + 150.0 * std::sin(c / 250.0) * std::cos(r / 180.0);
            const bool arrow = r >= 300 && r < 900 && std::abs(c - Size / 2) < (r - 300) / 2;
            row[size_t(c)] = float(arrow ? 0.0 : v);
        }
        ok = ok && band->RasterIO(GF_Write, 0, r, Size, 1, row.data(), Size, 1, GDT_Float32, 0, 0, nullptr) == CE_None;
    }
    GDALClose(ds);
    return ok;
}

bool Shot(OpenGLCLManager &m, WorldWindow &w, const QString &file)
{
    // The second frame shows what the first read.
    krztest::DriveFrame(m, w);
    krztest::DriveFrame(m, w);
    return krztest::SaveFrame(m, file);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::cerr << "usage: krz_rastershots <output folder>" << std::endl;
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    gdaltest::SetUpGDALOnce();
    QTemporaryDir dir;
    const QString path = dir.path() + "/dem.tif";
    OpenGLCLManager *m = krztest::StartManager();
    if (m == nullptr || !WriteDEM(path)) {
        std::cerr << "no display or no DEM" << std::endl;
        return 1;
    }
    krztest::SetWindowSize(*m, 1280, 720);
    bool ok = true;
    {
        WorldWindow w(m);
        UIGeoLayer *dem = w.GetUIStreamLayerFromFile(path);
        w.SetCurrentProjection(dem->GetProjection(), true);
        w.AddUILayer(dem, false);
        w.LookAt(dem);
        GL2DCamera &c = *w.m_Camera2D;
        // The whole square in the wide window.
        c.sizex *= 1.9f;
        const GL2DCamera whole = c;
        ok = Shot(*m, w, out + "/raster_opened.png");
        c.cx += 0.15f * c.sizex;
        c.cy -= 0.1f * c.sizex;
        ok = Shot(*m, w, out + "/raster_panned.png") && ok;
        // About 3.5 pixels per cell, on the arrow's tip 3 km below the north edge.
        c = whole;
        c.cy += float(Size) * 5.0f - 3000.0f;
        c.sizex *= 0.05f;
        ok = Shot(*m, w, out + "/raster_zoomed.png") && ok;
        c = whole;
        KRZStyle s = dem->GetStyle();
        s.m_IsHS = true;
        dem->SetStyle(s, true);
        ok = Shot(*m, w, out + "/raster_hillshade.png") && ok;
    }
    m->Destroy();
    delete m;
    return ok ? 0 : 1;
}
