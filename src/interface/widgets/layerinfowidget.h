#pragma once

#include <QDialog>
#include <QItemSelection>
#include <QList>
#include <QString>

class MatrixTable;
class QAction;
class QHBoxLayout;
class QIcon;
class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;
class ScriptManager;
class TableModel;

// The table editor: a view of a table that it edits in place (the caller keeps
// it), a menu of table actions, a one-line calculation run as a script on the
// table, and a status row. As a dialog (is_dialog) it adds Ok and Cancel;
// exec() gives 1 for Ok. The other flags are accepted for the callers and
// change nothing: every action is always offered.
class LayerInfoWidget : public QDialog
{
    Q_OBJECT

public:
    LayerInfoWidget(MatrixTable *tbl, bool can_edit, bool can_save, bool can_script, bool has_types_columns,
                    bool has_type_horizontal, bool is_dialog, bool can_change_columns, bool can_change_rows);
    ~LayerInfoWidget() override;
    LayerInfoWidget(const LayerInfoWidget &) = delete;
    LayerInfoWidget &operator=(const LayerInfoWidget &) = delete;

    MatrixTable *GetMatrixTable() const { return mt; }

    QWidget *m_MainWidget = nullptr;
    QHBoxLayout *m_MainLayout = nullptr;
    QIcon *icon_start = nullptr;
    QIcon *icon_pause = nullptr;
    QIcon *icon_stop = nullptr;
    QIcon *icon_open = nullptr;
    QIcon *icon_save = nullptr;
    QIcon *icon_saveas = nullptr;
    QIcon *icon_new = nullptr;
    QIcon *icon_info = nullptr;
    QIcon *icon_table_add = nullptr;
    QIcon *icon_table_remove = nullptr;
    QIcon *icon_table_size = nullptr;
    QIcon *icon_table_addr = nullptr;
    QIcon *icon_table_remover = nullptr;
    QIcon *icon_table_title = nullptr;
    QIcon *icon_table_datatype = nullptr;
    QIcon *icon_table_sortasc = nullptr;
    QIcon *icon_table_sortdesc = nullptr;
    QIcon *icon_table_restoresort = nullptr;
    QIcon *icon_table_search = nullptr;
    QIcon *icon_zoomin = nullptr;
    QIcon *icon_zoomout = nullptr;
    QIcon *icon_plot = nullptr;
    QAction *newAct = nullptr;
    QAction *openAct = nullptr;
    QAction *saveAct = nullptr;
    QAction *saveasAct = nullptr;
    QAction *printAct = nullptr;
    QAction *AddAct = nullptr;
    QAction *RemoveAct = nullptr;
    QAction *AddRAct = nullptr;
    QAction *RemoveRAct = nullptr;
    QAction *SetSizeAct = nullptr;
    QAction *DatatypeAct = nullptr;
    QAction *SearchAct = nullptr;
    QAction *SortAAct = nullptr;
    QAction *SortDAct = nullptr;
    QAction *SortRAct = nullptr;
    QAction *TitleAct = nullptr;
    QAction *PlotAct = nullptr;
    QToolButton *CalcAct = nullptr;
    QAction *ZoomInAct = nullptr;
    QAction *ZoomOutAct = nullptr;
    QAction *InverseAct = nullptr;
    QString m_Dir;
    QString m_Path_Current;
    // The caller's; not owned.
    MatrixTable *mt = nullptr;
    TableModel *model = nullptr;
    QTableView *m_Table = nullptr;
    QHBoxLayout *m_SelectionInfoLayout = nullptr;
    QLabel *m_SelectionInfoLabel = nullptr;
    QLabel *m_SelectionTitleLabel = nullptr;
    QLabel *m_SelectionDatatypeLabel = nullptr;
    QLabel *m_UnsavedLabel = nullptr;
    QLabel *m_FileLabel = nullptr;
    QItemSelection m_PreviousSelection;
    QItemSelection m_CurrentSelection;
    QLineEdit *m_LineEdit = nullptr;
    ScriptManager *m_ScriptManager = nullptr;
    int srmin = 0;
    int srmax = 0;
    int scmin = 0;
    int scmax = 0;
    QList<int> m_SelectedColumnsList;
    QList<int> m_SelectedRowsList;
    bool m_HasChanges = false;

public slots:
    void onOkClicked();
    void onCancelClicked();
    void createnew();
    void save();
    void saveas();
    void opentable();
    void print();
    void sortasc();
    void sortdesc();
    void sortrestore();
    void calculate();
    void plot();
    void search();
    void tableadd();
    void tableremove();
    void tableaddr();
    void tableremover();
    void tableresize();
    void changetitle();
    void changedatatype();
    void deletecolumns();
    void deleterows();
    void addcolumn();
    void addrow();
    void ZoomIn();
    void ZoomOut();
    void Invert();
    void OnSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void OnDataChanged();

private:
    QIcon *Icon(const QString &file) const;
    QAction *MakeAction(QIcon *icon, const char *text, const char *tip, void (LayerInfoWidget::*handler)());
    // The view shows the table anew; its selection is gone, and so is the stored one.
    void ResetModel();
    void ClearSelection();
    // Removes the selected columns or rows; without any it says so in a box.
    void RemoveSelected(const QList<int> &selected, const QString &none, void (MatrixTable::*remove)(int));
    // Writes the table to path; a failure is shown and changes nothing.
    void WriteTo(const QString &path);
    QString AskSaveName();
    // Shows the table's own file name.
    void UpdateFileLabel();
};
