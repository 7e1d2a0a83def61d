#pragma once

#include "interface/glplot/worldgltransforms.h"
#include "interface/glplot/worldwindow.h"

#include <QMutexLocker>

namespace krztest {

// The world window's frame steps from the camera update to the input reset,
// in the frame driver's order and under its locks: cameras, view state, the
// requested projection with the transform counts, the transform grids (GL
// context current when a transform reprojects), the draw state's copy, the
// input to the layers and its reset.
inline void RunWorldFrameSteps(WorldWindow &w)
{
    QMutexLocker lock(&w.m_UILayerMutex);
    w.UpdateCamera();
    w.UpdateCurrentWindowState();
    {
        QMutexLocker crs(&w.m_CRSMutex);
        w.m_CurrentWindowState.projection = w.m_CurrentProjection;
        w.m_CRSChanged = false;
        w.UpdateTransformers();
    }
    w.m_TransformManager->UpdateFromWindowState(w.m_CurrentWindowState);
    w.m_CurrentDrawWindowState = w.m_CurrentWindowState;
    QMutexLocker input(&w.MouseStateMutex);
    w.InputToLayers();
    w.m_MouseState.ResetFrame();
}

} // namespace krztest
