#pragma once

#include "interface/layer/geowindowstate.h"
#include "interface/styles/krzstyle.h"
#include "math/krzvector.h"
#include "spatial/geo/geoprojection.h"

#include <QList>
#include <QMutex>
#include <QString>

struct GLFWwindow;
class LayerParameters;
class MatrixTable;
class OpenGLCLManager;
class ShapeFile;
class UILayerEditor;
class WorldGLTransformManager;
class cTMap;

// Rows of layer information: three parallel lists, one entry per row.
class LayerInfo
{
public:
    QList<QString> m_Names;
    QList<QString> m_Value;
    QList<bool> m_CanEdit;

    void Add(QString m, QString v, bool can_edit);
    void Add(LayerInfo li);
    // Name and value columns without titles; owned by the caller.
    MatrixTable *GetMatrixTable() const;
};

// What probing a location found: parallel attribute names and values.
class LayerProbeResult
{
public:
    bool hit = false;
    QList<QString> AttrNames;
    QList<QString> AttrValues;
};

// What the drawing passes decide a layer's draws by, read as one snapshot.
struct UILayerDrawLook
{
    bool draw = true;
    bool drawLegend = true;
    bool drawAsHillShade = false;
    bool isDEM = false;
};

// The base of everything the world view shows. The world window drives a
// layer only through these operations and flags.
//
// Threads: drawing, CRS, preparation, destruction and input run on the render
// thread with the world window's layer lock held; the panel, map view and
// scene operations run on the Qt thread. Style lock: every GUI-thread write to
// the style or the drawing flags holds GetStyleMutex(); the render thread
// copies the style under it (GetStyle) and draws from the copy. The lock comes
// after the world window's layer lock and is not recursive: no setter below
// may be called while it is held.
class UILayer
{
public:
    int m_Type = 0;
    int m_ID = 0;
    KRZStyle m_Style;
    // Owned.
    LayerParameters *m_Parameters = nullptr;
    // Owned; not recursive.
    QMutex *m_StyleMutex = nullptr;
    QString m_Name;
    QString m_File;
    bool m_IsFile = false;
    bool m_Exists = true;
    bool m_Draw = true;
    bool m_IsDynamic = true;
    bool m_IsGeo = false;
    bool m_IsNative = false;
    bool m_IsModel = false;
    bool m_IsPrepared = false;
    bool m_DoRemove = false;
    bool m_DoReplace = false;
    // Not owned.
    UILayer *m_DoReplaceLayer = nullptr;
    bool m_IsUser = true;
    bool m_RequiresCRSGLTransform = false;
    bool m_IsCRSChanged = false;
    bool m_HasLegend = false;
    bool m_Editable = false;
    bool m_Editing = false;
    bool m_NonRemovable = false;
    bool m_DrawLegend = true;
    bool m_CouldBeDEM = false;
    bool m_DrawAsDEM = false;
    bool m_DrawAsHillShade = false;
    bool m_IsSaveAble = false;
    bool m_IsLayerSaveAble = false;
    bool m_HasStyle = false;
    bool m_HasParameters = false;
    bool m_IsTimeSeriesAble = false;
    bool m_IsSpectralAble = false;
    bool m_IsProfileAble = false;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_sizex = 0.0f;
    float m_sizey = 0.0f;

    UILayer();
    UILayer(QString name, bool file, QString filepath, bool dynamic);
    // Virtual: the scene registry and the world window release layers through
    // this base.
    virtual ~UILayer();
    UILayer(const UILayer &) = delete;
    UILayer &operator=(const UILayer &) = delete;

    void Initialize(QString name, bool file, QString filepath, bool dynamic);

    virtual QString layertypeName() = 0;
    virtual void OnPrepare(OpenGLCLManager *m, GeoWindowState s) = 0;
    virtual void OnCRSChanged(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) = 0;
    virtual void OnDraw(OpenGLCLManager *m, GeoWindowState s) = 0;
    virtual void OnDestroy(OpenGLCLManager *m) = 0;
    virtual void OnDrawGeo(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) = 0;
    virtual void OnDrawGeoElevation(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) {}
    virtual void OnDraw3DTransparancyDepthMap(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) {}
    virtual void OnPreDraw3D(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) {}
    virtual void OnDraw3D(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) {}
    virtual void OnPostDraw3D(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) {}
    virtual void OnDraw3DGeo(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) {}
    virtual void OnDraw3DTransparentLayer(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) {}
    virtual void OnDrawPostProcess(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) {}
    virtual void OnDrawPostPostProcess(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) {}
    virtual void OnDraw3DPostProcess(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) {}
    virtual void OnDraw3DPostPostProcess(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) {}
    virtual void OnDrawLegend(OpenGLCLManager *, GeoWindowState) {}
    virtual void OnFrame(float, GLFWwindow *) {}
    virtual void UpdatePositionInfo(OpenGLCLManager *m) = 0;
    virtual void OnMouseMove(KRZVector2, KRZVector2) {}
    virtual void OnMouseScroll(KRZVector2, KRZVector2) {}
    virtual void OnMousePressed(int, int) {}
    virtual void OnMouseDrag(KRZVector2, KRZVector2) {}
    virtual void OnMouseLeave(bool) {}
    virtual void OnKeyPressed(int, int, int) {}
    virtual void OnGeoMousePressed(int, int, GeoWindowState, KRZVector3) {}
    virtual void OnGeoMouseMove(GeoWindowState, KRZVector3, KRZVector3, bool) {}
    // A new editor for the layer, owned by whoever receives it; null: not editable.
    virtual UILayerEditor *GetEditor() { return nullptr; }
    virtual bool IsSaveAble() { return m_IsSaveAble; }
    virtual bool IsLayerSaveAble() { return m_IsLayerSaveAble; }
    virtual void SaveLayer(QJsonObject *) {}
    virtual void RestoreLayer(QJsonObject *) {}
    virtual int GetMapCount() { return 0; }
    virtual QList<cTMap *> GetMaps() { return {}; }
    virtual QList<ShapeFile *> GetShapeFiles() { return {}; }
    // Replaces the whole style, or takes what KRZStyle::CopyFrom copies; under the style lock.
    virtual void SetStyle(KRZStyle s, bool OverWriteAll);
    virtual QList<QString> GetAllAttributes() { return {}; }
    virtual QList<QString> GetNumberAttributes() { return {}; }
    virtual double GetMinimumValue(int) { return 0.0; }
    virtual double GetAverageValue(int) { return 0.0; }
    virtual double GetMaximumValue(int) { return 0.0; }
    virtual LayerProbeResult Probe(KRZVector2 Pos, GeoProjection proj, double tolerence);
    // Owned by the caller.
    virtual MatrixTable *GetTimeSeries(QList<KRZVector2> Pos, GeoProjection proj);
    virtual LayerInfo GetInfo() { return LayerInfo(); }

    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    float GetSizeX() const { return m_sizex; }
    float GetSizeY() const { return m_sizey; }
    bool IsEditAble() const { return m_Editable; }
    QString GetSaveNameHint() const { return m_File; }
    QList<QString> GetSaveExtHint() const { return {}; }
    LayerParameters *GetParameters() const { return m_Parameters; }
    bool IsBeingEdited() const { return m_Editing; }
    void SetBeingEdited(bool x) { m_Editing = x; }
    bool IsNonRemovable() const { return m_NonRemovable; }
    bool IsCRSChanged() const { return m_IsCRSChanged; }
    bool Exists() const { return m_Exists; }
    bool IsDraw() const { return m_Draw; }
    void SetDraw(bool x);
    bool IsDynamic() const { return m_IsDynamic; }
    bool IsFile() const { return m_IsFile; }
    QString GetFilePath() const { return m_File; }
    void SetFilePath(QString f) { m_File = f; }
    QString GetName() const { return m_Name; }
    // True when flagged or when the parameter set holds a name.
    bool HasParameters() const;
    int GetID() const { return m_ID; }
    void SetID(int id) { m_ID = id; }
    bool IsGeo() const { return m_IsGeo; }
    bool IsTimeSeriesAble() const { return m_IsTimeSeriesAble; }
    bool IsNative() const { return m_IsNative; }
    void SetRemove() { m_DoRemove = true; }
    void SetReplace(UILayer *other)
    {
        m_DoReplace = true;
        m_DoReplaceLayer = other;
    }
    UILayer *GetReplaceLayer() const { return m_DoReplaceLayer; }
    bool ShouldBeReplaced() const { return m_DoReplace; }
    bool ShouldBeRemoved() const { return m_DoRemove; }
    bool IsPrepared() const { return m_IsPrepared; }
    bool IsUser() const { return m_IsUser; }
    bool IsModel() const { return m_IsModel; }
    bool CouldBeDEM() const { return m_CouldBeDEM; }
    bool HasLegend() const { return m_HasLegend; }
    bool DrawLegend() const { return m_DrawLegend; }
    void SetDrawLegend(bool x);
    // Also the style's m_IsDEM, which the drawing passes read.
    void SetDrawAsDEM(bool dem);
    bool IsDrawAsDEM() const { return m_DrawAsDEM; }
    // Also the style's m_IsHS.
    void SetDrawAsHillShade(bool hs);
    bool IsDrawAsHillShade() const { return m_DrawAsHillShade; }
    QMutex *GetStyleMutex() const { return m_StyleMutex; }
    // Writes through it hold GetStyleMutex().
    KRZStyle *GetStyleRef() { return &m_Style; }
    // A copy taken under the style lock.
    KRZStyle GetStyle() const;
    // m_Draw, m_DrawLegend, m_DrawAsHillShade and the style's m_IsDEM, taken
    // together under the style lock so that a pass sees one written state.
    UILayerDrawLook GetDrawLook() const;
};
