/*
 * Opens the table editor on small MatrixTable objects, drives it through its slots, model and
 * buttons, and then checks cells, status labels and the change flag. The widget works on the table
 * pointer it is given, so results are read from the table itself, and the table is declared before
 * the widget so that it is destroyed after it. Rows flattens a table into comma-joined strings for
 * comparison. Modal boxes block the call that opens them, so their answer is armed before that
 * call, and the returned flag tells whether it was used.
 */
#include "interface/widgets/layerinfowidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include "interface/widgets/tablemodel.h"
#include "interface/widgets/tableplot.h"
#include "io/table/matrixtable.h"
#include "support/modaldialog.h"
#include "support/scriptruntime.h"

namespace {

// rows x cols cells named by their place: "r0c0", "r0c1", ...
std::unique_ptr<MatrixTable> Table(int rows, int cols)
{
    auto t = std::make_unique<MatrixTable>();
    t->SetSize(rows, cols);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            t->SetValue(r, c, QString("r%1c%2").arg(r).arg(c));
        }
    }
    return t;
}

QStringList Rows(const MatrixTable &t)
{
    QStringList rows;
    for (int r = 0; r < t.GetNumberOfRows(); ++r) {
        QStringList cells;
        for (int c = 0; c < t.GetNumberOfCols(); ++c) {
            cells << t.GetValueStringQ(r, c);
        }
        // Empty cells still leave their commas: two empty cells give ",", while a single empty
        // cell gives "". Expected lists such as {"r0c0,r0c1", ",", ...} depend on this.
        rows << cells.join(",");
    }
    return rows;
}

QStringList ButtonTexts(QWidget *w)
{
    QStringList texts;
    // The search covers nested children too. QToolButton is not a QPushButton, so tool buttons do
    // not appear in the list.
    for (QPushButton *b : w->findChildren<QPushButton *>()) {
        texts << b->text();
    }
    return texts;
}

// Selects the cells the user would, one click each with Ctrl held.
void Select(LayerInfoWidget &w, QList<QPoint> cells)
{
    QItemSelectionModel *selection = w.m_Table->selectionModel();
    for (const QPoint &rc : cells) {
        // The point is a (row, column) pair: x is the row and y the column. Without a Clear flag,
        // cells are added to what is already selected, in the order given.
        selection->select(w.m_Table->model()->index(rc.x(), rc.y()), QItemSelectionModel::Select);
    }
}

// The caller owns the returned widget and must keep the table alive as long as the widget is used.
LayerInfoWidget *Editor(MatrixTable *t, bool dialog = false)
{
    return new LayerInfoWidget(t, false, false, false, false, false, dialog, true, true);
}

} // namespace

TEST(TableEditor, DialogModeAddsOkAndCancelAndKeepsEditsEitherWay)
{
    struct Case
    {
        const char *button;
        int result;
    };
    for (const Case &c : {Case{"Ok", 1}, Case{"Cancel", 0}}) {
        SCOPED_TRACE(c.button);
        auto t = Table(2, 2);
        std::unique_ptr<LayerInfoWidget> w(Editor(t.get(), true));
        EXPECT_EQ(ButtonTexts(w.get()), QStringList({"Ok", "Cancel"}));
        // Must be armed before exec(), which returns once the dialog has closed. The callback
        // edits a cell first and then clicks the button of this case.
        auto seen = krztest::WhenModal<LayerInfoWidget>([&c](LayerInfoWidget *d) {
            d->m_Table->model()->setData(d->m_Table->model()->index(0, 1), QString("edited"));
            for (QPushButton *b : d->findChildren<QPushButton *>()) {
                if (b->text() == c.button) {
                    b->click();
                }
            }
        });
        EXPECT_EQ(w->exec(), c.result);
        EXPECT_TRUE(*seen);
        EXPECT_EQ(w->GetMatrixTable(), t.get());
        // Holds for Cancel as well: the model writes straight into the table, and closing the
        // dialog does not roll that back.
        EXPECT_EQ(t->GetValueStringQ(0, 1), QString("edited"));
    }
    auto t = Table(2, 2);
    std::unique_ptr<LayerInfoWidget> w(Editor(t.get()));
    EXPECT_TRUE(ButtonTexts(w.get()).isEmpty());
}

TEST(TableEditor, StatusRowShowsSelectionChangesAndFile)
{
    auto t = Table(2, 2);
    std::unique_ptr<LayerInfoWidget> w(Editor(t.get()));
    EXPECT_EQ(w->m_SelectionInfoLabel->text(), QString("Selection: "));
    EXPECT_EQ(w->m_UnsavedLabel->text(), QString("no changes"));
    EXPECT_EQ(w->m_FileLabel->text(), QString());
    t->AS_FileName = "/data/table.tbl";
    // A second editor is needed, because the first was built before the table had a file name. The
    // label is compared on a widget that saw the name when it was built.
    std::unique_ptr<LayerInfoWidget> named(Editor(t.get()));
    EXPECT_EQ(named->m_FileLabel->text(), QString("File: /data/table.tbl"));
}

TEST(TableEditor, AddAndRemoveColumnsAndRows)
{
    struct Case
    {
        const char *name;
        int rows, cols;
        QList<QPoint> selected;
        // A pointer to member lets one loop run four different slots on the same checks.
        void (LayerInfoWidget::*action)();
        QStringList expected;
    };
    using W = LayerInfoWidget;
    // Without a selection a new column goes to index 1; with column 1 selected it goes behind it,
    // to index 2. The removal cases select the higher index first and expect both lines gone, so
    // removing one must not shift the other: from r0c0 to r0c3, taking out 1 and 3 leaves
    // r0c0,r0c2. An empty table gains its first row, shown as "".
    const Case cases[] = {
        {"column without selection goes to 1", 2, 2, {}, &W::tableadd, {"r0c0,,r0c1", "r1c0,,r1c1"}},
        {"row without selection goes to 1", 2, 2, {}, &W::tableaddr, {"r0c0,r0c1", ",", "r1c0,r1c1"}},
        {"column after the selection", 2, 3, {{0, 1}}, &W::tableadd, {"r0c0,r0c1,,r0c2", "r1c0,r1c1,,r1c2"}},
        {"columns 1 and 3", 1, 4, {{0, 3}, {0, 1}}, &W::tableremove, {"r0c0,r0c2"}},
        {"rows 0 and 2", 3, 1, {{2, 0}, {0, 0}}, &W::tableremover, {"r1c0"}},
        {"empty table, column", 0, 0, {}, &W::tableadd, {""}},
        {"empty table, row", 0, 0, {}, &W::tableaddr, {""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto t = Table(c.rows, c.cols);
        std::unique_ptr<LayerInfoWidget> w(Editor(t.get()));
        QSignalSpy resets(w->m_Table->model(), &QAbstractItemModel::modelReset);
        Select(*w, c.selected);
        (w.get()->*c.action)();
        EXPECT_EQ(Rows(*t), c.expected);
        // One reset for the whole action, also when it removes two columns or rows.
        EXPECT_EQ(resets.count(), 1);
        EXPECT_EQ(w->m_UnsavedLabel->text(), QString("Unsaved changes"));
        EXPECT_TRUE(w->m_HasChanges);
    }
}

TEST(TableEditor, AResetForgetsTheSelection)
{
    auto t = Table(3, 4);
    std::unique_ptr<LayerInfoWidget> w(Editor(t.get()));
    // Both cells lie in row 2, but tableremove works on their columns, 1 and 3, across all three
    // rows.
    Select(*w, {{2, 1}, {2, 3}});
    w->tableremove();
    ASSERT_EQ(Rows(*t), QStringList({"r0c0,r0c2", "r1c0,r1c2", "r2c0,r2c2"}));

    // Nothing is selected now: a second Remove removes nothing and says so.
    auto text = std::make_shared<QString>();
    // The shared string is filled when the box is answered, so it can be read after tableremove()
    // has returned.
    auto seen = krztest::AnswerMessageBox(QMessageBox::Ok, text);
    w->tableremove();
    EXPECT_TRUE(*seen);
    EXPECT_EQ(*text, QString("No columns selected."));
    EXPECT_EQ(Rows(*t), QStringList({"r0c0,r0c2", "r1c0,r1c2", "r2c0,r2c2"}));
    seen = krztest::AnswerMessageBox(QMessageBox::Ok, text);
    w->tableremover();
    EXPECT_EQ(*text, QString("No rows selected."));

    // Row 2 goes; the new row then goes to 1, never past the end.
    Select(*w, {{2, 0}});
    w->tableremover();
    // The table has two rows here. Had the selection survived the reset, the new row would follow
    // the old row 2, at index 3 and outside the table.
    w->tableaddr();
    EXPECT_EQ(Rows(*t), QStringList({"r0c0,r0c2", ",", "r1c0,r1c2"}));
    EXPECT_EQ(t->GetNumberOfCols(), 2);
}

TEST(TableEditor, SaveWritesTheCellsOrShowsTheFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto t = std::make_unique<MatrixTable>();
    t->SetSize(2, 2);
    t->SetValue(0, 0, QString("a"));
    t->SetValue(0, 1, QString("b"));
    t->SetValue(1, 0, QString("c"));
    t->SetValue(1, 1, QString("d"));
    std::unique_ptr<LayerInfoWidget> w(Editor(t.get()));
    // The empty row goes in at 1 and is taken out again through the model, so the cells are a,b
    // and c,d as before, but the editor now has a change to save.
    w->tableaddr();
    w->m_Table->model()->removeRows(1, 1);

    const QString path = dir.path() + "/out.tbl";
    // The table has no file name yet, so save() asks for one.
    auto seen = krztest::AnswerFileDialog(path);
    w->save();
    EXPECT_TRUE(*seen);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QString("a,b\nc,d\n"));
    EXPECT_EQ(w->m_UnsavedLabel->text(), QString("Saved"));
    EXPECT_FALSE(w->m_HasChanges);
    // The chosen name is not the table's: the label keeps the table's own (none).
    EXPECT_EQ(w->m_FileLabel->text(), QString());

    // A folder where the file should go cannot be written (root may write anywhere else).
    const QString blocked = dir.path() + "/blocked.tbl";
    ASSERT_TRUE(QDir().mkpath(blocked));
    w->tableadd();
    // With a name on the table save() uses it directly, so a message box is armed here instead of
    // a file dialog.
    t->AS_FileName = blocked;
    auto text = std::make_shared<QString>();
    seen = krztest::AnswerMessageBox(QMessageBox::Ok, text);
    w->save();
    EXPECT_TRUE(*seen);
    EXPECT_EQ(*text, "Could not write table file: " + blocked);
    // A failed save must leave the editor marked as changed; otherwise the user could close it
    // believing the cells are on disk.
    EXPECT_EQ(w->m_UnsavedLabel->text(), QString("Unsaved changes"));
    EXPECT_TRUE(w->m_HasChanges);
    EXPECT_EQ(w->m_FileLabel->text(), QString());
}

TEST(TableEditor, PlotOpensAWindowOnACopy)
{
    auto t = Table(3, 2);
    std::unique_ptr<LayerInfoWidget> w(Editor(t.get()));
    w->plot();
    TablePlotter *plotter = nullptr;
    // plot() returns nothing and the window has no parent, so it has to be looked up among the
    // top-level widgets.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *p = qobject_cast<TablePlotter *>(top)) {
            plotter = p;
        }
    }
    ASSERT_NE(plotter, nullptr);
    EXPECT_TRUE(plotter->isVisible());
    EXPECT_EQ(plotter->parent(), nullptr);
    ASSERT_EQ(plotter->m_Data.size(), 1);
    MatrixTable *plotted = plotter->m_Data.at(0);
    EXPECT_NE(plotted, t.get());
    EXPECT_EQ(Rows(*plotted), Rows(*t));
    // Writing to the plotted table and reading the edited one shows that they share no cells.
    plotted->SetValue(0, 0, QString("changed"));
    EXPECT_EQ(t->GetValueStringQ(0, 0), QString("r0c0"));
    // The window outlives nothing of the dialog: closing it frees it.
    QPointer<TablePlotter> gone(plotter);
    plotter->close();
    // Closing defers the deletion. No event loop runs here to carry it out, so the pending delete
    // event is delivered by hand before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

TEST(TableEditor, CalculationRunsTheLineOnTheTable)
{
    krztest::ScriptRuntime runtime;
    // The global manager is swapped for this test and put back in the last line. Use EXPECT rather
    // than ASSERT in between: an early return would leave the global pointing into the destroyed
    // runtime.
    ScriptManager *before = CScriptManager;
    CScriptManager = &runtime.manager;
    // An empty line and the bare name "t" both run without changing a cell. The editor still
    // resets its model once and reports unsaved changes, as it does not compare the cells.
    for (const char *line : {"", "t"}) {
        SCOPED_TRACE(line);
        auto t = Table(2, 2);
        t->SetColumnTitle(1, QString("second"));
        std::unique_ptr<LayerInfoWidget> w(Editor(t.get()));
        QSignalSpy resets(w->m_Table->model(), &QAbstractItemModel::modelReset);
        w->m_LineEdit->setText(line);
        // The report goes to standard output, so capturing wraps just this call.
        testing::internal::CaptureStdout();
        w->calculate();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("calc finished "), std::string::npos) << out;
        EXPECT_EQ(resets.count(), 1);
        EXPECT_EQ(Rows(*t), QStringList({"r0c0,r0c1", "r1c0,r1c1"}));
        EXPECT_EQ(t->GetColumnTitleQ(1), QString("second"));
        EXPECT_EQ(w->m_UnsavedLabel->text(), QString("Unsaved changes"));
    }

    auto t = Table(2, 2);
    std::unique_ptr<LayerInfoWidget> w(Editor(t.get()));
    w->m_LineEdit->setText("this is not code");
    auto text = std::make_shared<QString>();
    auto seen = krztest::AnswerMessageBox(QMessageBox::Ok, text);
    w->calculate();
    EXPECT_TRUE(*seen);
    EXPECT_EQ(*text, QString("Error during table calculation. \n Code:\n this is not code"));
    EXPECT_EQ(Rows(*t), QStringList({"r0c0,r0c1", "r1c0,r1c1"}));
    // A run that fails also counts as a change, although the cells are the same.
    EXPECT_EQ(w->m_UnsavedLabel->text(), QString("Unsaved changes"));
    CScriptManager = before;
}

TEST(TableEditor, ACalculationWithoutModuleOnlyReports)
{
    krztest::EnsureLog();
    // A manager that was never initialised has no engine: no module can be made.
    ScriptManager idle;
    // The cast gives both list entries the same type, which the loop's initializer list needs. The
    // manager is restored within the loop, so the global does not keep pointing at idle after the
    // test.
    for (ScriptManager *manager : {static_cast<ScriptManager *>(nullptr), &idle}) {
        ScriptManager *before = CScriptManager;
        CScriptManager = manager;
        auto t = Table(1, 1);
        std::unique_ptr<LayerInfoWidget> w(Editor(t.get()));
        w->m_LineEdit->setText("t");
        auto seen = krztest::AnswerMessageBox(QMessageBox::Ok);
        w->calculate();
        EXPECT_TRUE(*seen);
        EXPECT_EQ(Rows(*t), QStringList({"r0c0"}));
        CScriptManager = before;
    }
}
