/*
 * Drives the find and replace form through child widgets looked up by object name, with a plain
 * text editor as its target. A search moves the editor's cursor, so results are read back as
 * selection offsets, and failures or counts from the form's label. Panel ties editor, dialog and
 * form together; the tables run plain and regular-expression searches through the same steps and
 * build a new Panel for each case. The last tests cover stored settings, closing, and the variants
 * that can only find.
 */
#include "interface/widgets/finddialog.h"
#include "interface/widgets/findform.h"
#include "interface/widgets/findreplacedialog.h"
#include "interface/widgets/findreplaceform.h"

#include <memory>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString RED = "<span style=\" font-weight:600; color:#ff0000;\">";
const QString GREEN = "<span style=\" font-weight:600; color:green;\">";

// A dialog with its panel over an editor, driven through the form's widgets. A
// fresh one per case: regular-expression searches keep their own position.
struct Panel
{
    Panel()
    {
        // The form works on the editor the dialog is given, so this comes before any search.
        dialog.setTextEdit(&editor);
        form = dialog.Form();
    }
    template <typename T>
    T *W(const char *name)
    {
        T *w = form->findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The cursor starts at offset 0, so the first downward search finds the first occurrence.
    // Options are set separately and keep their state.
    void Use(const QString &text, const QString &find, const QString &replace = QString())
    {
        editor.setPlainText(text);
        editor.moveCursor(QTextCursor::Start);
        W<QLineEdit>("textToFind")->setText(find);
        W<QLineEdit>("textToReplace")->setText(replace);
    }
    QString Label() { return W<QLabel>("errorLabel")->text(); }
    // Start is never greater than end, whichever way the search went. Without a selection both
    // equal the cursor's position, so (0, 0) means nothing is selected at the top.
    QPair<int, int> Selection()
    {
        const QTextCursor c = editor.textCursor();
        return {c.selectionStart(), c.selectionEnd()};
    }
    // click() does nothing on a disabled button, so the find text has to be set before findButton
    // is used.
    void Click(const char *button) { W<QPushButton>(button)->click(); }

    // Declared before the dialog and therefore destroyed after it, so the dialog never outlives
    // the editor it was given.
    QPlainTextEdit editor;
    FindReplaceDialog dialog;
    FindReplaceForm *form = nullptr;
};

// Inherits Panel, so that tests with a single case can call its helpers directly.
class FindReplaceTest : public ::testing::Test, public Panel
{
};

} // namespace

TEST_F(FindReplaceTest, FindIsEnabledByText)
{
    auto *find = W<QPushButton>("findButton");
    EXPECT_FALSE(find->isEnabled());
    EXPECT_TRUE(Label().isEmpty());
    // Sends real key events, so the button must follow each edit: one character enables it and
    // deleting that character disables it again.
    QTest::keyClick(W<QLineEdit>("textToFind"), 'x');
    EXPECT_TRUE(find->isEnabled());
    QTest::keyClick(W<QLineEdit>("textToFind"), Qt::Key_Backspace);
    EXPECT_FALSE(find->isEnabled());
}

TEST_F(FindReplaceTest, AnInvalidExpressionShowsAtOnceAndClearsWithTheBox)
{
    // The open bracket makes this an invalid expression but ordinary plain text, so the label
    // depends on the check box alone.
    Use("text", "(ab");
    EXPECT_TRUE(Label().isEmpty()) << "not a regular expression yet";
    W<QCheckBox>("regexCheckBox")->setChecked(true);
    EXPECT_TRUE(Label().startsWith(RED)) << Label().toStdString();
    EXPECT_TRUE(Label().endsWith("</spam>"));
    W<QCheckBox>("regexCheckBox")->setChecked(false);
    EXPECT_TRUE(Label().isEmpty());
    W<QCheckBox>("regexCheckBox")->setChecked(true);
    // setText left the cursor at the end, so the key completes the text to "(ab)".
    QTest::keyClick(W<QLineEdit>("textToFind"), ')');
    EXPECT_TRUE(Label().isEmpty()) << "balanced now";
}

TEST_F(FindReplaceTest, ForwardSearchesWrapThroughNoMatchToTheTop)
{
    for (bool regex : {false, true}) {
        SCOPED_TRACE(regex);
        Panel p;
        p.W<QCheckBox>("regexCheckBox")->setChecked(regex);
        p.Use("one two one", "one");
        p.Click("findButton");
        EXPECT_EQ(p.Selection(), qMakePair(0, 3));
        p.Click("findButton");
        // "one two one" holds the word at 0 to 3 and at 8 to 11.
        EXPECT_EQ(p.Selection(), qMakePair(8, 11));
        p.Click("findButton");
        // The search does not wrap by itself. The third click fails and puts the cursor back at 0,
        // and only the click after it finds the first word again.
        EXPECT_EQ(p.Label(), RED + "no match found</spam>");
        EXPECT_EQ(p.Selection(), qMakePair(0, 0));
        EXPECT_EQ(p.editor.textCursor().position(), 0);
        p.Click("findButton");
        EXPECT_EQ(p.Selection(), qMakePair(0, 3));
        EXPECT_TRUE(p.Label().isEmpty());
    }
}

TEST_F(FindReplaceTest, UpwardsFromTheStartFindsNothing)
{
    for (bool regex : {false, true}) {
        SCOPED_TRACE(regex);
        Panel p;
        p.W<QCheckBox>("regexCheckBox")->setChecked(regex);
        p.Use("one two one", "one");
        // The cursor is at 0 with nothing before it. The search must report that and not continue
        // from the end of the text.
        p.W<QRadioButton>("upRadioButton")->setChecked(true);
        p.Click("findButton");
        EXPECT_EQ(p.Label(), RED + "no match found</spam>");
    }
}

TEST_F(FindReplaceTest, WholeWordsAndCaseInBothModes)
{
    const struct
    {
        const char *name;
        bool regex, caseSensitive, whole;
        // In "Cat catalog cat" the candidates are 0 to 3, 4 to 7 inside the longer word, and 12 to
        // 15. With whole words and case only the last one fits, so the second search fails and
        // leaves (0, 0).
        QPair<int, int> first, second;
    } cases[] = {
        {"plain, any case", false, false, false, {0, 3}, {4, 7}},
        {"plain, case", false, true, false, {4, 7}, {12, 15}},
        {"plain, whole words", false, false, true, {0, 3}, {12, 15}},
        {"regexp, any case", true, false, false, {0, 3}, {4, 7}},
        {"regexp, case", true, true, false, {4, 7}, {12, 15}},
        {"regexp, whole words and case", true, true, true, {12, 15}, {0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Panel p;
        p.W<QCheckBox>("regexCheckBox")->setChecked(c.regex);
        p.W<QCheckBox>("caseCheckBox")->setChecked(c.caseSensitive);
        p.W<QCheckBox>("wholeCheckBox")->setChecked(c.whole);
        p.Use("Cat catalog cat", "cat");
        p.form->findNext();
        EXPECT_EQ(p.Selection(), c.first);
        p.form->findNext();
        EXPECT_EQ(p.Selection(), c.second);
    }
}

TEST_F(FindReplaceTest, ReplaceWithoutSelectionOnlySearches)
{
    Use("a x a", "a", "b");
    EXPECT_FALSE(W<QPushButton>("replaceButton")->isEnabled());
    // Calls the form directly, because the button is still disabled and would ignore a click.
    form->replace();
    EXPECT_EQ(editor.toPlainText(), QString("a x a"));
    EXPECT_EQ(Selection(), qMakePair(0, 1));
    EXPECT_TRUE(W<QPushButton>("replaceButton")->isEnabled()) << "the editor's selection enables replacing";
    Click("replaceButton");
    EXPECT_EQ(editor.toPlainText(), QString("b x a"));
    // Replacing also moves on to the next match. "b" is as long as "a", so that match is still at
    // 4.
    EXPECT_EQ(Selection(), qMakePair(4, 5));
}

TEST_F(FindReplaceTest, ReplaceAllReplacesEveryOriginalOccurrenceOnce)
{
    const struct
    {
        const char *name;
        bool regex, up;
        // Inserted text must not be searched again: with "a" replaced by "aa", a search that
        // resumed inside the insertion would never run out of matches. In "aab x aab" going up,
        // replacing 7 to 9 leaves "aab x ab" with a new "ab" at 6 to 8. That one is passed over,
        // and 1 to 3 is replaced next, which gives "ab x ab" and a count of 2.
        QString text, find, replace, after;
        int count;
    } cases[] = {
        {"three downwards", false, false, "a x a x a", "a", "b", "b x b x b", 3},
        {"upwards, replacement holding the text", false, true, "a x a x a", "a", "aa", "aa x aa x aa", 3},
        {"regexp, replacement holding the text", true, false, "a x a x a", "a", "aa", "aa x aa x aa", 3},
        {"regexp upwards", true, true, "a x a x a", "a", "aa", "aa x aa x aa", 3},
        // Replacing the second "ab" makes a new one from the "a" before it and the inserted "b".
        {"upwards, a match made with the inserted text", false, true, "aab x aab", "ab", "b", "ab x ab", 2},
        {"regexp upwards, a match made with the inserted text", true, true, "aab x aab", "ab", "b", "ab x ab", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Panel p;
        p.W<QCheckBox>("regexCheckBox")->setChecked(c.regex);
        p.W<QRadioButton>(c.up ? "upRadioButton" : "downRadioButton")->setChecked(true);
        p.Use(c.text, c.find, c.replace);
        // Replace all starts at the current match: the first one, or the last when going up.
        for (int i = 0; i < (c.up ? c.count : 1); ++i) {
            p.form->findNext();
        }
        // Stops here if no match is selected to start from, before a wrong text or count could
        // hide the cause.
        ASSERT_TRUE(p.editor.textCursor().hasSelection());
        p.Click("replaceAllButton");
        EXPECT_EQ(p.editor.toPlainText(), c.after);
        EXPECT_EQ(p.Label(), GREEN + QString("Replaced %1 occurrence(s)</spam>").arg(c.count));
    }
}

TEST_F(FindReplaceTest, SettingsRoundTripAndDefaults)
{
    QTemporaryDir dir;
    QSettings settings(dir.path() + "/find.ini", QSettings::IniFormat);
    Use("", "needle", "thread");
    W<QRadioButton>("upRadioButton")->setChecked(true);
    W<QCheckBox>("caseCheckBox")->setChecked(true);
    W<QCheckBox>("regexCheckBox")->setChecked(true);
    dialog.writeSettings(settings, "panel");
    // Every key is stored under the prefix passed in, so several dialogs can share one settings
    // file.
    EXPECT_EQ(settings.value("panel/textToFind").toString(), QString("needle"));
    EXPECT_EQ(settings.value("panel/upRadio").toBool(), true);

    // A new dialog, so the values checked below can only come from the settings.
    FindReplaceDialog other;
    other.readSettings(settings, "panel");
    auto *f = other.Form();
    EXPECT_EQ(f->findChild<QLineEdit *>("textToFind")->text(), QString("needle"));
    EXPECT_EQ(f->findChild<QLineEdit *>("textToReplace")->text(), QString("thread"));
    EXPECT_TRUE(f->findChild<QRadioButton *>("upRadioButton")->isChecked());
    EXPECT_TRUE(f->findChild<QCheckBox *>("caseCheckBox")->isChecked());
    EXPECT_FALSE(f->findChild<QCheckBox *>("wholeCheckBox")->isChecked());
    EXPECT_TRUE(f->findChild<QCheckBox *>("regexCheckBox")->isChecked());

    // Nothing was stored under this prefix. The dialog still holds the texts and options set
    // above, so the checks show that missing keys reset the fields to their defaults.
    dialog.readSettings(settings, "empty group");
    EXPECT_TRUE(W<QLineEdit>("textToFind")->text().isEmpty());
    EXPECT_TRUE(W<QLineEdit>("textToReplace")->text().isEmpty());
    EXPECT_TRUE(W<QRadioButton>("downRadioButton")->isChecked());
    for (const char *box : {"caseCheckBox", "wholeCheckBox", "regexCheckBox"}) {
        EXPECT_FALSE(W<QCheckBox>(box)->isChecked()) << box;
    }
}

TEST_F(FindReplaceTest, CloseClosesTheDialog)
{
    // Shown first, as a dialog that was never shown would be invisible without Close doing
    // anything.
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QString("Find/Replace"));
    EXPECT_EQ(dialog.objectName(), QString("FindReplaceDialog"));
    EXPECT_EQ(form->objectName(), QString("findReplaceForm"));
    Click("closeButton");
    EXPECT_FALSE(dialog.isVisible());
}

TEST(FindOnly, FormAndDialogHideTheReplaceWidgets)
{
    FindForm form;
    FindDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QString("Find"));
    // The form is checked on its own and inside its dialog. The casts give both pointers one type,
    // which the braced list needs.
    for (QWidget *panel : {static_cast<QWidget *>(&form), static_cast<QWidget *>(dialog.Form())}) {
        for (const char *name : {"replaceLabel", "textToReplace", "replaceButton", "replaceAllButton"}) {
            QWidget *w = panel->findChild<QWidget *>(name);
            ASSERT_NE(w, nullptr) << name;
            // Neither window is shown, so isVisible would be false for every child. isHidden is
            // true only for children that were hidden explicitly, which is what tells the replace
            // widgets from textToFind.
            EXPECT_TRUE(w->isHidden()) << name;
        }
        EXPECT_FALSE(panel->findChild<QWidget *>("textToFind")->isHidden());
    }
}
