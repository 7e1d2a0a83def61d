/*
 * Turns key presses in a plain-text widget into indented, bracket-paired script text, offers
 * completion of the engine's function names, and ties the text to a file. A key goes first to an
 * open completion popup, then through the editing rules, and last to the completion step, which
 * needs the word as the edit left it. Loading, clearing and saving share one edited flag:
 * replacing the text raises it through the text-changed slot, so it is lowered again afterwards.
 * The run-line number has its own mutex because it may be set from any thread while the margin
 * paints.
 */
#include "interface/scripting/codeeditor.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextStream>
#include <QTimer>

#include <iostream>

#include "common/error/krzerror.h"
#include "interface/scripting/krzsyntaxhighlighter.h"
#include "interface/scripting/scriptcompleter.h"
#include "interface/widgets/findreplacedialog.h"
#include "scripting/scriptengine.h"
#include "scripting/scriptmanager.h"

namespace {

// Bracket highlighting and automatic closing, in this order.
const QList<QPair<QString, QString>> parentheses = {{"(", ")"}, {"{", "}"}, {"[", "]"}, {"\"", "\""}, {"'", "'"}};

// Typed in place of a tab. Its length, four, is also the most columns one Backtab asks to remove.
const QString kTabReplacement = QStringLiteral("    ");
// Typing one of these hides the popup. The underscore is among them, so "abc_" hides it and the
// next letter, "abc_d", brings it back.
const QString kEndOfWord = QStringLiteral("~!@#$%^&*()_+{}|:\"<>?,./;'[]\\-=");

} // namespace

namespace krzcompletion {

// Builds two parallel lists: entry i of the descriptions belongs to entry i of the names. The
// completer gets no parent, so its user must delete it, as the destructors of CodeEditor and
// KRZLineEdit do.
KRZScriptCompleter *MakeScriptCompleter(ScriptManager *sm)
{
    if (sm == nullptr || sm->m_Engine == nullptr) {
        return nullptr;
    }
    KRZScriptEngine *engine = sm->m_Engine;
    QStringList names;
    QStringList descriptions;
    for (const ScriptFunctionInfo &info : engine->GetGlobalFunctionList()) {
        asIScriptFunction *f = info.Function;
        const QString name = QString::fromUtf8(f->GetName());
        // Grows into a signature, a blank line and the description. If the engine names the types
        // float and int, a function f with parameters x and n reads "float f(float x,int n)".
        QString text = engine->GetTypeName(f->GetReturnTypeId()) + " " + name + "(";
        for (asUINT i = 0; i < f->GetParamCount(); i++) {
            int typeId = 0;
            f->GetParam(i, &typeId);
            if (i > 0) {
                text += ",";
            }
            text += engine->GetTypeName(typeId);
            // Parameter names come from a separate list that may be shorter than the function's
            // own; a parameter beyond its end shows its type alone.
            if (static_cast<int>(i) < info.Parameters.size()) {
                text += " " + info.Parameters.at(i);
            }
        }
        text += ")\n\n" + info.Description;
        names.append(name);
        descriptions.append(text);
    }
    auto *c = new KRZScriptCompleter(names, descriptions, nullptr);
    // This promises Qt that the names are in case-insensitive order, which lets it search by
    // bisection. It does not sort them.
    c->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    c->setCaseSensitivity(Qt::CaseInsensitive);
    c->setCompletionMode(QCompleter::PopupCompletion);
    c->setWrapAround(true);
    return c;
}

// Return would otherwise break the line as well as choose an entry. The caller ignores such a key,
// which hands it back to Qt's completer. With a null completer or a closed popup the answer is
// false and the key edits as usual.
bool PopupTakesKey(const KRZScriptCompleter *completer, const QKeyEvent *e)
{
    if (completer == nullptr || !completer->popup()->isVisible()) {
        return false;
    }
    switch (e->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

void CompleteAfterKey(KRZScriptCompleter *completer, QPlainTextEdit *editor, QKeyEvent *e, bool isShortcut)
{
    const bool ctrlOrShift = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    // A modifier pressed alone carries no text. Leaving here keeps an open popup as it is, so
    // reaching for Shift to type a capital does not close it.
    if (ctrlOrShift && e->text().isEmpty()) {
        return;
    }
    QTextCursor tc = editor->textCursor();
    tc.select(QTextCursor::WordUnderCursor);
    const QString prefix = tc.selectedText();
    const bool otherModifier = e->modifiers() != Qt::NoModifier && !ctrlOrShift;
    // Ctrl and Shift do not count as other modifiers, so capitals still complete. Typing "si"
    // keeps the popup hidden and the third letter, "sin", opens it. The shortcut skips all these
    // tests and so works on shorter prefixes too.
    if (!isShortcut && (otherModifier || e->text().isEmpty() || prefix.length() < 3 ||
                        kEndOfWord.contains(e->text().right(1)))) {
        completer->popup()->hide();
        return;
    }
    completer->update(prefix);
    // Preselects the first match, so that Return accepts it without an arrow key.
    completer->popup()->setCurrentIndex(completer->completionModel()->index(0, 0));
    QRect cr = editor->cursorRect();
    // The cursor rectangle is only as wide as the caret; the popup takes its width from it, so it
    // is widened to the longest row plus the scroll bar.
    cr.setWidth(completer->popup()->sizeHintForColumn(0) + completer->popup()->verticalScrollBar()->sizeHint().width());
    completer->complete(cr);
    completer->ShowPopup0();
}

} // namespace krzcompletion

// The margin widget and the dialog are created before the signals are connected, because the slots
// draw on the margin. The margin width is worked out again at the end, since the font chosen in
// between changes the width of a digit.
CodeEditor::CodeEditor(QWidget *parent, ScriptManager *sm) : QPlainTextEdit(parent), m_ScriptManager(sm)
{
    lineNumberArea = new LineNumberArea(this);
    m_FindReplaceDialog = new FindReplaceDialog(this);
    m_FindReplaceDialog->setModal(false);
    m_FindReplaceDialog->setTextEdit(this);

    connect(this, &QPlainTextEdit::blockCountChanged, this, &CodeEditor::updateLineNumberAreaWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &CodeEditor::updateLineNumberArea);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &CodeEditor::updateExtraSelection);
    connect(this, &QPlainTextEdit::textChanged, this, &CodeEditor::OnTextChanged);

    m_FileName = QStringLiteral("<new>");
    setViewportMargins(lineNumberAreaWidth(), 0, 0, 0);

    const QString fontPath = QCoreApplication::applicationDirPath() + "/fonts/" + "dejavu/DejaVuSansMono.ttf";
    const int id = QFontDatabase::addApplicationFont(fontPath);
    // Qt returns -1 for a font file it cannot load. The editor then reports it and keeps the
    // default font and tab stop.
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        AddMessage("Could not find font " + fontPath, 3);
    } else {
        QFont font(families.at(0), 10, 50);
        font.setStyleHint(QFont::Monospace);
        setFont(font);
        setTabStopDistance(4 * QFontMetricsF(font).horizontalAdvance(' '));
    }
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    new Highlighter(document());

    setCompleter(krzcompletion::MakeScriptCompleter(sm));
    updateLineNumberAreaWidth(blockCount());
    emit OnEditedSinceSave();
}

CodeEditor::~CodeEditor()
{
    // Created without a parent; the popup view goes with it.
    delete m_Completer;
}

// The previous completer is only disconnected, not deleted; whoever replaces it still has to free
// it. Null is allowed and turns completion off.
void CodeEditor::setCompleter(KRZScriptCompleter *c)
{
    if (m_Completer != nullptr) {
        m_Completer->disconnect(this);
    }
    m_Completer = c;
    if (c == nullptr) {
        return;
    }
    c->setWidget(this);
    c->setCompletionMode(QCompleter::PopupCompletion);
    c->setCaseSensitivity(Qt::CaseInsensitive);
    connect(c, QOverload<const QString &>::of(&QCompleter::activated), this, &CodeEditor::insertCompletion);
}

// Measures the leading whitespace of the cursor's line in columns, wherever the cursor stands in
// that line. A tab adds a full tab width instead of moving to the next stop: with a width of 4,
// two blanks and a tab count as 6.
int CodeEditor::getIndentationSpaces()
{
    const QString text = textCursor().block().text();
    const double tabWidth = tabStopDistance() / fontMetrics().averageCharWidth();
    double count = 0;
    for (const QChar c : text) {
        if (c == ' ') {
            count += 1;
        } else if (c == '\t') {
            count = static_cast<int>(count + tabWidth);
        } else {
            break;
        }
    }
    return static_cast<int>(count);
}

void CodeEditor::RemoveLeadingIndentation(int columns)
{
    QTextCursor c = textCursor();
    const QString text = c.block().text();
    const double tabWidth = tabStopDistance() / fontMetrics().averageCharWidth();
    double removed = 0;
    int chars = 0;
    // The limit is tested before each character is taken, so a tab can overshoot it. For 4 columns
    // and a tab width of 4, two blanks and a tab all go, 6 columns in 3 characters.
    while (chars < text.size() && removed < columns && (text.at(chars) == ' ' || text.at(chars) == '\t')) {
        removed += text.at(chars) == ' ' ? 1.0 : tabWidth;
        chars++;
    }
    c.movePosition(QTextCursor::StartOfBlock);
    // Removing a selection through a cursor keeps the change in the undo history.
    c.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, chars);
    c.removeSelectedText();
}

// Offset 0 is the character right of the cursor and -1 the one left of it. The search stays within
// the line; beyond either end the result is a null QChar, which matches no bracket.
QChar CodeEditor::CharUnderCursor(int offset) const
{
    const QTextCursor c = textCursor();
    const QString text = c.block().text();
    const int index = c.positionInBlock() + offset;
    if (index < 0 || index >= text.size()) {
        return QChar();
    }
    return text.at(index);
}

QString CodeEditor::wordUnderCursor() const
{
    QTextCursor tc = textCursor();
    tc.select(QTextCursor::WordUnderCursor);
    return tc.selectedText();
}

// One digit width for each decimal digit of the line count, plus 3 pixels. For 250 lines the loop
// goes 250, 25, 2 and ends with 3 digits.
int CodeEditor::lineNumberAreaWidth()
{
    int digits = 1;
    int max = qMax(1, blockCount());
    while (max >= 10) {
        max /= 10;
        ++digits;
    }
    return 3 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void CodeEditor::updateLineNumberAreaWidth(int) { setViewportMargins(lineNumberAreaWidth(), 0, 0, 0); }

// A scroll by dy moves the pixels already drawn; otherwise just the changed strip is repainted.
// When the whole viewport is refreshed the margin width is set again as well.
void CodeEditor::updateLineNumberArea(const QRect &rect, int dy)
{
    if (dy != 0) {
        lineNumberArea->scroll(0, dy);
    } else {
        lineNumberArea->update(0, rect.y(), lineNumberArea->width(), rect.height());
    }
    if (rect.contains(viewport()->rect())) {
        updateLineNumberAreaWidth(0);
    }
}

void CodeEditor::resizeEvent(QResizeEvent *e)
{
    QPlainTextEdit::resizeEvent(e);
    const QRect cr = contentsRect();
    // The viewport margin only leaves the space free. The margin widget has to be placed there by
    // hand at each resize.
    lineNumberArea->setGeometry(QRect(cr.left(), cr.top(), lineNumberAreaWidth(), cr.height()));
}

// Walks the text blocks from the first visible one and stops below the area to repaint, so the
// cost depends on the visible lines and not on the length of the script.
void CodeEditor::lineNumberAreaPaintEvent(QPaintEvent *event)
{
    QPainter painter(lineNumberArea);
    painter.fillRect(event->rect(), Qt::lightGray);

    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    const int h = fontMetrics().height();
    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible() && bottom >= event->rect().top()) {
            const int number = block.blockNumber() + 1;
            bool marked = false;
            {
                // Held just for the comparison, so a thread setting the run line does not wait for
                // the painting. Numbers start at 1, so -1 matches no line.
                QMutexLocker lock(&m_CurrentRunLineMutex);
                marked = number == m_CurrentRunLine;
            }
            if (marked) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(QBrush(Qt::yellow, Qt::SolidPattern));
                painter.drawEllipse(QRect(h / 2, top, h, h));
            }
            painter.setPen(Qt::black);
            painter.drawText(0, top, lineNumberArea->width(), h, Qt::AlignRight, QString::number(number));
        }
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
    }
}

// Stores the number without repainting. The marker starts to follow it once UpdateLineDraw is
// called.
void CodeEditor::SetHighlightCurrentRunLine(int line)
{
    QMutexLocker lock(&m_CurrentRunLineMutex);
    m_CurrentRunLine = line;
}

int CodeEditor::GetHighlightCurrentRunLine()
{
    QMutexLocker lock(&m_CurrentRunLineMutex);
    return m_CurrentRunLine;
}

// Re-arms itself while a run line is set, so one call at the start of a run is enough. The call
// that finds a negative line sets no timer but still repaints, which wipes the last marker.
void CodeEditor::UpdateLineDraw()
{
    {
        QMutexLocker lock(&m_CurrentRunLineMutex);
        if (m_CurrentRunLine >= 0) {
            QTimer::singleShot(20, this, &CodeEditor::UpdateLineDraw);
        }
    }
    update();
    lineNumberArea->update();
}

// Setting the selections replaces the whole list, so both highlights are rebuilt from an empty one
// at each cursor move.
void CodeEditor::updateExtraSelection()
{
    QList<QTextEdit::ExtraSelection> extra;
    highlightCurrentLine(extra);
    highlightParenthesis(extra);
    setExtraSelections(extra);
}

void CodeEditor::highlightCurrentLine(QList<QTextEdit::ExtraSelection> &extraSelection)
{
    if (isReadOnly()) {
        return;
    }
    QTextEdit::ExtraSelection selection;
    selection.format.setBackground(QColor(Qt::yellow).lighter(160));
    selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    selection.cursor = textCursor();
    // The full-width property colours the line from the cursor alone; a kept selection would be
    // coloured too.
    selection.cursor.clearSelection();
    extraSelection.append(selection);
}

// An opening bracket right of the cursor is tried first, then a closing one left of it. The scan
// counts nesting: in "f(a(b))" with the cursor before the first bracket, the counter goes 1, 2, 1,
// 0 and stops at position 6, the last bracket.
void CodeEditor::highlightParenthesis(QList<QTextEdit::ExtraSelection> &extraSelection)
{
    const QChar current = CharUnderCursor(0);
    const QChar previous = CharUnderCursor(-1);
    int direction = 0;
    QChar active;
    QChar partner;
    int position = textCursor().position();
    for (const auto &pair : parentheses) {
        if (!current.isNull() && pair.first == current) {
            direction = 1;
            active = current;
            partner = pair.second.at(0);
            break;
        }
    }
    if (direction == 0) {
        for (const auto &pair : parentheses) {
            if (!previous.isNull() && pair.second == previous) {
                direction = -1;
                active = previous;
                partner = pair.first.at(0);
                // The closing bracket lies one position before the cursor, and the scan has to
                // start on the bracket itself.
                position--;
                break;
            }
        }
    }
    if (direction == 0) {
        return;
    }

    // The character count includes the separator that ends the document, so this is the position
    // just past the last real character.
    const int end = document()->characterCount() - 1;
    int counter = 1;
    while (counter != 0 && position > 0 && position < end) {
        position += direction;
        const QChar c = document()->characterAt(position);
        if (c == active) {
            ++counter;
        } else if (c == partner) {
            --counter;
        }
    }
    if (counter != 0) {
        return;
    }

    QTextEdit::ExtraSelection selection;
    selection.format.setBackground(QBrush(Qt::yellow, Qt::SolidPattern));
    const auto move = direction < 0 ? QTextCursor::Left : QTextCursor::Right;
    selection.cursor = textCursor();
    selection.cursor.clearSelection();
    // Moves by the distance between cursor and partner, then selects one character to the right.
    // In the example above that is 5 steps, from 1 to 6.
    selection.cursor.movePosition(move, QTextCursor::MoveAnchor, qAbs(textCursor().position() - position));
    selection.cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 1);
    extraSelection.append(selection);

    selection.cursor = textCursor();
    selection.cursor.clearSelection();
    selection.cursor.movePosition(move, QTextCursor::KeepAnchor, 1);
    extraSelection.append(selection);
}

void CodeEditor::keyPressEvent(QKeyEvent *e)
{
    if (krzcompletion::PopupTakesKey(m_Completer, e)) {
        e->ignore();
        return;
    }

    const bool isShortcut = e->modifiers() == Qt::ControlModifier && e->key() == Qt::Key_E;
    if (e->modifiers() == Qt::ControlModifier && e->key() == Qt::Key_F) {
        m_FindReplaceDialog->show();
    }

    // With a completer, the shortcut skips all editing and only asks for the popup.
    if (m_Completer == nullptr || !isShortcut) {
        if (e->key() == Qt::Key_Tab && e->modifiers() == Qt::NoModifier) {
            insertPlainText(kTabReplacement);
            return;
        }
        // Measured before the key is applied, because Return moves the cursor to a new line that
        // has no indentation yet.
        const int indentation = getIndentationSpaces();
        const int defaultIndent = static_cast<int>(tabStopDistance() / fontMetrics().averageCharWidth());
        const bool isReturn = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (isReturn && CharUnderCursor(0) == '}' && CharUnderCursor(-1) == '{') {
            // Return between a pair of braces opens an indented line and puts the closing brace on
            // its own line. With an indentation of 4 and a default of 4 it inserts a break, 8
            // blanks, a break and 4 blanks.
            insertPlainText("\n" + QString(defaultIndent + indentation, ' ') + "\n" + QString(indentation, ' '));
            // Steps back over the closing line's blanks and its line break, 5 moves in that case,
            // to the end of the new middle line.
            for (int i = 0; i < indentation + 1; i++) {
                moveCursor(QTextCursor::Left);
            }
            return;
        }
        if (e->key() == Qt::Key_Backtab) {
            RemoveLeadingIndentation(qMin(indentation, static_cast<int>(kTabReplacement.size())));
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
        if (isReturn) {
            insertPlainText(QString(indentation, ' '));
        }
        for (const auto &pair : parentheses) {
            if (e->text() == pair.first) {
                insertPlainText(pair.second);
                moveCursor(QTextCursor::Left);
                break;
            }
            if (e->text() == pair.second) {
                // The key has already been inserted, so "()" has become "())" here. Deleting the
                // typed bracket and stepping right makes the key pass over the existing one.
                if (CharUnderCursor(0) == pair.second.at(0)) {
                    textCursor().deletePreviousChar();
                    moveCursor(QTextCursor::Right);
                }
                break;
            }
        }
    }

    if (m_Completer != nullptr) {
        krzcompletion::CompleteAfterKey(m_Completer, this, e, isShortcut);
    }
}

void CodeEditor::insertCompletion(const QString &completion)
{
    // A completer can be attached to another widget, whose choice must not be inserted here.
    if (m_Completer == nullptr || m_Completer->widget() != this) {
        return;
    }
    const int prefixLength = m_Completer->completionPrefix().length();
    std::cout << "completion " << completion.toStdString() << " " << prefixLength << std::endl;
    QTextCursor tc = textCursor();
    // Stepping left first puts the cursor inside the typed word, so that the end-of-word move
    // stays on it.
    tc.movePosition(QTextCursor::Left);
    tc.movePosition(QTextCursor::EndOfWord);
    // Adds only the part not yet typed: "sqrt" after "sq" inserts "rt". The letters already typed
    // keep their case, so "SQ" becomes "SQrt".
    tc.insertText(completion.right(completion.length() - prefixLength));
    setTextCursor(tc);
}

void CodeEditor::focusInEvent(QFocusEvent *e)
{
    if (m_Completer != nullptr) {
        m_Completer->setWidget(this);
    }
    QPlainTextEdit::focusInEvent(e);
}

// Signals only the first change after a save or load; later ones find the flag already set.
void CodeEditor::OnTextChanged()
{
    if (!m_HasBeenEditedSinceSave) {
        m_HasBeenEditedSinceSave = true;
        emit OnEditedSinceSave();
    }
}

void CodeEditor::SetHomeDir(QString dir)
{
    m_HomeDir = dir;
    if (m_Completer != nullptr) {
        m_Completer->SetDirectory(dir);
    }
}

void CodeEditor::SetFileNames(QString file, QString name)
{
    m_File = file;
    m_FileName = name;
}

void CodeEditor::SetEmpty()
{
    setPlainText("void main() \n{ \n \n \n } \n");
    m_File.clear();
    m_FileName = QStringLiteral("<new>");
    // Replacing the text above has raised the flag through OnTextChanged. It is lowered after
    // that, and the signal sent again, so that listeners read the new name and an unedited state.
    m_HasBeenEditedSinceSave = false;
    emit OnEditedSinceSave();
}

void CodeEditor::SetFile(QString file)
{
    m_File = file;
    m_HasBeenEditedSinceSave = false;
    m_FileName = QFileInfo(file).fileName();
    QString text;
    QFile f(file);
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!f.atEnd()) {
            // A NUL byte ends the line.
            text += QString::fromUtf8(f.readLine().constData());
        }
    }
    setPlainText(text);
    // Lowered a second time because setting the text counts as an edit.
    m_HasBeenEditedSinceSave = false;
    emit OnEditedSinceSave();
}

void CodeEditor::LoadFile(QString startdir)
{
    const QString dir = startdir.isEmpty() ? QCoreApplication::applicationDirPath() : startdir;
    // Qt's own dialog takes patterns apart by blanks, not by ";".
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Select Script File"), dir,
                                                      QStringLiteral("*.script *.*"));
    if (path.isEmpty()) {
        return;
    }
    SetFile(path);
}

// Asks for a name when there is none yet or when told to. A cancelled dialog leaves the name and
// the edited flag as they were.
void CodeEditor::SaveFile(bool askname)
{
    if (m_File.isEmpty() || askname) {
        const QString path =
            QFileDialog::getSaveFileName(this, QStringLiteral("Give a new script file name"), QStringLiteral("krz"),
                                         QStringLiteral("KRZ Script Files (*.script);;All Files (*)"));
        if (path.isEmpty()) {
            return;
        }
        m_File = path;
        m_FileName = QFileInfo(path).fileName();
    }
    QSaveFile f(m_File);
    // The text goes to a temporary file that replaces the old one only at commit, so a failure at
    // any step leaves the old file whole. An empty script writes 0 bytes and still counts as
    // written.
    const bool written = f.open(QIODevice::WriteOnly | QIODevice::Text) && f.write(toPlainText().toUtf8()) >= 0 &&
                         f.commit();
    if (!written) {
        AddMessage("Could not write file to disk: " + m_File, 3);
        return;
    }
    m_HasBeenEditedSinceSave = false;
    emit OnEditedSinceSave();
}
