/*
 * Paints a style preview into an off-screen pixmap and then scales it into the target rectangle.
 */
#include "interface/widgets/stylesample.h"

#include <QPainter>
#include <QPixmap>

void DrawStyleSample(QPainter *p, QRect r, bool hasBackground, const ColorF &background,
                     const std::function<void(QPainter &marks, int width, int height)> &drawMarks)
{
    p->setRenderHint(QPainter::Antialiasing, true);
    const int w = r.width();
    const int h = r.height();
    if (w <= 0 || h <= 0) {
        return;
    }
    QPixmap sample(w, h);
    sample.fill(Qt::white);
    if (hasBackground && background.a > 0.0f) {
        sample.fill(background.ToQColorClamped());
    }
    {
        // The block ends this painter before the pixmap is drawn from.
        QPainter marks(&sample);
        marks.setRenderHint(QPainter::Antialiasing, true);
        drawMarks(marks, w, h);
    }
    // At a height of 35 the inset is int(3.5) = 3, so 35 sample rows are scaled into 29.
    const int inset = int(0.1 * h);
    const QRect target(QPoint(r.left() + 1, r.top() + inset), QPoint(r.right() - 1, r.bottom() - inset));
    p->drawPixmap(target, sample, sample.rect());
}
