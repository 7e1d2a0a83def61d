#include "interface/layer/ui/uimapedge.h"

UIMapEdgeLayer::UIMapEdgeLayer() : UILayer("map edge", false, "", false) {}

void UIMapEdgeLayer::OnPrepare(OpenGLCLManager *, GeoWindowState) { m_IsPrepared = true; }

void UIMapEdgeLayer::OnCRSChanged(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *)
{
    m_IsCRSChanged = false;
}

void UIMapEdgeLayer::OnDestroy(OpenGLCLManager *) { m_IsPrepared = false; }
