/*
 * Maps a number to a colour through a list of stops with one colour each, mixing linearly between
 * neighbours, and supplies twelve built-in ramps. GetDefaultGradient copies a ramp into a gradient
 * object, ColorAt evaluates it, and Save and Restore move it through JSON. Invert, ApplyLog and
 * ApplyInvLog leave their object alone and return a changed copy. Stops and colours are separate
 * lists that may differ in length, so the evaluation and these changes work on the common part
 * given by PairCount.
 */
#include "interface/colors/krzcolorgradient.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "math/numbertext.h"

namespace {

// Ten stops and ten colours per preset. Entries after the last meaningful
// stop are filler; the odd-looking entries (UI's first blue of 355, BLUES
// ending in red, REDS in blue, VEL_WHITE's stops behind its filler) are as
// files and users know them.
const float COLORGRADIENT_DEFEAULT_WH_STOPS[10] = {0.0f,  0.001f, 0.01f, 0.025f, 0.05f,
                                                   0.1f,  0.25f,  0.5f,  0.75f,  1.0f};
// Alpha climbs from 0 to 1 over the first five stops, so values near 0 are see-through and
// everything from 0.05 up is opaque.
const ColorF COLORGRADIENT_DEFEAULT_WH_COLORS[10] = {
    ColorF(0.9019, 0.9764, 1.0, 0.0),  ColorF(0.9019, 0.9764, 1.0, 0.25),
    ColorF(0.0, 1.0, 1.0, 0.5),        ColorF(0.0, 0.8, 1.0, 0.75),
    ColorF(0.0, 0.6, 1.0, 1.0),        ColorF(0.0, 0.2, 0.8, 1.0),
    ColorF(0.0, 0.0, 0.5, 1.0),        ColorF(1.0, 0.0, 0.0, 1.0),
    ColorF(0.5, 0.0, 0.5, 1.0),        ColorF(0.0, 0.0, 0.0, 1.0)};

// The stop at 2 ends the search in ColorAt for inputs from 1 to below 2. The zeros behind it are
// only walked over by inputs of 2 and more, which end at the last colour.
const float COLORGRADIENT_DEFEAULT_GRAYSCALE_STOPS[10] = {0.0f, 1.0f, 2.0f, 0.0f, 0.0f,
                                                          0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
const ColorF COLORGRADIENT_DEFEAULT_GRAYSCALE_COLORS[10] = {
    ColorF(0.0, 0.0, 0.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0),
    ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0),
    ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0),
    ColorF(1.0, 1.0, 1.0, 1.0)};

const float COLORGRADIENT_DEFEAULT_UI_STOPS[10] = {0.0f, 0.1f, 0.2f,   0.3f,  0.4f,
                                                   0.5f, 0.6f, 0.725f, 0.85f, 1.0f};
// Whole numbers select the ColorF constructor that divides by 255; writing one entry with decimals
// would select the one that takes channels as they are. All ten stops are in use here, so there is
// no filler.
const ColorF COLORGRADIENT_DEFEAULT_UI_COLORS[10] = {
    ColorF(53, 3, 355, 255),    ColorF(33, 101, 112, 255), ColorF(115, 238, 255, 255),
    ColorF(11, 255, 3, 255),    ColorF(171, 255, 3, 255),  ColorF(255, 221, 3, 255),
    ColorF(255, 150, 3, 255),   ColorF(255, 11, 3, 255),   ColorF(255, 3, 255, 255),
    ColorF(50, 50, 50, 255)};

// Red, yellow and green at 0, 0.5 and 1. Inputs above 1 fade on towards the white filler at 2, so
// 1.5 gives (0.5, 1, 0.5).
const float COLORGRADIENT_DEFEAULT_RYG_STOPS[10] = {0.0f, 0.5f, 1.0f, 2.0f, 2.0f,
                                                    0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
const ColorF COLORGRADIENT_DEFEAULT_RYG_COLORS[10] = {
    ColorF(1.0, 0.0, 0.0, 1.0), ColorF(1.0, 1.0, 0.0, 1.0), ColorF(0.0, 1.0, 0.0, 1.0),
    ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0),
    ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0),
    ColorF(1.0, 1.0, 1.0, 1.0)};

// The same values as the grayscale ramp, held under a preset number of its own.
const float COLORGRADIENT_DEFEAULT_ELEVATION_STOPS[10] = {0.0f, 1.0f, 2.0f, 0.0f, 0.0f,
                                                          0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
const ColorF COLORGRADIENT_DEFEAULT_ELEVATION_COLORS[10] = {
    ColorF(0.0, 0.0, 0.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0),
    ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0),
    ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0),
    ColorF(1.0, 1.0, 1.0, 1.0)};

// Four stops are in use; above 1 the blue fades towards white.
const float COLORGRADIENT_DEFEAULT_RBGB_STOPS[10] = {0.0f, 0.33f, 0.66f, 1.0f, 2.0f,
                                                     0.0f, 0.0f,  0.0f,  0.0f, 0.0f};
const ColorF COLORGRADIENT_DEFEAULT_RBGB_COLORS[10] = {
    ColorF(1.0, 0.0, 0.0, 1.0), ColorF(0.8, 0.2, 0.2, 1.0), ColorF(0.0, 1.0, 0.0, 1.0),
    ColorF(0.0, 0.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0),
    ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0),
    ColorF(1.0, 1.0, 1.0, 1.0)};

// Runs from white at 0 to red at 1, then back towards white up to the filler stop at 2.
const float COLORGRADIENT_DEFEAULT_BLUES_STOPS[10] = {0.0f, 1.0f, 2.0f, 0.0f, 0.0f,
                                                      0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
const ColorF COLORGRADIENT_DEFEAULT_BLUES_COLORS[10] = {
    ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 0.0, 0.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0),
    ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0),
    ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0),
    ColorF(1.0, 1.0, 1.0, 1.0)};

const float COLORGRADIENT_DEFEAULT_REDS_STOPS[10] = {0.0f, 1.0f, 2.0f, 0.0f, 0.0f,
                                                     0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
const ColorF COLORGRADIENT_DEFEAULT_REDS_COLORS[10] = {
    ColorF(1.0, 1.0, 1.0, 1.0), ColorF(0.0, 0.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0),
    ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0),
    ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0),
    ColorF(1.0, 1.0, 1.0, 1.0)};

// Six stops in use, 0.2 apart; the last one is already white, so the filler changes nothing above
// 1.
const float COLORGRADIENT_DEFEAULT_MAGMA_STOPS[10] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f,
                                                      1.0f, 2.0f, 0.0f, 0.0f, 0.0f};
const ColorF COLORGRADIENT_DEFEAULT_MAGMA_COLORS[10] = {
    ColorF(0.0, 0.0, 0.0, 1.0),    ColorF(0.2, 0.1, 0.4, 1.0),   ColorF(0.65, 0.12, 0.3, 1.0),
    ColorF(0.95, 0.4, 0.12, 1.0),  ColorF(0.96, 0.97, 0.75, 1.0), ColorF(1.0, 1.0, 1.0, 1.0),
    ColorF(1.0, 1.0, 1.0, 1.0),    ColorF(1.0, 1.0, 1.0, 1.0),   ColorF(1.0, 1.0, 1.0, 1.0),
    ColorF(1.0, 1.0, 1.0, 1.0)};

// The first seven colours are those of the first preset, set on other stops. The filler repeats
// the last of them, so inputs above 1 keep the dark blue.
const float COLORGRADIENT_DEFEAULT_FLUIDS_STOPS[10] = {0.0f, 0.001f, 0.05f, 0.15f, 0.3f,
                                                       0.6f, 1.0f,   2.0f,  2.0f,  2.0f};
const ColorF COLORGRADIENT_DEFEAULT_FLUIDS_COLORS[10] = {
    ColorF(0.9019, 0.9764, 1.0, 0.0), ColorF(0.9019, 0.9764, 1.0, 0.25),
    ColorF(0.0, 1.0, 1.0, 0.5),       ColorF(0.0, 0.8, 1.0, 0.75),
    ColorF(0.0, 0.6, 1.0, 1.0),       ColorF(0.0, 0.2, 0.8, 1.0),
    ColorF(0.0, 0.0, 0.5, 1.0),       ColorF(0.0, 0.0, 0.5, 1.0),
    ColorF(0.0, 0.0, 0.5, 1.0),       ColorF(0.0, 0.0, 0.5, 1.0)};

// Alpha goes from 0 to 1 between the stops 0 and 0.1; from there on the ramp is opaque.
const float COLORGRADIENT_DEFEAULT_SOLIDS_STOPS[10] = {0.0f, 0.1f, 0.3f, 0.5f, 0.75f,
                                                       1.0f, 2.0f, 0.0f, 0.0f, 0.0f};
const ColorF COLORGRADIENT_DEFEAULT_SOLIDS_COLORS[10] = {
    ColorF(1.0, 1.0, 1.0, 0.0),   ColorF(1.0, 1.0, 0.0, 1.0), ColorF(1.0, 0.6, 0.0, 1.0),
    ColorF(0.65, 0.4, 0.0, 1.0),  ColorF(1.0, 0.0, 0.0, 1.0), ColorF(0.0, 0.0, 0.0, 1.0),
    ColorF(1.0, 1.0, 1.0, 1.0),   ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0),
    ColorF(1.0, 1.0, 1.0, 1.0)};

// White throughout, with only alpha rising from 0 to 1. The stops after the 2 have no visible
// effect, as their colours are all the same opaque white.
const float COLORGRADIENT_DEFEAULT_VEL_WHITE_STOPS[10] = {0.0f, 1.0f, 2.0f, 0.6f, 0.8f,
                                                          1.0f, 2.0f, 0.0f, 0.0f, 0.0f};
const ColorF COLORGRADIENT_DEFEAULT_VEL_WHITE_COLORS[10] = {
    ColorF(1.0, 1.0, 1.0, 0.0), ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0),
    ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0),
    ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0),
    ColorF(1.0, 1.0, 1.0, 1.0)};

// Bare pointers carry no length: both arrays must hold the ten entries that GetDefaultGradient
// reads.
struct GradientPreset
{
    const float *stops;
    const ColorF *colors;
};

// The position in this table is the preset number, so reordering it changes what a number means.
// Adding a row also means raising the size here and the limit of 11 in GetDefaultGradient.
const GradientPreset GRADIENT_PRESETS[12] = {
    {COLORGRADIENT_DEFEAULT_WH_STOPS, COLORGRADIENT_DEFEAULT_WH_COLORS},
    {COLORGRADIENT_DEFEAULT_GRAYSCALE_STOPS, COLORGRADIENT_DEFEAULT_GRAYSCALE_COLORS},
    {COLORGRADIENT_DEFEAULT_UI_STOPS, COLORGRADIENT_DEFEAULT_UI_COLORS},
    {COLORGRADIENT_DEFEAULT_RYG_STOPS, COLORGRADIENT_DEFEAULT_RYG_COLORS},
    {COLORGRADIENT_DEFEAULT_ELEVATION_STOPS, COLORGRADIENT_DEFEAULT_ELEVATION_COLORS},
    {COLORGRADIENT_DEFEAULT_RBGB_STOPS, COLORGRADIENT_DEFEAULT_RBGB_COLORS},
    {COLORGRADIENT_DEFEAULT_BLUES_STOPS, COLORGRADIENT_DEFEAULT_BLUES_COLORS},
    {COLORGRADIENT_DEFEAULT_REDS_STOPS, COLORGRADIENT_DEFEAULT_REDS_COLORS},
    {COLORGRADIENT_DEFEAULT_MAGMA_STOPS, COLORGRADIENT_DEFEAULT_MAGMA_COLORS},
    {COLORGRADIENT_DEFEAULT_FLUIDS_STOPS, COLORGRADIENT_DEFEAULT_FLUIDS_COLORS},
    {COLORGRADIENT_DEFEAULT_SOLIDS_STOPS, COLORGRADIENT_DEFEAULT_SOLIDS_COLORS},
    {COLORGRADIENT_DEFEAULT_VEL_WHITE_STOPS, COLORGRADIENT_DEFEAULT_VEL_WHITE_COLORS},
};

} // namespace

// The lists can differ in length, for example after Restore; an index below the smaller size is
// valid in both.
int KRZColorGradient::PairCount() const
{
    return std::min(m_Gradient_Stops.size(), m_Gradient_Colors.size());
}

// A factor of 0 gives c1 and 1 gives c2. The factor is not limited here, so a value outside 0 to 1
// would go beyond the two colours.
ColorF KRZColorGradient::MixColors(ColorF c1, ColorF c2, float fac)
{
    const double keep = 1.0 - double(fac);
    return ColorF(float(keep * double(c1.r) + double(fac * c2.r)),
                  float(keep * double(c1.g) + double(fac * c2.g)),
                  float(keep * double(c1.b) + double(fac * c2.b)),
                  float(keep * double(c1.a) + double(fac * c2.a)));
}

ColorF KRZColorGradient::ColorAt(float stop) const
{
    const int n = PairCount();
    if (n == 0) {
        return ColorF(0, 0, 0, 1);
    }
    int i = 0;
    // The negated comparison makes NaN run to the end instead of stopping at once. An input equal
    // to a stop moves past it and gets that stop's colour with t = 0; among equal stops the last
    // one counts.
    while (i < n && !(m_Gradient_Stops.at(i) > stop)) {
        ++i;
    }
    // The input lies below the first stop, so there is nothing to mix with.
    if (i == 0) {
        return m_Gradient_Colors.at(0);
    }
    if (i == n) {
        // At or above every stop, or NaN.
        return m_Gradient_Colors.at(n - 1);
    }
    float d = m_Gradient_Stops.at(i) - m_Gradient_Stops.at(i - 1);
    // Stops closer than 1e-6 (or out of order) would blow up the mix factor.
    if (!(double(d) > 1e-6)) {
        d = 1e-6f;
    }
    const float t = (stop - m_Gradient_Stops.at(i - 1)) / d;
    return MixColors(m_Gradient_Colors.at(i - 1), m_Gradient_Colors.at(i), t);
}

// Replaces fewer than two stops by a black to white ramp. Both lists are set together so that they
// match in length.
void KRZColorGradient::MakeValid()
{
    if (m_Gradient_Stops.size() < 2) {
        m_Gradient_Stops = {0.0f, 1.0f};
        m_Gradient_Colors = {ColorF(0.0, 0.0, 0.0, 1.0), ColorF(1.0, 1.0, 1.0, 1.0)};
    }
}

// Reverses the colours but leaves the stops where they are, so uneven spacing is not mirrored. The
// RYG preset has stops 0, 0.5 and 1 before its filler, so m is 3 and the colours become green,
// yellow, red.
KRZColorGradient KRZColorGradient::Invert() const
{
    KRZColorGradient out = *this;
    const int n = PairCount();
    // Filler entries start at the first stop above 1; only the part before is reversed.
    int m = 0;
    while (m < n && !(m_Gradient_Stops.at(m) > 1.0f)) {
        ++m;
    }
    for (int k = 0; k < m; ++k) {
        // Reads from this object and writes to the copy; reversing within one list this way would
        // read entries already overwritten.
        out.m_Gradient_Colors[k] = m_Gradient_Colors.at(m - 1 - k);
    }
    return out;
}

// Moves each stop s strictly between 0 and 1 to ln(100 s) / 100, so 0.5 becomes 0.039. Stops of 0,
// 1 and the filler at 2 stay, which also keeps zero out of the logarithm.
KRZColorGradient KRZColorGradient::ApplyLog() const
{
    KRZColorGradient out = *this;
    const int n = PairCount();
    for (int i = 0; i < n; ++i) {
        const float s = m_Gradient_Stops.at(i);
        if (s > 0.0f && s < 1.0f) {
            const double v = std::log(100.0 * double(s)) / 100.0;
            // Below 0.01 the logarithm is negative and the stop lands on 0: for 0.001 it would be
            // -0.023. Several stops can meet at 0 this way.
            out.m_Gradient_Stops[i] = float(std::clamp(v, 0.0, 1.0));
        }
    }
    return out;
}

// Undoes the formula of ApplyLog with exp(100 s) / 100: 0.039 goes back to about 0.5. Stops that
// ApplyLog clamped to 0 stay there. Results can pass 1, as 0.05 gives 1.48, and Invert then takes
// such a stop for the start of the filler.
KRZColorGradient KRZColorGradient::ApplyInvLog() const
{
    KRZColorGradient out = *this;
    const int n = PairCount();
    for (int i = 0; i < n; ++i) {
        const float s = m_Gradient_Stops.at(i);
        if (s > 0.0f && s < 1.0f) {
            // Unclamped: stops near 1 grow far past the float range and become infinite.
            out.m_Gradient_Stops[i] = KRZNumberText::ToFloat(std::exp(100.0 * double(s)) / 100.0);
        }
    }
    return out;
}

KRZColorGradient KRZColorGradient::ToggleTransparancy() const
{
    return *this;
}

// Writes both lists in full, filler and unpaired entries included.
void KRZColorGradient::Save(QJsonObject *obj) const
{
    KRZSerialize::FromQListFloat(obj, "ColorStops", m_Gradient_Stops);
    QList<QString> texts;
    for (const ColorF &c : m_Gradient_Colors) {
        texts.append(c.toString());
    }
    KRZSerialize::FromQListString(obj, "Colors", texts);
}

void KRZColorGradient::Restore(QJsonObject *obj)
{
    std::cout << "restore color gradient" << std::endl;
    // Emptied first because the colours below are appended; old entries would otherwise stay in
    // front of the loaded ones.
    m_Gradient_Stops.clear();
    m_Gradient_Colors.clear();
    KRZSerialize::ToQListFloat(obj, "ColorStops", m_Gradient_Stops);
    QList<QString> texts;
    KRZSerialize::ToQListString(obj, "Colors", texts);
    for (const QString &t : texts) {
        ColorF c;
        // A text without four parts becomes opaque red instead of being dropped, so the colours
        // after it keep their places beside their stops.
        c.fromString(t);
        m_Gradient_Colors.append(c);
    }
    std::cout << qPrintable(QString("count %1 %2")
                                .arg(m_Gradient_Stops.size())
                                .arg(m_Gradient_Colors.size()))
              << std::endl;
}

// A number outside 0 to 11 gives preset 2, the UI ramp. The caller gets its own copy of all ten
// entries, filler included, so changing it does not touch the preset.
KRZColorGradient GetDefaultGradient(int g)
{
    if (g < 0 || g > 11) {
        g = 2;
    }
    KRZColorGradient out;
    for (int i = 0; i < 10; ++i) {
        out.m_Gradient_Stops.append(GRADIENT_PRESETS[g].stops[i]);
        out.m_Gradient_Colors.append(GRADIENT_PRESETS[g].colors[i]);
    }
    return out;
}
