/*
 * Shows one in-memory map through one texture in the colour and the elevation pass, draws its
 * legend and answers probes from the map's cells. OnPrepare makes the texture, and Draw_Raster
 * serves both 2D passes: it copies the style under the lock, uploads pending cell edits, works out
 * the value range and draws a quad with the map program. The legend takes its range from the same
 * ValueRange, so both use one scale. Edits reach the texture through UpdateGLData, which reads the
 * map's current values for the boxes queued in m_DataEdits.
 */
#include "interface/layer/geo/uirasterlayer.h"

#include "interface/layer/editors/uirasterlayereditor.h"

#include "interface/glplot/worldgltransforms.h"
#include "interface/layer/geo/rasterdrawing.h"
#include "openglcl/models/openglgeometry.h"
#include "openglcl/openglclmanager.h"
#include "openglcl/openglprogram.h"
#include "openglcl/textures/openglcltexture.h"
#include "spatial/geo/raster/ctmap.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

// The map must not be null: the base class takes its projection and extent before the body runs,
// and UpdateMinMax scans its cells.
UIRasterLayer::UIRasterLayer(cTMap *map, QString name, bool file, QString filepath, bool native)
    : UIGeoLayer(map->GetProjection(), map->GetBoundingBox(), name, file, filepath, false)
{
    m_IsLayerSaveAble = true;
    m_Map = map;
    m_IsNative = native;
    m_Editable = !native;
    m_CouldBeDEM = true;
    m_RequiresCRSGLTransform = true;
    m_HasLegend = true;
    m_Style.m_StyleSimpleGradient = true;
    m_Style.m_StyleSimpleRange = true;
    UpdateMinMax();
}

// Scans the whole map, leaving out missing, NaN and infinite cells. Cells 2, 4 and a missing one
// give a range of 2 to 4 and a mean of 3. m_MinMaxSet is set even when no cell is valid, so a
// static map is not scanned again at each draw.
void UIRasterLayer::UpdateMinMax()
{
    float vmin = 1e31f;
    float vmax = -1e31f;
    double sum = 0.0;
    int64_t count = 0;
    const size_t n = m_Map->data.nr_cells();
    for (size_t i = 0; i < n; i++) {
        const float v = m_Map->data.data()[i];
        if (KRZIsMissingValue(v) || !std::isfinite(v)) {
            continue;
        }
        vmin = std::min(vmin, v);
        vmax = std::max(vmax, v);
        sum += v;
        count++;
    }
    m_Val_Min = vmin;
    m_Val_Max = vmax;
    m_Val_Avg = count > 0 ? float(sum / double(count)) : std::numeric_limits<float>::quiet_NaN();
    m_MinMaxSet = true;
}

void UIRasterLayer::OnPrepare(OpenGLCLManager *m, GeoWindowState)
{
    // The flag keeps a repeated prepare from asking for a second texture.
    if (!m_createdTexture && m_Map != nullptr) {
        m_Texture = m->GetMCLGLTexture(m_Map, false, false, true);
        m_createdTexture = true;
    }
    m_IsPrepared = true;
}

void UIRasterLayer::OnCRSChanged(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *)
{
    m_IsCRSChanged = false;
}

void UIRasterLayer::OnDestroy(OpenGLCLManager *m)
{
    // A script that replaces its layer every frame makes a new layer each
    // time: the texture goes with the layer, or they pile up in the manager.
    if (m_Texture != nullptr) {
        m->DestroyMCLGLTexture(m_Texture);
        m_Texture = nullptr;
        m_createdTexture = false;
    }
    m_IsPrepared = false;
}

UILayerEditor *UIRasterLayer::GetEditor() { return new UIRasterLayerEditor(this); }

namespace {

// First index and count of an inclusive index range, within 0 .. size - 1.
void ClampRange(double lo, double hi, int size, int *first, int *count)
{
    *first = std::clamp(int(std::min(lo, hi)), 0, std::max(size - 1, 0));
    // Both ends count, so 8 to 12 is 5 indices. With a size of 10 the first is 8 and the count is
    // cut to 2; with a size of 0 the count is 0 and the caller skips the box.
    const int wanted = int(std::fabs(hi - lo)) + 1;
    *count = std::max(0, std::min(wanted, size - *first));
}

} // namespace

void UIRasterLayer::UpdateGLData()
{
    if (m_Texture != nullptr) {
        const int rows = m_Map->nrRows();
        const int cols = m_Map->nrCols();
        for (const BoundingBox &b : m_DataEdits) {
            int r0, nr, c0, nc;
            ClampRange(b.GetMinX(), b.GetMaxX(), rows, &r0, &nr);
            ClampRange(b.GetMinY(), b.GetMaxY(), cols, &c0, &nc);
            if (nr == 0 || nc == 0) {
                continue;
            }
            // glTexSubImage2D takes the rows back to back, so the box is first copied out of the
            // wider map rows. Columns are the x offset in the texture and rows the y offset.
            std::vector<float> window(size_t(nr) * size_t(nc));
            for (int r = 0; r < nr; r++) {
                const float *row = m_Map->data[size_t(r0 + r)] + c0;
                std::copy(row, row + nc, window.begin() + size_t(r) * size_t(nc));
            }
            glBindTexture(GL_TEXTURE_2D, m_Texture->m_texgl);
            glTexSubImage2D(GL_TEXTURE_2D, 0, c0, r0, nc, nr, GL_RED, GL_FLOAT, window.data());
            glBindTexture(GL_TEXTURE_2D, 0);
        }
    }
    m_DataEdits.clear();
}

KRZStyle UIRasterLayer::DrawCopy(bool *draw, bool *hillShade) const
{
    QMutexLocker lock(GetStyleMutex());
    *draw = m_Draw;
    *hillShade = m_DrawAsHillShade;
    // The copy lets a draw make its GL calls without holding the style lock.
    return m_Style;
}

void UIRasterLayer::ValueRange(const KRZStyle &style, float *lo, float *hi)
{
    // A dynamic map can change between draws, so its range is taken anew each time, at the cost of
    // a full scan.
    if (m_IsDynamic || !m_MinMaxSet) {
        UpdateMinMax();
    }
    *lo = m_Val_Min;
    *hi = m_Val_Max;
    ApplyRasterInterval(style.m_Intervalb1, lo, hi);
}

void UIRasterLayer::OnDrawGeo(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm)
{
    Draw_Raster(m, s, tm, false, 1.0f);
}

void UIRasterLayer::OnDrawGeoElevation(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm)
{
    Draw_Raster(m, s, tm, true, RasterElevationUnitScale(s.projection));
}

void UIRasterLayer::OnDrawLegend(OpenGLCLManager *m, GeoWindowState s)
{
    bool draw = false;
    bool hillShade = false;
    const KRZStyle style = DrawCopy(&draw, &hillShade);
    float lo = 0.0f;
    float hi = 0.0f;
    ValueRange(style, &lo, &hi);
    DrawRasterLegend(m, s, m_Name, style.m_ColorGradientb1, lo, hi);
}

void UIRasterLayer::Draw_Raster(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm, bool raw_value,
                                float scale)
{
    bool draw = false;
    bool hillShade = false;
    const KRZStyle style = DrawCopy(&draw, &hillShade);
    if (m_Texture == nullptr || !draw || m_Map == nullptr) {
        return;
    }
    const WorldGLTransform *t = tm == nullptr ? nullptr : tm->Get(s.projection, m_Projection);
    // A generic transform counts as none: the map is then placed directly in view coordinates.
    const bool transformed = t != nullptr && !t->IsGeneric();
    UpdateGLData();
    float lo = 0.0f;
    float hi = 0.0f;
    ValueRange(style, &lo, &hi);

    const GLuint p = m->m_GLProgram_uimap->m_program;
    glUseProgram(p);
    const auto f = [p](const char *name, float v) { glUniform1f(glGetUniformLocation(p, name), v); };
    const auto i = [p](const char *name, int v) { glUniform1i(glGetUniformLocation(p, name), v); };
    i("is_hs", !raw_value && hillShade ? 1 : 0);
    i("is_ldd", m_Map->AS_IsLDD ? 1 : 0);
    BindRasterPlacement(p, PlaceRasterMap(m_Map), s, 1.0f - style.m_Transparancy, transformed);
    BindRasterColorStops(p, style.m_ColorGradientb1, "colorstop_");
    i("tex", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_Texture->m_texgl);
    if (transformed) {
        BindRasterTransform(p, t, 1);
        // Back to unit 0, because the filter calls below act on the texture of the active unit.
        glActiveTexture(GL_TEXTURE0);
    }
    // The program keeps uniforms between draws of any layer: every draw sets
    // the scale and the sun, or a hill shade takes another layer's.
    f("zscale", raw_value ? scale : style.DemScale);
    f("hs_angle1", style.angle_hor);
    f("hs_angle2", style.angle_vert);
    i("is_raw", raw_value ? 1 : 0);
    // Elevations are interpolated between cells, while colours show each cell as a block. The
    // filter belongs to the texture, so it is set back to nearest after the draw for the next
    // colour pass.
    if (raw_value) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    f("h_max", hi);
    f("h_min", lo);

    glBindVertexArray(m->m_Quad->m_vao);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);

    if (raw_value) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    // Units 1 and 2 hold the transform's textures, so three units are cleared after a reprojected
    // draw and one otherwise. Counting down leaves unit 0 active.
    for (int unit = transformed ? 2 : 0; unit >= 0; unit--) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glUseProgram(0);
}

// Brings the position into the map's CRS, turns it into a fraction of the extent and then into a
// cell. A position outside the extent returns before a hit is set.
LayerProbeResult UIRasterLayer::Probe(KRZVector2 Pos, GeoProjection proj, double)
{
    std::unique_ptr<GeoCoordTransformer> t(GeoCoordTransformer::GetCoordTransformer(proj, m_Projection));
    const KRZVector2 p = t->Transform(Pos);
    LayerProbeResult res;
    const BoundingBox &b = m_BoundingBox;
    if (m_Map == nullptr || !b.Contains(p.x, p.y, 0.0)) {
        return res;
    }
    const int rows = m_Map->nrRows();
    const int cols = m_Map->nrCols();
    const float fx = float((p.x - b.GetMinX()) / std::fabs(b.GetSizeX()));
    float fy = float((p.y - b.GetMinY()) / std::fabs(b.GetSizeY()));
    // Row 0 lies at the map's north() edge: the top for a negative cell
    // height, the bottom for a positive one.
    if (m_Map->cellSizeY() < 0.0) {
        fy = 1.0f - fy;
    }
    // The clamp covers the far edge: with 10 columns a fraction of 1 gives 10, which becomes 9.
    // With a negative cell height, a point 95 % up the map has fy 0.05 and falls in row 0 of 10.
    const int col = std::clamp(int(fx * float(cols)), 0, cols - 1);
    const int row = std::clamp(int(fy * float(rows)), 0, rows - 1);
    const float v = m_Map->data[size_t(row)][col];
    res.hit = true;
    res.AttrNames.append("Raster Value");
    res.AttrValues.append(KRZIsMissingValue(v) ? QString("Missing Value") : QString::number(v, 'g', 6));
    return res;
}

LayerInfo UIRasterLayer::GetInfo()
{
    LayerInfo info;
    info.Add("Type", "Multi-Band Raster Layer", false);
    info.Add("FileName", m_File, false);
    info.Add("Name", m_Name, false);
    info.Add(UIGeoLayer::GetInfo());
    info.Add("Nr of Rows", QString::number(m_Map->nrRows()), false);
    info.Add("Nr of Cols", QString::number(m_Map->nrCols()), false);
    info.Add("CellSize x", QString::number(m_Map->cellSizeX(), 'g', 6), false);
    info.Add("CellSize y", QString::number(m_Map->cellSizeY(), 'g', 6), false);
    return info;
}
