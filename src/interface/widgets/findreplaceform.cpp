/*
 * Searches a plain-text editor and replaces matches, reading the options from the panel's widgets
 * at each search. The find and replace slots lead to FindAndShow, which calls Search, selects the
 * match in the editor and reports failure in the label. Replacing goes through ReplaceSelection
 * first, whose returned start position becomes the limit for the next upward search. The editor's
 * selection is the state that links the steps: it marks what the next replacement overwrites.
 * setTextEdit must come before any search can take effect.
 */
#include "interface/widgets/findreplaceform.h"

#include <QDebug>
#include <QEvent>
#include <QPlainTextEdit>
#include <QRegExp>

#include "interface/widgets/ui_findreplaceform.h"

FindReplaceForm::FindReplaceForm(QWidget *parent) : QWidget(parent), ui(new Ui_FindReplaceForm)
{
    ui->setupUi(this);
    ui->errorLabel->setText("");
    // Each edit of the search text both enables or disables the find button and checks the pattern
    // again.
    connect(ui->textToFind, &QLineEdit::textChanged, this, &FindReplaceForm::textToFindChanged);
    connect(ui->textToFind, &QLineEdit::textChanged, this, &FindReplaceForm::validateRegExp);
    connect(ui->regexCheckBox, &QCheckBox::toggled, this, &FindReplaceForm::regexpSelected);
    // find is overloaded, so QOverload picks the version without an argument, which reads the
    // direction from the radio buttons.
    connect(ui->findButton, &QPushButton::clicked, this, QOverload<>::of(&FindReplaceForm::find));
    // The close button closes the parent given here, which is the dialog when FindReplaceDialog
    // builds the panel. Without a parent the button is left unconnected.
    if (parent != nullptr) {
        connect(ui->closeButton, &QPushButton::clicked, parent, &QWidget::close);
    }
    connect(ui->replaceButton, &QPushButton::clicked, this, &FindReplaceForm::replace);
    connect(ui->replaceAllButton, &QPushButton::clicked, this, &FindReplaceForm::replaceAll);
}

FindReplaceForm::~FindReplaceForm() { delete ui; }

void FindReplaceForm::hideReplaceWidgets()
{
    ui->replaceLabel->setVisible(false);
    ui->textToReplace->setVisible(false);
    ui->replaceButton->setVisible(false);
    ui->replaceAllButton->setVisible(false);
}

void FindReplaceForm::setTextEdit(QPlainTextEdit *textEdit_)
{
    textEdit = textEdit_;
    // copyAvailable reports whether the editor has a selection, so the replace buttons are enabled
    // just while there is something to replace.
    connect(textEdit, &QPlainTextEdit::copyAvailable, ui->replaceButton, &QPushButton::setEnabled);
    connect(textEdit, &QPlainTextEdit::copyAvailable, ui->replaceAllButton, &QPushButton::setEnabled);
}

void FindReplaceForm::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
    }
}

void FindReplaceForm::textToFindChanged() { ui->findButton->setEnabled(ui->textToFind->text().size() > 0); }

// Switching the option off passes an empty string, which clears any pattern error left in the
// label.
void FindReplaceForm::regexpSelected(bool sel) { validateRegExp(sel ? ui->textToFind->text() : QString()); }

void FindReplaceForm::validateRegExp(const QString &text)
{
    // Plain text needs no syntax check, and an empty field is not reported as an error.
    if (!ui->regexCheckBox->isChecked() || text.size() == 0) {
        ui->errorLabel->setText("");
        return;
    }
    const QRegExp reg(text, ui->caseCheckBox->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive);
    showError(reg.isValid() ? QString() : reg.errorString());
}

void FindReplaceForm::showError(const QString &error)
{
    if (error.isEmpty()) {
        ui->errorLabel->setText("");
    } else {
        ui->errorLabel->setText("<span style=\" font-weight:600; color:#ff0000;\">" + error + "</spam>");
    }
}

void FindReplaceForm::showMessage(const QString &message)
{
    if (message.isEmpty()) {
        ui->errorLabel->setText("");
    } else {
        ui->errorLabel->setText("<span style=\" font-weight:600; color:green;\">" + message + "</spam>");
    }
}

bool FindReplaceForm::Down() const { return ui->downRadioButton->isChecked(); }

void FindReplaceForm::find() { find(Down()); }

void FindReplaceForm::find(bool down)
{
    if (textEdit == nullptr) {
        return;
    }
    // A limit of -1 accepts a match wherever it ends, since nothing has just been inserted.
    FindAndShow(down, -1);
}

// Works on a copy of the cursor and changes neither the editor nor textCursor. When the cursor has
// a selection, Qt starts after it going down and before it going up, so repeated searches move on
// instead of finding the same match.
QTextCursor FindReplaceForm::Search(QTextCursor from, bool down, int limit) const
{
    QTextDocument::FindFlags flags;
    if (!down) {
        flags |= QTextDocument::FindBackward;
    }
    if (ui->caseCheckBox->isChecked()) {
        flags |= QTextDocument::FindCaseSensitively;
    }
    if (ui->wholeCheckBox->isChecked()) {
        flags |= QTextDocument::FindWholeWords;
    }
    const QString toSearch = ui->textToFind->text();
    const bool regex = ui->regexCheckBox->isChecked();
    const QRegExp reg(toSearch, ui->caseCheckBox->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive);
    QTextDocument *doc = textEdit->document();
    for (;;) {
        const QTextCursor found = regex ? doc->find(reg, from, flags) : doc->find(toSearch, from, flags);
        // The limit matters going up, where a match may start before the cursor and run past it.
        // Replacing the last two letters of "aab", found as "ab", with "b" gives "ab" and limit 1.
        // The new "ab" ends at 2, so it is passed over.
        if (found.isNull() || down || limit < 0 || found.selectionEnd() <= limit) {
            return found;
        }
        // A match reaching into the text just inserted was not there before: look further up.
        from = found;
        // Collapsing to the start of the refused match makes the next pass look for an earlier
        // one, so the loop ends.
        from.setPosition(found.selectionStart());
    }
}

bool FindReplaceForm::FindAndShow(bool down, int limit)
{
    bool result = false;
    if (ui->regexCheckBox->isChecked()) {
        qDebug() << "searching for regexp: " << ui->textToFind->text();
        // The result goes into textCursor, from which the next expression search continues. A null
        // cursor, as before the first search, makes Qt start at the top of the document.
        textCursor = Search(textCursor, down, limit);
        result = !textCursor.isNull();
        if (result) {
            textEdit->setTextCursor(textCursor);
        }
    } else {
        qDebug() << "searching for: " << ui->textToFind->text();
        const QTextCursor found = Search(textEdit->textCursor(), down, limit);
        result = !found.isNull();
        if (result) {
            textEdit->setTextCursor(found);
        }
    }
    if (result) {
        showError("");
    } else {
        showError(tr("no match found"));
        // The next forward search starts at the top.
        textCursor = QTextCursor(textEdit->document());
        // Moving to the top also drops the selection, and that is what ends the loop in
        // replaceAll.
        textEdit->setTextCursor(textCursor);
    }
    return result;
}

// Needs a non-null textEdit, which both callers check first. The start is read before inserting,
// because insertText removes the selection and leaves the cursor behind the new text.
int FindReplaceForm::ReplaceSelection(bool down)
{
    QTextCursor cursor = textEdit->textCursor();
    const int start = cursor.selectionStart();
    cursor.insertText(ui->textToReplace->text());
    QTextCursor next(textEdit->document());
    // With "cat" at 4 replaced by "tiger", a downward search goes on from 9 and an upward one from
    // 4. Either way the inserted text is not searched again from its beginning.
    next.setPosition(down ? cursor.position() : start);
    textEdit->setTextCursor(next);
    // Expression searches start from textCursor, so it has to follow the replacement too.
    if (ui->regexCheckBox->isChecked()) {
        textCursor = next;
    }
    return start;
}

void FindReplaceForm::replace()
{
    if (textEdit == nullptr) {
        return;
    }
    // With nothing selected the first press just finds; the next one replaces that match and moves
    // to the following one.
    if (!textEdit->textCursor().hasSelection()) {
        find();
        return;
    }
    const bool down = Down();
    FindAndShow(down, ReplaceSelection(down));
}

void FindReplaceForm::replaceAll()
{
    if (textEdit == nullptr) {
        return;
    }
    const bool down = Down();
    int count = 0;
    // Begins with the present selection and runs in one direction without wrapping. Each pass
    // replaces the selection and selects the next match; with no selection at the start the count
    // stays 0.
    while (textEdit->textCursor().hasSelection()) {
        FindAndShow(down, ReplaceSelection(down));
        ++count;
    }
    // Must come after the loop: the last, failed search wrote "no match found" into the same
    // label.
    showMessage(tr("Replaced %1 occurrence(s)").arg(count));
}

void FindReplaceForm::writeSettings(QSettings &settings, const QString &prefix)
{
    settings.beginGroup(prefix);
    settings.setValue("textToFind", ui->textToFind->text());
    settings.setValue("textToReplace", ui->textToReplace->text());
    settings.setValue("downRadio", ui->downRadioButton->isChecked());
    settings.setValue("upRadio", ui->upRadioButton->isChecked());
    settings.setValue("caseCheck", ui->caseCheckBox->isChecked());
    settings.setValue("wholeCheck", ui->wholeCheckBox->isChecked());
    settings.setValue("regexpCheck", ui->regexCheckBox->isChecked());
    settings.endGroup();
}

// The keys must match those in writeSettings; a missing key falls back to empty text, downward
// direction and options off.
void FindReplaceForm::readSettings(QSettings &settings, const QString &prefix)
{
    settings.beginGroup(prefix);
    ui->textToFind->setText(settings.value("textToFind", "").toString());
    ui->textToReplace->setText(settings.value("textToReplace", "").toString());
    ui->downRadioButton->setChecked(settings.value("downRadio", true).toBool());
    ui->upRadioButton->setChecked(settings.value("upRadio", false).toBool());
    ui->caseCheckBox->setChecked(settings.value("caseCheck", false).toBool());
    ui->wholeCheckBox->setChecked(settings.value("wholeCheck", false).toBool());
    // Comes after the text and case option, so the check that a change of this box triggers sees
    // the restored values.
    ui->regexCheckBox->setChecked(settings.value("regexpCheck", false).toBool());
    settings.endGroup();
}
