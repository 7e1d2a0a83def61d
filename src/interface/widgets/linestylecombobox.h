#pragma once

#include <QPainter>
#include <QRect>

#include "interface/styles/krzlinestyle.h"

// A sample of the line style in r: the base colour as a bar and, when the style has a
// pattern, its dashes in the second colour across the middle. The style's width is not shown.
void DrawLineStyleToRect(QPainter *p, QRect r, KRZLineStyle s);
