#include "interface/glplot/worldwindow.h"

#include "interface/layer/geo/uigeolayer.h"
#include "interface/layer/geo/uimodelpointlayer.h"
#include "interface/layer/geo/uirasterlayer.h"
#include "interface/layer/geo/uivectorlayer.h"
#include "interface/styles/krzstyle.h"
#include "io/gdal/iogdalshape.h"
#include "model/model.h"
#include "openglcl/models/openglgeometry.h"
#include "openglcl/openglclmanager.h"
#include "openglcl/openglprogram.h"
#include "openglcl/textures/openglcltexture.h"
#include "spatial/geo/raster/ctmap.h"

#include <QFileInfo>
#include <QMutexLocker>

#include <cmath>

namespace
{

constexpr int GradientStops = 10;

// A model display map drawn from its GL texture, until the streamed raster
// layer takes its place: the map's projection and extent, native, dynamic,
// owning neither map nor texture. Band 1 only, no legend, no 3D.
class UIModelRasterLayer : public UIGeoLayer
{
public:
    UIModelRasterLayer(cTMap *map, OpenGLCLTexture *texture, QString name, QString file, bool native)
        : UIGeoLayer(map != nullptr ? map->GetProjection() : GeoProjection::GetGeneric(),
                     map != nullptr ? map->GetBoundingBox() : BoundingBox(), name, false, file, true),
          m_Map(map),
          m_Texture(texture)
    {
        m_IsNative = native;
    }

    QString layertypeName() override { return "RasterStreamLayer"; }

    void OnDrawGeo(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *) override
    {
        const KRZStyle style = GetStyle();
        if (m_Map == nullptr || m_Texture == nullptr || !IsDraw()) {
            return;
        }
        float lo = 0.0f;
        float hi = 0.0f;
        ValueRange(style, &lo, &hi);

        const GLuint p = m->m_GLProgram_uimap->m_program;
        glUseProgram(p);
        const auto f = [p](const char *name, float v) { glUniform1f(glGetUniformLocation(p, name), v); };
        const auto i = [p](const char *name, int v) { glUniform1i(glGetUniformLocation(p, name), v); };
        const float sizex = static_cast<float>(m_Map->nrCols() * m_Map->cellSizeX());
        const float sizey = static_cast<float>(m_Map->nrRows() * m_Map->cellSizeY());
        i("is_hs", 0);
        i("is_ldd", 0);
        f("ul_sizex", sizex);
        f("ul_sizey", sizey);
        f("ul_pixx", static_cast<float>(m_Map->nrCols()));
        f("ul_pixy", static_cast<float>(m_Map->nrRows()));
        f("ul_pixdx", static_cast<float>(m_Map->cellSizeX()));
        f("ul_pixdy", static_cast<float>(m_Map->cellSizeY()));
        f("ul_transx", sizex / 2.0f + static_cast<float>(m_Map->west()));
        f("ul_transy", sizey / 2.0f + static_cast<float>(m_Map->north()));
        f("ug_windowpixsizex", s.scr_pixwidth);
        f("ug_windowpixsizey", s.scr_pixheight);
        f("ug_windowsizex", s.width);
        f("ug_windowsizey", s.height);
        f("ug_windowhwration", s.scr_ratio);
        f("ug_windowtransx", s.translation_x);
        f("ug_windowtransy", s.translation_y);
        f("ug_scrwidth", s.scr_width);
        f("ug_scrheight", s.scr_height);
        const KRZColorGradient &g = style.m_ColorGradientb1;
        for (int k = 0; k < GradientStops; k++) {
            const bool has = k < g.m_Gradient_Stops.size() && k < g.m_Gradient_Colors.size();
            const ColorF c = has ? g.m_Gradient_Colors.at(k) : ColorF(1.0f, 1.0f, 1.0f, 1.0f);
            f(QString("colorstop_%1").arg(k).toLatin1().constData(), has ? g.m_Gradient_Stops.at(k) : 1e30f);
            glUniform4f(glGetUniformLocation(p, QString("colorstop_c%1").arg(k).toLatin1().constData()), c.r, c.g,
                        c.b, c.a);
        }
        i("tex", 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_Texture->m_texgl);
        i("is_transformed", 0);
        i("is_transformedf", 0);
        i("is_raw", 0);
        f("h_max", hi);
        f("h_min", lo);
        static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        glUniformMatrix4fv(glGetUniformLocation(p, "matrix"), 1, GL_FALSE, identity);
        i("is_legend", 0);
        f("alpha", 1.0f - style.m_Transparancy);

        glBindVertexArray(m->m_Quad->m_vao);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
    }

private:
    // The valid cells' range (the layer is dynamic), replaced by the style's
    // first-band interval when that is set and ascending.
    void ValueRange(const KRZStyle &style, float *lo, float *hi) const
    {
        float mn = 1e31f;
        float mx = -1e31f;
        const float *cells = m_Map->data.data();
        for (size_t c = 0; c < m_Map->data.nr_cells(); c++) {
            if (std::isfinite(cells[c])) {
                mn = std::min(mn, cells[c]);
                mx = std::max(mx, cells[c]);
            }
        }
        const KRZInterval &b1 = style.m_Intervalb1;
        if (!(b1.m_min == 0.0f && b1.m_max == 0.0f) && b1.m_min < b1.m_max) {
            mn = b1.m_min;
            mx = b1.m_max;
        }
        *lo = mn;
        *hi = mx;
    }

    cTMap *m_Map;
    OpenGLCLTexture *m_Texture;
};

KRZStyle FlowStyle()
{
    KRZStyle s = GetStyleDefault(KRZ_STYLE_DEFAULT_DUORASTER);
    s.m_IsFractional = true;
    s.m_Intervalb2.SetMax(0.25f);
    return s;
}

} // namespace

UIGeoLayer *WorldWindow::GetUIModelRasterLayer(cTMap *map, OpenGLCLTexture *texture, QString name, QString file,
                                               bool native)
{
    return new UIModelRasterLayer(map, texture, name, file, native);
}

UIGeoLayer *WorldWindow::GetUIModelDuoRasterLayer(cTMap *map1, OpenGLCLTexture *texture1, cTMap *,
                                                  OpenGLCLTexture *, QString name, QString file, bool native)
{
    return new UIModelRasterLayer(map1, texture1, name, file, native);
}

void WorldWindow::AddNativeUILayers()
{
    const KRZModel &model = *m_Model;
    QList<UILayer *> added;
    // Each style is set before the layer is shared, so no other thread sees it half made.
    const auto add = [this, &added](UILayer *l, const KRZStyle &style) {
        l->SetStyle(style, true);
        AddUILayer(l, false);
        added.append(l);
    };
    const auto single = [](int kind) { return GetStyleDefault(kind); };

    UIGeoLayer *first = nullptr;
    if (model.m_MemorySave) {
        first = GetUIModelRasterLayer(model.MUIH, model.TUI_H, "Water Height (m)", "WH (Model)", true);
        add(first, single(KRZ_STYLE_DEFAULT_RASTER_WH));
    } else {
        first = GetUIModelRasterLayer(model.HILLSHADE, model.TUI_HILLSHADE, "Hillshade", "HS (model)", true);
        add(first, single(KRZ_STYLE_DEFAULT_RASTER_GRAYSCALE));
        if (model.m_DoSlopeFailure || model.m_DoInitialSolids) {
            add(GetUIModelDuoRasterLayer(model.MUIH, model.TUI_H, model.MUIHS, model.TUI_HS, "Flow",
                                         "Flow height and content (Model)", true),
                FlowStyle());
        } else {
            add(GetUIModelRasterLayer(model.MUIH, model.TUI_H, "Water Height (m)", "WH (Model)", true),
                single(KRZ_STYLE_DEFAULT_RASTER_WH));
        }
        add(GetUIModelDuoRasterLayer(model.MUIUX, model.TUI_UX, model.MUIUY, model.TUI_UY, "Velocity",
                                     "Flow velocity (Model)", true),
            single(KRZ_STYLE_DEFAULT_DUORASTER_VEL));
        UILayer *user = GetUIModelRasterLayer(model.MUI, model.TUI_UI, "User Map", "UI (Model)", true);
        user->m_Draw = false;
        add(user, single(KRZ_STYLE_DEFAULT_RASTER_UI));
    }
    LookAt(first);

    const bool particles = model.m_DoParticleSolids &&
                           (model.m_DoInitialSolids ||
                            (model.m_DoSlopeFailure && model.m_DoHydrology && model.m_DoSlopeStability));
    if (particles) {
        // x runs along the columns: the west edge, then the north edge.
        const float west = model.DEM != nullptr ? static_cast<float>(model.DEM->west()) : 0.0f;
        const float north = model.DEM != nullptr ? static_cast<float>(model.DEM->north()) : 0.0f;
        add(new UIModelPointLayer(model.m_DataPos, west, north),
            single(KRZ_STYLE_DEFAULT_RASTER_UI));
    }
    {
        QMutexLocker lock(&m_UILayerMutex);
        m_NativeModelLayers.append(added);
    }
    emit OnMapsChanged();
}

void WorldWindow::RemoveNativeUILayers()
{
    {
        QMutexLocker lock(&m_UILayerMutex);
        for (int i = m_UILayerList.size() - 1; i >= 0; i--) {
            UILayer *l = m_UILayerList.at(i);
            if (l->IsModel() || m_NativeModelLayers.contains(l)) {
                // Frees only what the layer made: the maps and textures are the model's.
                l->OnDestroy(m_OpenGLCLManager);
                m_UILayerList.removeAt(i);
            }
        }
        m_NativeModelLayers.clear();
    }
    emit OnMapsChanged();
}

UILayer *WorldWindow::GetUILayerFromMap(cTMap *map, QString name, bool native)
{
    if (map == nullptr) {
        return nullptr;
    }
    auto *layer = new UIRasterLayer(map, name, false, QString(), native);
    layer->SetStyle(GetStyleDefault(KRZ_STYLE_DEFAULT_RASTER_UI), true);
    return layer;
}

UILayer *WorldWindow::GetUIVectorLayerFromFile(QString path)
{
    ShapeFile *shapes = nullptr;
    try {
        shapes = LoadVector(path);
    } catch (int) {
        return nullptr;
    }
    auto *layer = new UIVectorLayer(shapes, QFileInfo(path).fileName(), true, path, false);
    layer->SetStyle(GetStyleDefault(KRZ_STYLE_DEFAULT_VECTOR), true);
    return layer;
}

UILayer *WorldWindow::GetUILayerFromShapeFile(ShapeFile *map, QString name, bool native)
{
    if (map == nullptr) {
        return nullptr;
    }
    auto *layer = new UIVectorLayer(map, name, false, QString(), native);
    layer->SetStyle(GetStyleDefault(KRZ_STYLE_DEFAULT_VECTOR), true);
    return layer;
}
