#include "interface/layer/geo/uirasterlayer.h"

#include "openglcl/openglclmanager.h"
#include "openglcl/textures/openglcltexture.h"
#include "spatial/geo/raster/ctmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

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

UILayerEditor *UIRasterLayer::GetEditor()
{
    // The paint editor comes with the layer editors.
    return nullptr;
}

namespace {

// First index and count of an inclusive index range, within 0 .. size - 1.
void ClampRange(double lo, double hi, int size, int *first, int *count)
{
    *first = std::clamp(int(std::min(lo, hi)), 0, std::max(size - 1, 0));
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
