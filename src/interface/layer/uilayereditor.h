#pragma once

#include "interface/layer/geowindowstate.h"
#include "math/geometry/shapeediting.h"
#include "math/krzvector.h"

#include <QList>
#include <QMutex>
#include <QString>

struct GLFWwindow;
class GeoCoordTransformer;
class MatrixTable;
class OpenGLCLManager;
class UIGeoLayer;
class UILayer;
class WorldGLTransformManager;

// One tool parameter of an editor. Type: -1 title, 0 label, 1 number with 6
// decimals, 2 number with 12 decimals, 3 switch, 4 file path, 5 text,
// 6 folder path, 7 choice ("|"-separated in Description), 8 colour,
// 9 push button. The base stores whatever text it is given.
struct UIParameter
{
    int Type = 0;
    QString DefaultValue;
    QString Value;
    QString Name;
    QString Description;
    double min = 0.0;
    double max = 0.0;
};

// The base of the interactive editors of a layer's data. The world window
// holds one active editor and drives it on the render thread; the editor
// panel changes its parameters and saves from the Qt thread. The parameter
// list is shared by both threads, so every access to it holds
// m_ParameterMutex.
class UILayerEditor
{
public:
    // Not owned.
    UILayer *m_Layer = nullptr;
    // The same layer when it is a geo layer, else null; not owned.
    UIGeoLayer *m_GLayer = nullptr;
    bool m_IsChangedSinceSave = false;
    // Owned: view CRS to layer CRS, and back.
    GeoCoordTransformer *m_Transformer = nullptr;
    GeoCoordTransformer *m_Transformerinv = nullptr;
    QList<ShapeLayerChange> m_Edits;
    QList<UIParameter> m_ParameterList;
    bool m_DoRemove = false;
    bool m_IsPrepared = false;
    bool m_Exists = true;
    bool m_Draw = true;
    bool m_IsChanged = false;
    bool m_IsGeo = false;
    QString m_FilePath;

    explicit UILayerEditor(UILayer *ml);
    // Virtual: the world window deletes editors through this base.
    virtual ~UILayerEditor();
    UILayerEditor(const UILayerEditor &) = delete;
    UILayerEditor &operator=(const UILayerEditor &) = delete;

    void AddParameter(int type, QString name, QString description, QString value, double min, double max);
    // A copy of the list.
    QList<UIParameter> GetParameters();
    // The first entry of that name (case-sensitive): "" and 0.0 when there is
    // none; a text that is no number reads as 0.0.
    QString GetParameterValue(QString name);
    double GetParameterValueDouble(QString name);
    // Stores the value in the first entry of that name, then calls
    // OnParameterChanged (without the lock), also when there is none.
    void ChangeParameter(QString name, QString value);

    UILayer *GetLayer() const { return m_Layer; }
    bool IsPrepared() const { return m_IsPrepared; }
    void SetDraw(bool x) { m_Draw = x; }
    void SetRemove() { m_DoRemove = true; }
    bool Exists() const { return m_Exists; }
    bool IsDraw() const { return m_Draw; }
    bool ShouldBeRemoved() const { return m_DoRemove; }

    virtual MatrixTable *GetAttributes() { return nullptr; }
    virtual void SetAttributes(MatrixTable *) {}
    virtual void OnParameterChanged(QString, QString) {}
    virtual void OnPrepare(OpenGLCLManager *) {}
    // Rebuilds both transformers for the view's CRS in s.
    virtual void OnCRSChanged(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm);
    virtual void OnDraw(OpenGLCLManager *m, GeoWindowState s) = 0;
    virtual void OnDestroy(OpenGLCLManager *m) = 0;
    virtual void OnDrawGeo(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) = 0;
    virtual void OnDrawGeoElevation(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) {}
    virtual void OnDraw3D(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) {}
    virtual void OnDraw3DGeo(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) {}
    virtual void OnDraw3DGeoPost(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) {}
    virtual void OnDrawPostProcess(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) {}
    virtual void OnFrame(float, GLFWwindow *) {}
    virtual void OnMouseDrag(KRZVector2, KRZVector2) {}
    virtual void OnMouseMove(KRZVector2, KRZVector2) {}
    virtual void OnMouseScroll(KRZVector2, KRZVector2) {}
    virtual void OnMousePressed(int, int) {}
    virtual void OnMouseLeave(bool) {}
    virtual void OnKeyPressed(int, int, int) {}
    virtual void OnGeoMousePressed(int, int, GeoWindowState, KRZVector3) {}
    virtual void OnGeoMouseMove(GeoWindowState, KRZVector3, KRZVector3, bool) {}
    virtual QString GetCurrentFilePath() { return m_FilePath; }
    virtual bool IsChanged() { return m_IsChanged; }
    // True when the file is in place; false keeps the edits for another try.
    // The base has nothing to write.
    virtual bool OnSave()
    {
        m_IsChanged = false;
        return true;
    }
    virtual bool OnSaveAs(QString)
    {
        m_IsChanged = false;
        return true;
    }
    virtual void OnClose() {}

private:
    QMutex m_ParameterMutex;
};
