#pragma once

#include <QPainter>
#include <QRect>

#include <QComboBox>
#include <QList>
#include <QString>

#include "interface/styles/krzfillstyle.h"
#include "interface/widgets/stylechoice.h"

// A sample of the fill style in r: the area colour, then the hatch lines, then the
// grid of squares in the second colour (the style's shape type is not shown).
void DrawFillStyleToRect(QPainter *p, QRect r, KRZFillStyle s);

// One entry of the box: a preset, or one of the three actions.
class FillStyleData
{
public:
    KRZFillStyle lstyle;
    bool is_message = false;
    QString message;
};

class FillStyleDelegate : public StyleSampleDelegate
{
public:
    FillStyleDelegate(QList<FillStyleData> list, QObject *parent) : StyleSampleDelegate(parent), m_List(std::move(list)) {}

    QList<FillStyleData> m_List;

protected:
    void DrawEntry(QPainter *painter, QRect r, int n) const override;
};

// The fill style chooser: presets 0 to 13, then "Select Color1", "Select Color2" and
// "Toggle Background", which act on the current style. The closed box draws the
// current style; every choice ends with OnGradientChanged().
class FillStyleComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit FillStyleComboBox(QWidget *parent = nullptr);

    void SetCurrentFillStyle(KRZFillStyle s);
    KRZFillStyle GetCurrentGradient() const { return m_CurrentLineStyle; }

    KRZFillStyle m_CurrentLineStyle;
    QList<FillStyleData> m_List;

signals:
    void OnGradientChanged();

public slots:
    void OnItemClicked(QString text);

protected:
    void paintEvent(QPaintEvent *) override;
};
