/*
 * Implements the shared part of all layers: identity, style, drawing flags and neutral answers for
 * layers that offer no probe or time series. Setters change the style and flags under the style
 * mutex, and GetStyle and GetDrawLook copy them out under the same mutex, so a drawing pass works
 * from a consistent copy.
 */
#include "interface/layer/uilayer.h"

#include "interface/layer/layerparameters.h"
#include "io/table/matrixtable.h"

#include <QMutexLocker>

void LayerInfo::Add(QString m, QString v, bool can_edit)
{
    m_Names.append(m);
    m_Value.append(v);
    m_CanEdit.append(can_edit);
}

// The argument is a copy, so adding an object to itself doubles its rows.
void LayerInfo::Add(LayerInfo li)
{
    m_Names.append(li.m_Names);
    m_Value.append(li.m_Value);
    m_CanEdit.append(li.m_CanEdit);
}

MatrixTable *LayerInfo::GetMatrixTable() const
{
    auto *table = new MatrixTable();
    table->SetSize(m_Names.size(), 2);
    // Rows are counted by name, so m_Value must be at least as long.
    for (int i = 0; i < m_Names.size(); i++) {
        table->SetValue(i, 0, m_Names.at(i));
        table->SetValue(i, 1, m_Value.at(i));
    }
    return table;
}

UILayer::UILayer() : m_Parameters(new LayerParameters()), m_StyleMutex(new QMutex()) {}

// Delegates first, so the parameters and the mutex exist before Initialize runs.
UILayer::UILayer(QString name, bool file, QString filepath, bool dynamic) : UILayer()
{
    Initialize(name, file, filepath, dynamic);
}

UILayer::~UILayer()
{
    delete m_StyleMutex;
    delete m_Parameters;
}

void UILayer::Initialize(QString name, bool file, QString filepath, bool dynamic)
{
    m_IsLayerSaveAble = true;
    m_Name = name;
    m_IsFile = file;
    m_File = filepath;
    m_IsDynamic = dynamic;
}

void UILayer::SetStyle(KRZStyle s, bool OverWriteAll)
{
    QMutexLocker lock(m_StyleMutex);
    if (OverWriteAll) {
        // Replaces m_IsDEM and m_IsHS too, while the layer's own m_DrawAsDEM and m_DrawAsHillShade
        // keep their values.
        m_Style = s;
    } else {
        m_Style.CopyFrom(s);
    }
}

LayerProbeResult UILayer::Probe(KRZVector2, GeoProjection, double) { return LayerProbeResult(); }

MatrixTable *UILayer::GetTimeSeries(QList<KRZVector2>, GeoProjection) { return new MatrixTable(); }

void UILayer::SetDraw(bool x)
{
    QMutexLocker lock(m_StyleMutex);
    m_Draw = x;
}

void UILayer::SetDrawLegend(bool x)
{
    QMutexLocker lock(m_StyleMutex);
    m_DrawLegend = x;
}

void UILayer::SetDrawAsDEM(bool dem)
{
    QMutexLocker lock(m_StyleMutex);
    // Both copies change under one lock, so GetDrawLook cannot see them half updated.
    m_DrawAsDEM = dem;
    m_Style.m_IsDEM = dem;
}

void UILayer::SetDrawAsHillShade(bool hs)
{
    QMutexLocker lock(m_StyleMutex);
    m_DrawAsHillShade = hs;
    m_Style.m_IsHS = hs;
}

bool UILayer::HasParameters() const { return m_HasParameters || m_Parameters->GetParameterCount() > 0; }

KRZStyle UILayer::GetStyle() const
{
    QMutexLocker lock(m_StyleMutex);
    return m_Style;
}

UILayerDrawLook UILayer::GetDrawLook() const
{
    QMutexLocker lock(m_StyleMutex);
    UILayerDrawLook look;
    look.draw = m_Draw;
    look.drawLegend = m_DrawLegend;
    look.drawAsHillShade = m_DrawAsHillShade;
    look.isDEM = m_Style.m_IsDEM;
    return look;
}
