#pragma once

#include <QColor>
#include <QLabel>

#include "interface/colors/colorf.h"
#include "math/krzvector.h"

// A colour swatch; a left press opens the colour dialog. It starts opaque black
// and shows its colour opaque, whatever the alpha.
class ColorButton : public QLabel
{
    Q_OBJECT

public:
    explicit ColorButton(QWidget *parent = nullptr);

    void SetColor(QColor c);
    void SetColor(KRZVector4 c);
    void SetColor(ColorF c);
    // Each channel times 255, truncated and held to 0 .. 255.
    QColor GetColorQ() const;
    KRZVector4 GetColor() const { return m_Color; }
    ColorF GetColorF() const { return ColorF(m_Color.x, m_Color.y, m_Color.z, m_Color.w); }

    // Red, green, blue and alpha from 0 to 1.
    KRZVector4 m_Color{0.0f, 0.0f, 0.0f, 1.0f};

signals:
    // After every use of the colour dialog, also a cancelled one.
    void OnColorChanged();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
};
