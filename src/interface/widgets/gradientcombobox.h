#pragma once

#include <QComboBox>
#include <QItemDelegate>
#include <QList>
#include <QString>

#include "interface/colors/krzcolorgradient.h"

class GradientDialog;

// One entry of the box's list: a preset ramp or a text entry.
class GradientData
{
public:
    KRZColorGradient grad;
    bool is_message = false;
    QString message;
};

// Paints the entries: text entries as text, "0" as the current ramp, "1" ..
// "12" as the presets; every entry 200 by 35 pixels.
class GradientDelegate : public QItemDelegate
{
public:
    GradientDelegate(QList<GradientData> *list, KRZColorGradient *current, QObject *parent = nullptr)
        : QItemDelegate(parent), m_List(list), m_Current(current)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    QList<GradientData> *m_List;
    KRZColorGradient *m_Current;
};

// The colour ramp chooser: the current ramp, the twelve presets and the entries
// "Custom" (the ramp editor), "Invert Selected", "Toggle Transparancy", "Log
// Scale" and "Inv. Log Scale". After every choice the box has no current item
// (so the same entry can be chosen again) and emits OnGradientChanged().
class GradientComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit GradientComboBox(QWidget *p = nullptr);

    // Made valid (fewer than two stops: black to white); emits nothing.
    void SetCurrentGradient(KRZColorGradient grad);
    KRZColorGradient GetCurrentGradient() const { return m_CurrentGradient; }

    KRZColorGradient m_CurrentGradient;
    GradientDialog *m_GradientDialog = nullptr;
    QList<GradientData> m_List;

signals:
    void OnGradientChanged();

public slots:
    void OnGradientEdited();
    void OnItemClicked(QString s);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void RunCustomDialog();
};
