#pragma once

#include <QDialog>

class MatrixTable;
class QTableWidget;
class QTableWidgetItem;

// The table dialog: a modal view of a table with OK and Cancel, whose cells
// can be edited. It works on its own copy; exec() gives 1 when accepted, and
// GetTable() the table as the dialog left it (cells, type flags, types and
// titles). The flags are kept for the full editor; this view consults none.
class LayerInfoWidget : public QDialog
{
public:
    LayerInfoWidget(MatrixTable *tbl, bool can_edit, bool can_save, bool can_script,
                    bool has_types_columns, bool has_type_horizontal, bool is_dialog,
                    bool can_change_columns, bool can_change_rows, QWidget *parent = nullptr);
    ~LayerInfoWidget() override;
    LayerInfoWidget(const LayerInfoWidget &) = delete;
    LayerInfoWidget &operator=(const LayerInfoWidget &) = delete;

    // Owned by the dialog.
    MatrixTable *GetTable() const { return m_Table; }
    QTableWidget *TableView() const { return m_View; }

private:
    void OnItemChanged(QTableWidgetItem *item);

    MatrixTable *m_Table = nullptr;
    QTableWidget *m_View = nullptr;
};
