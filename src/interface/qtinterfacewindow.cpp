#include "interface/qtinterfacewindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QStyleFactory>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/error/krzerror.h"
#include "interface/console/consoletool.h"
#include "interface/glplot/worldwindow.h"
#include "interface/mapview/mapviewtool.h"

int QTInterfaceWindow::Create(ParameterManager *pm, KRZModel *m, ScriptManager *sm, WorldWindow *window)
{
    AddMessage("Creating Interface using QT", 3);

    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QFont font = QApplication::font();
    font.setPointSize(font.pointSize() + 2);
    QApplication::setFont(font);

    m_Dir = QCoreApplication::applicationDirPath();
    m_WorldWindow = window;
    m_ParameterManager = pm;
    m_Model = m;
    m_ScriptManager = sm;

    m_MainWidget = new QWidget();
    setCentralWidget(m_MainWidget);
    m_ParameterWidget = new QWidget(this);
    QVBoxLayout *mainLayout = new QVBoxLayout(m_MainWidget);
    mainLayout->setMargin(0);
    mainLayout->setSpacing(0);
    mainLayout->addWidget(m_ParameterWidget);

    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setWindowTitle("Trevalune 2.0alpha");
    setMinimumWidth(800);
    setMinimumHeight(600);

    m_Layout = new QVBoxLayout(m_ParameterWidget);
    m_Layout->setSpacing(8);
    m_Layout->setContentsMargins(8, 4, 8, 4);
    m_Layout->setObjectName("MainLayout");

    TabWidget = new QTabWidget();
    m_Layout->addWidget(TabWidget);

    m_MapViewTool = new MapViewTool(this);
    TabWidget->addTab(m_MapViewTool, "Map View");
    m_ModelTool = new QWidget(this);
    TabWidget->addTab(m_ModelTool, "KRZ Model");
    m_ConsoleTool = new ConsoleTool(this, m_ScriptManager);
    TabWidget->addTab(m_ConsoleTool, "Console");

    return 0;
}

void QTInterfaceWindow::closeEvent(QCloseEvent *event)
{
    if (m_WorldWindow != nullptr) {
        m_WorldWindow->SignalClose();
    }
    event->ignore();
}
