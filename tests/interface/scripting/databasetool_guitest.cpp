/*
 * Runs the database tool on a temporary folder and checks what a user would see: file icons,
 * windows and tabs opened by double click, console lines with their colours, command history and
 * deletion. The fixture fills the folder, shows the tool and waits for the file model before a
 * test begins. Commands go in through the command line as key presses and run apart from the test,
 * so results are polled for in the console. Dialog answers are prepared before the call that opens
 * the dialog.
 */
#include "interface/scripting/codeeditor.h"
#include "interface/scripting/databasetool.h"
#include "interface/scripting/scripttool.h"
#include "interface/widgets/elidedlabel.h"
#include "interface/widgets/layerinfowidget.h"
#include "support/modaldialog.h"
#include "support/scripttools.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTreeView>

using krztest::ScriptToolTest;
using krztest::WaitUntil;

namespace {

class DatabaseToolTest : public ScriptToolTest
{
protected:
    DatabaseToolTest()
    {
        // Paths are compared as strings later on, so links in the temporary path are resolved once
        // here.
        root = QDir(dir.path()).canonicalPath();
        EXPECT_TRUE(krztest::WriteFile(root + "/a.csv", "1,2,3\n4,5,6\n"));
        EXPECT_TRUE(krztest::WriteFile(root + "/s.script", "void main() {}\n"));
        for (const char *name : {"r.run", "m.map", "v.shp", "p.las", "X.MAP", "t.txt"}) {
            EXPECT_TRUE(krztest::WriteFile(root + "/" + name, "x"));
        }
        tool = std::make_unique<DatabaseTool>(Manager(), nullptr);
        tool->SetOpenFilesPath(root + "/databasefolder.ini");
        tool->FileEditor()->SetOpenFilesPath(root + "/openscripts.ini");
        tool->resize(1000, 600);
        tool->show();
        tool->SetRootFolder(root);
        // The file system model reads folders in the background. Two files from above and six from
        // the loop make 8 rows, so a file added to the fixture changes this number too.
        EXPECT_TRUE(WaitUntil([&] { return tool->FileModel()->rowCount(tool->FileTree()->rootIndex()) == 8; }));
        ClearOutput();
    }
    // The tool goes first. Table windows are top-level widgets that can outlive it, and one left
    // open would be found by a later search for the first such window.
    ~DatabaseToolTest() override
    {
        tool.reset();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<LayerInfoWidget *>(w) != nullptr) {
                delete w;
            }
        }
    }

    QModelIndex FileIndex(const QString &name) { return tool->FileModel()->index(root + "/" + name); }

    // Goes through a real Return key, so the command line's own rules on empty text and running
    // commands apply to the tests as well.
    void Command(const QString &text)
    {
        KRZLineEdit *line = tool->CommandLine();
        line->setFocus();
        line->setPlainText(text);
        QTest::keyClick(line, Qt::Key_Return);
    }

    // The colour of the console's first line with text; invalid when none.
    QColor ConsoleColour(const QString &text)
    {
        for (QTextBlock b = tool->Console()->document()->firstBlock(); b.isValid(); b = b.next()) {
            if (b.text() == text) {
                // The first range decides, so a line is taken to have a single colour. A matching
                // line without ranges is passed over.
                for (const QTextLayout::FormatRange &r : b.textFormats()) {
                    return r.format.foreground().color();
                }
            }
        }
        return QColor();
    }
    bool ConsoleHas(const QString &text)
    {
        // Console text arrives after the command has been handed over, so this polls. A valid
        // colour serves as proof that a line with exactly this text exists.
        return WaitUntil([&] { return ConsoleColour(text).isValid(); });
    }
    QStringList ConsoleLines()
    {
        return tool->Console()->toPlainText().split('\n');
    }

    QTemporaryDir dir;
    QString root;
    std::unique_ptr<DatabaseTool> tool;
};

} // namespace

// The suffix decides the icon and its case counts: X.MAP gets the same default icon as t.txt.
TEST_F(DatabaseToolTest, IconsBySuffix)
{
    KRZFileSystemModel *m = tool->FileModel();
    struct Case
    {
        const char *file;
        QIcon *icon;
    };
    const std::vector<Case> cases = {
        {"a.csv", m->icon_table},  {"s.script", m->icon_script}, {"r.run", m->icon_runfile},
        {"m.map", m->icon_map},    {"v.shp", m->icon_vector},    {"p.las", m->icon_pointcloud},
        {"X.MAP", nullptr},        {"t.txt", nullptr},
    };
    for (const Case &c : cases) {
        const QModelIndex index = FileIndex(c.file);
        ASSERT_TRUE(index.isValid()) << c.file;
        const QIcon shown = m->data(index, Qt::DecorationRole).value<QIcon>();
        if (c.icon != nullptr) {
            // Two null icons would have equal cache keys, so the comparison below means something
            // only for an icon that was really loaded.
            EXPECT_FALSE(c.icon->isNull()) << c.file;
            EXPECT_EQ(shown.cacheKey(), c.icon->cacheKey()) << c.file;
        } else {
            // Calling the base class directly gives the icon the plain file system model would
            // show, which must come through unchanged.
            EXPECT_EQ(shown.cacheKey(), m->QFileSystemModel::data(index, Qt::DecorationRole).value<QIcon>().cacheKey())
                << c.file;
        }
        EXPECT_EQ(m->data(index, Qt::DisplayRole).toString(), QString(c.file));
    }
}

TEST_F(DatabaseToolTest, DoubleClickOpensTablesAndScriptsAndReportsMissingFiles)
{
    QList<QPair<QString, int>> hook;
    // Records each path with its kind: 0 arrives for the double-clicked table and 1 for OnDisplay.
    tool->SetFileCallBack([&](QString path, int kind) {
        hook.append({path, kind});
        return true;
    });

    tool->OnFileModel2DClicked(FileIndex("a.csv"));
    LayerInfoWidget *window = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Keeps the first table window found; once it is set, later widgets are ignored.
        window = window != nullptr ? window : qobject_cast<LayerInfoWidget *>(w);
    }
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    auto *view = window->findChild<QAbstractItemView *>();
    ASSERT_NE(view, nullptr);
    QStringList cells;
    for (int r = 0; r < view->model()->rowCount(); r++) {
        for (int c = 0; c < view->model()->columnCount(); c++) {
            cells << view->model()->index(r, c).data().toString();
        }
    }
    EXPECT_EQ(cells, QStringList({"1", "2", "3", "4", "5", "6"}));
    ASSERT_EQ(hook.size(), 1);
    EXPECT_EQ(hook.at(0), qMakePair(root + "/a.csv", 0));
    window->close();

    // Counted beforehand, because the script editor may already have tabs of its own.
    const int tabs = tool->FileEditor()->Tabs()->count();
    tool->OnFileModel2DClicked(FileIndex("s.script"));
    ASSERT_EQ(tool->FileEditor()->Tabs()->count(), tabs + 1);
    EXPECT_EQ(tool->FileEditor()->CurrentEditor()->GetFile(), root + "/s.script");
    EXPECT_EQ(tool->FileEditor()->CurrentEditor()->toPlainText(), QString("void main() {}\n"));

    // The index is taken while the file still exists; the double click then acts on a row whose
    // file has gone.
    const QModelIndex gone = FileIndex("t.txt");
    QFile::remove(root + "/t.txt");
    tool->OnFileModel2DClicked(gone);
    EXPECT_TRUE(ConsoleHas("Could not open file: " + root + "/t.txt"));
    EXPECT_EQ(ConsoleColour("Could not open file: " + root + "/t.txt"), QColor("Red"));
    // Opening the script and clicking the missing file together add one entry to the hook, not
    // two.
    EXPECT_EQ(hook.size(), 2);

    tool->FileTree()->setCurrentIndex(FileIndex("m.map"));
    tool->OnDisplay();
    ASSERT_EQ(hook.size(), 3);
    EXPECT_EQ(hook.at(2), qMakePair(root + "/m.map", 1));
}

// Follows a good command, one that does not compile and one that fails while running. The tool
// must accept commands again after each of them.
TEST_F(DatabaseToolTest, CommandsRunAndReportInColour)
{
    Command("print(\"hi\");");
    EXPECT_TRUE(tool->CommandLine()->toPlainText().isEmpty());
    ASSERT_TRUE(ConsoleHas("Done"));
    const QStringList lines = ConsoleLines();
    const int command = lines.indexOf("print(\"hi\");");
    ASSERT_GE(command, 0);
    const int hi = lines.indexOf("hi");
    EXPECT_GT(hi, command);
    // The order on the console is the echoed command, its output, then "Done".
    EXPECT_GT(lines.lastIndexOf("Done"), hi);
    EXPECT_EQ(ConsoleColour("hi"), QColor("#003399"));
    EXPECT_EQ(ConsoleColour("Done"), QColor("#003399"));
    // The release of the command line may come after "Done" is shown, so it is waited for.
    EXPECT_TRUE(WaitUntil([&] { return tool->CommandLine()->CommandsAllowed(); }));

    Command("x = ;");
    ASSERT_TRUE(ConsoleHas("Compilation Error"));
    EXPECT_EQ(ConsoleColour("Compilation Error"), QColor("#404040"));
    EXPECT_EQ(ConsoleColour("Error in script execution"), QColor("Red"));
    // The line as logged; the console's HTML shows its two blanks as one.
    bool line = false;
    for (const LeveledMessage &m : Output(false)) {
        // The error is reported in row 2 although the command is a single line, so rows do not
        // count from the typed text.
        line = line || (m.Level == 0 && m.Message.startsWith("main (2, ") && m.Message.contains(") : ERR  : "));
    }
    EXPECT_TRUE(line) << krztest::Joined(krztest::LogLines(output));
    EXPECT_TRUE(tool->CommandLine()->CommandsAllowed());

    // Dividing by a variable that is 0 passes the compiler and raises an exception at run time.
    Command("int a = 0; int b = 1 / a;");
    EXPECT_TRUE(ConsoleHas("Exception encountered when running script"));
    EXPECT_TRUE(WaitUntil([&] { return tool->CommandLine()->CommandsAllowed(); }));
}

// While the endless loop runs, Return must leave the second command in the line, out of the
// history and out of the console.
TEST_F(DatabaseToolTest, ReturnDoesNothingWhileACommandRunsAndTheToolCanGo)
{
    Command("while (true) {}");
    ASSERT_TRUE(WaitUntil([&] { return !tool->CommandLine()->CommandsAllowed(); }));
    Command("print(\"second\");");
    EXPECT_EQ(tool->CommandLine()->History().size(), 1);
    EXPECT_EQ(tool->CommandLine()->toPlainText(), QString("print(\"second\");"));
    EXPECT_EQ(ConsoleLines().count("print(\"second\");"), 0);
    // The tool is destroyed before the script has ended, so the callback that reports the end
    // finds no tool; it must still log "Done" without touching it.
    tool.reset();
    // The manager ends the loop when it closes; the late done callback only logs.
    runtime.reset();
    EXPECT_TRUE(krztest::HasMessage(Output(false), "Done", 3));
}

TEST_F(DatabaseToolTest, CommandHistory)
{
    KRZLineEdit *line = tool->CommandLine();
    line->setFocus();
    // With no history Up has nothing to show, and Return on an empty line must not create an
    // entry.
    QTest::keyClick(line, Qt::Key_Up);
    EXPECT_TRUE(line->toPlainText().isEmpty());
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_TRUE(line->History().isEmpty());

    for (const char *c : {"int a = 1;", "int b = 2;"}) {
        Command(c);
        // Return is ignored while a command runs, so the second command would be lost without this
        // wait.
        ASSERT_TRUE(WaitUntil([&] { return line->CommandsAllowed(); }));
    }
    struct Step
    {
        Qt::Key key;
        const char *text;
    };
    // Up stops at the oldest entry and Down at an empty line below the newest: three times Up
    // gives b, a, a, and three times Down gives b, empty, empty.
    for (const Step &s : {Step{Qt::Key_Up, "int b = 2;"}, Step{Qt::Key_Up, "int a = 1;"}, Step{Qt::Key_Up, "int a = 1;"},
                          Step{Qt::Key_Down, "int b = 2;"}, Step{Qt::Key_Down, ""}, Step{Qt::Key_Down, ""}}) {
        QTest::keyClick(line, s.key);
        EXPECT_EQ(line->toPlainText(), QString(s.text));
    }
}

TEST_F(DatabaseToolTest, LevelsShowInTheirColours)
{
    struct Case
    {
        int level;
        const char *colour;
    };
    // Levels 3 and 4 share one colour. Values outside 0 to 4, here 7 and -1, fall back to the grey
    // of level 2.
    for (const Case &c : {Case{0, "Red"}, Case{1, "DeepPink"}, Case{2, "#404040"}, Case{3, "#003399"},
                          Case{4, "#003399"}, Case{7, "#404040"}, Case{-1, "#404040"}}) {
        // Each level gets its own text, because the colour lookup stops at the first line that
        // matches.
        const QString text = "level " + QString::number(c.level);
        AddMessageS(text, c.level);
        ASSERT_TRUE(ConsoleHas(text));
        EXPECT_EQ(ConsoleColour(text), QColor(c.colour)) << c.level;
    }
}

TEST_F(DatabaseToolTest, WorkingFolderIsRecordedAndGivenToTheEditors)
{
    // Adds a tab before the folder is chosen, so the loop below shows that editors already open
    // receive the folder too.
    tool->FileEditor()->NewCode();
    tool->FolderTree()->setCurrentIndex(tool->FolderModel()->index(root));
    tool->OnDirOpen();
    QFile f(root + "/databasefolder.ini");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The list file holds a heading line and then the folder, each ended by a line break.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "[Runfile List]\n" + root + "\n");
    EXPECT_EQ(tool->GetWorkDir(), root);
    EXPECT_EQ(tool->DirLabel()->text(), root);
    EXPECT_EQ(tool->FileEditor()->GetHomeDir(), root);
    for (int i = 0; i < tool->FileEditor()->Tabs()->count(); i++) {
        EXPECT_EQ(tool->FileEditor()->EditorAt(i)->GetHomeDir(), root) << i;
    }

    // Commands run in the working folder.
    Command("SaveTable(LoadTable(\"a.csv\"), \"copy.csv\");");
    ASSERT_TRUE(ConsoleHas("Done"));
    // Both names in the command are relative, so the copy appears here only if the script ran in
    // the chosen folder.
    EXPECT_TRUE(QFile::exists(root + "/copy.csv"));
}

TEST_F(DatabaseToolTest, DeleteAsksFirst)
{
    tool->FileTree()->setCurrentIndex(FileIndex("t.txt"));
    // Prepared before OnDelete, which blocks until its question is answered. After No the
    // selection is still on the file, so the second call asks about the same one.
    auto seen = krztest::AnswerMessageBox(QMessageBox::No);
    tool->OnDelete();
    EXPECT_TRUE(*seen);
    EXPECT_TRUE(QFile::exists(root + "/t.txt"));
    seen = krztest::AnswerMessageBox(QMessageBox::Yes);
    tool->OnDelete();
    EXPECT_TRUE(*seen);
    EXPECT_FALSE(QFile::exists(root + "/t.txt"));
}
