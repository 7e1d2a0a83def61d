/*
 * Checks that a GraphStyleWidget row reads the pen colour of one QCPGraph at construction and
 * changes that graph only when a control is used. The fixture supplies a plot with three graphs,
 * and the tests operate the row's switches, name field and colour button with QTest events. A row
 * stays tied to its graph object and not to the index it was created with, so it must cope with
 * graphs being removed around it.
 */
#include "interface/widgets/graphstylewidget.h"

#include <memory>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <qcustomplot.h>

#include "interface/widgets/colorbutton.h"
#include "interface/widgets/switchbutton.h"
#include "io/table/matrixtable.h"
#include "support/modaldialog.h"

namespace {

class GraphRowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The graphs differ in pen colour, and their diamond markers and stepped lines are unlike
        // anything the row sets itself. An unwanted change therefore shows up at once.
        for (const QColor &c : {QColor(Qt::green), QColor(Qt::blue), QColor(255, 0, 0)}) {
            QCPGraph *g = plot.addGraph();
            g->setName("own name");
            g->setPen(QPen(c));
            g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDiamond, 9));
            g->setLineStyle(QCPGraph::lsStepLeft);
        }
    }
    // Rows are locals of the test bodies and are destroyed before the plot and table they were
    // given.
    QCustomPlot plot;
    MatrixTable table;
};

} // namespace

TEST_F(GraphRowTest, StartsWithNameSwitchesAndPenColour)
{
    GraphStyleWidget row(nullptr, 2, &table, &plot);
    // The row's name is built from the index, 2, and not taken from the graph, whose own name
    // stays as it was.
    EXPECT_EQ(row.m_Name->text(), QString("Graph 2"));
    EXPECT_TRUE(row.m_DrawButton->value());
    EXPECT_FALSE(row.m_FillButton->value());
    EXPECT_TRUE(row.m_LineButton->value());
    EXPECT_TRUE(row.m_MarkButton->value());
    EXPECT_EQ(row.m_ColorButton->GetColorQ(), QColor(255, 0, 0));
    EXPECT_EQ(row.GetIndexTab(), &table);
    EXPECT_EQ(row.layout()->contentsMargins(), QMargins(1, 1, 1, 1));
    // The graph keeps its own state until a control changes it.
    EXPECT_EQ(plot.graph(2)->lineStyle(), QCPGraph::lsStepLeft);
    EXPECT_EQ(plot.graph(2)->name(), QString("own name"));
}

TEST_F(GraphRowTest, EveryControlChangesItsGraph)
{
    GraphStyleWidget row(nullptr, 2, &table, &plot);
    row.show();
    QCPGraph *g = plot.graph(2);

    QTest::mouseClick(row.m_FillButton, Qt::LeftButton);
    EXPECT_EQ(g->brush().style(), Qt::SolidPattern);
    // The fill takes the pen's red with an alpha of 100. Switching it off sets both the style and
    // a colour of its own, so the red does not stay in the brush.
    EXPECT_EQ(g->brush().color(), QColor(255, 0, 0, 100));
    QTest::mouseClick(row.m_FillButton, Qt::LeftButton);
    EXPECT_EQ(g->brush().style(), Qt::NoBrush);
    EXPECT_EQ(g->brush().color(), QColor(0, 0, 255, 0));

    QTest::mouseClick(row.m_MarkButton, Qt::LeftButton);
    EXPECT_EQ(g->scatterStyle().shape(), QCPScatterStyle::ssNone);
    QTest::mouseClick(row.m_MarkButton, Qt::LeftButton);
    // The earlier style is not remembered: markers come back as circles of size 4, not diamonds of
    // size 9, and the line below comes back plain, not stepped.
    EXPECT_EQ(g->scatterStyle().shape(), QCPScatterStyle::ssCircle);
    EXPECT_EQ(g->scatterStyle().size(), 4.0);

    QTest::mouseClick(row.m_LineButton, Qt::LeftButton);
    EXPECT_EQ(g->lineStyle(), QCPGraph::lsNone);
    QTest::mouseClick(row.m_LineButton, Qt::LeftButton);
    EXPECT_EQ(g->lineStyle(), QCPGraph::lsLine);

    QTest::mouseClick(row.m_DrawButton, Qt::LeftButton);
    EXPECT_FALSE(g->visible());
    QTest::mouseClick(row.m_DrawButton, Qt::LeftButton);
    EXPECT_TRUE(g->visible());

    row.m_Name->clear();
    // The graph is renamed on each key press, without waiting for Enter or a change of focus.
    QTest::keyClick(row.m_Name, 'a');
    EXPECT_EQ(g->name(), QString("a"));
    QTest::keyClick(row.m_Name, 'b');
    EXPECT_EQ(g->name(), QString("ab"));

    // The press on the colour button returns only after the dialog is closed, so its answer has to
    // be prepared first.
    auto seen = krztest::AnswerColorDialog(QColor(10, 200, 30, 255));
    QTest::mousePress(row.m_ColorButton, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(*seen);
    EXPECT_EQ(g->pen().color(), QColor(10, 200, 30, 255));
    // The other graphs are untouched.
    EXPECT_EQ(plot.graph(1)->pen().color(), QColor(Qt::blue));
    EXPECT_EQ(plot.graph(1)->name(), QString("own name"));
}

TEST_F(GraphRowTest, RowsStayWithTheirGraphsWhenEarlierGraphsGo)
{
    GraphStyleWidget second(nullptr, 1, &table, &plot);
    GraphStyleWidget third(nullptr, 2, &table, &plot);
    third.show();
    QCPGraph *blue = plot.graph(1);
    QCPGraph *red = plot.graph(2);
    // Now blue is graph 0 and red is graph 1. No graph has index 2 any more, yet the third row
    // must still reach red and keep its label.
    plot.removeGraph(0);
    QTest::mouseClick(third.m_DrawButton, Qt::LeftButton);
    EXPECT_FALSE(red->visible());
    EXPECT_TRUE(blue->visible());
    EXPECT_EQ(third.m_Name->text(), QString("Graph 2"));

    // A row whose graph is gone changes nothing.
    plot.removeGraph(blue);
    second.show();
    QTest::mouseClick(second.m_DrawButton, Qt::LeftButton);
    EXPECT_EQ(plot.graphCount(), 1);
    EXPECT_FALSE(red->visible());
}
