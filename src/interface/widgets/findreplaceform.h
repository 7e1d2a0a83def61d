#pragma once

#include <QSettings>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

class QPlainTextEdit;
class Ui_FindReplaceForm;

// The find and replace panel of a plain-text editor. Plain searches start at the
// editor's cursor, regular-expression searches at the panel's own textCursor.
// After a replacement the next search starts past the inserted text in the
// direction of travel, so every occurrence present before is replaced once and
// Replace all always ends.
class FindReplaceForm : public QWidget
{
    Q_OBJECT

public:
    explicit FindReplaceForm(QWidget *parent = nullptr);
    ~FindReplaceForm() override;
    FindReplaceForm(const FindReplaceForm &) = delete;
    FindReplaceForm &operator=(const FindReplaceForm &) = delete;

    // Not owned; the panel must not outlive it.
    void setTextEdit(QPlainTextEdit *textEdit);
    void hideReplaceWidgets();

    // The seven keys under the group `prefix`.
    virtual void writeSettings(QSettings &settings, const QString &prefix = "FindReplaceDialog");
    virtual void readSettings(QSettings &settings, const QString &prefix = "FindReplaceDialog");

public slots:
    void find(bool down);
    void find();
    void findNext() { find(true); }
    void findPrev() { find(false); }
    void replace();
    void replaceAll();

protected slots:
    void textToFindChanged();
    void validateRegExp(const QString &text);
    void regexpSelected(bool sel);

protected:
    void changeEvent(QEvent *e) override;
    void showError(const QString &error);
    void showMessage(const QString &message);

    Ui_FindReplaceForm *ui;
    QTextCursor textCursor;
    QPlainTextEdit *textEdit = nullptr;

private:
    bool Down() const;
    // The next match from `from`; upwards, with `limit` >= 0, only a match that ends
    // at or before `limit`. A null cursor when there is none.
    QTextCursor Search(QTextCursor from, bool down, int limit) const;
    // Searches, selects and reports as find(down) does.
    bool FindAndShow(bool down, int limit);
    // Replaces the editor's selection and puts the search position past the
    // inserted text in the direction of travel; returns where the selection began.
    int ReplaceSelection(bool down);
};
