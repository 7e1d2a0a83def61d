#pragma once

#include "interface/layer/geo/uigeolayer.h"
#include "spatial/geometry/boundingbox.h"

#include <QList>
#include <QString>

class OpenGLCLTexture;
class OpenGLProgram;

// One in-memory map (made by a script, or handed over by the world window)
// shown through one GPU texture: gradient or hill shade in the 2D colour
// pass, raw values in the 2D elevation pass, a legend, a probe. Not
// registered with the scene registry, so scenes never restore it.
class UIRasterLayer : public UIGeoLayer
{
public:
    // Made by OnPrepare, in the manager's texture list; OnDestroy releases it.
    OpenGLCLTexture *m_Texture = nullptr;
    bool m_createdTexture = false;
    // Not owned.
    cTMap *m_Map = nullptr;
    // Unused: drawing uses the manager's map program.
    OpenGLProgram *m_Program = nullptr;
    bool m_MinMaxSet = false;
    float m_Val_Min = 0.0f;
    float m_Val_Max = 0.0f;
    float m_Val_Avg = 0.0f;
    // Changed cells not yet uploaded: rows in the x range, columns in the y
    // range, both inclusive. Added and consumed on the render thread.
    QList<BoundingBox> m_DataEdits;

    UIRasterLayer(cTMap *map, QString name, bool file, QString filepath, bool native);

    QString layertypeName() override { return "RasterLayer"; }
    void OnPrepare(OpenGLCLManager *m, GeoWindowState s) override;
    void OnCRSChanged(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void OnDestroy(OpenGLCLManager *m) override;
    // The colours, or the hill shade, in the 2D colour pass.
    void OnDrawGeo(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    // Raw values times the metres of the view's unit, in the elevation pass.
    void OnDrawGeoElevation(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void OnDrawLegend(OpenGLCLManager *m, GeoWindowState s) override;
    void UpdatePositionInfo(OpenGLCLManager *) override {}
    UILayerEditor *GetEditor() override;
    int GetMapCount() override { return 1; }
    QList<cTMap *> GetMaps() override { return {m_Map}; }
    double GetMinimumValue(int) override { return m_Val_Min; }
    double GetAverageValue(int) override { return m_Val_Avg; }
    double GetMaximumValue(int) override { return m_Val_Max; }
    LayerProbeResult Probe(KRZVector2 Pos, GeoProjection proj, double tolerence) override;
    LayerInfo GetInfo() override;

    // Uploads the pending cell boxes into the texture and forgets them.
    void UpdateGLData();
    // Minimum, maximum and mean of the valid cells (1e31, -1e31 and NaN
    // without any); summed in double so that large maps keep their mean.
    void UpdateMinMax();
    cTMap *GetMap() const { return m_Map; }
    OpenGLCLTexture *GetMainTexture() const { return m_Texture; }
    void NotifyDataChange(BoundingBox b) { m_DataEdits.append(b); }
    // Both 2D passes: the map program over the map's extent, reprojected
    // through the view's transform; raw_value writes value x scale.
    void Draw_Raster(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm, bool raw_value, float scale);

private:
    // The style with the visibility and hill-shade flags, under the style lock.
    KRZStyle DrawCopy(bool *draw, bool *hillShade) const;
    // The map's range, or the style's first-band interval when set.
    void ValueRange(const KRZStyle &style, float *lo, float *hi);
};
