/*
 * Shows a colour as a filled rectangle and lets a left click replace it through a modal dialog.
 * The setters end in m_Color, which painting and the dialog read back through GetColorQ, and each
 * forces an immediate repaint.
 */
#include "interface/widgets/colorbutton.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

ColorButton::ColorButton(QWidget *parent) : QLabel(QStringLiteral(" "), parent) { setMinimumSize(20, 20); }

void ColorButton::SetColor(QColor c)
{
    m_Color = KRZVector4(float(c.red()) / 255.0f, float(c.green()) / 255.0f, float(c.blue()) / 255.0f,
                         float(c.alpha()) / 255.0f);
    repaint();
}

void ColorButton::SetColor(KRZVector4 c)
{
    m_Color = c;
    repaint();
}

void ColorButton::SetColor(ColorF c) { SetColor(KRZVector4(c.r, c.g, c.b, c.a)); }

QColor ColorButton::GetColorQ() const { return GetColorF().ToQColorClamped(); }

void ColorButton::paintEvent(QPaintEvent *)
{
    const QRect content = contentsRect();
    // Placed at the widget's origin; the margin is taken off the size on both sides.
    const QRect swatch(0, 0, content.width() - 2 * margin(), content.height() - 2 * margin());
    QColor fill = GetColorQ();
    fill.setAlpha(255);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(swatch, QBrush(fill, Qt::SolidPattern));
    painter.drawRect(swatch);
}

void ColorButton::mousePressEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const QColor c =
        QColorDialog::getColor(GetColorQ(), nullptr, QStringLiteral("Choose Color"), QColorDialog::ShowAlphaChannel);
    // A cancelled dialog returns an invalid colour, so the old one stays.
    if (c.isValid()) {
        SetColor(c);
    } else {
        repaint();
    }
    emit OnColorChanged();
}
