// A screenshot of the world view as a user sees it: a raster file, a
// polygon-and-line vector file over it, and a map made in memory (as a script
// makes one) drawn as hill shade with its legend; run by hand under Xvfb:
//   krz_layershots <output folder>
#include "interface/glplot/worldwindow.h"
#include "interface/layer/geo/uigeolayer.h"
#include "io/gdal/iogdal.h"
#include "io/gdal/iogdalshape.h"
#include "support/vectorfixture.h"
#include "support/worldframe.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cmath>
#include <iostream>
#include <memory>

namespace {

constexpr int Width = 900;
constexpr int Height = 600;

// rows x cols cells of 100 m in UTM 31N, north-west corner (500 km, 5650 km),
// valued by f(row, col).
template <typename F>
std::unique_ptr<cTMap> UtmMap(int rows, int cols, double west, double north, F f)
{
    const GeoProjection utm = GeoProjection::GetFromEPSG(32631);
    auto map = std::make_unique<cTMap>(MaskedRaster<float>(rows, cols, north, west, 100.0, -100.0), utm.GetWKT(),
                                       "m", false);
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < cols; c++) {
            map->data[r][c] = f(r, c);
        }
    }
    return map;
}

// Two areas (one with a hole) and a road across them.
ShapeFile *AreasAndRoad()
{
    auto *f = new ShapeFile();
    KRZPolygon *forest = krztest::RectanglePolygon(501000, 5646000, 504000, 5649000);
    forest->AddIntRing(krztest::RingOf(
        {{502000, 5647000}, {502000, 5648000}, {503000, 5648000}, {503000, 5647000}, {502000, 5647000}}));
    f->AddLayer(krztest::LayerOf("areas", SHAPE_POLYGON,
                                 {forest, krztest::RectanglePolygon(505000, 5644500, 508000, 5646000)},
                                 {"forest", "village"}));
    auto *road = new KRZLine();
    road->AddVertex(500500, 5645500);
    road->AddVertex(503500, 5644500);
    road->AddVertex(506500, 5648500);
    road->AddVertex(509500, 5649000);
    f->AddLayer(krztest::LayerOf("roads", SHAPE_LINE, {road}, {"main road"}));
    f->SetProjection(GeoProjection::GetFromEPSG(32631));
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::cerr << "usage: krz_layershots <output folder>" << std::endl;
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    std::unique_ptr<OpenGLCLManager> m(krztest::StartManager());
    if (m == nullptr) {
        std::cerr << "no GL/CL manager" << std::endl;
        return 1;
    }
    PreInitializeGDAL(krztest::BinDir());
    InitializeGDAL();
    krztest::SetWindowSize(*m, Width, Height);
    QTemporaryDir dir;

    // A valley running east, 10 km by 6 km, as a GeoTIFF.
    const QString demPath = dir.filePath("dem.tif");
    writeRaster(*UtmMap(60, 100, 500000.0, 5650000.0,
                        [](int r, int c) { return float(200.0 + 2.0 * std::abs(r - 30) * 10.0 + c); }),
                demPath, "GTiff");
    const QString vectorPath = dir.filePath("areas.gpkg");
    std::unique_ptr<ShapeFile> shapes(AreasAndRoad());
    if (!SaveVector(shapes.get(), vectorPath, "GPKG")) {
        std::cerr << "could not write " << vectorPath.toStdString() << std::endl;
        return 1;
    }
    shapes->Destroy();

    // Two maps that a script computed: a hill over the eastern half, drawn as
    // hill shade, and a rainfall map in the west with its legend.
    std::unique_ptr<cTMap> hill = UtmMap(30, 40, 505000.0, 5649500.0, [](int r, int c) {
        const double d = std::hypot(r - 15.0, c - 20.0);
        return float(600.0 * std::exp(-d * d / 120.0));
    });
    std::unique_ptr<cTMap> rain =
        UtmMap(20, 30, 500500.0, 5649500.0, [](int r, int c) { return float(5.0 + 0.5 * r + 0.2 * c); });

    auto w = std::make_unique<WorldWindow>(m.get());
    UIGeoLayer *dem = w->GetUILayerFromFile(demPath);
    w->AddUILayer(dem, false);
    UILayer *shade = w->GetUILayerFromMap(hill.get(), "hill (script)", false);
    shade->SetDrawAsHillShade(true);
    w->AddUILayer(shade, false);
    UILayer *rainfall = w->GetUILayerFromMap(rain.get(), "rain (script)", false);
    KRZStyle style = rainfall->GetStyle();
    style.m_ColorGradientb1 = GetDefaultGradient(4);
    style.m_Transparancy = 0.3f;
    rainfall->SetStyle(style, true);
    w->AddUILayer(rainfall, false);
    w->AddUILayer(w->GetUIVectorLayerFromFile(vectorPath), false);
    w->LookAt(dem);
    for (int frame = 0; frame < 3; frame++) {
        krztest::DriveFrame(*m, *w);
    }

    const bool ok = krztest::SaveFrame(*m, out + "/layers.png");
    w.reset();
    m->Destroy();
    return ok ? 0 : 1;
}
