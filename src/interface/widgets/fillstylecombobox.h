#pragma once

#include <QPainter>
#include <QRect>

#include "interface/styles/krzfillstyle.h"

// A sample of the fill style in r: the area colour, then the hatch lines, then the
// grid of squares in the second colour (the style's shape type is not shown).
void DrawFillStyleToRect(QPainter *p, QRect r, KRZFillStyle s);
