/*
 * Draws a hue ring around a saturation and value square and turns mouse presses and drags into
 * colours. A resize builds the two images and the matching hit regions; each paint copies the
 * images into the wheel pixmap and adds the two markers. A press decides between ring and square,
 * posColor turns the point into a colour, and hueChanged or svChanged stores it in current,
 * repaints and emits colorChange. Geometry, drawing and hit testing share the same radius and
 * margin formulas, so they have to change together.
 */
#include "interface/widgets/colorwheel.h"

#include <QConicalGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace {

const double SQRT2 = 1.4142135623730951;

} // namespace

ColorWheel::ColorWheel(QWidget *parent) : QWidget(parent), initSize(200, 200), current(Qt::red)
{
    current = current.toHsv();
    setCursor(Qt::CrossCursor);
}

QSize ColorWheel::sizeHint() const { return QSize(height(), height()); }

QSize ColorWheel::minimumSizeHint() const { return initSize; }

int ColorWheel::WheelSize() const { return std::min(width(), height()); }

double ColorWheel::InnerRadius() const { return (WheelSize() / 2 - margin) - wheelWidth; }

// The square fits inside the ring's inner circle, so its diagonal is twice the inner radius. A
// radius of 70 gives a side of about 99.
double ColorWheel::SquareWidthF() const { return 2.0 * InnerRadius() / SQRT2; }

// Distance from the widget's edge to the square: a wheel size of 200 and an inner radius of 70
// give 100 - 49.5 = 50.5.
double ColorWheel::SquareMargin() const { return 0.5 * WheelSize() - InnerRadius() / SQRT2; }

// Depends on inWheel or inSquare being set beforehand. With neither, or with a point outside the
// pixmap, the result is an invalid colour.
QColor ColorWheel::posColor(const QPoint &point)
{
    if (!wheel.rect().contains(point)) {
        return QColor();
    }
    if (inWheel) {
        const int r = WheelSize() / 2;
        const double dx = point.x() - r;
        const double dy = point.y() - r;
        // Degrees by 3.14, not pi: the ring's hues as the users know them (179 at the left).
        const double toDegrees = 0.5 * 360.0 / 3.14;
        double hue = 0.0;
        if (point.x() > r) {
            // Hue grows anticlockwise from the right, as in the drawn gradient. Straight up gives
            // 90 and straight down 270.
            hue = point.y() < r ? 90.0 - std::atan2(dx, -dy) * toDegrees : std::atan2(dx, dy) * toDegrees + 270.0;
        } else {
            hue = point.y() < r ? std::atan2(-dx, -dy) * toDegrees + 90.0 : 270.0 - std::atan2(-dx, dy) * toDegrees;
        }
        // The rounded pi overshoots slightly: a point exactly to the right gives about 360.05,
        // held to 359, and one just above it can fall below 0. fromHsv accepts 0 to 359.
        const int h = hue > 359.0 ? 359 : (hue < 0.0 ? 0 : int(hue));
        return QColor::fromHsv(h, current.saturation(), current.value(), 255);
    }
    if (inSquare) {
        const int m = int(SquareMargin());
        const double side = SquareWidthF();
        // x selects saturation and y value. Callers have checked squareRegion, which starts at m
        // and is no wider than side, so both fractions stay within the 0 to 1 that fromHsvF needs.
        return QColor::fromHsvF(current.hueF(), (point.x() - m) / side, (point.y() - m) / side, 1.0);
    }
    return QColor();
}

void ColorWheel::mousePressEvent(QMouseEvent *event)
{
    lastPos = event->pos();
    if (wheelRegion.contains(lastPos)) {
        // The flags are set before posColor is called, because it chooses its formula by them.
        inWheel = true;
        inSquare = false;
        const QColor c = posColor(lastPos);
        if (c.isValid()) {
            hueChanged(c.hue());
        }
    } else if (squareRegion.contains(lastPos)) {
        inSquare = true;
        inWheel = false;
        svChanged(posColor(lastPos));
    }
    mouseDown = true;
}

void ColorWheel::mouseMoveEvent(QMouseEvent *event)
{
    lastPos = event->pos();
    if (!mouseDown) {
        return;
    }
    // A drag stays in the part where it began.
    if (inWheel && wheelRegion.contains(lastPos)) {
        const QColor c = posColor(lastPos);
        if (c.isValid()) {
            hueChanged(c.hue());
        }
    } else if (inSquare && squareRegion.contains(lastPos)) {
        svChanged(posColor(lastPos));
    }
}

void ColorWheel::mouseReleaseEvent(QMouseEvent *)
{
    mouseDown = false;
    inWheel = false;
    inSquare = false;
}

// The pixmap, both images and both hit regions depend on the size, so all are rebuilt here.
void ColorWheel::resizeEvent(QResizeEvent *event)
{
    wheel = QPixmap(event->size());
    wheel.fill(palette().window().color());
    drawWheelImage(event->size());
    drawSquareImage(current.hue());
    update();
}

void ColorWheel::drawWheelImage(const QSize &newSize)
{
    const int r = std::min(newSize.width(), newSize.height()) / 2;
    QStyleOption option;
    option.initFrom(this);
    const QBrush background = option.palette.window();

    wheelImage = QImage(newSize, QImage::Format_ARGB32_Premultiplied);
    wheelImage.fill(background.color());
    QPainter painter(&wheelImage);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(r, r);

    QConicalGradient conicalGradient(0, 0, 0);
    conicalGradient.setColorAt(0.0, Qt::red);
    conicalGradient.setColorAt(60.0 / 360.0, Qt::yellow);
    conicalGradient.setColorAt(120.0 / 360.0, Qt::green);
    conicalGradient.setColorAt(180.0 / 360.0, Qt::cyan);
    conicalGradient.setColorAt(240.0 / 360.0, Qt::blue);
    conicalGradient.setColorAt(300.0 / 360.0, Qt::magenta);
    conicalGradient.setColorAt(1.0, Qt::red);

    const int outer = r - margin;
    const int inner = r - margin - wheelWidth;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(conicalGradient));
    painter.drawEllipse(QPoint(0, 0), outer, outer);
    // A disc in the background colour covers the middle of the gradient and leaves the ring.
    painter.setBrush(background);
    painter.drawEllipse(QPoint(0, 0), inner, inner);

    // The hit region repeats the drawn radii, so only the visible ring reacts.
    wheelRegion = QRegion(r - outer, r - outer, 2 * outer, 2 * outer, QRegion::Ellipse);
    wheelRegion -= QRegion(r - inner, r - inner, 2 * inner, 2 * inner, QRegion::Ellipse);
}

void ColorWheel::drawSquareImage(const int &hue)
{
    QImage square(255, 255, QImage::Format_ARGB32_Premultiplied);
    for (int s = 0; s < 255; ++s) {
        for (int v = 0; v < 255; ++v) {
            // Column is saturation and row is value, the same layout posColor reads.
            square.setPixel(s, v, QColor::fromHsv(hue, s, v).rgb());
        }
    }
    const int side = int(SquareWidthF());
    squareImage = square.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const int m = int(SquareMargin());
    squareRegion = QRegion(m, m, side, side);
}

void ColorWheel::drawIndicator(const int &hue)
{
    QPainter painter(&wheel);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(hue >= 21 && hue <= 199 ? Qt::black : Qt::white, 3));
    painter.setBrush(Qt::NoBrush);
    const int w = WheelSize();
    painter.translate(0.5 * w, 0.5 * w);
    // Positive angles turn clockwise in QPainter, hence the minus sign to match the ring.
    painter.rotate(-hue);
    const double r = 0.5 * w - margin - wheelWidth / 2;
    painter.drawEllipse(QRectF(r - 5, -5, 10, 10));
}

void ColorWheel::drawPicker(const QColor &color)
{
    QPainter painter(&wheel);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool light = color.saturation() > 30 || color.value() < 50;
    painter.setPen(QPen(light ? Qt::white : Qt::black, 3));
    const double m = SquareMargin();
    // Shifting by 5, half the marker's diameter of 10, centres the circle on the chosen point.
    painter.translate(m - 5, m - 5);
    const double side = int(SquareWidthF());
    painter.drawEllipse(QRect(int(color.saturationF() * side), int(color.valueF() * side), 10, 10));
}

void ColorWheel::composeWheel()
{
    {
        // The ring image covers the markers of the last paint. The block ends this painter before
        // the helpers open theirs, since a pixmap takes only one active painter at a time.
        QPainter composePainter(&wheel);
        composePainter.drawImage(0, 0, wheelImage);
        composePainter.drawImage(squareRegion.boundingRect().topLeft(), squareImage);
    }
    drawIndicator(current.hue());
    drawPicker(current);
}

void ColorWheel::paintEvent(QPaintEvent *)
{
    composeWheel();
    QPainter painter(this);
    painter.drawPixmap(0, 0, wheel);
    QStyleOption opt;
    opt.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &painter, this);
}

void ColorWheel::hueChanged(const int &hue)
{
    // An achromatic QColor reports hue -1. It is dropped here, so the previous hue stays.
    if (hue < 0 || hue > 359) {
        return;
    }
    const int s = current.saturation();
    const int v = current.value();
    // The colour is stored before the visibility test, so a hidden wheel keeps it too, without
    // drawing or emitting here.
    current.setHsv(hue, s, v, 255);
    if (!isVisible()) {
        return;
    }
    drawSquareImage(hue);
    repaint();
    emit colorChange(current);
}

void ColorWheel::svChanged(const QColor &newcolor)
{
    // The hue comes from current, so choosing a grey in the square does not lose it.
    const int hue = current.hue();
    current.setHsv(hue, newcolor.saturation(), newcolor.value(), 255);
    if (!isVisible()) {
        return;
    }
    repaint();
    emit colorChange(current);
}

void ColorWheel::setColor(const QColor &color)
{
    // QColor's comparison includes the colour model, so the same colour given as RGB does not
    // return here.
    if (color == current) {
        return;
    }
    if (color.hue() != current.hue()) {
        hueChanged(color.hue());
    }
    if (color.saturation() != current.saturation() || color.value() != current.value()) {
        svChanged(color);
    }
    update();
    // A visible wheel may already have emitted in both steps above, first with the new hue and the
    // old saturation and value. This last signal is also sent when hidden and carries the caller's
    // colour unchanged.
    emit colorChange(color);
}
