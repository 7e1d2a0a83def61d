#pragma once

#include "math/krzvector.h"

#include <QString>

// Axis-aligned box of doubles. Only Set orders its arguments; a box may be
// empty, inverted or hold infinities (AllFinite tells whether it is usable).
class BoundingBox
{
public:
    double m_MinX = 0.0;
    double m_MaxX = 0.0;
    double m_MinY = 0.0;
    double m_MaxY = 0.0;

    BoundingBox() = default;
    BoundingBox(double xmin, double xmax, double ymin, double ymax) { Set(xmin, xmax, ymin, ymax); }

    void Set(double xmin, double xmax, double ymin, double ymax);

    double GetMinX() const { return m_MinX; }
    double GetMaxX() const { return m_MaxX; }
    double GetMinY() const { return m_MinY; }
    double GetMaxY() const { return m_MaxY; }
    double GetCenterX() const { return 0.5 * (m_MinX + m_MaxX); }
    double GetCenterY() const { return 0.5 * (m_MinY + m_MaxY); }
    double GetSizeX() const { return m_MaxX - m_MinX; }
    double GetSizeY() const { return m_MaxY - m_MinY; }

    // About the centre.
    void Scale(double s);
    void ScaleX(double s);
    void ScaleY(double s);

    KRZVector2 GetCoordinateRelativeFromAbsolute(KRZVector2 p) const;
    KRZVector2 GetCoordinateAbsoluteFromRelative(KRZVector2 p) const;

    bool AllFinite() const;
    // Inclusive, widened by the tolerance on every side.
    bool Contains(double x, double y, double tolerence) const;
    // Interiors intersect on both axes: touching boxes do not overlap.
    bool Overlaps(BoundingBox b) const;
    // Shifts this box (without resizing) to lie within b; a box larger than b
    // ends flush with b's maximum.
    void MoveInto(BoundingBox b);
    // Intersection; inverted when the boxes are disjoint.
    void And(BoundingBox b);
    void MergeWith(BoundingBox b);
    void SetAs(KRZVector2 p);
    void MergeWith(KRZVector2 p);
    static BoundingBox Merge(BoundingBox a, BoundingBox b);
    void Move(KRZVector2 d);

    // Text form minx;maxx;miny;maxy.
    QString toString() const;
    void fromString(QString text);
};
