/*
 * Drives a code editor widget with real key and mouse events and checks the text, cursor, marks,
 * popup and messages that follow, then checks a syntax highlighter through the formats it leaves
 * in a document. The editor tests share a fixture that puts one visible editor on screen; a test
 * sets text and cursor, sends keys and reads the result back. Completion is compared with the
 * function list of the script engine itself, and file handling works in temporary folders. The
 * missing-font test is the exception: it starts a copy of its own executable and judges it by the
 * exit code. The highlighter tests need no engine, just a plain text view and its document.
 */
#include "interface/scripting/codeeditor.h"
#include "interface/scripting/krzsyntaxhighlighter.h"
#include "interface/scripting/scriptcompleter.h"
#include "interface/scripting/scripttool.h"
#include "interface/widgets/findreplacedialog.h"
#include "scripting/scriptengine.h"
#include "support/modaldialog.h"
#include "support/scripttools.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using krztest::ScriptToolTest;

namespace {

class CodeEditorTest : public ScriptToolTest
{
protected:
    // Key focus, popups and cursor rectangles depend on a window that is really on screen, so the
    // constructor does not return before the editor is exposed or the wait has timed out.
    CodeEditorTest() : editor(nullptr, Manager())
    {
        editor.resize(600, 400);
        editor.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&editor));
    }

    // The cursor is placed after the text because setPlainText resets it. Positions count from 0
    // with each line break as one character, and position must not exceed the length of text.
    void SetTextAt(const QString &text, int position)
    {
        editor.setPlainText(text);
        QTextCursor c = editor.textCursor();
        c.setPosition(position);
        editor.setTextCursor(c);
    }

    CodeEditor editor;
};

// The format a highlighted document gives the character at position.
QTextCharFormat FormatAt(QTextDocument *doc, int position)
{
    // A syntax highlighter stores its formats in the layout of the block and leaves the document's
    // own character formats alone, so they have to be read from the layout.
    const QTextBlock block = doc->findBlock(position);
    // Format ranges count from the start of their block, so a document position has to be made
    // relative first.
    const int offset = position - block.position();
    for (const QTextLayout::FormatRange &r : block.layout()->formats()) {
        // The end is exclusive: a range with start 2 and length 3 covers offsets 2, 3 and 4.
        if (offset >= r.start && offset < r.start + r.length) {
            return r.format;
        }
    }
    // Uncovered text gives a plain default format, so a missing highlight shows up as a wrong
    // colour in the caller's comparison.
    return QTextCharFormat();
}

} // namespace

// The margin is expected to be 3 pixels plus the width of one '9' per digit of the block count.
// The cases sit on both sides of 9/10 and 99/100, where a digit is added.
TEST_F(CodeEditorTest, MarginHasOneDigitPerDecimalPlaceOfTheBlockCount)
{
    const int nine = editor.fontMetrics().horizontalAdvance(QLatin1Char('9'));
    struct Case
    {
        int blocks;
        int digits;
    };
    for (const Case &c : {Case{1, 1}, Case{9, 1}, Case{10, 2}, Case{99, 2}, Case{100, 3}}) {
        // An empty document already has one block, so n blocks take n - 1 line breaks: 9 breaks
        // give 10 blocks and a width of 3 + 2 * nine.
        editor.setPlainText(QString(c.blocks - 1, '\n'));
        ASSERT_EQ(editor.blockCount(), c.blocks);
        EXPECT_EQ(editor.lineNumberAreaWidth(), 3 + c.digits * nine) << c.blocks << " blocks";
    }
}

// The marker is found by its colour: the margin is drawn into an image, and each pixel row with
// yellow in it must lie within the first text line.
TEST_F(CodeEditorTest, RunLineMarkerIsDrawnInItsOwnRowOnly)
{
    editor.setPlainText("a\nb\nc\nd\n");
    const int h = editor.fontMetrics().height();
    auto yellowRows = [&] {
        const QImage img = editor.LineNumberWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QList<int> rows;
        for (int y = 0; y < img.height(); y++) {
            for (int x = 0; x < img.width(); x++) {
                const QColor c = img.pixelColor(x, y);
                // Thresholds accept a range of strong yellows instead of one exact value. One hit
                // is enough for a row, so the scan moves on to the next y.
                if (c.red() > 200 && c.green() > 200 && c.blue() < 80) {
                    rows << y;
                    break;
                }
            }
        }
        return rows;
    };
    // Run lines count from 1, unlike block numbers, so 1 marks the first block.
    editor.SetHighlightCurrentRunLine(1);
    const QTextBlock first = editor.document()->firstBlock();
    // cursorRect gives viewport coordinates; comparing them with image rows relies on margin and
    // text area starting at the same height.
    const int top = editor.cursorRect(QTextCursor(first)).top();
    const int next = editor.cursorRect(QTextCursor(first.next())).top();
    const QList<int> rows = yellowRows();
    ASSERT_FALSE(rows.isEmpty());
    for (int y : rows) {
        // The lower limit is the top of the next line or one font height below the top, whichever
        // is further down, so a font taller than the line spacing does not fail the test.
        EXPECT_GE(y, top);
        EXPECT_LT(y, qMax(next, top + h)) << "marker outside line 1";
    }
    // -1 stands for no run line, and the yellow must then be gone altogether.
    editor.SetHighlightCurrentRunLine(-1);
    EXPECT_TRUE(yellowRows().isEmpty());
}

// Each case loads a text, sends its keys and compares both text and cursor, since an automatic
// insertion can give the right text and still leave the cursor in the wrong place.
TEST_F(CodeEditorTest, TypingClosesPairsIndentsAndTabs)
{
    struct Case
    {
        const char *name;
        QString text;
        int cursor;
        std::function<void(QWidget *)> keys;
        QString expected;
        int expectedCursor;
    };
    // The inner lambda keeps just the pointer, which is fine for string literals because they live
    // as long as the program.
    auto type = [](const char *s) { return [s](QWidget *w) { QTest::keyClicks(w, s); }; };
    auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        return [k, m](QWidget *w) { QTest::keyClick(w, k, m); };
    };
    // For "enter between braces" the cursor starts at 5, behind the opening brace. The line break
    // takes it to 6 and eight blanks, the old four plus one level, to 14; the closing brace moves
    // to a line of its own with the old four.
    const std::vector<Case> cases = {
        {"open bracket pairs", "", 0, type("("), "()", 1},
        {"close steps over", "()", 1, type(")"), "()", 2},
        {"close without partner is typed", "(", 1, type("]"), "(]", 2},
        {"quote always pairs", "\"", 0, type("\""), "\"\"\"", 1},
        {"enter between braces", "    {}", 5, key(Qt::Key_Return), "    {\n        \n    }", 14},
        {"enter keeps indentation", "  x", 3, key(Qt::Key_Return), "  x\n  ", 6},
        {"tab is four blanks", "x", 0, key(Qt::Key_Tab), "    x", 4},
        {"backtab removes four", "      x", 7, key(Qt::Key_Backtab, Qt::ShiftModifier), "  x", 3},
        {"backtab removes what there is", "  x", 3, key(Qt::Key_Backtab, Qt::ShiftModifier), "x", 1},
        {"backtab removes one tab stop of tabs", "\t\tx", 3, key(Qt::Key_Backtab, Qt::ShiftModifier), "\tx", 2},
    };
    for (const Case &c : cases) {
        SetTextAt(c.text, c.cursor);
        c.keys(&editor);
        EXPECT_EQ(editor.toPlainText(), c.expected) << c.name;
        EXPECT_EQ(editor.textCursor().position(), c.expectedCursor) << c.name;
    }
}

// A bracket counts when the cursor stands directly before or after it, and both ends of the pair
// must be marked.
TEST_F(CodeEditorTest, BracketPairAtTheCursorIsHighlighted)
{
    struct Case
    {
        const char *name;
        QString text;
        int cursor;
        QList<int> marked;
    };
    // In " (a(b))" the brackets are at 1, 3, 5 and 6. Cursor 6 touches the one at 5 and the one at
    // 6, and the one before the cursor wins, giving 3 and 5. In "{[x]}" cursor 1 lies between two
    // opening brackets, and there the one after it wins, giving 1 and 3.
    const std::vector<Case> cases = {
        {"before an opening bracket", " (a(b))", 1, {1, 6}},
        {"after a closing bracket", " (a(b))", 6, {3, 5}},
        {"inner pair", "{[x]}", 1, {1, 3}},
        {"quotes are never matched", "\"a\"", 3, {}},
        {"no bracket", "abc", 1, {}},
    };
    for (const Case &c : cases) {
        SetTextAt(c.text, c.cursor);
        editor.updateExtraSelection();
        QList<int> marked;
        for (const QTextEdit::ExtraSelection &s : editor.extraSelections()) {
            // Other extra selections may be present, so just the yellow ones that really select
            // text are taken as bracket marks.
            if (s.format.background().color() == QColor(Qt::yellow) && s.cursor.hasSelection()) {
                marked << s.cursor.selectionStart();
                EXPECT_EQ(s.cursor.selectionEnd() - s.cursor.selectionStart(), 1) << c.name;
            }
        }
        // The order in which the two ends are added does not matter to the test.
        std::sort(marked.begin(), marked.end());
        EXPECT_EQ(marked, c.marked) << c.name;
    }
}

// Counterpart of the missing-font test: with the font file in place the editor takes this family,
// without it the family must differ.
TEST_F(CodeEditorTest, UsesTheStagedMonospaceFont)
{
    EXPECT_EQ(editor.font().family(), QString("DejaVu Sans Mono"));
}

// The dialog exists, hidden, before the shortcut is first used. It must not be modal, so that the
// editor stays usable beside it, and the shortcut must not type an "f" into the text.
TEST_F(CodeEditorTest, CtrlFShowsTheFindDialogOnThisEditor)
{
    FindReplaceDialog *find = editor.GetFindReplaceDialog();
    ASSERT_NE(find, nullptr);
    EXPECT_FALSE(find->isVisible());
    editor.setPlainText("abc");
    QTest::keyClick(&editor, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(find->isVisible());
    EXPECT_FALSE(find->isModal());
    EXPECT_EQ(find->windowTitle(), QString("Find/Replace"));
    EXPECT_EQ(editor.toPlainText(), QString("abc"));
}

// Run in a copy of this executable in a folder without fonts.
TEST(CodeEditorFont, MissingFontIsLoggedWhenRunAlone)
{
    // The same test body runs in two processes. The parent does not have this variable and goes on
    // to start the copy; the child has it, makes the real checks here and returns before it could
    // start a further process.
    if (qEnvironmentVariableIsSet("KRZ_EDITOR_FONT_CHILD")) {
        krztest::EnsureLog();
        CodeEditor editor(nullptr, nullptr);
        // The font is looked for beside the executable, which is why running a copy from an
        // otherwise empty folder is enough to make it missing.
        const QString path = QCoreApplication::applicationDirPath() + "/fonts/dejavu/DejaVuSansMono.ttf";
        EXPECT_TRUE(krztest::HasMessage(GetMessages(), "Could not find font " + path, 3));
        EXPECT_NE(editor.font().family(), QString("DejaVu Sans Mono"));
        return;
    }
    QTemporaryDir dir;
    const QString copy = dir.path() + "/editor_test";
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    // Adds the owner's execute right to whatever rights the copy has, as it could not be started
    // without it.
    QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOwner);
    QProcess child;
    // The child starts from the full parent environment, so display and library settings carry
    // over and one variable is added.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KRZ_EDITOR_FONT_CHILD", "1");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter keeps the child to this one test instead of the whole suite.
    child.start(copy, {"--gtest_filter=CodeEditorFont.MissingFontIsLoggedWhenRunAlone"});
    ASSERT_TRUE(child.waitForFinished(60000));
    // A test executable returns 0 when its tests pass, so a failed expectation in the child
    // surfaces here, with its merged output as the explanation.
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
}

// The expected names come from the engine, so newly registered functions do not break the test.
// The two assertions on known names keep it from passing on an empty list.
TEST_F(CodeEditorTest, ThreeLettersOpenThePopupWithEveryMatchingFunctionAndItsDescription)
{
    KRZScriptCompleter *c = editor.completer();
    ASSERT_NE(c, nullptr);
    QStringList expected;
    QMap<QString, QString> descriptionOf;
    for (const ScriptFunctionInfo &info : Manager()->m_Engine->GetGlobalFunctionList()) {
        const QString name = QString::fromUtf8(info.Function->GetName());
        if (name.startsWith("Loa", Qt::CaseInsensitive)) {
            expected << name;
            // Overloads share a name, so the map has to keep several descriptions per key instead
            // of replacing the earlier one.
            descriptionOf.insertMulti(name, info.Description);
        }
    }
    ASSERT_TRUE(expected.contains("LoadTable"));
    ASSERT_TRUE(expected.contains("LoadMap"));

    editor.setFocus();
    QTest::keyClicks(&editor, "Loa");
    ASSERT_TRUE(c->popup()->isVisible());
    QStringList rows;
    for (int r = 0; r < c->completionModel()->rowCount(); r++) {
        rows << c->completionModel()->index(r, 0).data().toString();
    }
    std::sort(rows.begin(), rows.end());
    std::sort(expected.begin(), expected.end());
    // Both lists are sorted with duplicates kept, so an overloaded function must appear as often
    // as it is registered.
    EXPECT_EQ(rows, expected);

    const QStringList &descriptions = c->PopupView()->descriptions;
    ASSERT_EQ(descriptions.size(), c->completionModel()->rowCount());
    for (int r = 0; r < descriptions.size(); r++) {
        // The name is read from the model again because rows has been sorted and no longer follows
        // the popup's order, while descriptions runs parallel to the model.
        const QString name = c->completionModel()->index(r, 0).data().toString();
        const QString &d = descriptions.at(r);
        EXPECT_TRUE(d.contains(" " + name + "(")) << d.toStdString();
        const QStringList texts = descriptionOf.values(name);
        // A row's name does not tell which overload it stands for, so the description of any
        // overload with that name is accepted after the signature and a blank line.
        const bool described = std::any_of(texts.begin(), texts.end(), [&](const QString &t) {
            return d.endsWith(")\n\n" + t);
        });
        EXPECT_TRUE(described) << d.toStdString();
    }
    const int loadMap = rows.indexOf("LoadMap");
    ASSERT_GE(loadMap, 0);
    bool signature = false;
    for (const QString &d : descriptions) {
        signature = signature || d.startsWith("Map LoadMap(string");
    }
    EXPECT_TRUE(signature);
}

// Two letters are below the length that opens the popup by itself, so it must stay closed until
// Ctrl+E asks for it.
TEST_F(CodeEditorTest, TwoLettersNeedTheShortcutAndEnterCompletes)
{
    KRZScriptCompleter *c = editor.completer();
    editor.setFocus();
    QTest::keyClicks(&editor, "Lo");
    EXPECT_FALSE(c->popup()->isVisible());
    QTest::keyClick(&editor, Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(c->popup()->isVisible());
    // Read before Return is pressed, because the popup's current row is what Return will insert.
    const QString first = c->popup()->currentIndex().data().toString();
    ASSERT_TRUE(first.startsWith("Lo", Qt::CaseInsensitive));
    QTest::keyClick(c->popup(), Qt::Key_Return);
    // The text must be the whole entry and nothing else: the typed "Lo" becomes part of it and is
    // not left in front of it.
    EXPECT_EQ(editor.toPlainText(), first);
}

// After "Loa", Loads.map should be offered. Lox.map fails on the prefix, while Loads.txt has the
// prefix but the wrong suffix.
TEST_F(CodeEditorTest, DataFilesOfTheHomeFolderAreOfferedWithTheirPath)
{
    QTemporaryDir dir;
    for (const char *name : {"Loads.map", "Lox.map", "Loads.txt"}) {
        QFile f(dir.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    editor.SetHomeDir(dir.path());
    editor.setFocus();
    QTest::keyClicks(&editor, "Loa");
    KRZScriptCompleter *c = editor.completer();
    const QStringList &descriptions = c->PopupView()->descriptions;
    int found = -1;
    for (int r = 0; r < c->completionModel()->rowCount(); r++) {
        const QString row = c->completionModel()->index(r, 0).data().toString();
        EXPECT_NE(row, QString("Lox.map"));
        EXPECT_NE(row, QString("Loads.txt"));
        if (row == "Loads.map") {
            found = r;
        }
    }
    ASSERT_GE(found, 0);
    // value() gives an empty string for an index past the end, so a description list that is too
    // short fails the comparison instead of stopping the program.
    EXPECT_EQ(descriptions.value(found), dir.path() + "/Loads.map");

    editor.SetHomeDir(QString());
    // The text is now "Load", which Loads.map would still match, so its absence can be put down to
    // the cleared folder.
    QTest::keyClick(&editor, Qt::Key_D);
    for (int r = 0; r < c->completionModel()->rowCount(); r++) {
        EXPECT_FALSE(c->completionModel()->index(r, 0).data().toString().endsWith(".map"));
    }
}

TEST_F(CodeEditorTest, HoveringShowsTheDescriptionAndLeavingHidesIt)
{
    editor.setFocus();
    QTest::keyClicks(&editor, "Loa");
    KRZScriptCompleterPopupView *view = editor.completer()->PopupView();
    ASSERT_TRUE(view->isVisible());
    // Hidden first, so that it can be visible below only because of the mouse move.
    view->popup->hide();
    // visualRect is relative to the viewport, so the events are sent there and not to the view
    // itself.
    const QRect r = view->visualRect(view->model()->index(1, 0));
    QMouseEvent move(QEvent::MouseMove, r.center(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    EXPECT_TRUE(view->popup->isVisible());
    EXPECT_EQ(view->popupLabel->text(), view->descriptions.value(1));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view->viewport(), &leave);
    EXPECT_FALSE(view->popup->isVisible());
}

// Covers a load and save round trip, a cancelled open and a failed write. The edited flag may be
// cleared only when the text really matches the disk.
TEST_F(CodeEditorTest, FilesSaveBackUnchangedAndFailuresKeepTheFlag)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/a.script";
    // Holds two-byte UTF-8 characters and a final line break, so a wrong encoding or a trimmed end
    // would change the bytes.
    const QByteArray bytes = "void main()\n{\n  // \xc3\xa9t\xc3\xa9\n}\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    editor.SetFile(path);
    EXPECT_EQ(editor.GetFileName(), QString("a.script"));
    EXPECT_FALSE(editor.HasBeenEditedSinceSave());
    EXPECT_TRUE(editor.toPlainText().contains(QString::fromUtf8("\xc3\xa9")));
    // With the original gone, the bytes read back can come only from SaveFile.
    QFile::remove(path);
    editor.SaveFile(false);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);

    // A cancelled open changes nothing.
    editor.setPlainText("kept");
    // The answer is set up before LoadFile because the dialog blocks until it is closed; the empty
    // name plays the part of a cancel.
    auto seen = krztest::AnswerFileDialog(QString());
    editor.LoadFile(dir.path());
    EXPECT_TRUE(*seen);
    EXPECT_EQ(editor.toPlainText(), QString("kept"));
    EXPECT_EQ(editor.GetFile(), path);
    EXPECT_EQ(editor.GetFileName(), QString("a.script"));
    EXPECT_TRUE(editor.HasBeenEditedSinceSave());

    // A folder cannot be written.
    GetMessages();
    // Opening a folder for writing fails whatever rights the user has, which makes it a dependable
    // write error.
    editor.SetFile(dir.path());
    // Typing sets the edited flag, which the failed save must then leave set.
    QTest::keyClicks(&editor, "x");
    editor.SaveFile(false);
    EXPECT_TRUE(krztest::HasMessage(GetMessages(), "Could not write file to disk: " + dir.path(), 3));
    EXPECT_TRUE(editor.HasBeenEditedSinceSave());
}

// An asterisk after the title stands for unsaved changes. Saving under a name replaces "<new>*"
// with the bare file name, without its folder.
TEST_F(CodeEditorTest, TabTitleShowsUnsavedChanges)
{
    QTemporaryDir dir;
    ScriptTool tool(Manager(), nullptr);
    tool.SetOpenFilesPath(dir.path() + "/open.ini");
    CodeEditor *e = tool.CurrentEditor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(tool.Tabs()->tabText(0), QString("<new>"));
    QTest::keyClicks(e, "x");
    EXPECT_EQ(tool.Tabs()->tabText(0), QString("<new>*"));
    auto seen = krztest::AnswerFileDialog(dir.path() + "/b.script");
    tool.SaveAsCode();
    EXPECT_TRUE(*seen);
    EXPECT_EQ(tool.Tabs()->tabText(0), QString("b.script")) << tool.CurrentEditor()->GetFile().toStdString();
    EXPECT_TRUE(QFile::exists(dir.path() + "/b.script"));
}

TEST(Highlighter, ColoursByRule)
{
    // The view is never shown; it supplies a document with the layout that plain text editing
    // uses.
    QPlainTextEdit view;
    QTextDocument &doc = *view.document();
    Highlighter h(&doc);
    struct Case
    {
        const char *name;
        QString text;
        int position;
        QColor colour;
        bool bold;
        bool italic;
    };
    // In the two-string text the quotes are at 4, 6, 10 and 12. The plus sign at 8 is green as
    // well, so the string colour runs from the first quote of the line to the last.
    const std::vector<Case> cases = {
        {"script type", "Map m;", 0, Qt::darkBlue, true, false},
        {"keyword", "  int x;", 2, Qt::darkBlue, true, false},
        {"Qt class", "QString s;", 3, Qt::darkMagenta, true, false},
        {"function name", "f(1);", 0, Qt::blue, false, true},
        {"first quote", "a = \"x\" + \"y\";", 4, Qt::darkGreen, false, false},
        {"between two strings", "a = \"x\" + \"y\";", 8, Qt::darkGreen, false, false},
        {"last quote", "a = \"x\" + \"y\";", 12, Qt::darkGreen, false, false},
        {"line comment", "x; // x", 6, Qt::red, false, false},
        {"opened and closed at once", "/*/ int", 2, Qt::red, false, false},
    };
    for (const Case &c : cases) {
        doc.setPlainText(c.text);
        const QTextCharFormat f = FormatAt(&doc, c.position);
        EXPECT_EQ(f.foreground().color(), c.colour) << c.name;
        EXPECT_EQ(f.fontWeight() == QFont::Bold, c.bold) << c.name;
        EXPECT_EQ(f.fontItalic(), c.italic) << c.name;
    }
    // The slash at offset 2 both ends the opener and closes the comment, so "int" at 4 is a
    // keyword again and state 0 lets the next line start outside a comment.
    doc.setPlainText("/*/ int");
    EXPECT_EQ(FormatAt(&doc, 4).foreground().color(), QColor(Qt::darkBlue));
    EXPECT_EQ(doc.firstBlock().userState(), 0);
}

TEST(Highlighter, MultiLineCommentSpansItsLinesAndSetsTheBlockState)
{
    QPlainTextEdit view;
    QTextDocument &doc = *view.document();
    Highlighter h(&doc);
    doc.setPlainText("int a; /* one\ntwo int\nthree */ int b;\nint c;");
    const std::vector<std::pair<int, int>> states = {{0, 1}, {1, 1}, {2, 0}, {3, 0}};
    for (auto [line, state] : states) {
        EXPECT_EQ(doc.findBlockByNumber(line).userState(), state) << "line " << line;
    }
    const QTextBlock two = doc.findBlockByNumber(1);
    // length() counts the block separator too, so "two int" has length 8 and 7 characters to
    // check. Its "int" must stay red: inside a comment the keyword rule gives way.
    for (int i = 0; i < two.length() - 1; i++) {
        EXPECT_EQ(FormatAt(&doc, two.position() + i).foreground().color(), QColor(Qt::red)) << i;
    }
    EXPECT_EQ(FormatAt(&doc, doc.findBlockByNumber(0).position() + 7).foreground().color(), QColor(Qt::red));
    EXPECT_EQ(FormatAt(&doc, doc.findBlockByNumber(0).position()).foreground().color(), QColor(Qt::darkBlue));
    const QTextBlock three = doc.findBlockByNumber(2);
    EXPECT_EQ(FormatAt(&doc, three.position() + 7).foreground().color(), QColor(Qt::red));
    EXPECT_EQ(FormatAt(&doc, three.position() + 9).foreground().color(), QColor(Qt::darkBlue));
}
