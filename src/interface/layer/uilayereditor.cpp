/*
 * Holds what layer editors share: a mutex-guarded parameter list and a pair of coordinate
 * transformers between view and layer. Values are stored as text and converted on reading, and a
 * change is stored first and then announced through OnParameterChanged.
 */
#include "interface/layer/uilayereditor.h"

#include "interface/layer/geo/uigeolayer.h"

#include <QMutexLocker>

UILayerEditor::UILayerEditor(UILayer *ml)
    : m_Layer(ml), m_Transformer(new GeoCoordTransformer()), m_Transformerinv(new GeoCoordTransformer())
{
    if (ml != nullptr && ml->IsGeo()) {
        m_GLayer = dynamic_cast<UIGeoLayer *>(ml);
    }
    // True only if the layer both reports itself as geo and really is a UIGeoLayer.
    m_IsGeo = m_GLayer != nullptr;
}

UILayerEditor::~UILayerEditor()
{
    delete m_Transformer;
    delete m_Transformerinv;
}

void UILayerEditor::AddParameter(int type, QString name, QString description, QString value, double min,
                                 double max)
{
    UIParameter p;
    p.Type = type;
    p.Name = name;
    p.Description = description;
    p.Value = value;
    p.DefaultValue = value;
    p.min = min;
    p.max = max;
    // The entry is built before locking, so the mutex covers just the append. Names are not
    // checked for duplicates, and lookups find the first.
    QMutexLocker lock(&m_ParameterMutex);
    m_ParameterList.append(p);
}

QList<UIParameter> UILayerEditor::GetParameters()
{
    QMutexLocker lock(&m_ParameterMutex);
    return m_ParameterList;
}

QString UILayerEditor::GetParameterValue(QString name)
{
    QMutexLocker lock(&m_ParameterMutex);
    for (const UIParameter &p : m_ParameterList) {
        if (p.Name == name) {
            return p.Value;
        }
    }
    return QString();
}

double UILayerEditor::GetParameterValueDouble(QString name) { return GetParameterValue(name).toDouble(); }

void UILayerEditor::ChangeParameter(QString name, QString value)
{
    {
        QMutexLocker lock(&m_ParameterMutex);
        for (UIParameter &p : m_ParameterList) {
            if (p.Name == name) {
                p.Value = value;
                break;
            }
        }
    }
    // The block above has released the mutex by now. A handler may therefore call
    // GetParameterValue, which would deadlock on the non-recursive mutex otherwise.
    OnParameterChanged(name, value);
}

// A layer without a CRS of its own is in the generic one: pass-through transformers.
void UILayerEditor::OnCRSChanged(OpenGLCLManager *, GeoWindowState s, WorldGLTransformManager *)
{
    const GeoProjection layer = m_GLayer != nullptr ? m_GLayer->GetProjection() : GeoProjection::GetGeneric();
    ReplaceCoordTransformers(m_Transformer, m_Transformerinv, s.projection, layer);
}
