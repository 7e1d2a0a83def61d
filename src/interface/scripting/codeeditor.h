#pragma once

#include <QList>
#include <QMutex>
#include <QPlainTextEdit>
#include <QTextEdit>

class FindReplaceDialog;
class KRZScriptCompleter;
class ScriptManager;

// The script editor: a line-number margin that marks the line a running
// script has reached, current-line and bracket highlighting, automatic
// indentation and pairs, completion over the engine's global functions,
// highlighting, find/replace and ".script" files.
class CodeEditor : public QPlainTextEdit
{
    Q_OBJECT

public:
    // sm may be null: then there is no completer.
    CodeEditor(QWidget *parent, ScriptManager *sm);
    ~CodeEditor() override;

    void setCompleter(KRZScriptCompleter *c);
    KRZScriptCompleter *completer() const { return m_Completer; }

    int getIndentationSpaces();
    QChar CharUnderCursor(int offset = 0) const;
    QString wordUnderCursor() const;

    int lineNumberAreaWidth();
    void lineNumberAreaPaintEvent(QPaintEvent *event);

    void SetHomeDir(QString dir);
    QString GetHomeDir() const { return m_HomeDir; }
    void SetEmpty();
    void SetFile(QString file);
    void LoadFileDirect(QString path) { SetFile(path); }
    // A cancelled dialog changes nothing.
    void LoadFile(QString startdir);
    void SaveFile(bool askname);
    void SaveFileAs() { SaveFile(true); }

    // Safe from any thread; -1 shows no marker.
    void SetHighlightCurrentRunLine(int line);
    int GetHighlightCurrentRunLine();

    QString GetFile() const { return m_File; }
    QString GetFileName() const { return m_FileName; }
    bool HasBeenEditedSinceSave() const { return m_HasBeenEditedSinceSave; }
    // For tools that fill an editor without the file functions.
    void SetFileNames(QString file, QString name);
    void SetEdited(bool edited) { m_HasBeenEditedSinceSave = edited; }
    FindReplaceDialog *GetFindReplaceDialog() const { return m_FindReplaceDialog; }
    QWidget *LineNumberWidget() const { return lineNumberArea; }

signals:
    void OnEditedSinceSave();

public slots:
    void updateLineNumberAreaWidth(int newBlockCount);
    void highlightCurrentLine(QList<QTextEdit::ExtraSelection> &extraSelection);
    void highlightParenthesis(QList<QTextEdit::ExtraSelection> &extraSelection);
    void updateLineNumberArea(const QRect &rect, int dy);
    void OnTextChanged();
    void insertCompletion(const QString &completion);
    void updateExtraSelection();
    void onSelectionChanged() {}
    // Repaints every 20 ms while the run line is 0 or more.
    void UpdateLineDraw();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    // Backtab: whole leading blanks and tabs, up to the given number of
    // columns, never past the line's leading whitespace.
    void RemoveLeadingIndentation(int columns);

    FindReplaceDialog *m_FindReplaceDialog = nullptr;
    QMutex m_CurrentRunLineMutex;
    int m_CurrentRunLine = -1;
    QString m_File;
    QString m_FileName;
    bool m_HasBeenEditedSinceSave = false;
    KRZScriptCompleter *m_Completer = nullptr;
    QString m_HomeDir;
    ScriptManager *m_ScriptManager = nullptr;
    QWidget *lineNumberArea = nullptr;
};

// The editor's margin: line numbers and the run-line marker.
class LineNumberArea : public QWidget
{
public:
    explicit LineNumberArea(CodeEditor *editor) : QWidget(editor), codeEditor(editor) {}

    QSize sizeHint() const override { return QSize(codeEditor->lineNumberAreaWidth(), 0); }

protected:
    void paintEvent(QPaintEvent *event) override { codeEditor->lineNumberAreaPaintEvent(event); }

private:
    CodeEditor *codeEditor;
};

// What the editor and the console command line share: the typed key's
// first and completion steps, and the completer both build from the engine.
namespace krzcompletion {
// The completer over the engine's global functions, set up as the editor
// uses it (popup, case-insensitive, sorted model, wrapping); null without a
// manager or engine.
KRZScriptCompleter *MakeScriptCompleter(ScriptManager *sm);
// Step 1 of key handling: the keys that the open popup takes (the caller
// ignores them and stops).
bool PopupTakesKey(const KRZScriptCompleter *completer, const QKeyEvent *e);
// Step 4 of key handling: opens, updates or hides the popup for the word
// under the cursor of editor.
void CompleteAfterKey(KRZScriptCompleter *completer, QPlainTextEdit *editor, QKeyEvent *e, bool isShortcut);
} // namespace krzcompletion
