/*
 * Drives the main window through its tabs, the device dialog, closing, the theme, file opening and
 * a keyboard shortcut, and compares its own copy of the model panel with the model tool. The
 * fixture builds the parameters, the model and the world window first, because Create() takes
 * pointers to them. Tests then call the window or send it Qt events, and look at the widgets, the
 * world window's layer list or the saved files. The run file list and the global settings pointer
 * outlive a window, so the fixture sets them up and clears them around each test.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "interface/glplot/worldwindow.h"
#include "interface/layer/geo/pointcloudfixture.h"
#include "interface/layer/uilayer.h"
#include "interface/modeltoolhost.h"
#include "interface/qtinterfacewindow.h"
#include "interface/settings/generalsettingsmanager.h"
#include "interface/widgets/device/devicewidget.h"
#include "io/gdal/gdaltestsupport.h"
#include "io/gdal/iogdalshape.h"
#include "support/datamodel.h"
#include "support/modaldialog.h"
#include "support/vectorfixture.h"

namespace {

using krztest::RunfileList;

// Warnings that Qt logs while a test runs.
QStringList *g_warnings = nullptr;
// Qt's message handler is a plain function without user data, so the target list comes through
// g_warnings. While it is installed, messages of other types are dropped, and so are warnings when
// the pointer is null.
void CollectWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg && g_warnings != nullptr) {
        g_warnings->append(text);
    }
}

// A main window as the program's pass builds it, over a stub model, a small parameter table and a
// world window without GLFW window; a settings store of its own for the device dialog.
class MainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        krztest::EnsureLog();
        ASSERT_TRUE(dir.isValid());
        QFile::remove(RunfileList());
        settings.SetFile(dir.filePath("settings.ini"));
        // The global points at a member of the fixture, so TearDown sets it back to null before
        // that member is destroyed.
        CGSManager = &settings;
        // The order gives the row numbers that later tests use: the label takes row 0, the
        // directory row 1, R row 2, F row 3 and B row 4.
        parameters.AddLabel(0, "Tab", "");
        parameters.AddParameter(2, KRZ_PARAMETER_DIR, "Output Directory", {}, "", QString("out/"), 0.0, 0.0, 1.0, false);
        parameters.AddParameter(2, KRZ_PARAMETER_MAP, "R", {}, "", QString("r.map"), 0.0, 0.0, 0.001, true);
        parameters.AddParameter(2, KRZ_PARAMETER_FLOAT, "F", {}, "", QString("2.5"), 0.0, 10.0, 1.0, false);
        parameters.AddParameter(2, KRZ_PARAMETER_BOOL, "B", {}, "", QString("1"), 0.0, 1.0, 1.0, false);
        model = std::make_unique<krztest::StubModel>(&manager, &parameters);
        world = std::make_unique<WorldWindow>(&manager);
        window = std::make_unique<QTInterfaceWindow>();
        ASSERT_EQ(window->Create(&parameters, model.get(), nullptr, world.get()), 0);
    }
    void TearDown() override
    {
        // Device dialogs have no parent, so deleting the main window would leave them open for the
        // next test. The loop runs over a list made once, so deleting while looping does not
        // disturb it.
        for (QWidget *w : DeviceDialogs()) {
            delete w;
        }
        model->Destroy();
        model.reset();
        // The window goes before the world window whose pointer it was given. The manager and the
        // parameters are members and outlive both.
        window.reset();
        world.reset();
        CGSManager = nullptr;
        QFile::remove(RunfileList());
    }

    // Searches the application's top-level widgets, since the fixture is handed no pointer to the
    // dialogs that the action opens. Hidden dialogs are found as well.
    static QList<DeviceWidget *> DeviceDialogs()
    {
        QList<DeviceWidget *> found;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<DeviceWidget *>(w)) {
                found.append(d);
            }
        }
        return found;
    }
    // The device entry is the first action of the tool button in the tab bar's corner. Returns
    // null if the button or its actions are missing, which the first test rules out by an
    // assertion.
    QAction *DeviceAction()
    {
        auto *options = qobject_cast<QToolButton *>(window->TabWidget->cornerWidget(Qt::TopRightCorner));
        return options != nullptr && !options->actions().isEmpty() ? options->actions().first() : nullptr;
    }

    QTemporaryDir dir;
    GeneralSettingsManager settings;
    OpenGLCLManager manager;
    ParameterManager parameters;
    std::unique_ptr<krztest::StubModel> model;
    std::unique_ptr<WorldWindow> world;
    std::unique_ptr<QTInterfaceWindow> window;
};

// Only in the test entry whose OpenCL loader finds no platform (tests/CMakeLists.txt).
class MainWindowNoPlatform : public MainWindow
{
};

TEST_F(MainWindow, HasThreeTabsTheTitleTheSizeAndTheOptionsButton)
{
    QTabWidget *tabs = window->TabWidget;
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "Map View");
    EXPECT_EQ(tabs->tabText(1), "KRZ Model");
    EXPECT_EQ(tabs->tabText(2), "Console");
    EXPECT_EQ(tabs->currentIndex(), 0);
    // The pages must be the very objects that the window's members point to, not further copies.
    EXPECT_EQ(tabs->widget(0), window->m_MapViewTool);
    EXPECT_EQ(tabs->widget(1), window->m_ModelTool);
    EXPECT_EQ(window->windowTitle(), "Trevalune 2.0alpha");
    EXPECT_EQ(window->minimumSize(), QSize(800, 600));
    // The copy of the panel is not built.
    EXPECT_EQ(window->m_DropDown, nullptr);
    EXPECT_TRUE(window->m_ParameterWidgetList.isEmpty());

    auto *options = qobject_cast<QToolButton *>(tabs->cornerWidget(Qt::TopRightCorner));
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->text(), "Options");
    EXPECT_EQ(options->popupMode(), QToolButton::MenuButtonPopup);
    ASSERT_NE(DeviceAction(), nullptr);
    EXPECT_EQ(DeviceAction()->text(), "&Device");
    EXPECT_EQ(DeviceAction()->statusTip(), "GPU device");
    EXPECT_TRUE(DeviceAction()->shortcut().isEmpty());
}

TEST_F(MainWindow, EveryDeviceActionOpensOneMoreDeviceDialog)
{
    // The OpenCL loader reads this variable to find its platforms. It is set in the test entry
    // that has none, so this test and the one for a missing platform have opposite conditions and
    // one of them is skipped in a run.
    if (qEnvironmentVariableIsSet("OCL_ICD_VENDORS")) {
        GTEST_SKIP() << "needs the OpenCL platform";
    }
    DeviceAction()->trigger();
    ASSERT_EQ(DeviceDialogs().size(), 1);
    DeviceWidget *first = DeviceDialogs().first();
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(first->m_MainWidget->title(), "Compute Device Selection");
    ASSERT_GE(first->m_DeviceCB->count(), 1);
    EXPECT_TRUE(first->m_DeviceCB->itemText(0).startsWith("Portable Computing Language  "));
    // A second trigger must not reuse or raise the first dialog.
    DeviceAction()->trigger();
    EXPECT_EQ(DeviceDialogs().size(), 2);
}

TEST_F(MainWindowNoPlatform, TheDeviceActionLogsAndTheWindowGoesOn)
{
    if (!qEnvironmentVariableIsSet("OCL_ICD_VENDORS")) {
        GTEST_SKIP() << "runs in its own test entry";
    }
    // Takes out what was logged during SetUp, so that the count below covers the trigger alone.
    GetMessages();
    DeviceAction()->trigger();
    // One trigger is expected to log two messages and open no dialog.
    EXPECT_EQ(krztest::MessageTexts(GetMessages(), 0).size(), 2);
    EXPECT_TRUE(DeviceDialogs().isEmpty());
    window->TabWidget->setCurrentIndex(1);
    window->m_ModelTool->newFile();
    // SetUp removed the run file list, so the drop-down starts empty and newFile() brings it to
    // one entry.
    EXPECT_EQ(window->m_ModelTool->m_DropDown->count(), 1);
}

TEST_F(MainWindow, ACloseIsIgnoredAndClosesTheWorldWindow)
{
    window->show();
    EXPECT_FALSE(manager.WindowShouldClose());
    // A close event starts out accepted, so finding it not accepted shows that the window's
    // handler refused it.
    QCloseEvent close;
    // sendEvent delivers the event before it returns. The request to close shows up in the manager
    // that the world window shares, while the main window stays visible.
    QApplication::sendEvent(window.get(), &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(manager.WindowShouldClose());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindow, ARightClickShowsNoMenu)
{
    window->show();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10), window->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(window.get(), &click);
    // Gives a menu opened through the event queue the chance to appear before the check.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(MainWindow, TheThemeTogglesToTheDarkPaletteAndBack)
{
    // Taken before the first toggle, as the reference for the way back.
    const QPalette standard = QApplication::style()->standardPalette();
    window->ToggleTheme();
    EXPECT_TRUE(window->m_darkui);
    const QPalette dark = QApplication::palette();
    // The group matters because some roles differ by state: Text is white when active but (127,
    // 127, 127) when disabled. A row thus checks one pair of group and role.
    const struct
    {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        QColor colour;
    } roles[] = {
        {QPalette::Active, QPalette::Window, QColor(53, 53, 53)},
        {QPalette::Active, QPalette::WindowText, Qt::white},
        {QPalette::Disabled, QPalette::WindowText, QColor(127, 127, 127)},
        {QPalette::Active, QPalette::Base, QColor(42, 42, 42)},
        {QPalette::Inactive, QPalette::AlternateBase, QColor(66, 66, 66)},
        {QPalette::Active, QPalette::ToolTipBase, Qt::white},
        {QPalette::Active, QPalette::ToolTipText, Qt::white},
        {QPalette::Active, QPalette::Text, Qt::white},
        {QPalette::Disabled, QPalette::Text, QColor(127, 127, 127)},
        {QPalette::Active, QPalette::Dark, QColor(35, 35, 35)},
        {QPalette::Active, QPalette::Shadow, QColor(20, 20, 20)},
        {QPalette::Active, QPalette::Button, QColor(53, 53, 53)},
        {QPalette::Active, QPalette::ButtonText, Qt::white},
        {QPalette::Disabled, QPalette::ButtonText, QColor(127, 127, 127)},
        {QPalette::Active, QPalette::BrightText, Qt::red},
        {QPalette::Active, QPalette::Link, QColor(42, 130, 218)},
        {QPalette::Active, QPalette::Highlight, QColor(42, 130, 218)},
        {QPalette::Disabled, QPalette::Highlight, QColor(80, 80, 80)},
        {QPalette::Active, QPalette::HighlightedText, Qt::white},
        {QPalette::Disabled, QPalette::HighlightedText, QColor(127, 127, 127)},
    };
    for (const auto &r : roles) {
        // Puts the role's number into the failure text, as the rows of the table have no names.
        SCOPED_TRACE(int(r.role));
        EXPECT_EQ(dark.color(r.group, r.role), r.colour);
    }
    window->ToggleTheme();
    EXPECT_FALSE(window->m_darkui);
    // The palette belongs to the application, so the second toggle also keeps the dark colours
    // from reaching later tests.
    EXPECT_EQ(QApplication::palette(), standard);
}

TEST_F(MainWindow, FileOpenRequestsFollowTheExtension)
{
    gdaltest::SetUpGDALOnce();
    // This directory hides the fixture's member of the same name, which keeps the sample files
    // apart from the settings file.
    QTemporaryDir dir;
    const QString raster = dir.filePath("dem.tif");
    gdaltest::WriteFixture(raster, "GTiff", gdaltest::SingleBand({1, 2, 3, 4}, 2, 2));
    const QString shapes = dir.filePath("roads.shp");
    {
        // The inner block releases the vector data before the window opens the written file.
        auto file = krztest::Own(krztest::PointsAndPolygonsFile());
        ASSERT_TRUE(SaveVector(file.get(), shapes, "ESRI Shapefile"));
    }
    const QString cloud = pointcloudtest::WriteLas(dir, "cloud.las", pointcloudtest::FourPoints());
    const auto in = [&dir](const char *name) { return dir.filePath(name); };

    // The result tells whether the request was taken, not whether a layer came of it: none.map
    // gives true with a null layer.
    struct Case
    {
        QString path;
        int type;
        bool result;
        const char *layer; // the layer added, or null
    };
    // In type 0 the end of the path decides. For dem.map.tif2 the last four characters are "tif2",
    // so neither .map nor .tif matches, and a.b is shorter than four characters. Types 2 and -1
    // are refused even for a shapefile that was opened above.
    const Case cases[] = {
        {raster, 0, true, "dem.tif"},
        {shapes, 0, true, "roads.shp"},
        {cloud, 0, true, "cloud.las"},
        // Type 1 reads any file as a raster; a vector file gives none.
        {raster, 1, true, "dem.tif"},
        {shapes, 1, true, nullptr},
        // A listed extension whose file cannot be read: true, no layer.
        {in("none.map"), 0, true, nullptr},
        {in("none.asc"), 0, true, nullptr},
        // The vector reader gives an empty file for a source it cannot open.
        {in("none.kml"), 0, true, "none.kml"},
        {in("none.las"), 0, true, nullptr},
        {in("model.run"), 0, true, nullptr},
        // The comparison is case-sensitive and looks at the last four characters only.
        {in("DEM.TIF"), 0, false, nullptr},
        {in("dem.Tif"), 0, false, nullptr},
        {in("dem.map.tif2"), 0, false, nullptr},
        {"a.b", 0, false, nullptr},
        {in("notes.txt"), 0, false, nullptr},
        {shapes, 2, false, nullptr},
        {shapes, -1, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " type " + std::to_string(c.type));
        // Layers pile up over the cases, and the raster is opened twice, so a search by name could
        // find an older layer. Removing the earlier pointers from the new list leaves what this
        // request added.
        const QList<UILayer *> before = world->m_UILayerList;
        EXPECT_EQ(window->OnFileOpenRequest(c.path, c.type), c.result);
        QList<UILayer *> added = world->m_UILayerList;
        for (UILayer *l : before) {
            added.removeOne(l);
        }
        if (c.layer == nullptr) {
            EXPECT_TRUE(added.isEmpty());
        } else {
            // Stops the test before first() is called on an empty list.
            ASSERT_EQ(added.size(), 1);
            EXPECT_EQ(added.first()->GetName(), c.layer);
            EXPECT_EQ(added.first()->GetFilePath(), c.path);
        }
    }
}

TEST_F(MainWindow, CtrlNOnTheModelTabRunsNew)
{
    QStringList warnings;
    g_warnings = &warnings;
    // The previous handler is kept so that it can be put back after the key press.
    const QtMessageHandler previous = qInstallMessageHandler(CollectWarnings);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The shortcut belongs to the model tab, and Qt matches shortcuts of visible widgets in the
    // active window. That is why the tab is chosen and the window activated before the key is
    // sent.
    window->TabWidget->setCurrentIndex(1);
    window->activateWindow();
    QTest::qWaitForWindowActive(window.get());
    const int before = window->m_ModelTool->m_DropDown->count();
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    // Put back before the checks, since g_warnings points to a list that is local to this test.
    qInstallMessageHandler(previous);
    g_warnings = nullptr;
    EXPECT_EQ(window->m_ModelTool->m_DropDown->count(), before + 1);
    EXPECT_EQ(window->m_ModelTool->m_DropDown->itemText(0), "");
    // If two enabled actions in reach shared the keys, Qt would log this warning and trigger
    // neither.
    for (const QString &w : warnings) {
        EXPECT_FALSE(w.contains("Ambiguous shortcut")) << w.toStdString();
    }
}

// The window's copy of the panel, given its members as the model tool makes its own.
TEST_F(MainWindow, TheSecondPanelAddsATabAndSavesAsTheModelTool)
{
    // Create() leaves this second panel out, so the test builds it through the window's own
    // methods, which add a fourth tab at index 3.
    window->CreateSignalMappers();
    window->CreateRunFileWidgets();
    window->CreateProgressAndStats();
    window->CreateActions(nullptr);
    window->CreateParameterWidgets();
    ASSERT_EQ(window->TabWidget->count(), 4);
    EXPECT_EQ(window->TabWidget->tabText(3), "KRZ Model");
    auto *copyTabs = qobject_cast<QTabWidget *>(window->TabWidget->widget(3));
    ASSERT_NE(copyTabs, nullptr);
    EXPECT_EQ(copyTabs->tabText(0), "Tab");
    // Equal sizes make the same row number valid in both panels below.
    ASSERT_EQ(window->m_ParameterWidgetList.size(), window->m_ModelTool->m_ParameterWidgetList.size());

    auto title = std::make_shared<QString>();
    // The empty answer cancels the dialog; the test wants its title, which is stored in the shared
    // string. Row 1 is the output directory.
    krztest::AnswerFileDialog(QString(), title);
    window->SignalFunction_Dir(1);
    EXPECT_EQ(*title, "Select a directory");

    // The same values in both panels, saved by each.
    window->m_ModelTool->m_ParameterWidgetList.at(2).m_LineEdit->setText("rain fall.map");
    // Row 2 is R. The space in the name checks that the value is written whole, without quotes or
    // a cut.
    window->m_ParameterWidgetList.at(2).m_LineEdit->setText("rain fall.map");
    krztest::AnswerFileDialog(dir.filePath("tool.run"));
    window->m_ModelTool->saveas();
    krztest::AnswerFileDialog(dir.filePath("window.run"));
    // Calls the slot by its name through Qt's meta-object system, which works whatever the
    // method's access level is.
    QMetaObject::invokeMethod(window.get(), "saveas");
    const QString tool = krztest::ReadText(dir.filePath("tool.run"));
    // The 0.001 is R's multiplier from SetUp and must not turn into 0 or another notation.
    EXPECT_TRUE(tool.contains("R=rain fall.map=0.001")) << tool.toStdString();
    EXPECT_EQ(krztest::ReadText(dir.filePath("window.run")), tool);
}

} // namespace
