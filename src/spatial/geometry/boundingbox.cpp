/*
 * Keeps an axis-aligned box as four independent doubles and scales, shifts, intersects, merges and
 * tests it in place. Points arrive as float vectors and are widened to double for the arithmetic;
 * conversions back to a vector narrow only the final result. The x and y axes never influence each
 * other, so each operation is the same step done twice.
 */
#include "spatial/geometry/boundingbox.h"

#include "math/numbertext.h"

#include <algorithm>
#include <cmath>

void BoundingBox::Set(double xmin, double xmax, double ymin, double ymax)
{
    m_MinX = std::min(xmin, xmax);
    m_MaxX = std::max(xmin, xmax);
    m_MinY = std::min(ymin, ymax);
    m_MaxY = std::max(ymin, ymax);
}

void BoundingBox::Scale(double s)
{
    ScaleX(s);
    ScaleY(s);
}

void BoundingBox::ScaleX(double s)
{
    // Centre and half width are both taken before either edge is written, since each depends on
    // both edges. With [2, 6] and s = 0.5 they are 4 and 1, giving [3, 5]; a negative s swaps the
    // edges.
    const double c = GetCenterX();
    const double half = 0.5 * GetSizeX() * s;
    m_MinX = c - half;
    m_MaxX = c + half;
}

void BoundingBox::ScaleY(double s)
{
    const double c = GetCenterY();
    const double half = 0.5 * GetSizeY() * s;
    m_MinY = c - half;
    m_MaxY = c + half;
}

KRZVector2 BoundingBox::GetCoordinateRelativeFromAbsolute(KRZVector2 p) const
{
    return KRZVector2(float((double(p.x) - m_MinX) / GetSizeX()), float((double(p.y) - m_MinY) / GetSizeY()));
}

KRZVector2 BoundingBox::GetCoordinateAbsoluteFromRelative(KRZVector2 p) const
{
    return KRZVector2(float(m_MinX + double(p.x) * GetSizeX()), float(m_MinY + double(p.y) * GetSizeY()));
}

bool BoundingBox::AllFinite() const
{
    return std::isfinite(m_MinX) && std::isfinite(m_MaxX) && std::isfinite(m_MinY) && std::isfinite(m_MaxY);
}

bool BoundingBox::Contains(double x, double y, double tolerence) const
{
    // A not-a-number coordinate fails these comparisons and counts as outside.
    return m_MinX - tolerence <= x && x <= m_MaxX + tolerence && m_MinY - tolerence <= y &&
           y <= m_MaxY + tolerence;
}

bool BoundingBox::Overlaps(BoundingBox b) const
{
    return m_MinX < b.m_MaxX && b.m_MinX < m_MaxX && m_MinY < b.m_MaxY && b.m_MinY < m_MaxY;
}

namespace
{

// Shifts [lo, hi] up to start at or above blo, then down to end at or below
// bhi, so that a range longer than the bounds ends flush with bhi.
void ShiftInto(double &lo, double &hi, double blo, double bhi)
{
    if (lo < blo) {
        const double d = blo - lo;
        lo += d;
        hi += d;
    }
    // Tests the end already moved by the first step: [0, 10] into [2, 6] becomes [2, 12], then
    // [-4, 6].
    if (hi > bhi) {
        const double d = hi - bhi;
        lo -= d;
        hi -= d;
    }
}

} // namespace

void BoundingBox::MoveInto(BoundingBox b)
{
    ShiftInto(m_MinX, m_MaxX, b.m_MinX, b.m_MaxX);
    ShiftInto(m_MinY, m_MaxY, b.m_MinY, b.m_MaxY);
}

void BoundingBox::And(BoundingBox b)
{
    m_MinX = std::max(m_MinX, b.m_MinX);
    m_MaxX = std::min(m_MaxX, b.m_MaxX);
    m_MinY = std::max(m_MinY, b.m_MinY);
    m_MaxY = std::min(m_MaxY, b.m_MaxY);
}

void BoundingBox::MergeWith(BoundingBox b)
{
    m_MinX = std::min(m_MinX, b.m_MinX);
    m_MaxX = std::max(m_MaxX, b.m_MaxX);
    m_MinY = std::min(m_MinY, b.m_MinY);
    m_MaxY = std::max(m_MaxY, b.m_MaxY);
}

void BoundingBox::SetAs(KRZVector2 p)
{
    // Starts a box from its first point. Merging points into a default box instead would keep the
    // origin inside it.
    m_MinX = m_MaxX = p.x;
    m_MinY = m_MaxY = p.y;
}

void BoundingBox::MergeWith(KRZVector2 p)
{
    m_MinX = std::min(m_MinX, double(p.x));
    m_MaxX = std::max(m_MaxX, double(p.x));
    m_MinY = std::min(m_MinY, double(p.y));
    m_MaxY = std::max(m_MaxY, double(p.y));
}

BoundingBox BoundingBox::Merge(BoundingBox a, BoundingBox b)
{
    a.MergeWith(b);
    return a;
}

void BoundingBox::Move(KRZVector2 d)
{
    m_MinX += d.x;
    m_MaxX += d.x;
    m_MinY += d.y;
    m_MaxY += d.y;
}

QString BoundingBox::toString() const
{
    return KRZNumberText::Join({m_MinX, m_MaxX, m_MinY, m_MaxY});
}

void BoundingBox::fromString(QString text)
{
    double v[4];
    KRZNumberText::Split(text, 4, v);
    // Values go in by position, in the order toString writes them, and bypass Set, so a reversed
    // pair stays reversed.
    m_MinX = v[0];
    m_MaxX = v[1];
    m_MinY = v[2];
    m_MaxY = v[3];
}
