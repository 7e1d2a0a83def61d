/*
 * Feeds raster shader programs their colours, placement, view and reprojection uniforms, and draws
 * the legend with the shape and text painters. The bind functions write to the program in use and
 * keep nothing themselves, so a caller runs them again when the program or its values change.
 * RasterPlacement carries a map's grid from PlaceRasterMap to BindRasterPlacement, which turns it
 * into the size and centre of a quad.
 */
#include "interface/layer/geo/rasterdrawing.h"

#include "interface/glplot/worldgltransforms.h"
#include "interface/layer/geo/geodrawuniforms.h"
#include "openglcl/openglclmanager.h"
#include "openglcl/painters/openglshapepainter.h"
#include "openglcl/painters/opengltextpainter.h"
#include "openglcl/textures/openglcltexture.h"
#include "spatial/geo/raster/ctmap.h"

#include <algorithm>
#include <cmath>

void BindRasterColorStops(unsigned int program, const KRZColorGradient &g, const QString &prefix)
{
    for (int k = 0; k < 10; k++) {
        // A stop counts only when both lists have it, so 5 positions with 4 colours fill k = 0 to
        // 3. All ten uniforms are written, or values from an earlier gradient would stay in the
        // program.
        const bool has = k < g.m_Gradient_Stops.size() && k < g.m_Gradient_Colors.size();
        const ColorF c = has ? g.m_Gradient_Colors.at(k) : ColorF(1.0f, 1.0f, 1.0f, 1.0f);
        glUniform1f(glGetUniformLocation(program, (prefix + QString::number(k)).toLatin1().constData()),
                    has ? g.m_Gradient_Stops.at(k) : 1e30f);
        glUniform4f(glGetUniformLocation(program, (prefix + "c" + QString::number(k)).toLatin1().constData()), c.r,
                    c.g, c.b, c.a);
    }
}

void DrawRasterLegend(OpenGLCLManager *m, const GeoWindowState &s, const QString &name, KRZColorGradient gradient,
                      float min, float max)
{
    // A total of zero must stop here, since the slot height below divides by it.
    if (s.legendindex >= s.legendtotal || s.legendtotal <= 0) {
        return;
    }
    // For a 1000 x 1000 target, both scales 1 and a single slot: T is 32.5, g is 935, the box runs
    // from y 55.9 to 952.5 and starts at x 927.25. x1 would be 935, but the minimum width of 10
    // moves it to 937.25.
    const float W = s.scr_pixwidth;
    const float H = s.scr_pixheight;
    const float sc = s.ui_scale;
    const float sm = s.ui_scalem;
    const float n = float(s.legendtotal);
    const float A = (W + H) / 2.0f;
    const float base = (A > 0.0f && A * 0.05f > 25.0f) ? A * 0.05f : 25.0f;
    const float T = base * 0.65f * sm;
    const float q = std::max(0.65f * T / 25.0f, 0.3f) * sm;
    const float d = W * 0.085f * sm;
    const float e = 0.015f * sm * W;
    const float g = (H - 2.0f * T) / n;
    const float y0 = float(s.legendindex) / n * (H - 2.0f * T) + T + 0.025f * g;
    const float y1 = y0 + 0.975f * g - 15.0f * sc;
    const float x0 = W - T - 0.65f * d + e;
    const float x1 = std::max((W - e) - std::max(0.6f * ((W - e) - x0), 50.0f), x0 + 10.0f);

    OpenGLShapePainter *shapes = m->m_ShapePainter;
    float lx[5] = {x0, x1, x1, x0, x0};
    float ly[5] = {y1, y1, y0, y0, y1};
    shapes->DrawLines(lx, ly, std::max(sc, 1.0f), 5, KRZVector4(0.4f, 0.4f, 0.4f, 1.0f));
    float tx[6] = {x0, x1, x1, x0, x1, x0};
    float ty[6] = {y0, y0, y1, y0, y1, y1};
    glDisable(GL_DEPTH_TEST);
    shapes->DrawPolygon(tx, ty, 6, KRZVector4(0.1f, 0.1f, 0.1f, 1.0f));
    shapes->DrawPolygonGradient(tx, ty, 6, &gradient, KRZVector2(0.0f, 1.0f));
    m->m_TextPainter->DrawString(name, nullptr, x0 - 0.2f * d, y1 + 3.0f + 2.0f * sc, KRZVector4(0, 0, 0, 1),
                                 12.0f * q);

    // The box height sets the number of tick intervals. The lower bound of 2 keeps the divisions
    // by k below from dividing by zero, and the upper one gives at most 11 labels; in the 1000 x
    // 1000 case 16 is cut to 10.
    const int k = std::clamp(int(0.2f * std::abs(y0 - y1) / 9.0f * q), 2, 10);
    for (int j = 0; j <= k; j++) {
        const float v = max + float(j) * (min - max) / float(k);
        const float y = y1 + float(j) * (y0 - y1) / float(k);
        shapes->DrawLine(x1, y, x1 + 9.0f * sc, y, 2.0f * sc, KRZVector4(0.2f, 0.2f, 0.2f, 1.0f));
        m->m_TextPainter->DrawString(QString::number(v, 'g', 6), nullptr, x1 + 9.0f * sc + 1.0f,
                                     j == k ? y : y - 9.0f * q, KRZVector4(0, 0, 0, 1), 9.0f * q);
    }
}

RasterPlacement PlaceRasterMap(const cTMap *map)
{
    return {map->nrCols(), map->nrRows(), map->cellSizeX(), map->cellSizeY(), map->west(), map->north()};
}

void BindRasterPlacement(unsigned int p, const RasterPlacement &place, const GeoWindowState &s, float alpha,
                         bool transformed)
{
    const auto f = [p](const char *name, float v) { glUniform1f(glGetUniformLocation(p, name), v); };
    const auto i = [p](const char *name, int v) { glUniform1i(glGetUniformLocation(p, name), v); };
    // The sizes keep the sign of the cell size, so half a size added to the corner reaches the
    // centre: 100 rows of -10 from y0 = 5000 give sizey -1000 and ul_transy 4500.
    const float sizex = float(place.cols * place.dx);
    const float sizey = float(place.rows * place.dy);
    f("ul_sizex", sizex);
    f("ul_sizey", sizey);
    f("ul_pixx", float(place.cols));
    f("ul_pixy", float(place.rows));
    f("ul_pixdx", float(place.dx));
    f("ul_pixdy", float(place.dy));
    f("ul_transx", sizex * 0.5f + float(place.x0));
    f("ul_transy", 0.5f * sizey + float(place.y0));
    GeoDrawUniforms::SetWindow(p, s, s.translation_x, s.translation_y);
    GeoDrawUniforms::SetIdentity(p, "matrix");
    f("ug_scrwidth", s.scr_width);
    f("ug_scrheight", s.scr_height);
    i("is_legend", 0);
    f("alpha", alpha);
    i("is_transformed", transformed ? 1 : 0);
    i("is_transformedf", transformed ? 1 : 0);
}

void BindRasterTransform(unsigned int p, const WorldGLTransform *t, int unit)
{
    const BoundingBox tb = t->GetBoundingBox();
    glUniform1f(glGetUniformLocation(p, "tr_sizex"), float(std::abs(tb.GetSizeX())));
    glUniform1f(glGetUniformLocation(p, "tr_sizey"), float(std::abs(tb.GetSizeY())));
    glUniform1f(glGetUniformLocation(p, "tr_transx"), float(tb.GetCenterX()));
    glUniform1f(glGetUniformLocation(p, "tr_transy"), float(tb.GetCenterY()));
    glUniform1i(glGetUniformLocation(p, "texX"), unit);
    glUniform1i(glGetUniformLocation(p, "texY"), unit + 1);
    // Texture unit unit + 1 is left active, so a caller that binds another texture afterwards has
    // to select its unit first.
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, t->GetTextureX()->m_texgl);
    glActiveTexture(GLenum(GL_TEXTURE0 + unit + 1));
    glBindTexture(GL_TEXTURE_2D, t->GetTextureY()->m_texgl);
}

void ApplyRasterInterval(const KRZInterval &interval, float *lo, float *hi)
{
    // Equal or descending ends, and a NaN at either one, leave lo and hi as the caller set them.
    if (!(interval.m_min == 0.0f && interval.m_max == 0.0f) && interval.m_min < interval.m_max) {
        *lo = interval.m_min;
        *hi = interval.m_max;
    }
}

float RasterElevationUnitScale(const GeoProjection &view)
{
    if (view.IsGeneric()) {
        return 1.0f;
    }
    if (view.IsProjected()) {
        return float(view.m_GDALSpatialReference.GetLinearUnits());
    }
    return float(1.0 / (view.m_GDALSpatialReference.GetAngularUnits() * 6371000.0));
}
