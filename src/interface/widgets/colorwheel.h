#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QWidget>

// A hue ring around a saturation/value square. Picks by the user and setColor
// report colorChange; the square follows the hue only while the wheel is visible.
class ColorWheel : public QWidget
{
    Q_OBJECT

public:
    explicit ColorWheel(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QColor color() const { return current; }

signals:
    void colorChange(const QColor &color);

public slots:
    // Up to three signals: the hue's, the saturation and value's, then the given colour itself.
    void setColor(const QColor &color);
    void hueChanged(const int &hue);
    void svChanged(const QColor &newcolor);

protected:
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *) override;

private:
    int WheelSize() const;
    double InnerRadius() const;
    // The square's side before rounding, and its top left corner (before truncation).
    double SquareWidthF() const;
    double SquareMargin() const;

    QColor posColor(const QPoint &point);
    void drawWheelImage(const QSize &newSize);
    void drawIndicator(const int &hue);
    void drawPicker(const QColor &color);
    void drawSquareImage(const int &hue);
    void composeWheel();

    QSize initSize;
    QImage wheelImage;
    QImage squareImage;
    QPixmap wheel;
    bool mouseDown = false;
    QPoint lastPos;
    int margin = 0;
    int wheelWidth = 30;
    QRegion wheelRegion;
    QRegion squareRegion;
    QColor current;
    bool inWheel = false;
    bool inSquare = false;
};
