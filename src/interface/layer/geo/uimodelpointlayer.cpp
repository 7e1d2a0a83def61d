#include "interface/layer/geo/uimodelpointlayer.h"

UIModelPointLayer::UIModelPointLayer(OpenGLCLDataBuffer<float> *data, float shiftx, float shifty)
    : UIGeoLayer(GeoProjection::GetGeneric(), BoundingBox(0.0, 1.0, 0.0, 1.0), "Model Points Layer", false, "Model",
                 false),
      m_Data(data), m_Created(true), m_ShiftX(shiftx), m_ShiftY(shifty)
{
    m_IsNative = true;
    m_IsModel = true;
}
