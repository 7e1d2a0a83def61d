#include "interface/widgets/layerinfowidget.h"

#include <QDialogButtonBox>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

#include "io/table/matrixtable.h"

LayerInfoWidget::LayerInfoWidget(MatrixTable *tbl, bool can_edit, bool can_save, bool can_script,
                                 bool has_types_columns, bool has_type_horizontal, bool is_dialog,
                                 bool can_change_columns, bool can_change_rows, QWidget *parent)
    : QDialog(parent)
{
    (void)can_edit;
    (void)can_save;
    (void)can_script;
    (void)has_types_columns;
    (void)has_type_horizontal;
    (void)is_dialog;
    (void)can_change_columns;
    (void)can_change_rows;

    m_Table = tbl != nullptr ? tbl->Copy() : new MatrixTable();
    setModal(true);

    const int rows = m_Table->GetNumberOfRows();
    const int cols = m_Table->GetNumberOfCols();
    m_View = new QTableWidget(rows, cols, this);
    QStringList columnTitles;
    for (int c = 0; c < cols; ++c) {
        columnTitles << m_Table->GetColumnTitleQ(c);
    }
    QStringList rowTitles;
    for (int r = 0; r < rows; ++r) {
        rowTitles << m_Table->GetRowTitleQ(r);
    }
    m_View->setHorizontalHeaderLabels(columnTitles);
    m_View->setVerticalHeaderLabels(rowTitles);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            m_View->setItem(r, c, new QTableWidgetItem(m_Table->GetValueStringQ(r, c)));
        }
    }
    connect(m_View, &QTableWidget::itemChanged, this, &LayerInfoWidget::OnItemChanged);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_View);
    layout->addWidget(buttons);
}

LayerInfoWidget::~LayerInfoWidget() { delete m_Table; }

void LayerInfoWidget::OnItemChanged(QTableWidgetItem *item)
{
    m_Table->SetValue(item->row(), item->column(), item->text());
}
