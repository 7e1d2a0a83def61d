/*
 * Tests the plot widget that turns tables into graphs, with a style row for each graph and a text
 * tab for each table. Tables come in through the constructor, AddMatrixTable, SetFromMatrixTable
 * or a file, and the plotter stores its own copies in m_Data. Graphs, rows and tabs must stay in
 * step as tables come and go, and the tests read them directly from the plotter's public members.
 * Actions are triggered by their text, and handlers for modal dialogs are installed beforehand
 * because the trigger does not return until the dialog closes.
 */
#include "interface/widgets/tableplot.h"

#include <climits>
#include <memory>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <qcustomplot.h>

#include "interface/widgets/graphstylewidget.h"
#include "interface/widgets/layerinfowidget.h"
#include "interface/widgets/switchbutton.h"
#include "io/table/matrixtable.h"
#include "support/modaldialog.h"
#include "support/wait.h"

namespace {

// A table of the given rows (cells split at ","), with column titles when given.
std::unique_ptr<MatrixTable> Table(const QStringList &rows, const QStringList &titles = {})
{
    auto t = std::make_unique<MatrixTable>();
    for (const QString &row : rows) {
        auto *cells = new QVector<QString *>();
        // An empty part is kept as an empty cell: ",5" gives a row of two cells with nothing in
        // the first, while "9" gives a row of one cell.
        for (const QString &cell : row.split(',')) {
            cells->append(new QString(cell));
        }
        t->m_Data.append(cells);
    }
    for (int c = 0; c < titles.size(); ++c) {
        t->SetColumnTitle(c, titles.at(c));
    }
    return t;
}

std::unique_ptr<MatrixTable> TimeAB()
{
    // Three columns suit both layouts: with one shared x column they give two graphs, and read as
    // x-y pairs they give one, because the third column has no partner.
    return Table({"0,1,10", "1,2,20", "2,4,30"}, {"time", "a", "b"});
}

QStringList GraphNames(const TablePlotter &p)
{
    QStringList names;
    for (int i = 0; i < p.m_CustomPlot->graphCount(); ++i) {
        names << p.m_CustomPlot->graph(i)->name();
    }
    return names;
}

QStringList TabNames(const TablePlotter &p)
{
    QStringList names;
    for (int i = 0; i < p.textedits->count(); ++i) {
        names << p.textedits->tabText(i);
    }
    return names;
}

QVector<QPointF> Points(QCPGraph *g)
{
    QVector<QPointF> out;
    // A QCPGraph keeps its data sorted by key, so the points come out by rising x and not in row
    // order.
    for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it) {
        out << QPointF(it->key, it->value);
    }
    return out;
}

GraphStyleWidget *Row(const TablePlotter &p, int i)
{
    return qobject_cast<GraphStyleWidget *>(p.m_ListWidget->itemWidget(p.m_ListWidget->item(i)));
}

QAction *Action(TablePlotter &p, const QString &text)
{
    // The search covers children at any depth, and the first action with this text is taken.
    for (QAction *a : p.findChildren<QAction *>()) {
        if (a->text() == text) {
            return a;
        }
    }
    ADD_FAILURE() << "no action " << text.toStdString();
    return nullptr;
}

// The expected pen is the base colour lightened by Qt's factor 200, which doubles its brightness
// value.
QColor Pen(int r, int g, int b) { return QColor(r, g, b).lighter(200); }

} // namespace

TEST(TablePlotter, ColumnsBecomeGraphsRowsAndTabs)
{
    const struct
    {
        const char *name;
        std::unique_ptr<MatrixTable> table;
        bool oneX;
        QStringList graphs;
        int checked;
        QVector<QPointF> points;
    } cases[] = {
        {"one x column", TimeAB(), true, {"Graph 0", "Graph 1"}, 1, {{0, 10}, {1, 20}, {2, 30}}},
        {"paired columns", TimeAB(), false, {"a"}, 0, {{0, 1}, {1, 2}, {2, 4}}},
        {"one column", Table({"1", "2"}), true, {}, 0, {}},
        {"trailing empty x cells", Table({"0,1", "1,2", ",5", ",6"}), true, {"Graph 0"}, 0, {{0, 1}, {1, 2}}},
        {"text cells read 0", Table({"0,x", "y,2", "3"}), true, {"Graph 0"}, 0, {{0, 0}, {0, 2}, {3, 0}}},
        {"a last row too short for the x cell", Table({"0,1,1,5", "1,2,2,6", "9"}), false, {"", ""}, 1,
         {{0, 0}, {1, 5}, {2, 6}}},
    };
    // The layout also decides the names: with a shared x column graphs are numbered, while paired
    // ones take the title of their y column, or an empty name without titles. Rows with an empty x
    // cell give no point, but text counts as 0, so "y,2" becomes (0, 2). In the last case the row
    // "9" has neither cell of the second pair; it becomes (0, 0) and sorts to the front.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TablePlotter p(c.table.get(), c.oneX, false);
        EXPECT_EQ(GraphNames(p), c.graphs);
        EXPECT_EQ(p.m_ListWidget->count(), c.graphs.size());
        EXPECT_EQ(TabNames(p), QStringList({"Table 0"}));
        ASSERT_EQ(p.m_Data.size(), 1);
        EXPECT_NE(p.m_Data.at(0), c.table.get()) << "the plotter keeps a copy";
        if (!c.graphs.isEmpty()) {
            EXPECT_EQ(Points(p.m_CustomPlot->graph(c.checked)), c.points);
            // A style row refers to its table by the pointer to the plotter's copy, and that is
            // what links rows to tabs.
            EXPECT_EQ(Row(p, 0)->GetIndexTab(), p.m_Data.at(0));
            EXPECT_EQ(p.m_ListWidget->item(0)->sizeHint(), QSize(140, 35));
        }
        EXPECT_TRUE(p.windowTitle().isEmpty());
        EXPECT_TRUE(p.m_CustomPlot->legend->visible());
    }
}

TEST(TablePlotter, TheTabShowsTheCellsTabSeparated)
{
    auto t = Table({"0,1,2", "3"});
    TablePlotter p(t.get(), true, false);
    auto *text = qobject_cast<QTextEdit *>(p.textedits->widget(0));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    // A tab follows every cell, the last one included, and the short row is filled up to the width
    // of the table.
    EXPECT_EQ(text->toPlainText(), QString("0\t1\t2\t\n3\t\t\t\n"));
}

TEST(TablePlotter, PensFollowTheGraphIndexAndEveryCallRestartsTheRandomColours)
{
    auto wide = Table({"0,1,2,3,4,5,6", "1,2,3,4,5,6,7"});
    TablePlotter p(wide.get(), true, false);
    ASSERT_EQ(p.m_CustomPlot->graphCount(), 6);
    const QColor expected[] = {Pen(164, 3, 31), Pen(41, 19, 96), Pen(48, 66, 37), Pen(48, 66, 37), Pen(48, 66, 37)};
    // Indexes 0 to 4 have fixed colours, the last three of them alike. Random colours start at
    // index 5.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(p.m_CustomPlot->graph(i)->pen().color(), expected[i]) << i;
    }
    auto pair = Table({"0,1", "1,2"});
    p.AddMatrixTable(pair.get(), true);
    ASSERT_EQ(p.m_CustomPlot->graphCount(), 7);
    // Graph 5 took the first random colour of the constructor's call and graph 6 the first one of
    // this call. They match because the random sequence starts again with each call.
    EXPECT_EQ(p.m_CustomPlot->graph(6)->pen().color(), p.m_CustomPlot->graph(5)->pen().color());
    EXPECT_EQ(p.m_CustomPlot->graph(6)->pen().color().alpha(), 255);
    EXPECT_EQ(p.m_CustomPlot->graph(0)->scatterStyle().shape(), QCPScatterStyle::ssCircle);
    EXPECT_EQ(p.m_CustomPlot->graph(0)->lineStyle(), QCPGraph::lsLine);
}

TEST(TablePlotter, RangesShowTheLastTableWithPointsAndSaturateTheSlider)
{
    auto first = Table({"0,1", "10,5"});
    TablePlotter p(first.get(), true, true);
    ASSERT_NE(p.m_Slider, nullptr);
    const struct
    {
        const char *name;
        std::unique_ptr<MatrixTable> table;
        double xlo, xhi, ylo, yhi;
        int smin, smax;
    } cases[] = {
        {"second table", Table({"2.5,-1", "7.9,3"}), 2.5, 7.9, -1, 3, 2, 7},
        {"a table without points keeps them", Table({"4", "5"}), 2.5, 7.9, -1, 3, 2, 7},
        {"only empty x cells keep them", Table({",4", ",5"}), 2.5, 7.9, -1, 3, 2, 7},
        {"beyond the int range", Table({"-1e12,0", "1e12,1"}), -1e12, 1e12, 0, 1, INT_MIN, INT_MAX},
    };
    // The cases build on each other in one plotter: the second and third have no points to show
    // and must leave the ranges of the first in place. The axes fit the data without a margin, and
    // the slider drops the fractions, 2.5 to 2 and 7.9 to 7. Values like 1e12 do not fit an int
    // and stop at its limits.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        p.AddMatrixTable(c.table.get(), true);
        EXPECT_DOUBLE_EQ(p.m_CustomPlot->xAxis->range().lower, c.xlo);
        EXPECT_DOUBLE_EQ(p.m_CustomPlot->xAxis->range().upper, c.xhi);
        EXPECT_DOUBLE_EQ(p.m_CustomPlot->yAxis->range().lower, c.ylo);
        EXPECT_DOUBLE_EQ(p.m_CustomPlot->yAxis->range().upper, c.yhi);
        EXPECT_EQ(p.m_Slider->minimum(), c.smin);
        EXPECT_EQ(p.m_Slider->maximum(), c.smax);
    }
}

TEST(TablePlotter, ClosingATabRemovesItsGraphsAndRowsOnly)
{
    auto first = TimeAB();
    auto second = Table({"0,0", "1,1"});
    TablePlotter p(first.get(), true, false);
    p.AddMatrixTable(second.get(), true);
    ASSERT_EQ(p.m_CustomPlot->graphCount(), 3);
    // Remembered by pointer, because closing the first tab removes graphs 0 and 1 and moves this
    // one from index 2 to 0.
    QCPGraph *kept = p.m_CustomPlot->graph(2);
    p.OnTabClose(0);
    EXPECT_EQ(TabNames(p), QStringList({"Table 1"}));
    ASSERT_EQ(p.m_CustomPlot->graphCount(), 1);
    EXPECT_EQ(p.m_CustomPlot->graph(0), kept);
    ASSERT_EQ(p.m_ListWidget->count(), 1);
    GraphStyleWidget *row = Row(p, 0);
    EXPECT_EQ(row->GetIndexTab(), p.m_Data.at(0));
    // Names are given once: the row still says "Graph 2" although its graph now has index 0.
    EXPECT_EQ(row->m_Name->text(), QString("Graph 2"));
    // The remaining row still acts on its own graph, now at index 0.
    p.show();
    row->show();
    QTest::mouseClick(row->m_DrawButton, Qt::LeftButton);
    EXPECT_FALSE(kept->visible());

    // Replaces all tables instead of adding one, and the numbering of the tabs starts again at 0.
    p.SetFromMatrixTable(first.get(), false);
    EXPECT_EQ(TabNames(p), QStringList({"Table 0"}));
    EXPECT_EQ(GraphNames(p), QStringList({"a"}));
    p.ClearMatrixTables();
    EXPECT_EQ(p.m_CustomPlot->graphCount(), 0);
    EXPECT_EQ(p.m_ListWidget->count(), 0);
    EXPECT_EQ(p.textedits->count(), 0);
}

TEST(TablePlotter, SetTimeMovesTheSliderAndReportsOnlyChanges)
{
    auto t = Table({"0,1", "10,2"});
    TablePlotter p(t.get(), true, true);
    QSignalSpy changed(&p, &TablePlotter::OnTimeChanged);
    const struct
    {
        const char *name;
        int set;
        int emitted;
        int time;
    } cases[] = {
        {"above the range", 50, 1, 10},
        {"again above, slider at its maximum", 60, 0, 60},
        {"the slider's current value", 10, 0, 10},
        {"inside the range", 4, 1, 4},
    };
    // The order of the cases matters. 50 moves the slider to its maximum of 10, and the time
    // follows the slider. 60 cannot move it any further, so no signal is sent and the time keeps
    // the value as given, 60. Setting 10 then corrects the time without a signal, since the slider
    // is already there.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        changed.clear();
        p.SetTime(c.set);
        EXPECT_EQ(changed.count(), c.emitted);
        EXPECT_EQ(p.GetTime(), c.time);
    }
    TablePlotter noSlider(t.get(), true, false);
    QSignalSpy quiet(&noSlider, &TablePlotter::OnTimeChanged);
    // Without a slider nothing limits the time or reports a change; the value is just stored.
    noSlider.SetTime(7);
    EXPECT_EQ(noSlider.GetTime(), 7);
    EXPECT_EQ(quiet.count(), 0);
    EXPECT_EQ(noSlider.m_Slider, nullptr);
}

TEST(TablePlotter, TitlePromptAndLegendToggle)
{
    auto t = TimeAB();
    TablePlotter p(t.get(), true, false);
    p.show();
    const struct
    {
        const char *action;
        QCPAxis *axis;
        bool accept;
        QString answer, label;
    } cases[] = {
        {"Set Plot Title", p.m_CustomPlot->xAxis2, true, "Discharge", "Discharge"},
        {"Set Plot Title", p.m_CustomPlot->xAxis2, false, "ignored", "Discharge"},
        {"Set Horizontal Axis Label", p.m_CustomPlot->xAxis, true, "time (s)", "time (s)"},
        {"Set Vertical Axis Label", p.m_CustomPlot->yAxis, true, "Q", "Q"},
    };
    // The rejected prompt expects the label set by the case before it, so the order counts. The
    // plot title is kept as the label of the upper x axis.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        QString title;
        QString prompt;
        // Capturing locals by reference works because the dialog opens and closes within the
        // trigger call below, while they still exist.
        auto seen = krztest::WhenModal<QInputDialog>([&](QInputDialog *d) {
            title = d->windowTitle();
            prompt = d->labelText();
            d->setTextValue(c.answer);
            c.accept ? d->accept() : d->reject();
        });
        Action(p, c.action)->trigger();
        EXPECT_TRUE(*seen);
        EXPECT_EQ(title, QString("Plot Title"));
        EXPECT_TRUE(prompt.startsWith("Provide "));
        EXPECT_EQ(c.axis->label(), c.label);
    }
    Action(p, "Toggle Legend")->trigger();
    EXPECT_FALSE(p.m_CustomPlot->legend->visible());
    Action(p, "Toggle Legend")->trigger();
    EXPECT_TRUE(p.m_CustomPlot->legend->visible());
}

TEST(TablePlotter, AddTableFileReadsACsv)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/series.csv";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0,1,5\n1,2,6\n2,3,7\n");
    // Closing writes out the buffered text, so the plotter finds the complete file when it opens
    // the path.
    f.close();
    auto t = TimeAB();
    TablePlotter p(t.get(), true, false);
    auto seen = krztest::AnswerFileDialog(path);
    Action(p, "Add Table File")->trigger();
    EXPECT_TRUE(*seen);
    ASSERT_EQ(p.m_Data.size(), 2);
    EXPECT_EQ(TabNames(p), QStringList({"Table 0", "Table 1"}));
    // The file is read with its first column as the shared x, so three columns add two graphs.
    // Their numbers go on from the graphs already there, and Graph 3 holds the third column.
    EXPECT_EQ(GraphNames(p), QStringList({"Graph 0", "Graph 1", "Graph 2", "Graph 3"}));
    EXPECT_EQ(Points(p.m_CustomPlot->graph(3)), QVector<QPointF>({{0, 5}, {1, 6}, {2, 7}}));

    // An empty path stands for a cancelled dialog, after which no table is added.
    auto cancelled = krztest::AnswerFileDialog(QString());
    Action(p, "Add Table File")->trigger();
    EXPECT_TRUE(*cancelled);
    EXPECT_EQ(p.m_Data.size(), 2);
}

TEST(TablePlotter, TheTableViewEditsACopy)
{
    auto t = TimeAB();
    TablePlotter p(t.get(), true, false);
    Action(p, "Open Data In Table View")->trigger();
    LayerInfoWidget *view = nullptr;
    // The window is not reachable through the plotter here, so it is looked up among the
    // application's visible top-level widgets.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *info = dynamic_cast<LayerInfoWidget *>(w); info != nullptr && info->isVisible()) {
            view = info;
        }
    }
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isModal());
    auto *cells = view->findChild<QAbstractItemView *>();
    ASSERT_NE(cells, nullptr);
    QAbstractItemModel *model = cells->model();
    EXPECT_EQ(model->data(model->index(2, 1)).toString(), QString("4"));
    model->setData(model->index(2, 1), "edited");
    // The edit stays in the view's own copy: neither the plotter's table nor the caller's changes.
    EXPECT_EQ(p.m_Data.at(0)->GetValueStringQ(2, 1), QString("4"));
    EXPECT_EQ(t->GetValueStringQ(2, 1), QString("4"));
    QPointer<LayerInfoWidget> watch(view);
    view->close();
    EXPECT_TRUE(krztest::WaitUntil(
        [&]() {
            // Objects given to deleteLater wait for a deferred-delete event, which ordinary event
            // processing inside a test may leave pending. Sending it explicitly lets the QPointer
            // turn null.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return watch.isNull();
        },
        5000))
        << "closing frees the window";

    // Without a table tab nothing opens.
    p.ClearMatrixTables();
    // Counted after the closed window is gone, so a late deletion cannot hide a newly opened one.
    const int before = QApplication::topLevelWidgets().size();
    Action(p, "Open Data In Table View")->trigger();
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
}

TEST(TablePlotter, TheDiagonalIsDrawnInThePenColourUntilDrawIsOff)
{
    auto t = Table({"0,0", "5,5", "10,10"});
    TablePlotter p(t.get(), true, false);
    p.show();
    const QColor pen = Pen(164, 3, 31);
    auto penPixels = [&]() {
        // The plot is rendered afresh at a fixed size, so the count does not depend on the window
        // or on an earlier repaint. Just the middle half in both directions is counted, which
        // keeps the axes and their labels out.
        const QImage img = p.m_CustomPlot->toPixmap(400, 300).toImage();
        int n = 0;
        for (int y = 75; y < 225; ++y) {
            for (int x = 100; x < 300; ++x) {
                const QColor c = img.pixelColor(x, y);
                // The tolerance of 25 per channel accepts pixels slightly blended by antialiasing.
                // The final count of 0 also shows that background and grid do not come near the
                // pen colour.
                if (std::abs(c.red() - pen.red()) < 25 && std::abs(c.green() - pen.green()) < 25 &&
                    std::abs(c.blue() - pen.blue()) < 25) {
                    ++n;
                }
            }
        }
        return n;
    };
    EXPECT_GT(penPixels(), 30);
    QTest::mouseClick(Row(p, 0)->m_DrawButton, Qt::LeftButton);
    EXPECT_EQ(penPixels(), 0);
}
