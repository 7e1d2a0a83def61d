#pragma once

#include <QPainter>
#include <QRect>

#include "interface/styles/krzfillstyle.h"
#include "interface/widgets/stylechoice.h"

// A sample of the fill style in r: the area colour, then the hatch lines, then the
// grid of squares in the second colour (the style's shape type is not shown).
void DrawFillStyleToRect(QPainter *p, QRect r, KRZFillStyle s);

using FillStyleData = StyleData<KRZFillStyle>;
using FillStyleDelegate = StyleListDelegate<KRZFillStyle, &DrawFillStyleToRect>;

// The fill style chooser, presets 0 to 13.
class FillStyleComboBox : public StyleComboBoxOf<KRZFillStyle, &DrawFillStyleToRect>
{
public:
    explicit FillStyleComboBox(QWidget *parent = nullptr)
        : StyleComboBoxOf(parent, 14, &GetDefaultFillStyle)
    {
    }

    void SetCurrentFillStyle(KRZFillStyle s) { SetCurrentStyle(std::move(s)); }
};
