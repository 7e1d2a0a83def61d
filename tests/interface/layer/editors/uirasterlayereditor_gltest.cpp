/*
 * Draws a raster layer without and with its editor and compares the two images, so that a
 * difference between them comes from the brush preview alone. SetUp builds the map, styles the
 * layer, prepares it and then takes the editor from it; Draw renders one frame and reads it back.
 * The tests sample pixels inside and outside the expected footprint of a rectangle, an ellipse and
 * a feathered brush. The last one builds a second layer whose projection differs from the view's
 * and checks that the preview still covers the cells near the mouse.
 */
#include <gtest/gtest.h>

#include "interface/glplot/worldgltransforms.h"
#include "interface/layer/editors/uirasterlayereditor.h"
#include "interface/layer/geo/uirasterlayer.h"
#include "openglcl/managertest.h"
#include "support/datamodel.h"
#include "support/editorview.h"
#include "support/gltestcontext.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <memory>
#include <vector>

namespace {

using krztest::RGBA8Image;

// The brush preview over a 10 x 10 raster (x, y 0..10) in a 200 x 200 target:
// 20 pixels per map unit.
class BrushPreview : public krztest::ManagerSuite
{
protected:
    std::unique_ptr<cTMap> map;
    std::unique_ptr<UIRasterLayer> layer;
    std::unique_ptr<UIRasterLayerEditor> editor;
    std::unique_ptr<krztest::RenderTarget> target;

    void SetUp() override
    {
        krztest::ManagerSuite::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before the manager is used.
        if (HasFatalFailure()) {
            return;
        }
        std::vector<float> cells;
        // The value is the column number, so cells of one column share a colour and can be
        // compared across rows.
        for (int i = 0; i < 100; i++) {
            cells.push_back(float(i % 10));
        }
        map = krztest::MapOf(10, 10, cells, 10.0, 1.0, -1.0);
        layer = std::make_unique<UIRasterLayer>(map.get(), "m", false, "", false);
        KRZStyle style = GetStyleDefault(KRZ_STYLE_DEFAULT_RASTER_UI);
        // The ramp ends at half grey, which leaves every column room to get lighter; a white cell
        // could not show the brush.
        style.m_ColorGradientb1 =
            KRZColorGradient({0.0f, 1.0f}, {ColorF(0.0f, 0.0f, 0.0f, 1.0f), ColorF(0.5f, 0.5f, 0.5f, 1.0f)});
        layer->SetStyle(style, true);
        layer->OnPrepare(manager, GeoWindowState());
        editor.reset(static_cast<UIRasterLayerEditor *>(layer->GetEditor()));
        editor->ChangeParameter("Shape Size X", "4");
        editor->ChangeParameter("Shape Size Y", "4");
        target = std::make_unique<krztest::RenderTarget>(200, 200);
        glDisable(GL_MULTISAMPLE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    void TearDown() override
    {
        target.reset();
        editor.reset();
        // The layer is missing when SetUp returned early. The editor, which came from the layer,
        // has already gone by now.
        if (layer) {
            layer->OnDestroy(manager);
        }
        krztest::ManagerSuite::TearDown();
    }
    static GeoWindowState View() { return krztest::EditorView(10.0f, 200, 5.0f, 5.0f); }
    RGBA8Image Draw(bool withEditor)
    {
        target->Begin(0, 0, 0, 1);
        layer->OnDrawGeo(manager, View(), nullptr);
        if (withEditor) {
            editor->OnDrawGeo(manager, View(), nullptr);
        }
        return target->Read();
    }
};

int Red(const RGBA8Image &img, int x, int y) { return img.At(x, y)[0]; }

} // namespace

TEST_F(BrushPreview, RectangleLightensItsFootprintOnly)
{
    const RGBA8Image plain = Draw(false);
    const RGBA8Image brushed = Draw(true);
    // Exactly the cells a click there paints: those whose corner lies in the
    // 4 x 4 rectangle, columns 4..6 and rows 4..6 (x 4..7, y 3..6).
    const RasterCoordinateList painted = RasterizeRectangle(map.get(), 5.0, 5.0, 4.0, 4.0, 0.0);
    // Guards the loop below: with an empty footprint it would check that nothing changes and prove
    // little.
    ASSERT_EQ(painted.m_R.size(), 9u);
    for (int r = 0; r < 10; r++) {
        for (int c = 0; c < 10; c++) {
            bool inside = false;
            for (size_t i = 0; i < painted.m_R.size(); i++) {
                inside = inside || (painted.m_R[i] == r && painted.m_C[i] == c);
            }
            // The cell's centre, at x = c + 0.5, y = 9.5 - r.
            const int x = c * 20 + 10;
            // Image rows grow with map y while raster rows run the other way: row 4 has its centre
            // at y 5.5, pixel (9 - 4) x 20 + 10 = 110.
            const int y = (9 - r) * 20 + 10;
            if (inside) {
                EXPECT_GT(Red(brushed, x, y), Red(plain, x, y) + 20) << "cell " << r << "," << c;
            } else {
                EXPECT_EQ(Red(brushed, x, y), Red(plain, x, y)) << "cell " << r << "," << c;
            }
        }
    }
}

TEST_F(BrushPreview, EllipseLeavesTheRectanglesCorners)
{
    editor->ChangeParameter("Shape", "Ellips");
    const RGBA8Image plain = Draw(false);
    const RGBA8Image brushed = Draw(true);
    EXPECT_GT(Red(brushed, 100, 100), Red(plain, 100, 100) + 20);
    // These pixels lie 36 pixels, or 1.8 units, from the centre along both axes: less than the
    // half size of 2, but about 2.5 units away on the diagonal, which is beyond the ellipse.
    for (auto p : std::vector<std::pair<int, int>>{{64, 64}, {136, 64}, {64, 136}, {136, 136}}) {
        EXPECT_EQ(Red(brushed, p.first, p.second), Red(plain, p.first, p.second)) << p.first << "," << p.second;
    }
}

TEST_F(BrushPreview, FeatherLightensTheCentreMoreThanTheEdge)
{
    editor->ChangeParameter("Shape Feather", "1");
    const RGBA8Image plain = Draw(false);
    const RGBA8Image brushed = Draw(true);
    // Same column (same value), centre row against a row near the edge.
    const int centre = Red(brushed, 100, 100) - Red(plain, 100, 100);
    const int edge = Red(brushed, 100, 136) - Red(plain, 100, 136);
    EXPECT_GT(centre, edge + 20);
    // Pixel row 136 is 1.8 units from the centre, almost at the half size of 2, so the brush may
    // add nothing there but must not darken.
    EXPECT_GE(edge, 0);
}

TEST_F(BrushPreview, FootprintSitsUnderTheMouseInAReprojectedView)
{
    // 10 x 10 cells of 1 km in UTM 31N, 500 .. 510 km E, 5640 .. 5650 km N.
    const GeoProjection utm = GeoProjection::GetFromEPSG(32631);
    std::vector<float> cells(100, 0.0f);
    auto utmMap = krztest::MapOf(10, 10, cells, 5650000.0, 1000.0, -1000.0, utm.GetWKT(), 500000.0);
    auto utmLayer = std::make_unique<UIRasterLayer>(utmMap.get(), "utm", false, "", false);
    // With the shared style the all-zero raster is drawn black, so the samples start from the same
    // dark value.
    utmLayer->SetStyle(layer->GetStyle(), true);
    utmLayer->OnPrepare(manager, GeoWindowState());
    std::unique_ptr<UIRasterLayerEditor> e(static_cast<UIRasterLayerEditor *>(utmLayer->GetEditor()));
    e->ChangeParameter("Shape Size X", "4000");
    e->ChangeParameter("Shape Size Y", "4000");

    std::unique_ptr<GeoCoordTransformer> toView(
        GeoCoordTransformer::GetCoordTransformer(utm, GeoProjection::GetFromEPSG(4326)));
    const auto ViewPoint = [&](double x, double y) {
        toView->Transform(1, &x, &y);
        return std::make_pair(x, y);
    };
    const auto centre = ViewPoint(505000.0, 5645000.0);
    GeoWindowState view = View();
    view.projection = GeoProjection::GetFromEPSG(4326);
    // At this latitude 0.2 degrees is about 14 km east to west and 22 km north to south, so the
    // whole 10 km map fits in the window.
    view.width = 0.2f;
    view.height = 0.2f;
    view.tlx = float(centre.first - 0.1);
    view.brx = float(centre.first + 0.1);
    view.tly = float(centre.second - 0.1);
    view.bry = float(centre.second + 0.1);
    view.translation_x = float(centre.first);
    view.translation_y = float(centre.second);
    // The mouse 1.5 km east of the map's centre: the brush spans 3.5 .. 7.5 km
    // east of the west edge and paints the cells whose north-west corner it
    // holds, x 505 .. 509 km and y 5643 .. 5646 km.
    const auto mouse = ViewPoint(506500.0, 5645000.0);
    // The mouse is given in the view's degrees while the brush size is in the raster's metres, so
    // the preview has to convert between the two.
    view.MouseGeoPosX = float(mouse.first);
    view.MouseGeoPosZ = float(mouse.second);
    WorldGLTransformManager tm(manager);
    tm.Add(200, 200, view.projection, utm);
    tm.UpdateFromWindowState(view);
    const auto Pixel = [&](double x, double y) {
        const auto p = ViewPoint(x, y);
        return std::make_pair(int((p.first - view.tlx) / 0.2 * 200), int((p.second - view.tly) / 0.2 * 200));
    };
    const auto DrawWith = [&](bool withEditor) {
        target->Begin(0, 0, 0, 1);
        utmLayer->OnDrawGeo(manager, view, &tm);
        if (withEditor) {
            e->OnDrawGeo(manager, view, &tm);
        }
        return target->Read();
    };
    const RGBA8Image plain = DrawWith(false);
    const RGBA8Image brushed = DrawWith(true);
    for (auto at : {Pixel(506500.0, 5644500.0), Pixel(505500.0, 5645500.0), Pixel(508500.0, 5643500.0)}) {
        EXPECT_GT(Red(brushed, at.first, at.second), Red(plain, at.first, at.second) + 20)
            << at.first << "," << at.second;
    }
    // One cell beyond each side of the painted block. The point at y 5646.5 km is inside the brush
    // itself, which reaches 5647, but its cell's corner lies right on that edge, so the cell stays
    // dark.
    for (auto at : {Pixel(504500.0, 5644500.0), Pixel(509500.0, 5644500.0), Pixel(506500.0, 5646500.0),
                    Pixel(506500.0, 5642500.0)}) {
        EXPECT_EQ(Red(brushed, at.first, at.second), Red(plain, at.first, at.second)) << at.first << "," << at.second;
    }
    e.reset();
    utmLayer->OnDestroy(manager);
    tm.ResetRefsZero();
    tm.RemoveWithRefsZero();
}
