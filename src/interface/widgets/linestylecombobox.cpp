/*
 * Hands the base colour to DrawStyleSample along with a callback that strokes one dashed line
 * across the sample.
 */
#include "interface/widgets/linestylecombobox.h"

#include <QPen>
#include <QVector>

#include "interface/widgets/stylesample.h"

void DrawLineStyleToRect(QPainter *p, QRect r, KRZLineStyle s)
{
    DrawStyleSample(p, r, s.m_HasBackGroundColor, s.m_Color1, [&s](QPainter &marks, int w, int h) {
        // Written as a negation, the alpha test skips NaN too.
        if (!s.m_HasPattern || !(s.m_Color2.a > 0.0f)) {
            return;
        }
        QVector<qreal> dashes;
        // Qt counts dash lengths in pen widths, so an entry of 2 becomes 5 widths, 50 units with
        // this pen.
        for (float entry : s.pattern) {
            dashes << qreal(entry) * 2.5;
        }
        if (dashes.size() % 2 == 1) {
            dashes << 1.0;
        }
        const QColor color = s.m_Color2.ToQColorClamped();
        QPen pen;
        pen.setStyle(Qt::CustomDashLine);
        pen.setDashPattern(dashes);
        pen.setWidth(10);
        pen.setBrush(QBrush(color, Qt::SolidPattern));
        pen.setCapStyle(Qt::SquareCap);
        marks.setPen(pen);
        marks.setBrush(QBrush(color, Qt::SolidPattern));
        const int ym = (h - 1) / 2;
        marks.drawLine(0, ym, w - 1, ym);
    });
}
