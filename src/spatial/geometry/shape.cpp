#include "spatial/geometry/shape.h"

#include "math/numbertext.h"

#include <cmath>

KRZVector2 KRZShape::GetClosestEdgeLocationP(KRZVector2, double **, double **, double **, double **)
{
    return KRZVector2(0.0f, 0.0f);
}

KRZVector2 KRZShape::GetClosestVertexP(KRZVector2, double **, double **)
{
    return KRZVector2(0.0f, 0.0f);
}

KRZVector2 KRZShape::GetClosestEdgeLocation(KRZVector2) const
{
    return KRZVector2(0.0f, 0.0f);
}

KRZVector2 KRZShape::GetClosestVertex(KRZVector2) const
{
    return KRZVector2(0.0f, 0.0f);
}

void KRZShape::MoveVertex(double *, double *, KRZVector2) {}

void KRZShape::MoveVertex(KRZVector2) {}

void KRZShape::Move(KRZVector2) {}

KRZShape *KRZShape::Buffer(double)
{
    return nullptr;
}

void KRZShape::Destroy() {}

void GetClosestPointOnLine(double Ax, double Ay, double Bx, double By, double Px, double Py, double *xret,
                           double *yret)
{
    const double ABx = Bx - Ax;
    const double ABy = By - Ay;
    const double t = ((Px - Ax) * ABx + (Py - Ay) * ABy) / (ABx * ABx + ABy * ABy);
    if (t < 0.0) {
        *xret = Ax;
        *yret = Ay;
    } else if (t > 1.0) {
        *xret = Bx;
        *yret = By;
    } else if (!std::isnan(t)) {
        *xret = Ax + t * ABx;
        *yret = Ay + t * ABy;
    } else {
        *xret = 0.5 * (Ax + Bx);
        *yret = 0.5 * (Ay + By);
    }
}

float KRZShapeMath::ToFloat(double d)
{
    return KRZNumberText::ToFloat(d);
}
