/*
 * Builds the numbered fill presets from a default style, setting just the fields in which a preset
 * differs. No preset touches m_DoDraw, which stays false, so a caller that wants the fill drawn
 * has to switch it on.
 */
#include "interface/styles/krzfillstyle.h"

KRZFillStyle GetDefaultFillStyle(int n)
{
    if (n < 0 || n > 13) {
        n = 0;
    }
    const ColorF grey(0.2, 0.2, 0.2, 1.0);
    const ColorF black(0.0, 0.0, 0.0, 1.0);
    const ColorF red(1.0, 0.0, 0.0, 1.0);
    const ColorF blue(0.0, 0.0, 1.0, 1.0);

    KRZFillStyle s;
    switch (n) {
    case 0: // half-transparent areas
    case 1:
    case 2:
        s.m_HasBackGroundColor = true;
        // One formula serves three presets at alpha 0.5: 0 gives black, 1 gives (1, 0, 0) red and
        // 2 gives (0, 0, 1) blue.
        s.m_Color1 = ColorF(n == 1 ? 1.0 : 0.0, 0.0, n == 2 ? 1.0 : 0.0, 0.5);
        break;
    case 3: // hatch lines
    case 4:
    case 5:
        s.m_Color2 = ColorF(n == 4 ? 1.0f : 0.0f, 0.0f, n == 5 ? 1.0f : 0.0f, 0.67f);
        s.m_IsLines = true;
        s.m_LineSeperation = 3.0f;
        break;
    case 6: // hatch lines over grey
        s.m_HasBackGroundColor = true;
        s.m_Color1 = grey;
        s.m_Color2 = black;
        s.m_IsLines = true;
        s.m_LineSeperation = 3.0f;
        break;
    case 7: // repeated shapes
    case 8:
    case 9:
        s.m_Color2 = n == 7 ? black : (n == 8 ? red : blue);
        s.m_IsShapes = true;
        s.m_ShapeType = 1;
        break;
    case 10: // repeated shapes over grey
        s.m_HasBackGroundColor = true;
        s.m_Color1 = grey;
        s.m_Color2 = black;
        s.m_IsShapes = true;
        s.m_ShapeType = 1;
        break;
    case 11: // grey with angled hatch lines; the grey is not painted
    case 12:
    case 13:
        s.m_Color1 = grey;
        s.m_Color2 = black;
        s.m_IsLines = true;
        s.m_LineSeperation = 3.0f;
        // Preset 11 gives 90, 12 gives 135 and 13 gives 45; the other hatch presets keep the
        // default angle 0.
        s.m_LineAngle = n == 11 ? 90.0f : (n == 12 ? 135.0f : 45.0f);
        break;
    }
    return s;
}
