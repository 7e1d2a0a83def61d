#pragma once

#include "interface/layer/geo/uigeolayer.h"

template <typename T>
class OpenGLCLDataBuffer;

// The particles of a running model ("Model Points Layer"), a native model
// layer over the model's position buffer, which the model owns and frees.
// Draws nothing yet: the particle drawing comes with the point-cloud layers.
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

    QString layertypeName() override { return "ModelPointLayer"; }
};
