#pragma once

#include "math/krzmatrix.h"
#include "math/krzvector.h"
#include "spatial/geometry/boundingbox.h"

class GL3DElevationProvider;

// The direction of the ray under window pixel pos (y downwards) for a view
// whose rotation-only camera matrix is lookAtNoTranslation, over a viewport of
// the given size. False, ray untouched, when the unprojected point has length 0
// (a singular matrix or an empty viewport).
bool CursorRay(KRZMatrix4x4 lookAtNoTranslation, KRZVector2 viewport, KRZVector2 pos, KRZVector3 *ray);

// The world view's 3D camera: x and z of the position are the map's x and y
// in the view's units, y is the height. Render thread only.
class GL3DCamera
{
public:
    double m_ZNear = static_cast<double>(0.1f);
    double m_ZFar = 100000.0;
    double m_FoV = 75.0;
    KRZMatrix4x4 m_Projection;
    // Perspective with the fixed planes 0.1 and 1000.
    KRZMatrix4x4 m_ProjectionNormalZ;
    KRZMatrix4x4 m_CLookAtNoTranslationNormalZ;
    KRZMatrix4x4 m_CLookAtNoTranslation;
    // The view from height y above the origin.
    KRZMatrix4x4 m_CLookAtNoTranslationXZ;
    KRZMatrix4x4 m_CLookAtNoTranslationInverse;
    KRZMatrix4x4 m_CameraMatrix;
    KRZVector3 m_Position;
    KRZVector3 m_ViewDir = KRZVector3(0.0f, 0.0f, 1.0f);
    KRZVector3 m_Up = KRZVector3(0.0f, 1.0f, 0.0f);
    KRZVector3 m_Right = KRZVector3(1.0f, 0.0f, 0.0f);
    double RotatedX = 0.0;
    double RotatedY = 0.0;
    double RotatedZ = 0.0;
    double RotatedRight = 0.0;
    double aspect = 1.0;
    KRZVector2 m_viewportSize;

    void ResizeViewPort(int w, int h);
    // Rebuilds both projections and every view matrix.
    void SetCurrentMatrix();

    void SetPosition(double a, double b, double c);
    void Move(double a, double b, double c);
    void MoveForward(double Distance);
    void StrafeRight(double Distance);
    void MoveUpward(double Distance);

    // Angles in degrees. A turn that would bring the view direction within
    // 1e-3 of straight up or down is not made: the look-at matrices need a
    // side vector.
    void RotateX(double Angle);
    void RotateAroundRight(double Angle);
    void RotateY(double Angle);
    void RotateZ(double Angle);
    // A target on the eye keeps the direction.
    void LookAt(float x, float y, float z);
    // Over the box centre at a height of the box width, looking down steeply towards +z.
    void PlaceAndLookAtAuto(BoundingBox b);
    void Zoom(double dangle) { m_FoV += dangle; }
    void SetZNear(float z) { m_ZNear = z; }
    void SetZFar(float z) { m_ZFar = z; }

    KRZVector3 GetPosition() const { return m_Position; }
    KRZVector3 GetViewDir() const { return m_ViewDir; }
    KRZVector3 GetUp() const { return m_Up; }
    KRZVector3 GetRight() const { return m_Right; }
    KRZMatrix4x4 GetProjectionMatrix() const { return m_Projection; }
    KRZMatrix4x4 GetProjectionMatrixNormalZ() const { return m_ProjectionNormalZ; }
    KRZMatrix4x4 GetProjectionMatrixNoTranslation() const { return m_CLookAtNoTranslation; }
    KRZMatrix4x4 GetProjectionMatrixNoTranslationNormalZ() const { return m_CLookAtNoTranslationNormalZ; }
    KRZMatrix4x4 GetProjectionMatrixNoTranslationXZ() const { return m_CLookAtNoTranslationXZ; }
    KRZMatrix4x4 GetCameraMatrix() const { return m_CameraMatrix; }
    KRZVector2 GetViewPortSize() const { return m_viewportSize; }

    // CursorRay with this camera's matrix and viewport.
    bool GetRayFromWindow(float x, float y, KRZVector3 *ray) const;

private:
    // The turn of the view direction towards the up vector, when allowed.
    bool TurnTowardsUp(double Angle, int normalisations);
};

// Binds the 3D camera to the terrain heights that the camera update reads.
class GL3DCameraController
{
public:
    GL3DCamera *m_Camera = nullptr;
    GL3DElevationProvider *m_ElevationProvider = nullptr;

    GL3DCameraController(GL3DCamera *camera, GL3DElevationProvider *provider)
        : m_Camera(camera), m_ElevationProvider(provider)
    {
    }
};
