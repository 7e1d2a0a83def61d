#pragma once

#include "spatial/geometry/boundingbox.h"

// The world view's 2D camera: the visible box in map units. The corners
// follow from centre and size (UpdateCorners).
class GL2DCamera
{
public:
    float tlx = -0.5f;
    float tly = -0.5f;
    float brx = 0.5f;
    float bry = 0.5f;
    float cx = 0.0f;
    float cy = 0.0f;
    float sizex = 1.0f;
    float sizey = 1.0f;
    int screensizex = 1;
    int screensizey = 1;

    void UpdateCorners()
    {
        tlx = cx - sizex / 2.0f;
        brx = cx + sizex / 2.0f;
        tly = cy - sizey / 2.0f;
        bry = cy + sizey / 2.0f;
    }
    // The visible box, each axis ordered.
    BoundingBox GetBoundingBox() const { return BoundingBox(tlx, brx, tly, bry); }
};

class GL2DCameraController
{
public:
    GL2DCamera *m_Camera = nullptr;

    explicit GL2DCameraController(GL2DCamera *camera) : m_Camera(camera) {}
};
