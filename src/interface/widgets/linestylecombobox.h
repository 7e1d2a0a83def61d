#pragma once

#include <QPainter>
#include <QRect>

#include <QComboBox>
#include <QList>
#include <QString>

#include "interface/styles/krzlinestyle.h"
#include "interface/widgets/stylechoice.h"

// A sample of the line style in r: the base colour as a bar and, when the style has a
// pattern, its dashes in the second colour across the middle. The style's width is not shown.
void DrawLineStyleToRect(QPainter *p, QRect r, KRZLineStyle s);

// One entry of the box: a preset, or one of the three actions.
class LineStyleData
{
public:
    KRZLineStyle lstyle;
    bool is_message = false;
    QString message;
};

class LineStyleDelegate : public StyleSampleDelegate
{
public:
    LineStyleDelegate(QList<LineStyleData> list, QObject *parent) : StyleSampleDelegate(parent), m_List(std::move(list)) {}

    QList<LineStyleData> m_List;

protected:
    void DrawEntry(QPainter *painter, QRect r, int n) const override;
};

// The line style chooser: presets 0 to 11, then "Select Color1", "Select Color2" and
// "Toggle Background", which act on the current style. The closed box draws the
// current style; every choice ends with OnGradientChanged().
class LineStyleComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit LineStyleComboBox(QWidget *parent = nullptr);

    void SetCurrentLineStyle(KRZLineStyle s);
    KRZLineStyle GetCurrentGradient() const { return m_CurrentLineStyle; }

    KRZLineStyle m_CurrentLineStyle;
    QList<LineStyleData> m_List;

signals:
    void OnGradientChanged();

public slots:
    void OnItemClicked(QString text);

protected:
    void paintEvent(QPaintEvent *) override;
};
