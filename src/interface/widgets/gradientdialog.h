#pragma once

#include <QDialog>
#include <QList>
#include <QPointF>
#include <QWidget>

#include "interface/colors/colorf.h"

// The colour bar of a ramp that the user edits with the mouse: drag a stop,
// click it for its colour, double-click to add one, right-click to remove one.
// Stops above 1 stay in the lists but are neither drawn nor hit.
class GradientWidget : public QWidget
{
    Q_OBJECT

public:
    GradientWidget(QList<float> in_stops, QList<ColorF> in_colors, QWidget *p = nullptr);

    QSize sizeHint() const override { return QSize(300, 50); }
    int GetIndexOfStopAt(QPointF pos) const;

    QList<ColorF> colors;
    QList<float> stops;
    int dragindex = -1;
    bool m_drag = false;
    float m_dragXOrg = 0.0f;
    float m_dragYOrg = 0.0f;
    float m_dragX = 0.0f;
    float m_dragY = 0.0f;
    int selectorwidth = 3;

signals:
    void OnGradientChanged();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // The widget's contents rectangle moved in by one pixel on every side.
    QRect Bar() const;
    float StopX(float stop) const;
};

// The modal ramp editor around a GradientWidget. stops and colors follow every
// edit; Ok keeps them, and every other ending (Cancel, Escape, the window's
// close button) gives back the lists the dialog opened with.
class GradientDialog : public QDialog
{
    Q_OBJECT

public:
    GradientDialog(QList<float> in_stops, QList<ColorF> in_colors, QWidget *parent = nullptr,
                   Qt::WindowFlags f = Qt::WindowFlags());

    QList<ColorF> colors;
    QList<float> stops;
    QList<ColorF> colors_org;
    QList<float> stops_org;
    int length = 0;
    GradientWidget *m_GradientWidget = nullptr;

    void reject() override;

signals:
    void OnGradientChanged();

public slots:
    void onOkClicked();
    void onCancelClicked();
    void OnGradientEdited();
};
