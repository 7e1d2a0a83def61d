#pragma once

#include <QCoreApplication>

#include "interface/widgets/findreplacedialog.h"
#include "interface/widgets/findreplaceform.h"

// The find and replace dialog without replace widgets, titled "Find".
class FindDialog : public FindReplaceDialog
{
    Q_OBJECT

public:
    explicit FindDialog(QWidget *parent = nullptr) : FindReplaceDialog(parent)
    {
        ui->findReplaceForm->hideReplaceWidgets();
        setWindowTitle(QCoreApplication::translate("FindDialog", "Find", nullptr));
    }
};
