/*
 * Builds the numbered line presets from a default style; m_DoDraw stays false in all of them, so
 * drawing is left for the caller to switch on.
 */
#include "interface/styles/krzlinestyle.h"

KRZLineStyle GetDefaultLineStyle(int n)
{
    if (n < 0 || n > 10) {
        n = 0;
    }
    const ColorF grey(0.2, 0.2, 0.2, 1.0);
    const ColorF black(0.0, 0.0, 0.0, 1.0);
    const ColorF red(1.0, 0.0, 0.0, 1.0);
    const ColorF blue(0.0, 0.0, 1.0, 1.0);

    // 0 to 2 continuous lines; 3 to 5 dashed; 6 dashed over grey; 7 to 10 as
    // 3 to 6 with markers.
    KRZLineStyle s;
    // Folds 7 to 10 onto 3 to 6: preset 8 becomes base 4, red dashes, and the n >= 7 test below
    // adds its markers.
    const int base = n > 6 ? n - 4 : n;
    switch (base) {
    case 0:
    case 1:
    case 2:
        s.m_HasBackGroundColor = true;
        s.m_Color1 = base == 0 ? black : (base == 1 ? red : blue);
        break;
    case 3:
    case 4:
    case 5:
        s.m_Color2 = base == 3 ? black : (base == 4 ? red : blue);
        s.m_HasPattern = true;
        s.pattern = {1.0f, 1.0f};
        break;
    case 6:
        s.m_HasBackGroundColor = true;
        s.m_Color1 = grey;
        s.m_Color2 = black;
        s.m_HasPattern = true;
        s.pattern = {1.0f, 1.0f};
        break;
    }
    if (n >= 7) {
        s.m_ShapeType = 1;
    }
    return s;
}
