/*
 * Builds the tool's parameter panel from small hand-made parameter tables and checks its layout,
 * its round trip of values and its file dialogs. A test first fills host.parameters, then calls
 * Build, because the widgets are made from the table as it stands at that moment. From then on
 * rows are looked up by parameter name through the host. The dialog tests arm their answers before
 * calling a SignalFunction slot, since that call blocks while a modal dialog is open. The
 * recent-run-file list on disk is shared by the whole test process, so it is removed before and
 * after each test.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gdal_priv.h>

#include "interface/modeltoolhost.h"
#include "support/modaldialog.h"

namespace {

using krztest::AnswerFileDialog;
using krztest::AnswerMessageBox;
using krztest::ModelToolHost;

// Climbs from the parent of w, never testing w itself, and returns the nearest match. A group box
// passed in therefore yields the box around it, or null if there is none. A null w also gives
// null.
template <typename T>
T *Ancestor(QWidget *w)
{
    for (QWidget *p = w != nullptr ? w->parentWidget() : nullptr; p != nullptr; p = p->parentWidget()) {
        if (auto *found = qobject_cast<T *>(p)) {
            return found;
        }
    }
    return nullptr;
}

// The host is made with the fixture, but it has no ModelTool until a test or a derived SetUp calls
// Build.
class ParameterPanel : public ::testing::Test
{
protected:
    void SetUp() override { QFile::remove(krztest::RunfileList()); }
    void TearDown() override { QFile::remove(krztest::RunfileList()); }

    ModelToolHost host;
};

TEST_F(ParameterPanel, LevelsBuildTabPagesAndBothGroupBoxStyles)
{
    // Levels drive the layout: a label at 0 opens a tab page, a label at 1 opens a first-style
    // group box, and a parameter at 1 opens a second-style box and sits in it. Parameters at 2
    // join the box that is open, or go straight on the page when the tab has none yet, as with
    // "Rain map".
    ParameterManager &pm = host.parameters;
    pm.AddLabel(-1, "Closing", "");
    pm.AddLabel(0, "Tab One", "");
    pm.AddLabel(1, "Group", "group tip");
    // A real range, here 0 to 10, gives a spin box. The next two rows have equal limits, 0 and 0
    // or 5 and 5, which means no range and gives a line edit.
    pm.AddParameter(2, KRZ_PARAMETER_FLOAT, "Ranged real", {}, "ranged", QString("2.5"), 0.0, 10.0, 1.0, false);
    pm.AddParameter(2, KRZ_PARAMETER_FLOAT, "Free real", {}, "free", QString("7"), 0.0, 0.0, 1.0, false);
    pm.AddParameter(2, KRZ_PARAMETER_INT, "Free int", {}, "free int", QString("3"), 5.0, 5.0, 1.0, false);
    pm.AddParameter(1, KRZ_PARAMETER_BOOL, "Second style", {}, "second tip", QString("1"), 0.0, 1.0, 1.0, false);
    pm.AddParameter(1, KRZ_PARAMETER_DIR, "Output Directory", {}, "out", QString("out/"), 0.0, 0.0, 1.0, false);
    pm.AddLabel(-1, "Closing", "");
    pm.AddLabel(0, "Tab Two", "");
    // The last two arguments are the multiplier and whether the row offers one, so this row has a
    // spin box for 1.0 beside the line edit for its path.
    pm.AddParameter(2, KRZ_PARAMETER_MAP, "Rain map", {}, "rain", QString("rain.tif"), 0.0, 0.0, 1.0, true);
    ModelTool *tool = host.Build();

    // The two labels of level 0 give two pages, and the statistics page is added behind them. That
    // last page has no entry in TabWidgetLayouts, hence 2 below.
    ASSERT_EQ(tool->m_TabWidget->count(), 3);
    EXPECT_EQ(tool->m_TabWidget->tabText(0), "Tab One");
    EXPECT_EQ(tool->m_TabWidget->tabText(1), "Tab Two");
    EXPECT_EQ(tool->m_TabWidget->tabText(2), "Simulation Stats");
    EXPECT_EQ(tool->TabWidgetLayouts.size(), 2);
    // Entries of negative level get no record.
    EXPECT_EQ(tool->m_ParameterWidgetList.size(), 9);

    auto *pageOne = qobject_cast<QScrollArea *>(tool->m_TabWidget->widget(0));
    ASSERT_NE(pageOne, nullptr);
    EXPECT_EQ(pageOne->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // An empty box means that the field has no group box around it, and page is the index of its
    // tab.
    struct Case
    {
        const char *name;
        bool lineEdit;
        bool dspin;
        const char *box;
        int page;
    };
    const Case cases[] = {
        {"Ranged real", false, true, "Group", 0},
        {"Free real", true, false, "Group", 0},
        {"Free int", true, false, "Group", 0},
        {"Second style", false, false, "Second style", 0},
        {"Output Directory", true, false, "Second style", 0},
        {"Rain map", true, true, "", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Row passes the position straight to at(), so a missing name, reported as -1, has to stop
        // the test here.
        ASSERT_GE(host.RowId(c.name), 0);
        const ParameterWidget &w = host.Row(c.name);
        EXPECT_EQ(w.m_LineEdit != nullptr, c.lineEdit);
        EXPECT_EQ(w.m_DSpinBox != nullptr, c.dspin);
        // Takes whichever editor the row has, the line edit first. "Rain map" has two, and its
        // line edit stands for the row.
        QWidget *field = w.m_LineEdit != nullptr ? static_cast<QWidget *>(w.m_LineEdit)
                         : w.m_DSpinBox != nullptr ? static_cast<QWidget *>(w.m_DSpinBox)
                                                   : static_cast<QWidget *>(w.m_CheckBox);
        ASSERT_NE(field, nullptr);
        QGroupBox *box = Ancestor<QGroupBox>(field);
        // A null QString compares equal to an empty one, so a missing box matches the "" of the
        // table.
        EXPECT_EQ(box != nullptr ? box->title() : QString(), QString(c.box));
        EXPECT_EQ(Ancestor<QScrollArea>(field), tool->m_TabWidget->widget(c.page));
    }

    // First style: no margin, no tooltip; second style: the entry's description, default margins.
    QGroupBox *first = Ancestor<QGroupBox>(host.Row("Free real").m_LineEdit);
    QGroupBox *second = Ancestor<QGroupBox>(host.Row("Second style").m_CheckBox);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->toolTip(), "");
    EXPECT_EQ(first->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(second->toolTip(), "second tip");
    EXPECT_NE(second->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    // The second-style box sits beside the first one on the page, not inside it.
    EXPECT_EQ(Ancestor<QGroupBox>(second), nullptr);
}

TEST_F(ParameterPanel, ValuesAndMultipliersReadBackUnchanged)
{
    ParameterManager &pm = host.parameters;
    pm.AddLabel(0, "Tab", "");
    pm.AddParameter(2, KRZ_PARAMETER_DIR, "Dir", {}, "", QString("/data/run one/"), 0.0, 0.0, 1.0, false);
    pm.AddParameter(2, KRZ_PARAMETER_BOOL, "On", {}, "", QString("1"), 0.0, 1.0, 1.0, false);
    pm.AddParameter(2, KRZ_PARAMETER_BOOL, "Off", {}, "", QString("0"), 0.0, 1.0, 1.0, false);
    // 1500 lies far outside the range 0 to 10 and has to survive all the same: the panel may not
    // clamp a value that came from the table. The negative integer and the large real below test
    // the same rule.
    pm.AddParameter(2, KRZ_PARAMETER_INT, "Steps", {}, "", QString("1500"), 0.0, 10.0, 1.0, false);
    pm.AddParameter(2, KRZ_PARAMETER_INT, "Negative", {}, "", QString("-2"), 0.0, 10.0, 1.0, false);
    pm.AddParameter(2, KRZ_PARAMETER_FLOAT, "Tiny", {}, "", QString("1e-08"), 0.0, 1.0, 1.0, false);
    pm.AddParameter(2, KRZ_PARAMETER_FLOAT, "Large", {}, "", QString("1e+06"), 0.0, 1.0, 1.0, false);
    pm.AddParameter(2, KRZ_PARAMETER_FLOAT, "Thousandth", {}, "", QString("0.001"), 0.0, 1.0, 1.0, false);
    const struct
    {
        const char *name;
        double mult;
    } mults[] = {{"M one", 1.0}, {"M milli", 0.001}, {"M 1500", 1500.0}, {"M mega", 1e+06}, {"M tiny", 1e-08}, {"M neg", -2.0}};
    for (const auto &m : mults) {
        pm.AddParameter(2, KRZ_PARAMETER_MAP, m.name, {}, "", QString("map %1.tif").arg(m.name), 0.0, 0.0, m.mult, true);
    }
    pm.AddParameter(2, KRZ_PARAMETER_FILE, "Rain", {}, "", QString("räin.txt"), 0.0, 0.0, 2.5, true);
    ModelTool *tool = host.Build();

    // A copy of the list, which stays as it is when the table is changed by the round trip through
    // the widgets.
    const QList<KRZParameter> before = pm.m_Parameters;
    tool->UpdateInterface();
    tool->UpdateParameters();
    ASSERT_EQ(pm.m_Parameters.size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before.at(i).m_Name.toStdString());
        // Values are compared as text, so 1e-08 must come back in that spelling and not as 0 or
        // 0.00000001. Multipliers are compared exactly, without a tolerance.
        EXPECT_EQ(pm.m_Parameters.at(i).m_Value, before.at(i).m_Value);
        EXPECT_EQ(pm.m_Parameters.at(i).m_mult, before.at(i).m_mult);
    }
    EXPECT_TRUE(host.Row("On").m_CheckBox->isChecked());
    EXPECT_FALSE(host.Row("Off").m_CheckBox->isChecked());
    // A double spin box with its usual two decimals would show 0.00 here and lose the multiplier.
    EXPECT_EQ(host.Row("M tiny").m_DSpinBox->text(), "1e-08");
}

class BrowseButtons : public ParameterPanel
{
protected:
    void SetUp() override
    {
        ParameterPanel::SetUp();
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs without
        // a usable directory.
        ASSERT_TRUE(dir.isValid());
        ParameterManager &pm = host.parameters;
        pm.AddLabel(0, "Tab", "");
        pm.AddParameter(2, KRZ_PARAMETER_DIR, "Output Directory", {}, "", QString("old/"), 0.0, 0.0, 1.0, false);
        pm.AddParameter(2, KRZ_PARAMETER_MAP, "DEM", {}, "", QString("dem.map"), 0.0, 0.0, 1.0, true);
        pm.AddParameter(2, KRZ_PARAMETER_FILE, "Rainfall", {}, "", QString("rain.txt"), 0.0, 0.0, 1.0, true);
        host.Build();
    }

    // Suits rows with a line edit only, since the pointer is followed unchecked.
    QString Field(const char *name) { return host.Row(name).m_LineEdit->text(); }

    QTemporaryDir dir;
};

TEST_F(BrowseButtons, ANonRasterInAMapRowIsRefusedWithItsFullPath)
{
    const QString path = dir.filePath("notes.map");
    // The extension fits a map but the content is plain text, so the refusal has to come from
    // trying to read the file.
    krztest::WriteText(path, "not a raster\n");
    auto text = std::make_shared<QString>();
    // Shared, because the answer to the message box fills it in later, from inside the call to
    // SignalFunction_Map.
    auto chosen = AnswerFileDialog(path);
    auto told = AnswerMessageBox(QMessageBox::Ok, text);
    host.tool->SignalFunction_Map(host.RowId("DEM"));
    EXPECT_TRUE(*chosen);
    EXPECT_TRUE(*told);
    EXPECT_EQ(*text, QString("File \"%1\" is not a supported raster map.").arg(path));
    EXPECT_EQ(Field("DEM"), "dem.map");
}

TEST_F(BrowseButtons, AGeoTiffStoresItsFileNameOnly)
{
    // Drivers have to be registered before they can be looked up by name.
    GDALAllRegister();
    const QString path = dir.filePath("elevation.tif");
    GDALDriver *gtiff = GetGDALDriverManager()->GetDriverByName("GTiff");
    ASSERT_NE(gtiff, nullptr);
    // Makes a raster 3 wide and 2 high with one band. Closing the dataset writes it out, so the
    // file is complete before the tool opens it.
    GDALClose(gtiff->Create(path.toUtf8().constData(), 3, 2, 1, GDT_Float32, nullptr));
    auto title = std::make_shared<QString>();
    AnswerFileDialog(path, title);
    host.tool->SignalFunction_Map(host.RowId("DEM"));
    EXPECT_EQ(Field("DEM"), "elevation.tif");
    EXPECT_EQ(*title, "Select the map: DEM;");
}

TEST_F(BrowseButtons, TheFolderDialogStoresTheCleanedPathWithASlash)
{
    QDir(dir.path()).mkpath("results/run");
    auto title = std::make_shared<QString>();
    // The doubled slash is deliberate: ".../results//run" must be stored as ".../results/run/".
    auto chosen = AnswerFileDialog(dir.path() + "/results//run", title);
    host.tool->SignalFunction_Dir(host.RowId("Output Directory"));
    EXPECT_TRUE(*chosen);
    EXPECT_EQ(*title, "Select a directory to write results");
    // cleanPath drops a trailing slash, so the one the row needs is added afterwards.
    EXPECT_EQ(Field("Output Directory"), QDir::cleanPath(dir.path() + "/results/run") + "/");
}

TEST_F(BrowseButtons, TheFileDialogNamesTheRowAndStoresTheFileName)
{
    const QString path = dir.filePath("storm.txt");
    krztest::WriteText(path, "1\n");
    auto title = std::make_shared<QString>();
    AnswerFileDialog(path, title);
    host.tool->SignalFunction_File(host.RowId("Rainfall"));
    // The title speaks of a map for a file row too. The text file itself is accepted here, while a
    // map row refuses such content.
    EXPECT_EQ(*title, "Select the map: Rainfall;");
    EXPECT_EQ(Field("Rainfall"), "storm.txt");
}

TEST_F(BrowseButtons, ACancelledDialogLeavesTheRow)
{
    // An empty path stands for a cancelled dialog, and the old value must then stay.
    AnswerFileDialog(QString());
    host.tool->SignalFunction_File(host.RowId("Rainfall"));
    EXPECT_EQ(Field("Rainfall"), "rain.txt");
}

} // namespace
