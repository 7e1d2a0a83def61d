#pragma once

#include <QPainter>
#include <QRect>

#include "interface/styles/krzlinestyle.h"
#include "interface/widgets/stylechoice.h"

// A sample of the line style in r: the base colour as a bar and, when the style has a
// pattern, its dashes in the second colour across the middle. The style's width is not shown.
void DrawLineStyleToRect(QPainter *p, QRect r, KRZLineStyle s);

using LineStyleData = StyleData<KRZLineStyle>;
using LineStyleDelegate = StyleListDelegate<KRZLineStyle, &DrawLineStyleToRect>;

// The line style chooser, presets 0 to 11.
class LineStyleComboBox : public StyleComboBoxOf<KRZLineStyle, &DrawLineStyleToRect>
{
public:
    explicit LineStyleComboBox(QWidget *parent = nullptr)
        : StyleComboBoxOf(parent, 12, &GetDefaultLineStyle)
    {
    }

    void SetCurrentLineStyle(KRZLineStyle s) { SetCurrentStyle(std::move(s)); }
};
