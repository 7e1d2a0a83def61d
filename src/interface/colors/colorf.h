#pragma once

#include <QColor>
#include <QString>

#include "io/serialization/krzserialize.h"
#include "math/numbertext.h"

// A colour of four float channels (nominally 0 to 1, not enforced), stored
// in files as the text r;g;b;a.
class ColorF : public KRZSerialize::KRZStringable
{
public:
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    ColorF() = default;
    ColorF(double r_, double g_, double b_, double a_)
        : r(float(r_)), g(float(g_)), b(float(b_)), a(float(a_))
    {
    }
    ColorF(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Channels on the 0 to 255 scale; no range check, so 355 gives 1.39216.
    ColorF(int r_, int g_, int b_, int a_)
        : r(float(r_) / 255.0f), g(float(g_) / 255.0f), b(float(b_) / 255.0f),
          a(float(a_) / 255.0f)
    {
    }
    ColorF(const ColorF &) = default;
    ColorF(ColorF &&) = default;
    ColorF &operator=(const ColorF &) = default;
    ColorF &operator=(ColorF &&) = default;

    void FromQColor(QColor qc)
    {
        r = float(qc.redF());
        g = float(qc.greenF());
        b = float(qc.blueF());
        a = float(qc.alphaF());
    }

    // Each channel truncated toward zero on the 0 to 255 scale; any channel
    // outside that scale (NaN included) gives the invalid colour.
    QColor ToQColor() const
    {
        int ch[4];
        const float in[4] = {r, g, b, a};
        for (int i = 0; i < 4; ++i) {
            const float scaled = in[i] * 255.0f;
            // Range test before the conversion: casting NaN or a huge float to
            // int is undefined. (-1, 256) is exactly what truncates into 0..255.
            if (!(scaled > -1.0f && scaled < 256.0f)) {
                return QColor();
            }
            ch[i] = int(scaled);
        }
        return QColor(ch[0], ch[1], ch[2], ch[3]);
    }

    // The same truncation, but each channel held to 0 .. 255 (NaN gives 0): the
    // form every widget and painter uses, since styles read from files or ramp
    // presets may hold channels above 1.
    QColor ToQColorClamped() const
    {
        return QColor(Clamped8(r), Clamped8(g), Clamped8(b), Clamped8(a));
    }

    // One channel on the 0 to 255 scale, truncated and held to that scale.
    static int Clamped8(float channel)
    {
        const float scaled = channel * 255.0f;
        if (!(scaled > 0.0f)) {
            return 0;
        }
        return scaled >= 255.0f ? 255 : int(scaled);
    }

    QString toString() const override
    {
        return KRZNumberText::Join({double(r), double(g), double(b), double(a)});
    }

    // Text without exactly four parts gives opaque red; an unreadable part reads as 0.
    void fromString(QString x) override
    {
        double v[4];
        if (!KRZNumberText::Split(x, 4, v)) {
            r = 1.0f;
            g = 0.0f;
            b = 0.0f;
            a = 1.0f;
            return;
        }
        r = KRZNumberText::ToFloat(v[0]);
        g = KRZNumberText::ToFloat(v[1]);
        b = KRZNumberText::ToFloat(v[2]);
        a = KRZNumberText::ToFloat(v[3]);
    }
};
