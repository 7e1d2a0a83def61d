/*
 * Shows tables as curves in a dialog with menus, a plot, an optional slider, a list of curve
 * styles and one text tab per table. Adding a table stores a private copy and builds its graphs,
 * style rows and tab from that copy. Each graph carries the copy's pointer as a property, by which
 * removal finds what belongs to the table. Tabs and m_Data share one order, so a tab index also
 * names a table. Menu actions are told apart by their text.
 */
#include "interface/widgets/tableplot.h"

#include <climits>
#include <iostream>
#include <random>

#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenuBar>
#include <QSlider>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include "common/error/krzerror.h"
#include "interface/widgets/graphstylewidget.h"
#include "interface/widgets/layerinfowidget.h"
#include "interface/widgets/spoilerwidget.h"
#include "io/table/matrixtable.h"

namespace {

// The property holds the pointer of the graph's table copy, not a position, so it stays right when
// other tables are removed and positions shift.
const char *const TABLE_PROPERTY = "krz_tab_index";

// x limits as slider values: truncated, and held to the int range.
int SliderValue(double x)
{
    // The negated comparison also catches NaN, which fails every comparison and would make the
    // cast below undefined. Within the range 3.9 gives 3 and -3.9 gives -3.
    if (!(x > double(INT_MIN))) {
        return INT_MIN;
    }
    return x >= double(INT_MAX) ? INT_MAX : int(x);
}

// A cell as a number in the C locale; a missing cell or other text reads 0.
double CellNumber(const MatrixTable *t, int r, int col)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(t->GetValueStringQ(r, col), &ok);
    return ok ? v : 0.0;
}

// The rows up to the last whose x cell is not empty (a row too short for one counts).
int PointCount(const MatrixTable *t, int xcol)
{
    // Scanning from the bottom drops only trailing empty cells: x cells 1, empty, 3, empty give a
    // count of 3, and the gap in the middle is plotted with x = 0.
    for (int r = t->GetNumberOfRows() - 1; r >= 0; --r) {
        // The size test comes first because at(xcol) needs the cell to exist.
        if (t->m_Data.at(r)->size() <= xcol || !t->m_Data.at(r)->at(xcol)->isEmpty()) {
            return r + 1;
        }
    }
    return 0;
}

QString CellText(const MatrixTable *t)
{
    const int cols = t->GetNumberOfCols();
    QString text;
    for (int r = 0; r < t->GetNumberOfRows(); ++r) {
        // The loop runs over the table's column count, so short rows also come out at full width;
        // the last cell is followed by a tab too.
        for (int c = 0; c < cols; ++c) {
            text += t->GetValueStringQ(r, c) + "\t";
        }
        text += "\n";
    }
    return text;
}

// Undoes the cast made when the graph was tagged; a graph without the property gives null.
MatrixTable *TableOf(const QCPGraph *g) { return static_cast<MatrixTable *>(g->property(TABLE_PROPERTY).value<void *>()); }

} // namespace

// Builds all the widgets first and adds the table last, because AddMatrixTable fills the plot, the
// style list, the tabs and, if there is one, the slider.
TablePlotter::TablePlotter(MatrixTable *tbl_in, bool one_x_list_in, bool has_time_slider) : QDialog(nullptr)
{
    auto *layout = new QVBoxLayout();
    setLayout(layout);

    auto *menuRow = new QWidget();
    auto *menuRowLayout = new QHBoxLayout();
    menuRowLayout->setMargin(0);
    menuRowLayout->setSpacing(0);
    menuRow->setLayout(menuRowLayout);
    auto *menuHolder = new QWidget();
    auto *menuHolderLayout = new QHBoxLayout();
    menuHolderLayout->setMargin(0);
    menuHolderLayout->setSpacing(0);
    menuHolder->setLayout(menuHolderLayout);
    menuRowLayout->addWidget(menuHolder);
    auto *menuBar = new QMenuBar();
    menuHolderLayout->setMenuBar(menuBar);
    QMenu *fileMenu = menuBar->addMenu("File");
    fileMenu->addAction("Open Data In Table View");
    fileMenu->addSeparator();
    fileMenu->addAction("Add Table File");
    fileMenu->addSeparator();
    fileMenu->addAction("Export");
    fileMenu->addSeparator();
    fileMenu->addAction("Close");
    QMenu *elementsMenu = menuBar->addMenu("Elements");
    for (const char *text : {"Set Plot Title", "Set Horizontal Axis Label", "Set Vertical Axis Label", "Toggle Legend"}) {
        elementsMenu->addAction(text);
    }
    QMenu *styleMenu = menuBar->addMenu("Style");
    for (const char *text : {"Set Uniform Color", "Set BackGround Color", "Set Text Color"}) {
        styleMenu->addAction(text);
    }
    // The three menus share one handler that compares action texts, so a text it handles must be
    // changed in both places.
    for (QMenu *menu : {fileMenu, elementsMenu, styleMenu}) {
        connect(menu, &QMenu::triggered, this, &TablePlotter::OnActionTriggered);
    }
    layout->addWidget(menuRow);

    m_CustomPlot = new QCustomPlot();
    m_CustomPlot->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    // The upper axis closes the frame without tick labels; its label serves as the plot title.
    m_CustomPlot->xAxis2->setVisible(true);
    m_CustomPlot->xAxis2->setTickLabels(false);
    m_CustomPlot->yAxis2->setVisible(true);
    m_CustomPlot->yAxis2->setTickLabels(false);
    m_CustomPlot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectAxes | QCP::iSelectLegend |
                                  QCP::iSelectPlottables);
    connect(m_CustomPlot, &QCustomPlot::plottableClick, this, &TablePlotter::graphClicked);
    connect(m_CustomPlot, &QCustomPlot::plottableDoubleClick, this, &TablePlotter::graphDClicked);
    layout->addWidget(m_CustomPlot);

    auto *timeRow = new QHBoxLayout();
    m_SampleLabel = new QLabel("Current Location: ");
    timeRow->addWidget(m_SampleLabel);
    // The slider exists only on request, so its other users test m_Slider for null.
    if (has_time_slider) {
        m_Slider = new QSlider(Qt::Horizontal);
        connect(m_Slider, &QSlider::valueChanged, this, &TablePlotter::OnTimeSliderValueChanged);
        timeRow->addWidget(m_Slider);
    }
    layout->addLayout(timeRow);

    auto *drawSettings = new Spoiler("Draw Settings", 300);
    auto *drawLayout = new QVBoxLayout();
    drawLayout->addWidget(new QLabel("Graph Style List"));
    m_ListWidget = new QListWidget();
    drawLayout->addWidget(m_ListWidget);
    drawSettings->setContentLayout(*drawLayout);
    layout->addWidget(drawSettings);

    auto *inputData = new Spoiler("Input Data", 300);
    auto *inputLayout = new QVBoxLayout();
    textedits = new QTabWidget();
    textedits->setTabsClosable(true);
    textedits->setMinimumSize(200, 200);
    // The tab widget only reports the request; the page is taken out by RemoveMatrixTable.
    connect(textedits, &QTabWidget::tabCloseRequested, this, &TablePlotter::OnTabClose);
    inputLayout->addWidget(textedits);
    inputData->setContentLayout(*inputLayout);
    layout->addWidget(inputData);

    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    setMinimumSize(600, 300);

    AddMatrixTable(tbl_in, one_x_list_in);
}

// m_Data owns the copies made in AddMatrixTable.
TablePlotter::~TablePlotter() { qDeleteAll(m_Data); }

// Works on a copy, so the caller keeps its table and may free it afterwards; a null table counts
// as an empty one. The column pairs are chosen first, then each pair with points becomes a graph
// and a style row and widens the limits. The text tab is added even when nothing can be plotted,
// which keeps tabs and m_Data in step.
void TablePlotter::AddMatrixTable(MatrixTable *tbl, bool one_x_list)
{
    MatrixTable *copy = tbl != nullptr ? tbl->Copy() : new MatrixTable();
    m_Data.append(copy);
    const int cols = copy->GetNumberOfCols();

    // Every call starts the same colour sequence again.
    std::ranlux48 generator;
    std::uniform_int_distribution<int> distribution(0, 255);

    QList<QPair<int, int>> columns;
    if (cols >= 2) {
        if (one_x_list) {
            // One x column for all curves: 4 columns give the pairs (0,1), (0,2) and (0,3).
            for (int k = 0; k <= cols - 2; ++k) {
                columns.append({0, k + 1});
            }
        } else {
            // Alternating x and y columns: 5 columns give (0,1) and (2,3), and the odd last one is
            // left out.
            for (int k = 0; k < cols / 2; ++k) {
                columns.append({2 * k, 2 * k + 1});
            }
        }
    }

    // The limits start inverted, so that the first point with ordinary values sets both ends.
    double xmin = 1e31;
    double xmax = -1e31;
    double ymin = 1e31;
    double ymax = -1e31;
    bool anyPoint = false;
    for (const QPair<int, int> &xy : columns) {
        const int count = PointCount(copy, xy.first);
        // A pair whose x column is empty gets neither graph nor style row and leaves the limits
        // alone.
        if (count == 0) {
            continue;
        }
        QVector<double> x(count);
        QVector<double> y(count);
        for (int j = 0; j < count; ++j) {
            x[j] = CellNumber(copy, j, xy.first);
            y[j] = CellNumber(copy, j, xy.second);
            xmin = std::min(xmin, x[j]);
            xmax = std::max(xmax, x[j]);
            ymin = std::min(ymin, y[j]);
            ymax = std::max(ymax, y[j]);
        }
        anyPoint = true;

        QCPGraph *graph = m_CustomPlot->addGraph();
        // The index also counts the graphs of tables added before, so a further table continues
        // the fixed colours instead of starting them again.
        const int index = m_CustomPlot->graphCount() - 1;
        QColor color;
        if (index == 0) {
            color = QColor(164, 3, 31);
        } else if (index == 1) {
            color = QColor(41, 19, 96);
        } else if (index <= 4) {
            color = QColor(48, 66, 37);
        } else {
            // Separate statements fix the order of the draws; as function arguments they could be
            // evaluated in any order, and the colours would vary between compilers.
            const int blue = distribution(generator);
            const int green = distribution(generator);
            const int red = distribution(generator);
            color = QColor(red, green, blue);
        }
        graph->setLineStyle(QCPGraph::lsLine);
        graph->setPen(QPen(color.lighter(200)));
        graph->setData(x, y);
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 4));
        graph->setName(one_x_list ? "Graph " + QString::number(index) : copy->GetColumnTitleQ(xy.second));
        // QVariant holds a void pointer without any type registration; TableOf casts it back.
        graph->setProperty(TABLE_PROPERTY, QVariant::fromValue(static_cast<void *>(copy)));

        auto *item = new QListWidgetItem(m_ListWidget);
        item->setSizeHint(QSize(140, 35));
        // The row is given the copy as well, since RemoveMatrixTable recognises it by the table it
        // reports.
        m_ListWidget->setItemWidget(item, new GraphStyleWidget(m_ListWidget, index, copy, m_CustomPlot));
    }

    // A table without points leaves slider and axes as they were.
    if (anyPoint) {
        if (m_Slider != nullptr) {
            // If the slider's value lies outside the new limits, Qt moves it inside, which runs
            // OnTimeSliderValueChanged.
            m_Slider->setMinimum(SliderValue(xmin));
            m_Slider->setMaximum(SliderValue(xmax));
        }
        // The view is fitted to the table just added; curves of earlier tables do not count.
        m_CustomPlot->xAxis->setRange(xmin, xmax);
        m_CustomPlot->yAxis->setRange(ymin, ymax);
    }

    auto *cells = new QTextEdit();
    cells->setReadOnly(true);
    cells->setMinimumSize(400, 200);
    cells->setPlainText(CellText(copy));
    textedits->addTab(cells, "Table " + QString::number(m_Data.size() - 1));

    m_CustomPlot->legend->setVisible(true);
    QFont legendFont = font();
    legendFont.setPointSize(10);
    m_CustomPlot->legend->setFont(legendFont);
    m_CustomPlot->legend->setSelectedFont(legendFont);
    m_CustomPlot->legend->setSelectableParts(QCPLegend::spItems);
    // The plot shows changes only when it is redrawn, so this follows all of them.
    m_CustomPlot->replot();
}

// Takes out a table with its tab, graphs and style rows. Graphs and rows are matched by the
// table's pointer, so the table itself is deleted after them. With tab_already_removed set, index
// must be the position the tab had, as it still selects the entry of m_Data. An index out of range
// does nothing.
void TablePlotter::RemoveMatrixTable(int index, bool tab_already_removed)
{
    if (index < 0 || index >= m_Data.size()) {
        return;
    }
    MatrixTable *table = m_Data.at(index);
    if (!tab_already_removed) {
        QWidget *page = textedits->widget(index);
        // removeTab does not delete the page, so the pointer is fetched before and deleted after.
        textedits->removeTab(index);
        delete page;
    }
    // Backwards, because each removal shifts the later graphs down by one; the style rows below
    // need the same order.
    for (int i = m_CustomPlot->graphCount() - 1; i >= 0; --i) {
        if (TableOf(m_CustomPlot->graph(i)) == table) {
            m_CustomPlot->removeGraph(i);
        }
    }
    for (int i = m_ListWidget->count() - 1; i >= 0; --i) {
        QListWidgetItem *item = m_ListWidget->item(i);
        auto *row = qobject_cast<GraphStyleWidget *>(m_ListWidget->itemWidget(item));
        if (row != nullptr && row->GetIndexTab() == table) {
            m_ListWidget->removeItemWidget(item);
            // takeItem hands the item over to the caller, who has to delete it.
            delete m_ListWidget->takeItem(i);
        }
    }
    m_Data.removeAt(index);
    delete table;
    m_CustomPlot->replot();
}

void TablePlotter::ClearMatrixTables()
{
    // Going from the end keeps the remaining indexes valid.
    for (int i = m_Data.size() - 1; i >= 0; --i) {
        RemoveMatrixTable(i, false);
    }
}

// tbl must not be one of the dialog's own copies, because those are deleted before it is read.
void TablePlotter::SetFromMatrixTable(MatrixTable *tbl, bool one_x_list)
{
    ClearMatrixTables();
    AddMatrixTable(tbl, one_x_list);
}

// If the slider's value changes, OnTimeSliderValueChanged runs within setValue and emits
// OnTimeChanged. The slider holds t to its range: with limits 0 to 10 and the slider at 4, a t of
// 15 leaves m_Time at 10. Without a slider t is stored as given and no signal is sent.
void TablePlotter::SetTime(int t)
{
    m_Time = t;
    if (m_Slider != nullptr) {
        m_Slider->setValue(t);
    }
}

void TablePlotter::OnTimeSliderValueChanged(int value)
{
    m_Time = value;
    emit OnTimeChanged();
}

void TablePlotter::OnTabClose(int index) { RemoveMatrixTable(index, false); }

void TablePlotter::graphClicked(QCPAbstractPlottable *, int, QMouseEvent *) { std::cout << "graph clicked " << std::endl; }

void TablePlotter::graphDClicked(QCPAbstractPlottable *, int, QMouseEvent *) {}

void TablePlotter::AskAxisLabel(const QString &prompt, QCPAxis *axis)
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, "Plot Title", prompt, QLineEdit::Normal, axis->label(), &ok);
    // ok tells a cancelled dialog, which keeps the label, from an accepted empty text, which
    // clears it.
    if (ok) {
        axis->setLabel(text);
    }
}

void TablePlotter::OnActionTriggered(QAction *action)
{
    const QString text = action->text();
    if (text == "Open Data In Table View") {
        const int current = textedits->currentIndex();
        // The current index is -1 when no tab is left.
        if (current >= 0 && current < m_Data.size()) {
            // The window edits its own copy in place; the copy goes once the window and
            // its views are gone (queued: they are torn down after the destroyed signal).
            MatrixTable *copy = m_Data.at(current)->Copy();
            auto *view = new LayerInfoWidget(copy, false, false, false, false, false, false, true, true);
            // Closing the window deletes it, and that sets off the connection below, which frees
            // the copy.
            view->setAttribute(Qt::WA_DeleteOnClose);
            view->setModal(false);
            // With the application object as context instead of this dialog, the copy is freed
            // even if the dialog goes first.
            connect(view, &QObject::destroyed, QCoreApplication::instance(), [copy]() { delete copy; },
                    Qt::QueuedConnection);
            view->show();
        }
    } else if (text == "Add Table File") {
        const QString file = QFileDialog::getOpenFileName(this, "Select a table file:", QString(), "*.tbl *.csv *.txt;;*.*");
        if (!file.isEmpty()) {
            // A local table is enough, since AddMatrixTable keeps its own copy.
            MatrixTable table;
            if (table.LoadAs(file, ",", false)) {
                AddMatrixTable(&table, true);
            } else {
                AddMessage("Could not read table file: " + file, 0);
            }
        }
    } else if (text == "Set Plot Title") {
        AskAxisLabel("Provide plot title", m_CustomPlot->xAxis2);
    } else if (text == "Set Horizontal Axis Label") {
        AskAxisLabel("Provide horizontal axis label", m_CustomPlot->xAxis);
    } else if (text == "Set Vertical Axis Label") {
        AskAxisLabel("Provide vertical axis label", m_CustomPlot->yAxis);
    } else if (text == "Toggle Legend") {
        m_CustomPlot->legend->setVisible(!m_CustomPlot->legend->visible());
    }
    // One redraw after the branches makes label and legend changes visible.
    m_CustomPlot->replot();
}
