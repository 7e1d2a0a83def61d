/*
 * Builds a dialog holding one find and replace panel and passes every search and settings call
 * straight to it. The constructor builds the widgets through setupUi, so the panel exists before a
 * caller can reach the forwarding methods. The editor to search comes later through setTextEdit;
 * until then a search returns without doing anything.
 */
#include "interface/widgets/findreplacedialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>

#include "interface/widgets/findreplaceform.h"

void Ui_FindReplaceDialog::setupUi(QDialog *FindReplaceDialog)
{
    if (FindReplaceDialog->objectName().isEmpty()) {
        FindReplaceDialog->setObjectName(QString::fromUtf8("FindReplaceDialog"));
    }
    FindReplaceDialog->resize(342, 140);
    gridLayout = new QGridLayout(FindReplaceDialog);
    gridLayout->setObjectName(QString::fromUtf8("gridLayout"));
    findReplaceForm = new FindReplaceForm(FindReplaceDialog);
    findReplaceForm->setObjectName(QString::fromUtf8("findReplaceForm"));
    gridLayout->addWidget(findReplaceForm, 0, 0, 1, 1);
    retranslateUi(FindReplaceDialog);
    // Runs last because it looks children up by object name, so the names must be set already.
    QMetaObject::connectSlotsByName(FindReplaceDialog);
}

void Ui_FindReplaceDialog::retranslateUi(QDialog *FindReplaceDialog)
{
    FindReplaceDialog->setWindowTitle(QCoreApplication::translate("FindReplaceDialog", "Find/Replace", nullptr));
}

FindReplaceDialog::FindReplaceDialog(QWidget *parent) : QDialog(parent), ui(new Ui_FindReplaceDialog)
{
    ui->setupUi(this);
}

// Frees just the struct of pointers; the layout and panel are children of the dialog and go with
// it.
FindReplaceDialog::~FindReplaceDialog() { delete ui; }

void FindReplaceDialog::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::LanguageChange) {
        // The panel receives its own LanguageChange event, so this renews the title alone.
        ui->retranslateUi(this);
    }
}

void FindReplaceDialog::setTextEdit(QPlainTextEdit *textEdit) { ui->findReplaceForm->setTextEdit(textEdit); }

void FindReplaceDialog::writeSettings(QSettings &settings, const QString &prefix)
{
    ui->findReplaceForm->writeSettings(settings, prefix);
}

void FindReplaceDialog::readSettings(QSettings &settings, const QString &prefix)
{
    ui->findReplaceForm->readSettings(settings, prefix);
}

void FindReplaceDialog::findNext() { ui->findReplaceForm->findNext(); }

void FindReplaceDialog::findPrev() { ui->findReplaceForm->findPrev(); }
