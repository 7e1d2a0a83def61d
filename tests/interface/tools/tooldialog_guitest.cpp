/*
 * Opens the dialog for one script function, and the browser that lists such functions, as real
 * windows and works them with mouse and keyboard. The fixture registers two extra script functions
 * and writes a raster, a table and a shapefile to a temporary folder. A test picks a function by
 * name and parameter count, fills the parameter inputs and compares the generated code with the
 * expected script. Several tests then press Run and wait for "Done" among the dialog's messages,
 * which shows that the text also compiles and runs. Extra functions must be registered before a
 * dialog or browser is built, so the fixture does it in its constructor.
 */
#include "interface/tools/toolbrowser.h"
#include "interface/tools/tooldialog.h"
#include "interface/tools/toolparameterwidget.h"
#include "interface/widgets/switchbutton.h"
#include "scripting/scriptengine.h"
#include "support/modaldialog.h"
#include "support/scripttools.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <angelscript/scriptarray.h>

using krztest::ScriptToolTest;
using krztest::WaitUntil;

namespace {

// The array parameter is what matters here: it has no input widget in the dialog. The tests only
// look at the code generated for this function and do not run it.
int TakesArray(CScriptArray *, int b) { return b; }
double Slope(double x) { return x; }

class ToolDialogTest : public ScriptToolTest
{
protected:
    ToolDialogTest()
    {
        KRZScriptEngine *engine = Manager()->m_Engine;
        // The script name and the C++ name may differ: the dialog is opened as "T", the name given
        // in this declaration.
        engine->RegisterGlobalFunction("int T(const array<int> &in a, int b)", asFUNCTION(TakesArray), asCALL_CDECL);
        engine->RegisterGlobalFunction("double Slope(double x)", asFUNCTION(Slope), asCALL_CDECL);
        // The canonical path has symbolic links resolved, so that every expected text is built
        // from one spelling of the folder.
        root = QDir(dir.path()).canonicalPath();
        EXPECT_TRUE(krztest::WriteGeoTiff(root + "/dem.tif"));
        EXPECT_TRUE(krztest::WriteFile(root + "/a.csv", "1,2\n3,4\n"));
        EXPECT_TRUE(krztest::WriteShapefile(root + "/points.shp"));
    }

    // Overloads share a name, so the parameter count selects among them and the first match in the
    // engine's list wins.
    ScriptFunctionInfo Find(const char *name, int params)
    {
        for (const ScriptFunctionInfo &info : Manager()->m_Engine->GetGlobalFunctionList()) {
            if (QString::fromUtf8(info.Function->GetName()) == name &&
                static_cast<int>(info.Function->GetParamCount()) == params) {
                return info;
            }
        }
        // ADD_FAILURE marks the test as failed without leaving the function. The fatal ASSERT
        // macros cannot be used here because the function returns a value.
        ADD_FAILURE() << "no function " << name;
        return ScriptFunctionInfo();
    }

    std::unique_ptr<ToolDialog> Open(const char *name, int params)
    {
        auto d = std::make_unique<ToolDialog>(Manager(), nullptr, Find(name, params));
        d->show();
        // Mouse clicks are sent to child widgets later, so the window has to be on screen before a
        // test gets the dialog.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }

    // The search covers all descendants, so labels nested in parameter rows and group boxes are
    // collected too.
    static QStringList Labels(QWidget *w)
    {
        QStringList texts;
        for (QLabel *l : w->findChildren<QLabel *>()) {
            texts << l->text();
        }
        return texts;
    }
    // Sets the text and then emits the change signal by hand, because typing into a map or shapes
    // field does not emit it. Without the signal the dialog would keep its old code. A failed
    // ASSERT leaves just this helper, and the calling test goes on.
    static void Type(ParameterSelectionWidget *w, const QString &text)
    {
        ASSERT_NE(w, nullptr);
        QLineEdit *field = w->findChild<QLineEdit *>();
        ASSERT_NE(field, nullptr);
        field->setText(text);
        emit w->OnValueChanged();
    }
    // The add and save switches are null for results that cannot be added or saved, hence the
    // check before the click.
    static void Click(SwitchButton *s)
    {
        ASSERT_NE(s, nullptr);
        QTest::mouseClick(s, Qt::LeftButton);
    }
    static QString Quoted(const QString &path) { return "\"" + path + "\""; }

    bool RunAndWaitForDone(ToolDialog *d)
    {
        QTest::mouseClick(d->RunButton(), Qt::LeftButton);
        // Compares whole lines, so "Done" inside a longer message does not count. Gives up after
        // 20 seconds and returns false.
        return WaitUntil([d] { return d->Messages()->toPlainText().split('\n').contains("Done"); }, 20000);
    }

    // Removes the folder and the files written into it when the fixture is destroyed.
    QTemporaryDir dir;
    QString root;
};

} // namespace

TEST_F(ToolDialogTest, MapResultCanBeAddedAndSaved)
{
    auto d = Open("LoadMapAbsPath", 1);
    const QStringList labels = Labels(d.get());
    EXPECT_TRUE(labels.contains(" s ( string) "));
    EXPECT_TRUE(labels.contains("Map"));
    EXPECT_TRUE(labels.contains("Add File To Map View "));
    EXPECT_TRUE(labels.contains("Save To File "));
    EXPECT_TRUE(labels.contains("LoadMapAbsPath"));
    // With nothing typed yet, the call is generated with an empty argument list.
    EXPECT_EQ(d->Code()->toPlainText(), QString("Map result = LoadMapAbsPath();"));

    Type(d->ParameterWidgets().value(0), Quoted(root + "/dem.tif"));
    Click(d->AddSwitch());
    EXPECT_EQ(d->Code()->toPlainText(),
              "Map result = LoadMapAbsPath(" + Quoted(root + "/dem.tif") + ");\nAddViewLayer(result,\"LoadMapAbsPath\");");
    // A second click turns adding off again, so the script that runs only loads and saves.
    Click(d->AddSwitch());
    Click(d->SaveSwitch());
    // Setting the file name is enough to refresh the code; no signal has to be emitted by hand as
    // in Type.
    d->SaveFile()->setText(root + "/out.map");
    EXPECT_EQ(d->Code()->toPlainText(), "Map result = LoadMapAbsPath(" + Quoted(root + "/dem.tif") +
                                            ");\nSaveMapAbsPath(result," + Quoted(root + "/out.map") + ");");
    ASSERT_TRUE(RunAndWaitForDone(d.get())) << d->Messages()->toPlainText().toStdString();
    EXPECT_TRUE(QFileInfo::exists(root + "/out.map"));
}

TEST_F(ToolDialogTest, GeneratedCallsOfOtherResultTypesRunAndWrite)
{
    // One function to open, what to enter and what must come out. An empty argument, saveAs or
    // written means that this step does not apply.
    struct Case
    {
        const char *function;
        int params;
        QString argument;
        bool add;
        bool save;
        QString saveAs;
        QString code;
        QString written;
    };
    const QString dem = Quoted(root + "/dem.tif");
    const std::vector<Case> cases = {
        {"SaveMap", 2, QString(), false, false, QString(),
         "SaveMap(LoadMapAbsPath(" + dem + ")," + Quoted(root + "/saved.tif") + ");", root + "/saved.tif"},
        {"LoadTable", 1, Quoted(root + "/a.csv"), false, true, root + "/t.csv",
         "Table result = LoadTable(" + Quoted(root + "/a.csv") + ");\nSaveTable(result," + Quoted(root + "/t.csv") +
             ");",
         root + "/t.csv"},
        {"LoadVectorAbsPath", 1, Quoted(root + "/points.shp"), true, true, root + "/copy.shp",
         "Shapes result = LoadVectorAbsPath(" + Quoted(root + "/points.shp") + ");\nSaveVectorAbsPath(result," +
             Quoted(root + "/copy.shp") + ");",
         root + "/copy.shp"},
        {"GetDir", 0, QString(), false, false, QString(), "string result = GetDir();", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.function);
        auto d = Open(c.function, c.params);
        // The result type decides which switches exist: a table can only be saved, shapes can be
        // added and saved, and a string or no result gives neither.
        EXPECT_EQ(d->AddSwitch() != nullptr, c.add);
        EXPECT_EQ(d->SaveSwitch() != nullptr, c.save);
        if (QString(c.function) == "SaveMap") {
            // Typed text goes into the code as it stands, so an argument may itself be a call.
            // SaveMap needs two inputs and is therefore handled apart from the table's single
            // argument.
            Type(d->ParameterWidgets().value(0), "LoadMapAbsPath(" + dem + ")");
            Type(d->ParameterWidgets().value(1), Quoted(root + "/saved.tif"));
        } else if (!c.argument.isEmpty()) {
            Type(d->ParameterWidgets().value(0), c.argument);
        }
        if (c.save) {
            Click(d->SaveSwitch());
            d->SaveFile()->setText(c.saveAs);
        }
        EXPECT_EQ(d->Code()->toPlainText(), c.code);
        ASSERT_TRUE(RunAndWaitForDone(d.get())) << d->Messages()->toPlainText().toStdString();
        if (!c.written.isEmpty()) {
            EXPECT_TRUE(QFileInfo::exists(c.written));
        }
    }
}

TEST_F(ToolDialogTest, AParameterWithoutInputLeavesAnEmptyArgument)
{
    auto d = Open("T", 2);
    ASSERT_EQ(d->ParameterWidgets().size(), 2);
    // The array parameter keeps its place as a null entry, so index 1 still belongs to b. In the
    // code it leaves a gap before the comma: T(,2).
    EXPECT_EQ(d->ParameterWidgets().at(0), nullptr);
    ASSERT_NE(d->ParameterWidgets().at(1), nullptr);
    d->ParameterWidgets().at(1)->findChild<QSpinBox *>()->setValue(2);
    EXPECT_EQ(d->Code()->toPlainText(), QString("int result = T(,2);"));
    EXPECT_EQ(d->AddSwitch(), nullptr);
    EXPECT_EQ(d->SaveSwitch(), nullptr);
    // The form shows the readable type names.
    EXPECT_TRUE(Labels(d.get()).contains(" b ( integer (32)) "));
    EXPECT_TRUE(Labels(d.get()).contains("integer (32)"));

    // An untouched number input contributes 0, unlike a text input, which contributes nothing.
    auto slope = Open("Slope", 1);
    EXPECT_EQ(slope->Code()->toPlainText(), QString("double result = Slope(0);"));
}

TEST_F(ToolDialogTest, EditCodeFreezesTheTextAndFailedCompilationsAreReported)
{
    auto d = Open("LoadMapAbsPath", 1);
    Click(d->CodeEditSwitch());
    EXPECT_TRUE(d->Code()->isEnabled());
    // While editing is on, a new parameter value must not overwrite the text.
    Type(d->ParameterWidgets().value(0), "\"x\"");
    EXPECT_EQ(d->Code()->toPlainText(), QString("Map result = LoadMapAbsPath();"));
    Click(d->CodeEditSwitch());
    EXPECT_FALSE(d->Code()->isEnabled());
    // Turning editing off does not regenerate the code by itself. "x" stays out, and only the next
    // change, to "y", writes a fresh call.
    EXPECT_EQ(d->Code()->toPlainText(), QString("Map result = LoadMapAbsPath();"));
    Type(d->ParameterWidgets().value(0), "\"y\"");
    EXPECT_EQ(d->Code()->toPlainText(), QString("Map result = LoadMapAbsPath(\"y\");"));

    Click(d->CodeEditSwitch());
    d->Code()->setPlainText("x = ;");
    // Drops earlier messages so that the last check looks at this run alone.
    ClearOutput();
    QTest::mouseClick(d->RunButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return d->Messages()->toPlainText().contains("Compilation Error"); }));
    const QString shown = d->Messages()->toPlainText();
    EXPECT_TRUE(shown.contains("Error in script execution"));
    EXPECT_TRUE(shown.contains(") : ERR : "));
    // A wrong "Done" could arrive after the error text, so the test waits a little before it looks
    // for its absence.
    QTest::qWait(300);
    EXPECT_FALSE(d->Messages()->toPlainText().split('\n').contains("Done"));
    EXPECT_FALSE(krztest::HasMessage(Output(), "Done", 3));
}

TEST_F(ToolDialogTest, CancelDuringARunClosesAndTheOutputStillArrives)
{
    auto d = Open("GetDir", 0);
    Click(d->CodeEditSwitch());
    // The counting loop is there to keep the script busy while Cancel is clicked, so that "late"
    // is printed after the dialog has closed.
    d->Code()->setPlainText("for (int i = 0; i < 200000; i++) {}\nprint(\"late\");");
    ClearOutput();
    QTest::mouseClick(d->RunButton(), Qt::LeftButton);
    QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Rejected);
    // With the dialog gone, the messages can only be seen through the manager's output, which must
    // still receive them.
    d.reset();
    EXPECT_TRUE(WaitForOutput("late", 4));
    EXPECT_TRUE(WaitForOutput("Done", 3));
}

TEST_F(ToolDialogTest, BrowserListsSearchesAndOpens)
{
    ToolBrowser browser(Manager(), nullptr, nullptr, nullptr);
    browser.resize(500, 700);
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    KRZScriptEngine *engine = Manager()->m_Engine;
    // Functions whose names start with an underscore are not listed. The rest must appear in the
    // engine's order, because the row number is used below to find a name.
    QStringList names;
    for (asUINT i = 0; i < engine->GetGlobalFunctionCount(); i++) {
        const QString name = QString::fromUtf8(engine->GetGlobalFunctionByIndex(i)->GetName());
        if (!name.startsWith("_")) {
            names << name;
        }
    }
    QListWidget *list = browser.ToolList();
    ASSERT_EQ(list->count(), names.size());
    for (int k = 0; k < names.size(); k++) {
        // The trailing space makes the whole name match: a "LoadMapAbsPath" title does not pass
        // for "LoadMap".
        EXPECT_TRUE(browser.Titles().at(k).startsWith(names.at(k) + " ")) << k;
    }

    auto visible = [&] {
        QStringList shown;
        for (int k = 0; k < list->count(); k++) {
            if (!list->item(k)->isHidden()) {
                shown << names.at(k);
            }
        }
        return shown;
    };
    QTest::keyClicks(browser.SearchEdit(), "loadmap");
    const QStringList found = visible();
    EXPECT_TRUE(found.contains("LoadMap"));
    EXPECT_TRUE(found.contains("LoadMapAbsPath"));
    EXPECT_TRUE(found.contains("LoadMapBandList"));
    EXPECT_FALSE(found.contains("SaveTable"));
    for (int k = 0; k < list->count(); k++) {
        // The search looks at the whole title, not just the function name, and ignores case.
        EXPECT_EQ(list->item(k)->isHidden(), !browser.Titles().at(k).contains("loadmap", Qt::CaseInsensitive)) << k;
    }

    browser.SearchEdit()->setText("SLOPE");
    EXPECT_EQ(visible(), QStringList({"Slope"}));
    browser.SearchEdit()->clear();
    EXPECT_EQ(visible(), names);

    const int k = names.indexOf("GetDir");
    ASSERT_GE(k, 0);
    // The click position is taken in viewport coordinates, so the row must be scrolled into view
    // first.
    list->scrollToItem(list->item(k));
    QTest::qWait(50);
    auto opened = std::make_shared<QStringList>();
    // Prepared before the double-click, because the modal dialog blocks that call until this
    // handler rejects it.
    auto seen = krztest::WhenModal<ToolDialog>([opened](ToolDialog *d) {
        *opened = Labels(d);
        *opened << d->Code()->toPlainText();
        d->reject();
    });
    // An item view takes a double-click only after the press and release of its first click.
    const QPoint at = list->visualItemRect(list->item(k)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The rectangle is computed again, since the first click may have scrolled the list.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(k)).center());
    EXPECT_TRUE(*seen);
    EXPECT_TRUE(opened->contains("GetDir"));
    EXPECT_TRUE(opened->contains("string result = GetDir();"));
}
