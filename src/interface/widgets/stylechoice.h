#pragma once

#include <QColorDialog>
#include <QComboBox>
#include <QItemDelegate>
#include <QList>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <utility>

#include "interface/colors/colorf.h"

// What the fill and the line style boxes share: the entry record, the three
// action entries, the choice of an item, the closed box, the list entries and
// the box itself. The two boxes differ only in the style type, its presets and
// its sample painter.
namespace StyleChoice {

inline const QStringList &ActionTexts()
{
    static const QStringList texts = {"Select Color1", "Select Color2", "Toggle Background"};
    return texts;
}

// Entries are the presets 0 .. presets - 1, then the actions; items carry the
// preset number as text and data, the actions their text and -1.
template <typename Data, typename Style>
QList<Data> FillItems(QComboBox *box, int presets, Style (*preset)(int))
{
    QList<Data> list;
    for (int n = 0; n < presets; ++n) {
        Data d;
        d.lstyle = preset(n);
        list.append(d);
        box->addItem(QString::number(n), n);
    }
    for (const QString &text : ActionTexts()) {
        Data d;
        d.is_message = true;
        d.message = text;
        list.append(d);
        box->addItem(text, -1);
    }
    return list;
}

// The box's current style, items, entries and delegate; the choice handler is
// connected once the items exist, so that filling the box runs none.
template <typename Data, typename Delegate, typename Box, typename Style>
void SetUp(Box *box, int presets, Style (*preset)(int))
{
    box->m_CurrentLineStyle = preset(0);
    box->m_List = FillItems<Data>(box, presets, preset);
    box->setItemDelegate(new Delegate(box->m_List, box));
    QObject::connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), box,
                     [box](int i) { box->OnItemClicked(box->itemText(i)); });
}

// A colour dialog titled `title` at `color`; an accepted colour replaces it.
inline void AskColor(ColorF &color, const QString &title)
{
    const QColor c = QColorDialog::getColor(color.ToQColorClamped(), nullptr, title,
                                            QColorDialog::ShowAlphaChannel);
    if (c.isValid()) {
        color.FromQColor(c);
    }
}

// Both boxes title their colour dialogs as fill colours.
template <typename Data, typename Style>
void Choose(const QString &text, Style &current, const QList<Data> &list)
{
    if (text.length() > 2) {
        if (text == "Select Color1") {
            AskColor(current.m_Color1, "Fill Main Color");
        } else if (text == "Select Color2") {
            AskColor(current.m_Color2, "Fill Secundary Color");
        } else if (text == "Toggle Background") {
            current.m_HasBackGroundColor = !current.m_HasBackGroundColor;
        }
        return;
    }
    bool ok = false;
    const int n = text.toInt(&ok);
    if (ok && n >= 0 && n < list.size()) {
        current = list.at(n).lstyle;
    }
}

// The frame and arrow of the closed box, then the sample clear of the arrow.
// opt is the box's own style option; the current item's text is not drawn.
template <typename Style, typename Draw>
void PaintClosedBox(QComboBox *box, QStyleOptionComboBox opt, const Style &current, Draw draw)
{
    QStylePainter painter(box);
    opt.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    draw(&painter, opt.rect.adjusted(1, 1, -20, -1), current);
}

} // namespace StyleChoice

// The list entries of a style box: actions as text rows, presets as samples,
// every entry 200 by 35 pixels.
class StyleSampleDelegate : public QItemDelegate
{
public:
    using QItemDelegate::QItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    // Draws preset n of the delegate's own list into r.
    virtual void DrawEntry(QPainter *painter, QRect r, int n) const = 0;
};

// One entry of a style box: a preset, or one of the three actions.
template <typename Style>
class StyleData
{
public:
    Style lstyle;
    bool is_message = false;
    QString message;
};

// The list entries of a box of Style, presets drawn by Draw.
template <typename Style, void (*Draw)(QPainter *, QRect, Style)>
class StyleListDelegate : public StyleSampleDelegate
{
public:
    StyleListDelegate(QList<StyleData<Style>> list, QObject *parent) : StyleSampleDelegate(parent), m_List(std::move(list)) {}

    QList<StyleData<Style>> m_List;

protected:
    void DrawEntry(QPainter *painter, QRect r, int n) const override
    {
        if (n >= 0 && n < m_List.size()) {
            Draw(painter, r, m_List.at(n).lstyle);
        }
    }
};

// The signal of every style box (a template can not declare one).
class StyleComboBox : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;

signals:
    void OnGradientChanged();
};

// A style chooser: the presets, then "Select Color1", "Select Color2" and
// "Toggle Background", which act on the current style. The closed box draws the
// current style; every choice ends with OnGradientChanged().
template <typename Style, void (*Draw)(QPainter *, QRect, Style)>
class StyleComboBoxOf : public StyleComboBox
{
public:
    StyleComboBoxOf(QWidget *parent, int presets, Style (*preset)(int)) : StyleComboBox(parent)
    {
        StyleChoice::SetUp<StyleData<Style>, StyleListDelegate<Style, Draw>>(this, presets, preset);
    }

    Style GetCurrentGradient() const { return m_CurrentLineStyle; }

    void OnItemClicked(QString text)
    {
        StyleChoice::Choose(text, m_CurrentLineStyle, m_List);
        update();
        emit OnGradientChanged();
    }

    Style m_CurrentLineStyle;
    QList<StyleData<Style>> m_List;

protected:
    void SetCurrentStyle(Style s)
    {
        m_CurrentLineStyle = std::move(s);
        update();
    }

    void paintEvent(QPaintEvent *) override
    {
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        StyleChoice::PaintClosedBox(this, opt, m_CurrentLineStyle, Draw);
    }
};
