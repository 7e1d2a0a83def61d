/*
 * Declares a dialog and the small struct of widget pointers it is built from. The dialog owns the
 * struct, while Qt's parent links own the widgets in it. Searching, replacing and the stored
 * settings all live in the panel.
 */
#pragma once

#include <QDialog>
#include <QSettings>

class FindReplaceForm;
class QGridLayout;
class QPlainTextEdit;

// The dialog's form: a grid holding one find and replace panel.
class Ui_FindReplaceDialog
{
public:
    QGridLayout *gridLayout;
    FindReplaceForm *findReplaceForm;

    void setupUi(QDialog *FindReplaceDialog);
    void retranslateUi(QDialog *FindReplaceDialog);
};

// A dialog around one find and replace panel, titled "Find/Replace".
class FindReplaceDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FindReplaceDialog(QWidget *parent = nullptr);
    ~FindReplaceDialog() override;
    // The destructor deletes ui, so a copy sharing the pointer would delete it twice.
    FindReplaceDialog(const FindReplaceDialog &) = delete;
    FindReplaceDialog &operator=(const FindReplaceDialog &) = delete;

    void setTextEdit(QPlainTextEdit *textEdit);
    virtual void writeSettings(QSettings &settings, const QString &prefix = "FindReplaceDialog");
    virtual void readSettings(QSettings &settings, const QString &prefix = "FindReplaceDialog");

    FindReplaceForm *Form() const { return ui->findReplaceForm; }

public slots:
    void findNext();
    void findPrev();

protected:
    void changeEvent(QEvent *e) override;

    // Protected so that a subclass can adjust the panel, as FindDialog does to hide the replace
    // widgets.
    Ui_FindReplaceDialog *ui;
};
