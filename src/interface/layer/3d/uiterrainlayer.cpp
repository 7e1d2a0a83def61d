#include "interface/layer/3d/uiterrainlayer.h"

UITerrainLayer::UITerrainLayer() : UILayer("Terrain", false, "", false) {}

void UITerrainLayer::OnPrepare(OpenGLCLManager *, GeoWindowState) { m_IsPrepared = true; }

void UITerrainLayer::OnCRSChanged(OpenGLCLManager *, GeoWindowState, WorldGLTransformManager *)
{
    m_IsCRSChanged = false;
}

void UITerrainLayer::OnDestroy(OpenGLCLManager *) { m_IsPrepared = false; }
