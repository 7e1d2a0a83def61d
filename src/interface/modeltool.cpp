/*
 * Builds the model page and links the model to it by callbacks. The inherited Create functions
 * make the widgets as members, and the constructor then places them in its own layouts, so each
 * must run before the line that uses its result. During a run, step data comes in through
 * OnModelStepDone and goes on to CopyStepRecord.
 */
#include "interface/modeltool.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QProgressBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "interface/qtplot/modelstattool.h"
#include "model/model.h"

ModelTool::ModelTool(KRZModel *m, MODELTOINTERFACE *minterface, MapViewTool *mpview, ParameterManager *pm,
                     QWidget *parent)
    : QWidget(parent), ModelControls(this, "Select a directory to write results")
{
    m_Dir = QCoreApplication::applicationDirPath();
    m_Layout = new QVBoxLayout(this);
    m_TabWidget = new QTabWidget();
    m_MapViewTool = mpview;
    m_ParameterManager = pm;
    m_Model = m;
    m_ModelData = minterface;

    m_Model->m_CallBack_ModelToInterface = [this]() { OnModelStepDone(); };
    m_Model->m_CallBack_ModelToInterface_Set = true;
    m_Model->m_CallBack_ModelStopped = [this](bool has_error) { OnModelStopped(has_error); };
    m_Model->m_CallBack_ModelStopped_Set = true;
    m_Model->m_CallBack_ModelPaused = [this]() { OnModelPaused(); };
    m_Model->m_CallBack_ModelPaused_Set = true;

    CreateSignalMappers();

    auto *menuRow = new QWidget();
    auto *menuRowLayout = new QHBoxLayout(menuRow);
    menuRowLayout->setMargin(0);
    menuRowLayout->setSpacing(0);
    auto *menuWidget = new QWidget();
    auto *menuLayout = new QHBoxLayout(menuWidget);
    menuLayout->setMargin(0);
    menuLayout->setSpacing(0);
    auto *menuBar = new QMenuBar();
    menuLayout->addWidget(menuBar);

    LoadIcons();
    CreateActions(menuBar);
    CreateRunFileWidgets();
    menuRowLayout->addWidget(menuWidget);
    menuRowLayout->addWidget(m_DropDown);
    menuRowLayout->addWidget(m_delButton);
    m_Layout->addWidget(menuRow);

    // The panel's tabs go into m_TabWidget first, which puts the stats page after them.
    CreateProgressAndStats();
    CreateParameterWidgets();
    m_TabWidget->addTab(m_ModelStatTool, "Simulation Stats");
    m_Layout->addWidget(m_TabWidget);
    m_Layout->addWidget(m_ProgressBar);

    // The paths build on m_Dir, so this follows its assignment at the top, and the list is read
    // only once they exist.
    SetRunFilePaths();
    connect(m_DropDown, SIGNAL(currentIndexChanged(int)), this, SLOT(OnRunfileIndexChanged(int)));
    ReadRunFileList();
}

// Runs on the model thread, so it must not touch widgets; the posted refresh does that later.
void ModelTool::OnModelStepDone()
{
    CopyStepRecord();
}
