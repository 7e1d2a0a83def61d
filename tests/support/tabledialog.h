#pragma once

#include "interface/widgets/layerinfowidget.h"
#include "support/modaldialog.h"

#include <QAbstractItemModel>
#include <QStringList>
#include <QTableView>

namespace krztest {

// Answers the next table dialog (the manager's modal LayerInfoWidget): types
// `values` into `column` from `firstRow` down, then OK, or Cancel.
inline std::shared_ptr<bool> AnswerTableDialog(int column, int firstRow, QStringList values, bool accept,
                                               int ms = 20000)
{
    return WhenModal<LayerInfoWidget>(
        [column, firstRow, values, accept](LayerInfoWidget *d) {
            QAbstractItemModel *cells = d->m_Table->model();
            for (int i = 0; i < values.size(); i++) {
                cells->setData(cells->index(firstRow + i, column), values.at(i));
            }
            if (accept) {
                d->accept();
            } else {
                d->reject();
            }
        },
        std::make_shared<bool>(false), ms);
}

} // namespace krztest
