#pragma once

#include "interface/layer/geo/rasterprovider/rasterdataprovider.h"
#include "interface/layer/geo/uigeolayer.h"

#include <QList>
#include <QMutex>

class OpenGLCLTexture;
class OpenGLProgram;
class WorldGLTransform;

// A window of one band read from a file at about screen resolution, with its
// texture. Created and deleted by the streamed raster layer only. The window
// is in the layer CRS with positive cell sizes; Map row 0 is the first row of
// the file inside it (north first for a band with a negative cell height).
struct RasterStreamBuffer
{
    OpenGLCLTexture *GLTexture = nullptr;
    cTMap *Map = nullptr;
    GeoProjection projection;
    float tlx = 0.0f, tly = 0.0f, brx = 0.0f, bry = 0.0f;
    float width = 0.0f, height = 0.0f;
    int sizex = 0, sizey = 0;
    int band = 0;
    GeoProjection projection_old;
    float tlx_old = 0.0f, tly_old = 0.0f, brx_old = 0.0f, bry_old = 0.0f;
    float width_old = 0.0f, height_old = 0.0f;
    float cellsize_x = 0.0f, cellsize_y = 0.0f;
    float cellsize_x_old = 0.0f, cellsize_y_old = 0.0f;
    bool bufferused = false;
    bool write_done = true;
    bool update_gpu = false;
    // The band's cell height was negative: row 0 is the window's north edge.
    bool north_first = true;
    BoundingBox box;
    BoundingBox box_old;
    QMutex *m_MapMutex = nullptr;
    QMutex *m_SignMutex = nullptr;
};

// The layer of one raster data provider: a band, three bands as colours, or
// a pair drawn together, each possibly as a time series; held in memory as
// textures of the current step, or streamed window by window from files.
//
// The provider's reader throws on an unreadable file; the layer catches it
// at every call so that the render thread and the GUI thread never see it.
// m_RDP, m_Textures, m_DataEdits and UpdateGLData are public for the paint
// editor.
class UIStreamRasterLayer : public UIGeoLayer
{
public:
    QList<OpenGLCLTexture *> m_Textures;
    bool m_CreatedTextures = false;
    int m_TextureIndex = 0;
    int m_CurrentTime = 0;
    int m_CurrentTimeIndex = 0;
    bool m_DataHasChanged = false;
    QList<RasterStreamBuffer *> m_Buffersr;
    QList<RasterStreamBuffer *> m_Buffersg;
    QList<RasterStreamBuffer *> m_Buffersb;
    bool m_IsInMemory = true;
    // Owned.
    RasterDataProvider *m_RDP = nullptr;
    OpenGLProgram *m_Program = nullptr;
    QList<BoundingBox> m_DataEdits;

    UIStreamRasterLayer();
    UIStreamRasterLayer(RasterDataProvider *map, QString name, bool file, QString filepath, bool native);
    ~UIStreamRasterLayer() override;

    QString layertypeName() override { return "RasterStreamLayer"; }
    void OnPrepare(OpenGLCLManager *m, GeoWindowState s) override;
    void OnCRSChanged(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void OnDraw(OpenGLCLManager *m, GeoWindowState s) override;
    void OnDestroy(OpenGLCLManager *m) override;
    void OnDrawGeo(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void OnDrawGeoElevation(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void OnDrawLegend(OpenGLCLManager *m, GeoWindowState s) override;
    // The surface over the terrain, one patch set per level of detail.
    void OnDraw3D(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void UpdatePositionInfo(OpenGLCLManager *) override {}
    // A paint editor, owned by the caller; it does not exist unless the
    // layer holds one band in memory without time steps.
    UILayerEditor *GetEditor() override;
    bool IsLayerSaveAble() override;
    void SaveLayer(QJsonObject *obj) override;
    void RestoreLayer(QJsonObject *obj) override;
    QList<cTMap *> GetMaps() override { return {}; }
    // Keeps the band count and time range taken from the provider.
    void SetStyle(KRZStyle s, bool OverWriteAll) override;
    double GetMinimumValue(int band) override;
    double GetAverageValue(int band) override;
    double GetMaximumValue(int band) override;
    LayerProbeResult Probe(KRZVector2 Pos, GeoProjection proj, double tolerence) override;
    MatrixTable *GetTimeSeries(QList<KRZVector2> Pos, GeoProjection proj) override;
    LayerInfo GetInfo() override;

    // Blocks of cell indexes of the first map (x: rows, y: columns, both
    // inclusive) into the first texture.
    void UpdateGLData();
    void NotifyDataChange(BoundingBox b);
    void CreateGLTextures(OpenGLCLManager *m, GeoWindowState s);
    // The buffer to draw for band in this view; null when nothing shows.
    RasterStreamBuffer *Fill_RasterStreamBuffers(OpenGLCLManager *m, GeoWindowState state, WorldGLTransformManager *tm,
                                                 QList<RasterStreamBuffer *> &Buffers, int band);
    void CheckDeleteFromBuffers(OpenGLCLManager *m, QList<RasterStreamBuffer *> &Buffers);
    void DestroyBuffers(OpenGLCLManager *m, QList<RasterStreamBuffer *> &Buffers);
    void Draw_Raster(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm, bool raw_value, float zscale);

private:
    // Extent, projection, base and style flags from m_RDP.
    void ApplyProvider(QString name, bool file, QString filepath, bool native);
    void SetKindFlags();
    // The style and drawing flag, copied in one section under the style lock.
    KRZStyle DrawCopy(bool *draw) const;
    // The view extent in the layer CRS; not finite when the view has none.
    BoundingBox ViewExtent(const GeoWindowState &s, WorldGLTransform *t) const;
    KRZVector2 ToLayer(KRZVector2 p, const GeoProjection &proj) const;
    static void DeleteBuffer(RasterStreamBuffer *b);
    // Draws the layer's colours and elevations of one level's window into the
    // view's layer targets, then the surface patches into the view's target.
    void DrawSurfaceLevel(OpenGLCLManager *m, const GeoWindowState &s, WorldGLTransformManager *tm, int level,
                          float zscale);
};
