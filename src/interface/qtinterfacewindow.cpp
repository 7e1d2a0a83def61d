/*
 * Sets up the main window and handles its window-level actions: opening files as layers, the
 * device dialog, the colour theme and closing. The constructor only ties the base class to the
 * window's own step record; Create then stores the program objects and builds the tabs around
 * them. The map view and the model tool share that one record and the same model. Opened files go
 * to the world window, which is also told when the user closes this window.
 */
#include "interface/qtinterfacewindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QMenu>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/error/krzerror.h"
#include "interface/console/consoletool.h"
#include "interface/glplot/worldwindow.h"
#include "interface/layer/geo/uigeolayer.h"
#include "interface/mapview/mapviewtool.h"
#include "interface/modeltool.h"
#include "interface/widgets/device/devicewidget.h"

QTInterfaceWindow::QTInterfaceWindow() : ModelControls(this, "Select a directory")
{
    // The window's record has the same name as the base pointer and hides it, hence the qualifier.
    // The base constructor runs before the record exists, so the pointer is set here.
    ModelControls::m_ModelData = &m_ModelData;
}

QTInterfaceWindow::~QTInterfaceWindow()
{
    // The record's lists hold plain pointers, which their destructors would not free, so this
    // comes before the members are destroyed.
    FreeOutletSeries(&m_ModelData);
}

// The pointers are stored before any tool is made, because the tools receive them as constructor
// arguments.
int QTInterfaceWindow::Create(ParameterManager *pm, KRZModel *m, ScriptManager *sm, WorldWindow *window)
{
    AddMessage("Creating Interface using QT", 3);

    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QFont font = QApplication::font();
    // Enlarges the application-wide font from its current size, for example from 9 to 11 points.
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
    // Adding the widget to this layout moves it from the window, its first parent, to
    // m_MainWidget.
    mainLayout->addWidget(m_ParameterWidget);

    LoadIcons();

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

    auto *options = new QToolButton();
    options->setText("Options");
    options->setPopupMode(QToolButton::MenuButtonPopup);
    // No shortcut: the model tool's "&New" has the New sequence, and two actions on one
    // sequence make Qt trigger neither.
    auto *device = new QAction("&Device", this);
    device->setStatusTip("GPU device");
    connect(device, SIGNAL(triggered()), this, SLOT(Device()));
    // The action appears in the menu opened by the button's arrow. No default action is set, so a
    // click on the text triggers nothing.
    options->addAction(device);
    TabWidget->setCornerWidget(options, Qt::TopRightCorner);

    // The map view comes first because the model tool takes a pointer to it.
    m_MapViewTool = new MapViewTool(m_Model, &m_ModelData, m_WorldWindow, TabWidget, this);
    TabWidget->addTab(m_MapViewTool, "Map View");
    m_ModelTool = new ModelTool(m_Model, &m_ModelData, m_MapViewTool, m_ParameterManager, this);
    TabWidget->addTab(m_ModelTool, "KRZ Model");
    m_ConsoleTool = new ConsoleTool(this, m_ScriptManager);
    TabWidget->addTab(m_ConsoleTool, "Console");

    // Sets the window's own copy of the paths; the model tool has set its own in its constructor.
    // Needs m_Dir from above.
    SetRunFilePaths();
    return 0;
}

// Needs TabWidget, so Create must have run. Every call adds another tab.
void QTInterfaceWindow::CreateParameterWidgets()
{
    auto *tabs = new QTabWidget();
    TabWidget->addTab(tabs, "KRZ Model");
    BuildParameterPanel(tabs);
}

// True means that the type or extension is accepted, not that a layer was loaded.
bool QTInterfaceWindow::OnFileOpenRequest(QString filepath, int type)
{
    // A file the builder cannot read gives no layer; the answer still follows the name.
    const auto add = [this](UILayer *layer) {
        if (layer != nullptr) {
            m_WorldWindow->AddUILayer(layer, true);
        }
    };
    if (type == 1) {
        add(m_WorldWindow->GetUILayerFromFile(filepath));
        return true;
    }
    // The extension is the last four characters with the point, so "dem.tif" gives ".tif". The
    // comparison is case-sensitive: "dem.TIF" is refused for type 0, while type 1 never looks at
    // the name.
    if (type != 0 || filepath.length() < 4) {
        return false;
    }
    const QString extension = filepath.right(4);
    if (extension == ".map" || extension == ".tif" || extension == ".asc") {
        add(m_WorldWindow->GetUILayerFromFile(filepath));
        return true;
    }
    if (extension == ".shp" || extension == ".kml") {
        add(m_WorldWindow->GetUIVectorLayerFromFile(filepath));
        return true;
    }
    if (extension == ".las") {
        add(m_WorldWindow->GetUIPointCloudLayerFromFile(filepath));
        return true;
    }
    // A run file is accepted by name, but no layer is added for it.
    return extension == ".run";
}

void QTInterfaceWindow::Device()
{
    // If the constructor throws, show() is not reached and no dialog remains. Only int is caught;
    // an exception of another type passes on to the caller.
    try {
        auto *dialog = new DeviceWidget(m_WorldWindow->m_OpenGLCLManager);
        dialog->show();
    } catch (int) {
        // The dialog has logged why it could not list the devices; the program goes on.
    }
}

// m_darkui names the theme now in use and starts false, so the first call turns the dark palette
// on and the second restores the style's standard one. The palette applies to the whole
// application.
void QTInterfaceWindow::ToggleTheme()
{
    if (m_darkui) {
        QApplication::setPalette(QApplication::style()->standardPalette());
    } else {
        const QColor grey(127, 127, 127);
        const QColor blue(42, 130, 218);
        // setColor without a group writes the colour for all groups, so each Disabled line must
        // follow the general line of its role or it would be overwritten.
        QPalette p;
        p.setColor(QPalette::Window, QColor(53, 53, 53));
        p.setColor(QPalette::WindowText, Qt::white);
        p.setColor(QPalette::Disabled, QPalette::WindowText, grey);
        p.setColor(QPalette::Base, QColor(42, 42, 42));
        p.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
        p.setColor(QPalette::ToolTipBase, Qt::white);
        p.setColor(QPalette::ToolTipText, Qt::white);
        p.setColor(QPalette::Text, Qt::white);
        p.setColor(QPalette::Disabled, QPalette::Text, grey);
        p.setColor(QPalette::Dark, QColor(35, 35, 35));
        p.setColor(QPalette::Shadow, QColor(20, 20, 20));
        p.setColor(QPalette::Button, QColor(53, 53, 53));
        p.setColor(QPalette::ButtonText, Qt::white);
        p.setColor(QPalette::Disabled, QPalette::ButtonText, grey);
        p.setColor(QPalette::BrightText, Qt::red);
        p.setColor(QPalette::Link, blue);
        p.setColor(QPalette::Highlight, blue);
        p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(80, 80, 80));
        p.setColor(QPalette::HighlightedText, Qt::white);
        p.setColor(QPalette::Disabled, QPalette::HighlightedText, grey);
        QApplication::setPalette(p);
    }
    m_darkui = !m_darkui;
}

void QTInterfaceWindow::closeEvent(QCloseEvent *event)
{
    if (m_WorldWindow != nullptr) {
        m_WorldWindow->SignalClose();
    }
    // Ignored even when there is no world window, so Qt does not close this window on the event.
    event->ignore();
}

// The empty override suppresses the menu of toolbars and dock widgets that QMainWindow would
// otherwise offer.
void QTInterfaceWindow::contextMenuEvent(QContextMenuEvent *) {}
