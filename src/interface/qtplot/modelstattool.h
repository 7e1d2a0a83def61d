#pragma once

#include <QWidget>

class KRZModel;
class QCustomPlot;
class QLabel;
class QSpinBox;
struct MODELTOINTERFACE;

// The "Simulation Stats" page: the running water-balance totals and the series of one outlet
// with the rainfall, from the interface copy of the model's step record.
class ModelStatTool : public QWidget
{
    Q_OBJECT
public:
    ModelStatTool(KRZModel *m, MODELTOINTERFACE *minterface, QWidget *parent);

    // Both run with the model's data lock held by the caller.
    void OnModelDataUpdate();
    void DisplayData(int index);

    KRZModel *m_Model = nullptr;
    MODELTOINTERFACE *m_ModelData = nullptr;
    QCustomPlot *m_CustomPlot = nullptr;
    QSpinBox *m_SpinBox = nullptr;
    QLabel *m_LabelArea = nullptr;
    QLabel *m_LabelTime = nullptr;
    QLabel *m_LabelRain = nullptr;
    QLabel *m_LabelFlow = nullptr;
    QLabel *m_LabelInfil = nullptr;
    QLabel *m_LabelSurfStor = nullptr;
    QLabel *m_LabelCanStor = nullptr;
    QLabel *m_LabelChanFlow = nullptr;
    QLabel *m_LabelOutFlow = nullptr;
    QLabel *m_LabelFailure = nullptr;

public slots:
    void OnSpinBoxIndexChanged(int index);

private:
    // Set while OnModelDataUpdate runs: the caller holds the data lock, which is not recursive,
    // and the refresh redraws the clamped outlet itself.
    bool m_InRefresh = false;
};
