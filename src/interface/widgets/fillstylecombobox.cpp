/*
 * Draws the sample of a fill style: hatch lines, squares or both in the second colour.
 * DrawStyleSample gets the background flag and first colour and calls back with a painter and the
 * size to fill. Squares are drawn after the lines and so cover them.
 */
#include "interface/widgets/fillstylecombobox.h"

#include <QPen>

#include <algorithm>
#include <cmath>

#include "interface/widgets/stylesample.h"

namespace {

void DrawHatchLines(QPainter &marks, int w, int h, const KRZFillStyle &s)
{
    const QColor color = s.m_Color2.ToQColorClamped();
    QPen pen(QBrush(color, Qt::SolidPattern), int(s.m_LineSize), Qt::SolidLine, Qt::SquareCap);
    marks.setPen(pen);
    marks.setBrush(QBrush(color, Qt::SolidPattern));

    const float a = s.m_LineAngle;
    const float sep = 5.0f * s.m_LineSeperation;
    const double radians = a * 3.14159 / 180.0;
    const double sina = std::sin(radians);
    const double cosa = std::cos(radians);
    // Keeps the line count finite when the separation is near 0. With w 100 and sep 5, a steep
    // angle gives int(150 / 5) = 30 lines.
    const float divisor = sep > 1.0f ? sep : 1.0f;
    const bool steep = a <= 75.0f || a >= 105.0f;
    const int n = int((steep ? 1.5f * w : 1.5f * h) / divisor);
    for (int i = 0; i < n; ++i) {
        const float xa = float(i) * sep;
        const float ya = float(h - 1) - float(i) * sep;
        // Angle 0 gives upright lines and 90 level ones; those between 75 and 105 run from side to
        // side, the rest between bottom and top. At 45 with h 20 the first goes from (0, 19) to
        // (14, 0).
        if (a <= 75.0f) {
            marks.drawLine(int(xa), h - 1, int(double(xa) + h * sina), 0);
        } else if (a >= 105.0f) {
            marks.drawLine(int(xa), 0, int(double(xa) + h * sina), h - 1);
        } else if (a < 90.0f) {
            marks.drawLine(0, int(ya), w - 1, int(double(ya) - w * cosa));
        } else {
            marks.drawLine(w - 1, int(ya), 0, int(double(ya) + w * cosa));
        }
    }
}

void DrawShapes(QPainter &marks, int w, int h, const KRZFillStyle &s)
{
    const QColor color = s.m_Color2.ToQColorClamped();
    const float sep = 5.0f * s.m_ShapeSeperation;
    // At least 1, so the divisions below stay finite. With sep 10, a width of 45 gives 4 columns,
    // at 0, 10, 20 and 30.
    const float d = std::max(sep, 1.0f);
    const int nx = int(float(w) / d);
    const int ny = int(float(h) / d);
    const int side = int(2.0f * s.m_ShapeSize);
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            marks.fillRect(QRect(int(float(i) * s.m_ShapeSeperation * 5.0f), int(float(j) * s.m_ShapeSeperation * 5.0f),
                                 side, side),
                           color);
        }
    }
}

} // namespace

void DrawFillStyleToRect(QPainter *p, QRect r, KRZFillStyle s)
{
    DrawStyleSample(p, r, s.m_HasBackGroundColor, s.m_Color1, [&s](QPainter &marks, int w, int h) {
        if (s.m_IsLines) {
            DrawHatchLines(marks, w, h, s);
        }
        if (s.m_IsShapes) {
            DrawShapes(marks, w, h, s);
        }
    });
}
