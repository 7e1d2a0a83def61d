#pragma once

#include <QJsonObject>
#include <QList>

#include "interface/colors/colorf.h"

// A colour ramp: stop i carries colour i. Stops are ascending where they
// matter; presets carry filler entries (a stop above 1 and beyond) after the
// last meaningful stop. Only a restored file can give lists of unequal
// length; every operation then works on the pairs both lists have.
class KRZColorGradient
{
public:
    QList<float> m_Gradient_Stops;
    QList<ColorF> m_Gradient_Colors;

    KRZColorGradient() = default;
    KRZColorGradient(QList<float> stops, QList<ColorF> colors)
        : m_Gradient_Stops(std::move(stops)), m_Gradient_Colors(std::move(colors))
    {
    }
    KRZColorGradient(const KRZColorGradient &) = default;
    KRZColorGradient(KRZColorGradient &&) = default;
    KRZColorGradient &operator=(const KRZColorGradient &) = default;
    KRZColorGradient &operator=(KRZColorGradient &&) = default;

    ColorF ColorAt(float stop) const;
    static ColorF MixColors(ColorF c1, ColorF c2, float fac);

    // Fewer than two stops: becomes the black-to-white ramp.
    void MakeValid();

    KRZColorGradient Invert() const;
    KRZColorGradient ApplyLog() const;
    KRZColorGradient ApplyInvLog() const;
    KRZColorGradient ToggleTransparancy() const;

    void Save(QJsonObject *obj) const;
    void Restore(QJsonObject *obj);

private:
    // Number of stop/colour pairs that both lists hold.
    int PairCount() const;
};

// Preset ramp g (0 to 11); any other number gives preset 2.
KRZColorGradient GetDefaultGradient(int g);
