/*
 * Edits a table through a model and view inside a dialog. The add and remove slots change the
 * table itself, then reset the model so that the view and the stored selection follow, and mark
 * the table as changed until a write succeeds. The selection handler keeps the ranges and index
 * lists these slots read, so they act on the latest selection. A typed calculation runs as a
 * script on a copy of the table, and its result goes to the model. Building has an order: icons,
 * then actions, then the view with its selection handler.
 */
#include "interface/widgets/layerinfowidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QSet>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iostream>

#include <angelscript.h>
#include <angelscript/scriptbuilder.h>

#include "common/error/krzerror.h"
#include "interface/widgets/labeledwidget.h"
#include "interface/widgets/okcancelrow.h"
#include "interface/widgets/tablemodel.h"
#include "interface/widgets/tableplot.h"
#include "io/table/matrixtable.h"
#include "scripting/scriptengine.h"
#include "scripting/scriptmanager.h"

namespace {

// The declaration has to match the compiled function exactly, because GetFunctionByDecl looks it
// up by signature and gives null otherwise; calculate() then ends in its error box.
const char *const kTableFunction = "Table TableEdit(Table &t)";
const char *const kTableFilter = "KRZ Table Files (*.tbl);;All Files (*)";

// A QSet has no order of its own, so the values are sorted here. RemoveSelected counts on the
// ascending order: it walks the list backwards to remove the highest index first.
QList<int> Distinct(QSet<int> values)
{
    QList<int> list = values.values();
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

// Stacks the window from top to bottom: strip, calculation row, menu with table, status row and,
// for a dialog, the button row. The table must not be null, since its file name is read while the
// status row is built.
LayerInfoWidget::LayerInfoWidget(MatrixTable *tbl, bool, bool, bool, bool, bool, bool is_dialog, bool, bool)
    : QDialog(nullptr)
{
    // May be null, in which case the dialog still opens and calculate() reports an error instead
    // of running.
    m_ScriptManager = CScriptManager;
    // Set before the icons are made, because Icon() builds each path from it.
    m_Dir = QCoreApplication::applicationDirPath();
    setMinimumSize(600, 400);

    m_MainWidget = new QWidget();
    m_MainLayout = new QHBoxLayout();
    m_MainWidget->setLayout(m_MainLayout);
    auto *layout = new QVBoxLayout();
    layout->setMargin(1);
    setLayout(layout);
    auto *strip = new QWidget();
    auto *stripLayout = new QHBoxLayout();
    stripLayout->setMargin(0);
    stripLayout->setSpacing(0);
    strip->setLayout(stripLayout);
    auto *stripContent = new QWidget();
    auto *stripContentLayout = new QHBoxLayout();
    stripContentLayout->setMargin(0);
    stripContentLayout->setSpacing(0);
    stripContent->setLayout(stripContentLayout);
    stripLayout->addWidget(stripContent);

    icon_start = Icon("start1.png");
    icon_pause = Icon("pause2.png");
    icon_stop = Icon("stop1.png");
    icon_open = Icon("fileopen.png");
    icon_save = Icon("filesave.png");
    icon_saveas = Icon("filesaveas.png");
    icon_new = Icon("new.png");
    icon_info = Icon("Info.png");
    icon_table_add = Icon("table_add.png");
    icon_table_remove = Icon("table_remove.png");
    icon_table_size = Icon("table_setsize.png");
    icon_table_addr = Icon("table_addrow.png");
    icon_table_remover = Icon("table_removerow.png");
    icon_table_title = Icon("table_title.png");
    icon_table_datatype = Icon("table_datatype.png");
    icon_table_sortasc = Icon("table_sortasc.png");
    icon_table_sortdesc = Icon("table_sortdesc.png");
    icon_table_restoresort = Icon("table_restoresort.png");
    icon_table_search = Icon("table_search.png");
    icon_zoomin = Icon("zoomin.png");
    icon_zoomout = Icon("zoomout.png");
    icon_plot = Icon("plot.png");

    // The actions come after the icons, since MakeAction dereferences the icon it is given.
    saveAct = MakeAction(icon_save, "&Save", "Save the document to disk", &LayerInfoWidget::save);
    saveasAct = MakeAction(icon_saveas, "&Save As", "Save the document to disk", &LayerInfoWidget::saveas);
    newAct = MakeAction(icon_new, "&New", "Create a new document", &LayerInfoWidget::createnew);
    openAct = MakeAction(icon_open, "&Open", "Open a document from file", &LayerInfoWidget::opentable);
    printAct = MakeAction(icon_save, "&Print", "Print this document", &LayerInfoWidget::print);
    AddAct = MakeAction(icon_table_add, "&Add", "Add new column after current selection", &LayerInfoWidget::tableadd);
    RemoveAct = MakeAction(icon_table_remove, "&Remove", "Remove the selected columns", &LayerInfoWidget::tableremove);
    AddRAct = MakeAction(icon_table_addr, "&Add", "Add new row after current selection", &LayerInfoWidget::tableaddr);
    RemoveRAct = MakeAction(icon_table_remover, "&Remove", "Remove the selected rows", &LayerInfoWidget::tableremover);
    SetSizeAct = MakeAction(icon_table_size, "&ReSize", "Resize the table", &LayerInfoWidget::tableresize);
    SearchAct = MakeAction(icon_table_search, "&Search", "Search for entries containing a value", &LayerInfoWidget::search);
    SortAAct = MakeAction(icon_table_sortasc, "&Sort Ascending", "Sort the table ascending based on selected column",
                          &LayerInfoWidget::sortasc);
    SortDAct = MakeAction(icon_table_sortdesc, "&Sort Descending", nullptr, nullptr);
    SortRAct = MakeAction(icon_table_restoresort, "&Restore", "Undo any sorting", &LayerInfoWidget::sortrestore);
    TitleAct = MakeAction(icon_table_title, "&Title", "Change Title of row/colum", &LayerInfoWidget::changetitle);
    DatatypeAct = MakeAction(icon_table_datatype, "&Datatype", "Change the datatype of this row/column",
                             &LayerInfoWidget::changedatatype);
    PlotAct = MakeAction(icon_plot, "&Plot", "Plot the selected data", &LayerInfoWidget::plot);
    CalcAct = new QToolButton();
    CalcAct->setIcon(*icon_start);
    CalcAct->setText(tr("Calculate"));
    CalcAct->setToolTip(tr("Perform the entered calculation on this table"));
    connect(CalcAct, &QToolButton::pressed, this, &LayerInfoWidget::calculate);
    InverseAct = MakeAction(icon_start, "&Invert", "Invert the table", &LayerInfoWidget::Invert);
    ZoomInAct = MakeAction(icon_zoomin, "&Zoom In", "Make the cells and contents larger", &LayerInfoWidget::ZoomIn);
    ZoomOutAct = MakeAction(icon_zoomout, "&Zoom Out", "Make the cells and contents smaller", &LayerInfoWidget::ZoomOut);

    auto *menu = new QMenuBar(nullptr);
    const QList<QList<QAction *>> groups = {{newAct, openAct, saveAct, saveasAct, printAct},
                                            {AddAct, RemoveAct, AddRAct, RemoveRAct},
                                            {SetSizeAct},
                                            {SortAAct, SortDAct, SortRAct},
                                            {TitleAct, DatatypeAct},
                                            {SearchAct, PlotAct, ZoomInAct, ZoomOutAct}};
    // One separator leads and one follows each group, so the six groups stand between seven
    // separators.
    menu->addSeparator();
    for (const QList<QAction *> &group : groups) {
        menu->addActions(group);
        menu->addSeparator();
    }
    // A layout's menu bar sits above its ordinary items, so the menu appears right over the table
    // and below the calculation row.
    m_MainLayout->setMenuBar(menu);

    m_LineEdit = new QLineEdit();
    layout->addWidget(strip);
    layout->addWidget(new QWidgetHDuo(m_LineEdit, CalcAct));
    layout->addWidget(m_MainWidget);

    // UpdateFileLabel and the model both work on this pointer, so it is stored before either is
    // used.
    mt = tbl;
    model = new TableModel(mt, this);
    m_Table = new QTableView();
    m_Table->setModel(model);
    m_Table->horizontalHeader()->setSectionsMovable(true);
    m_Table->verticalHeader()->setSectionsMovable(true);
    m_MainLayout->addWidget(m_Table);

    auto *status = new QWidget();
    auto *statusLayout = new QHBoxLayout();
    status->setLayout(statusLayout);
    m_SelectionInfoLabel = new QLabel("Selection: ");
    m_SelectionTitleLabel = new QLabel();
    m_SelectionDatatypeLabel = new QLabel();
    m_UnsavedLabel = new QLabel("no changes");
    m_FileLabel = new QLabel();
    statusLayout->addWidget(m_SelectionInfoLabel);
    statusLayout->addWidget(m_SelectionTitleLabel);
    statusLayout->addWidget(m_SelectionDatatypeLabel);
    statusLayout->addWidget(m_UnsavedLabel);
    statusLayout->addWidget(m_FileLabel);
    UpdateFileLabel();
    layout->addWidget(status);

    // setModel gives the view a new selection model, so this connection has to come after it.
    // Setting another model on the view later would need the connection made again.
    connect(m_Table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LayerInfoWidget::OnSelectionChanged);

    if (is_dialog) {
        layout->addWidget(OkCancelRow(this, &LayerInfoWidget::onOkClicked, &LayerInfoWidget::onCancelClicked));
    }
}

// The icons are plain heap objects without a Qt parent, so they are deleted by hand; an icon
// member added to the class has to join this list. The actions are still alive at this point, but
// each holds its own QIcon value and does not depend on these pointers.
LayerInfoWidget::~LayerInfoWidget()
{
    for (QIcon *icon : {icon_start, icon_pause, icon_stop, icon_open, icon_save, icon_saveas, icon_new, icon_info,
                        icon_table_add, icon_table_remove, icon_table_size, icon_table_addr, icon_table_remover,
                        icon_table_title, icon_table_datatype, icon_table_sortasc, icon_table_sortdesc,
                        icon_table_restoresort, icon_table_search, icon_zoomin, icon_zoomout, icon_plot}) {
        delete icon;
    }
}

// The caller owns the returned icon. A file that cannot be loaded is not reported here; the action
// then simply has no picture.
QIcon *LayerInfoWidget::Icon(const QString &file) const
{
    auto *icon = new QIcon();
    icon->addFile(m_Dir + "/assets/" + file);
    return icon;
}

// The dialog is the parent of the action and deletes it. Both tip and handler may be null: without
// a tip Qt derives the tooltip from the text, and without a handler triggering the action calls
// nothing.
QAction *LayerInfoWidget::MakeAction(QIcon *icon, const char *text, const char *tip, void (LayerInfoWidget::*handler)())
{
    auto *action = new QAction(*icon, tr(text), this);
    if (tip != nullptr) {
        action->setToolTip(tr(tip));
    }
    if (handler != nullptr) {
        connect(action, &QAction::triggered, this, handler);
    }
    return action;
}

// A table without a file name empties the label, so that no bare "File: " is left standing.
void LayerInfoWidget::UpdateFileLabel()
{
    m_FileLabel->setText(mt->AS_FileName.isEmpty() ? QString() : "File: " + mt->AS_FileName);
}

// Zero in the four bounds also stands for "nothing selected", so the bounds alone cannot tell that
// from a selected first cell. The two lists can: they are empty only without a selection.
void LayerInfoWidget::ClearSelection()
{
    srmin = 0;
    srmax = 0;
    scmin = 0;
    scmax = 0;
    m_SelectedColumnsList.clear();
    m_SelectedRowsList.clear();
}

// Has to follow each change to the table's shape. The stored indices refer to the old rows and
// columns, and a second remove would otherwise act on lines that have moved.
void LayerInfoWidget::ResetModel()
{
    model->SetAllData(mt);
    ClearSelection();
    m_Table->viewport()->update();
}

// Rebuilds the stored selection from scratch on each change. Cells (2,1) and (4,3) give rows 2 to
// 4 and columns 1 to 3 as bounds, but the lists hold just 2, 4 and 1, 3, so the gap between them
// is not taken as selected.
void LayerInfoWidget::OnSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    m_PreviousSelection = deselected;
    m_CurrentSelection = selected;
    // The two arguments carry just the difference to the previous selection, so the full one is
    // read from the selection model.
    const QModelIndexList indexes = m_Table->selectionModel()->selectedIndexes();
    ClearSelection();
    if (indexes.isEmpty()) {
        return;
    }
    // The bounds start from a real cell. Starting from the zeros of ClearSelection would hold both
    // minimums at 0 whatever was selected.
    srmin = srmax = indexes.first().row();
    scmin = scmax = indexes.first().column();
    // Sets, because a row with several selected cells turns up once per cell and must be listed
    // once; a duplicate would make RemoveSelected remove two lines.
    QSet<int> rows;
    QSet<int> columns;
    for (const QModelIndex &i : indexes) {
        srmin = std::min(srmin, i.row());
        srmax = std::max(srmax, i.row());
        scmin = std::min(scmin, i.column());
        scmax = std::max(scmax, i.column());
        rows.insert(i.row());
        columns.insert(i.column());
    }
    m_SelectedRowsList = Distinct(rows);
    m_SelectedColumnsList = Distinct(columns);
}

// Flag and label change together; WriteTo sets both back after a successful write.
void LayerInfoWidget::OnDataChanged()
{
    m_HasChanges = true;
    m_UnsavedLabel->setText("Unsaved changes");
}

// Inserts after the rightmost selected column. With five columns and scmax 4 the index is min(5,
// 5) = 5, which appends; with scmax 1 it is 2. A table without rows becomes a single cell instead,
// as there is nothing to insert next to.
void LayerInfoWidget::tableadd()
{
    if (mt->GetNumberOfRows() > 0) {
        mt->AddColumn(std::min(scmax + 1, mt->GetNumberOfCols()));
    } else {
        mt->SetSize(1, 1);
    }
    ResetModel();
    OnDataChanged();
}

// The row counterpart of tableadd: the new row goes below the lowest selected one, and an empty
// table becomes a single cell.
void LayerInfoWidget::tableaddr()
{
    if (mt->GetNumberOfRows() > 0) {
        // Guard: never past the end, whatever the stored selection says.
        mt->AddRow(std::min(srmax + 1, mt->GetNumberOfRows()));
    } else {
        mt->SetSize(1, 1);
    }
    ResetModel();
    OnDataChanged();
}

// The member pointer picks RemoveColumn or RemoveRow, so both menu entries share one loop. The
// list must be ascending and free of duplicates, as Distinct leaves it.
void LayerInfoWidget::RemoveSelected(const QList<int> &selected, const QString &none, void (MatrixTable::*remove)(int))
{
    if (selected.isEmpty()) {
        QMessageBox box;
        box.setText(none);
        box.exec();
    } else {
        // From the highest index down, so that the lower ones still name their lines.
        const QList<int> lines = selected;
        for (int i = lines.size() - 1; i >= 0; --i) {
            (mt->*remove)(lines.at(i));
        }
        ResetModel();
    }
    OnDataChanged();
}

void LayerInfoWidget::tableremove()
{
    RemoveSelected(m_SelectedColumnsList, "No columns selected.", &MatrixTable::RemoveColumn);
}

void LayerInfoWidget::tableremover()
{
    RemoveSelected(m_SelectedRowsList, "No rows selected.", &MatrixTable::RemoveRow);
}

// Gives an empty string when the user cancels, which both callers take as "do not write".
QString LayerInfoWidget::AskSaveName()
{
    return QFileDialog::getSaveFileName(this, "Give a table file name", "krz", kTableFilter);
}

// On failure it returns before the label and the flag are touched, so the table still counts as
// changed and the user can try another name.
void LayerInfoWidget::WriteTo(const QString &path)
{
    if (!mt->SaveAs(path, ",", true)) {
        QMessageBox::critical(this, "Kelvaroz", "Could not write table file: " + path, QMessageBox::Ok);
        return;
    }
    UpdateFileLabel();
    m_HasChanges = false;
    m_UnsavedLabel->setText("Saved");
}

// Writes to the table's own file name and asks for one only if there is none. Cancelling the
// question leaves everything as it was.
void LayerInfoWidget::save()
{
    QString path = mt->AS_FileName;
    if (path.isEmpty()) {
        path = AskSaveName();
        if (path.isEmpty()) {
            return;
        }
    }
    WriteTo(path);
}

void LayerInfoWidget::saveas()
{
    const QString path = AskSaveName();
    if (!path.isEmpty()) {
        WriteTo(path);
    }
}

void LayerInfoWidget::opentable()
{
    QFileDialog::getOpenFileName(this, "Select Table File", QFileInfo(mt->AS_FileName).path(), "*.tbl;*.csv;;*.*");
}

// Runs the typed code on a copy, so a script that alters its argument leaves the edited table
// alone. Each step yields null when the one before it failed, so any failure, from a missing
// script manager to a missing function, ends with a null context and the one error box below.
void LayerInfoWidget::calculate()
{
    std::cout << "calculate " << std::endl;
    const QString code = m_LineEdit->text();
    MatrixTable *t = mt->Copy();
    KRZScript *script = m_ScriptManager != nullptr ? m_ScriptManager->CompileScriptTable(code) : nullptr;
    asIScriptModule *module =
        script != nullptr && script->scriptbuilder != nullptr ? script->scriptbuilder->GetModule() : nullptr;
    asIScriptFunction *function =
        module != nullptr && script->compiled ? module->GetFunctionByDecl(kTableFunction) : nullptr;
    asIScriptContext *context = function != nullptr ? m_ScriptManager->m_Engine->CreateContext() : nullptr;
    bool finished = false;
    // Prepare must succeed before an argument can be set, and the argument must be set before
    // Execute. The && chain keeps that order and stops at the first failure.
    try {
        if (context != nullptr && context->Prepare(function) >= 0 && context->SetArgObject(0, t) >= 0 &&
            context->Execute() == asEXECUTION_FINISHED) {
            // The returned object still belongs to the context, so it is passed on before the
            // context is released further down.
            auto *result = static_cast<MatrixTable *>(context->GetReturnObject());
            if (result != nullptr) {
                model->SetAllData(result);
                ClearSelection();
                m_Table->viewport()->update();
                std::cout << "calc finished " << std::endl;
                finished = true;
            }
        }
    } catch (...) {
        // The flag stays false here, so the error box follows this message.
        AddMessage("Exception thrown during script run", 0);
    }
    if (!finished) {
        QMessageBox::critical(this, "Kelvaroz", "Error during table calculation. \n Code:\n " + code, QMessageBox::Ok);
    }
    if (context != nullptr) {
        // Frees the returned table.
        context->Release();
    }
    // The engine counts references to the argument: it goes through the type's release.
    asITypeInfo *type = m_ScriptManager != nullptr && m_ScriptManager->m_Engine != nullptr
                            ? m_ScriptManager->m_Engine->GetTypeInfoByName("Table")
                            : nullptr;
    // Without a registered type there is no release behaviour to call, so the copy is deleted
    // directly.
    if (type != nullptr) {
        m_ScriptManager->m_Engine->ReleaseScriptObject(t, type);
    } else {
        delete t;
    }
    // The module and function were reached through the script, so it goes after the context that
    // ran them. Deleting null is harmless when compiling gave nothing.
    delete script;
    OnDataChanged();
}

void LayerInfoWidget::plot()
{
    // The window plots a copy of its own and keeps no tie to this dialog; it goes when closed.
    auto *plotter = new TablePlotter(mt, true, false);
    plotter->setAttribute(Qt::WA_DeleteOnClose);
    plotter->show();
}

void LayerInfoWidget::onOkClicked() { accept(); }
// Cancel sets the dialog's result and undoes nothing: added and removed lines went into the
// caller's table at once.
void LayerInfoWidget::onCancelClicked() { reject(); }
void LayerInfoWidget::createnew() {}
void LayerInfoWidget::print() {}
void LayerInfoWidget::sortasc() {}
void LayerInfoWidget::sortdesc() {}
void LayerInfoWidget::sortrestore() {}
void LayerInfoWidget::search() {}
void LayerInfoWidget::tableresize() {}
void LayerInfoWidget::changetitle() {}
void LayerInfoWidget::changedatatype() {}
void LayerInfoWidget::deletecolumns() {}
void LayerInfoWidget::deleterows() {}
void LayerInfoWidget::addcolumn() {}
void LayerInfoWidget::addrow() {}
void LayerInfoWidget::ZoomIn() {}
void LayerInfoWidget::ZoomOut() {}
void LayerInfoWidget::Invert() {}
