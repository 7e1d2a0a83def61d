#pragma once

#include <QPointer>
#include <QWidget>

class ColorButton;
class MatrixTable;
class QCPGraph;
class QCustomPlot;
class QHBoxLayout;
class QLineEdit;
class SwitchButton;

// One row of the plot window's graph list: name, switches for drawing, fill, line
// and markers, and the colour. Every change goes to the graph at once and replots.
// The row keeps the graph it was made for: removing other graphs shifts the
// plot's indices, not the row's graph.
class GraphStyleWidget : public QWidget
{
    Q_OBJECT

public:
    GraphStyleWidget(QWidget *parent, int index, MatrixTable *table, QCustomPlot *plot);

    MatrixTable *GetIndexTab() const { return m_indextab; }

    QHBoxLayout *m_Layout = nullptr;
    QLineEdit *m_Name = nullptr;
    QCustomPlot *m_Plot = nullptr;
    SwitchButton *m_DrawButton = nullptr;
    SwitchButton *m_FillButton = nullptr;
    SwitchButton *m_LineButton = nullptr;
    SwitchButton *m_MarkButton = nullptr;
    ColorButton *m_ColorButton = nullptr;
    int m_index = 0;
    MatrixTable *m_indextab = nullptr;

public slots:
    void OnNameChanged(QString n);
    void OnDrawChanged(bool x);
    void OnFillChanged(bool x);
    void OnLineChanged(bool x);
    void OnMarkChanged(bool x);
    void OnColorChanged();

private:
    // Null once the graph is gone from the plot; the slots then change nothing.
    QPointer<QCPGraph> m_Graph;
};
