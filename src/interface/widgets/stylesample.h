#pragma once

#include <functional>

#include <QRect>

#include "interface/colors/colorf.h"

class QPainter;

// The frame both style samples share: an off-screen picture of r's size, white,
// then the background colour when it is set and not fully transparent, then the
// style's marks; drawn into r inset by 1 pixel left and right and by a tenth of
// the height (truncated) at top and bottom. Leaves antialiasing set on p (the
// toolkit ignores its high-quality hint, so only this one is set).
void DrawStyleSample(QPainter *p, QRect r, bool hasBackground, const ColorF &background,
                     const std::function<void(QPainter &marks, int width, int height)> &drawMarks);
