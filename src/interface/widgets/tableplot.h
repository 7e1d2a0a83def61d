#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class MatrixTable;
class QAction;
class QCPAxis;
class QCPAbstractPlottable;
class QCustomPlot;
class QLabel;
class QListWidget;
class QMouseEvent;
class QSlider;
class QTabWidget;

// A plot window for tables: the numeric columns of each table become line graphs
// with a style row each, each table gets a tab with its cells, and an optional
// time slider reports a chosen time. It owns a copy of every table it plots.
class TablePlotter : public QDialog
{
    Q_OBJECT

public:
    TablePlotter(MatrixTable *tbl_in, bool one_x_list_in, bool has_time_slider);
    ~TablePlotter() override;
    TablePlotter(const TablePlotter &) = delete;
    TablePlotter &operator=(const TablePlotter &) = delete;

    // One x column (column 0 against each other column) or paired columns (2k against 2k + 1).
    void AddMatrixTable(MatrixTable *tbl, bool one_x_list);
    void RemoveMatrixTable(int index, bool tab_already_removed);
    void ClearMatrixTables();
    void SetFromMatrixTable(MatrixTable *tbl, bool one_x_list);
    // Moves the slider, which clamps the value and reports a change like a user's move.
    void SetTime(int t);
    int GetTime() const { return m_Time; }

    QSlider *m_Slider = nullptr;
    QList<MatrixTable *> m_Data;
    QCustomPlot *m_CustomPlot = nullptr;
    QLabel *m_SampleLabel = nullptr;
    QTabWidget *textedits = nullptr;
    QListWidget *m_ListWidget = nullptr;
    int m_Time = 0;

signals:
    void OnTimeChanged();

public slots:
    void OnActionTriggered(QAction *action);
    void graphClicked(QCPAbstractPlottable *plottable, int dataIndex, QMouseEvent *event);
    void graphDClicked(QCPAbstractPlottable *plottable, int dataIndex, QMouseEvent *event);
    void OnTimeSliderValueChanged(int value);
    void OnTabClose(int index);

private:
    // The text prompt for one axis label; a cancelled prompt keeps the label.
    void AskAxisLabel(const QString &prompt, QCPAxis *axis);
};
