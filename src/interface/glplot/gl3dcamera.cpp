#include "interface/glplot/gl3dcamera.h"

#include <cmath>

namespace
{

constexpr double DegreesToRadians = 0.017453292519943295;
// Below this length of viewDir x (0, 1, 0) the look-at side vector is lost.
constexpr float MinimumSideLength = 1e-3f;
const KRZVector3 WorldUp(0.0f, 1.0f, 0.0f);

KRZMatrix4x4 ViewMatrix(KRZVector3 eye, KRZVector3 target)
{
    KRZMatrix4x4 m;
    m.SetLookAt(eye, target, WorldUp);
    return m;
}

} // namespace

bool CursorRay(KRZMatrix4x4 lookAtNoTranslation, KRZVector2 viewport, KRZVector2 pos, KRZVector3 *ray)
{
    if (!(viewport.x > 0.0f) || !(viewport.y > 0.0f)) {
        return false;
    }
    const float ndcx = 2.0f * pos.x / viewport.x - 1.0f;
    const float ndcy = 2.0f * (viewport.y - pos.y) / viewport.y - 1.0f;
    lookAtNoTranslation.Invert();
    const KRZVector4 q = lookAtNoTranslation * KRZVector4(ndcx, ndcy, -1.0f, 1.0f);
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(length > 0.0f) || !std::isfinite(length)) {
        return false;
    }
    *ray = q.xyz() / length;
    return true;
}

void GL3DCamera::ResizeViewPort(int w, int h)
{
    aspect = h == 0 ? static_cast<double>(w) : static_cast<double>(w) / static_cast<double>(h);
    m_viewportSize = KRZVector2(static_cast<float>(w), static_cast<float>(h));
    m_Projection.SetPerspective(static_cast<float>(m_FoV), static_cast<float>(aspect), static_cast<float>(m_ZNear),
                                static_cast<float>(m_ZFar));
}

void GL3DCamera::SetCurrentMatrix()
{
    m_Projection.SetPerspective(static_cast<float>(m_FoV), static_cast<float>(aspect), static_cast<float>(m_ZNear),
                                static_cast<float>(m_ZFar));
    m_ProjectionNormalZ.SetPerspective(static_cast<float>(m_FoV), static_cast<float>(aspect), 0.1f, 1000.0f);

    const KRZMatrix4x4 rotation = ViewMatrix(KRZVector3(), m_ViewDir);
    m_CLookAtNoTranslationNormalZ = m_ProjectionNormalZ * rotation;
    m_CLookAtNoTranslation = m_Projection * rotation;
    const KRZVector3 above(0.0f, m_Position.y, 0.0f);
    m_CLookAtNoTranslationXZ = m_Projection * ViewMatrix(above, above + m_ViewDir);
    m_CameraMatrix = m_Projection * ViewMatrix(m_Position, m_Position + m_ViewDir);
}

void GL3DCamera::SetPosition(double a, double b, double c)
{
    m_Position = KRZVector3(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c));
}

void GL3DCamera::Move(double a, double b, double c)
{
    m_Position = m_Position + KRZVector3(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c));
}

void GL3DCamera::MoveForward(double Distance) { m_Position = m_Position - m_ViewDir * static_cast<float>(Distance); }

void GL3DCamera::StrafeRight(double Distance) { m_Position = m_Position + m_Right * static_cast<float>(Distance); }

void GL3DCamera::MoveUpward(double Distance) { m_Position = m_Position + m_Up * static_cast<float>(Distance); }

bool GL3DCamera::TurnTowardsUp(double Angle, int normalisations)
{
    const double a = Angle * DegreesToRadians;
    KRZVector3 dir = m_ViewDir * static_cast<float>(std::cos(a)) + m_Up * static_cast<float>(std::sin(a));
    for (int i = 0; i < normalisations; i++) {
        dir = dir.Normalize();
    }
    if (!(KRZVector3::CrossProduct(dir, WorldUp).length() >= MinimumSideLength)) {
        return false;
    }
    m_ViewDir = dir;
    m_Up = WorldUp;
    return true;
}

void GL3DCamera::RotateX(double Angle)
{
    if (TurnTowardsUp(Angle, 2)) {
        RotatedX += Angle;
    }
}

void GL3DCamera::RotateAroundRight(double Angle)
{
    if (TurnTowardsUp(Angle, 1)) {
        RotatedX += Angle;
    }
}

void GL3DCamera::RotateY(double Angle)
{
    RotatedY += Angle;
    const double a = Angle * DegreesToRadians;
    m_ViewDir = (m_ViewDir * static_cast<float>(std::cos(a)) - m_Right * static_cast<float>(std::sin(a)))
                    .Normalize()
                    .Normalize();
    const KRZVector3 c = KRZVector3::CrossProduct(m_ViewDir, m_Up);
    m_Right = KRZVector3(c.x, 0.0f, c.z).Normalize();
}

void GL3DCamera::RotateZ(double Angle)
{
    RotatedZ += Angle;
    const double a = Angle * DegreesToRadians;
    m_Right = (m_Right * static_cast<float>(std::cos(a)) + m_Up * static_cast<float>(std::sin(a))).Normalize();
    m_Up = WorldUp;
}

void GL3DCamera::LookAt(float x, float y, float z)
{
    const KRZVector3 d = KRZVector3(x, y, z) - m_Position;
    if (d.length() > 0.0f) {
        m_ViewDir = d.Normalize();
    }
}

void GL3DCamera::PlaceAndLookAtAuto(BoundingBox b)
{
    m_Position = KRZVector3(static_cast<float>((b.m_MinX + b.m_MaxX) / 2.0), static_cast<float>(std::fabs(b.m_MaxX - b.m_MinX)),
                            static_cast<float>((b.m_MinY + b.m_MaxY) / 2.0));
    // (0, -4, 1) / sqrt(17)
    m_ViewDir = KRZVector3(0.0f, -0.9701424837f, 0.2425356209f);
}

bool GL3DCamera::GetRayFromWindow(float x, float y, KRZVector3 *ray) const
{
    return CursorRay(m_CLookAtNoTranslation, m_viewportSize, KRZVector2(x, y), ray);
}
