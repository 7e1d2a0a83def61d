// Screenshots of the world view as a user sees it: a 2D map with the border
// and its ticks, and the 3D view of a hill in the sea under sky and clouds;
// run by hand under Xvfb:
//   krz_sceneryshots <output folder>
#include "interface/glplot/gl3dcamera.h"
#include "interface/glplot/worldwindow.h"
#include "interface/layer/geo/uigeolayer.h"
#include "openglcl/openglclmsaarendertarget.h"
#include "support/worldframe.h"

#include <gdal.h>
#include <ogr_srs_api.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <iostream>
#include <memory>
#include <vector>

namespace
{

// A 200 x 200 cell hill of 10 m cells in UTM 31N, rising from 20 m below the
// sea to 150 m, with a valley.
bool WriteHill(const QString &path)
{
    const int n = 200;
    GDALDatasetH data = GDALCreate(GDALGetDriverByName("GTiff"), path.toUtf8().constData(), n, n, 1, GDT_Float32, nullptr);
    if (data == nullptr) {
        return false;
    }
    double transform[6] = {500000.0, 10.0, 0.0, 5000000.0, 0.0, -10.0};
    GDALSetGeoTransform(data, transform);
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, 32631);
    char *wkt = nullptr;
    OSRExportToWkt(srs, &wkt);
    GDALSetProjection(data, wkt);
    CPLFree(wkt);
    OSRDestroySpatialReference(srs);
    std::vector<float> v(static_cast<size_t>(n) * n);
    for (int r = 0; r < n; r++) {
        for (int c = 0; c < n; c++) {
            const double x = (c - n / 2.0) / (n / 2.0);
            const double y = (r - n / 2.0) / (n / 2.0);
            const double d = std::sqrt(x * x + y * y);
            const double valley = 25.0 * std::exp(-std::pow((x - 0.2 * std::sin(3 * y)) * 8.0, 2));
            v[static_cast<size_t>(r) * n + c] = static_cast<float>(170.0 * std::exp(-d * d * 2.2) - 20.0 - valley * (d < 0.8));
        }
    }
    const CPLErr e = GDALRasterIO(GDALGetRasterBand(data, 1), GF_Write, 0, 0, n, n, v.data(), n, n, GDT_Float32, 0, 0);
    GDALClose(data);
    return e == CE_None;
}

bool Shot(OpenGLCLManager &m, WorldWindow &w, const QString &file, int frames)
{
    for (int i = 0; i < frames; i++) {
        krztest::DriveFrame(m, w);
    }
    std::unique_ptr<QImage> img(m.GetFrameBuffer()->ToQImage());
    return img != nullptr && img->save(file);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::cerr << "usage: krz_sceneryshots <output folder>" << std::endl;
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    GDALAllRegister();
    QTemporaryDir dir;
    const QString hill = dir.path() + "/hill.tif";
    std::unique_ptr<OpenGLCLManager> m(krztest::StartManager());
    if (m == nullptr || !WriteHill(hill)) {
        std::cerr << "no manager or no hill" << std::endl;
        return 1;
    }
    krztest::SetWindowSize(*m, 960, 600);
    WorldWindow w(m.get());
    UIGeoLayer *colour = w.GetUILayerFromFile(hill);
    UIGeoLayer *dem = w.GetUILayerFromFile(hill);
    dem->SetDrawAsDEM(true);
    w.AddUILayer(dem, false);
    w.AddUILayer(colour, false);
    bool ok = Shot(*m, w, out + "/map2d.png", 3);

    w.AddSkyBoxLayer();
    w.AddOceanLayer();
    w.AddCloudLayer();
    w.SetDraw3D(true);
    w.m_Camera3D->SetPosition(501000.0, 900.0, 4996500.0);
    w.m_Camera3D->m_ViewDir = KRZVector3(0.05f, -0.4f, 1.0f).Normalize();
    ok = Shot(*m, w, out + "/view3d.png", 4) && ok;
    m->Destroy();
    return ok ? 0 : 1;
}
