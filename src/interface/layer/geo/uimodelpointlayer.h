#pragma once

#include "interface/layer/geo/uigeolayer.h"

template <typename T>
class OpenGLCLDataBuffer;

// The particles of a running model ("Model Points Layer"), a native model
// layer over the model's position buffer, which the model owns and frees.
// Positions are metres from the elevation map's top-left corner, y running
// south; the view translation is shifted by that corner when drawing.
class UIModelPointLayer : public UIGeoLayer
{
public:
    OpenGLCLDataBuffer<float> *m_Data = nullptr;
    bool m_Created = false;
    // The west and the north edge of the model's elevation map, subtracted
    // from the view translation when drawing.
    float m_ShiftX = 0.0f;
    float m_ShiftY = 0.0f;

    UIModelPointLayer(OpenGLCLDataBuffer<float> *data, float shiftx, float shifty);

    // Where the current buffer is read at each draw (the model's own member):
    // a failure pass that grows the particle capacity frees and replaces the
    // buffer, under the GL lock, so a kept pointer would go stale. Without a
    // source the constructor's buffer is drawn.
    void SetDataSource(OpenGLCLDataBuffer<float> *const *source) { m_DataSource = source; }
    // The buffer the next draw reads; null: nothing to draw.
    OpenGLCLDataBuffer<float> *CurrentData() const { return m_DataSource != nullptr ? *m_DataSource : m_Data; }

    QString layertypeName() override { return "ModelPointLayer"; }
    void OnPrepare(OpenGLCLManager *, GeoWindowState) override { m_IsPrepared = true; }
    void OnCRSChanged(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *) override
    {
        m_IsCRSChanged = false;
    }
    void OnDestroy(OpenGLCLManager *) override { m_IsPrepared = false; }
    void OnDrawGeo(OpenGLCLManager *m, GeoWindowState s, WorldGLTransformManager *tm) override;
    void UpdatePositionInfo(OpenGLCLManager *) override {}
    // "Type", "FileName", "Name", then the projection's rows.
    LayerInfo GetInfo() override;

    // The points a draw shows: the model's particle count, within the
    // buffer's capacity; 0 while the model has not set it. Fresh slots past
    // the count hold placeholder positions and must not show.
    static int DrawCount(const OpenGLCLDataBuffer<float> &data);
    // "h_min" and "h_max" from the first interval: 0 and 1 unless it is set
    // and ascending.
    static void SpeedRange(const KRZStyle &style, float *hmin, float *hmax);

private:
    OpenGLCLDataBuffer<float> *const *m_DataSource = nullptr;
};
