/*
 * Runs a tabbed script editor whose current tab can be compiled and run as a job of the script
 * manager. OnRequestRunCode() builds a KRZScript from the tab's text, hangs callbacks on it and
 * queues it; the line and done callbacks then report to m_Run, whose signals travel back through
 * the tool's own signals to the button slots. Each callback holds the editor the run started from,
 * so switching tabs doesn't move the row highlight, and that editor must outlive the run. Tab
 * changes, opening, saving and closing also rewrite the list of open files.
 */
#include "interface/scripting/scripttool.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSaveFile>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/error/krzerror.h"
#include "interface/scripting/codeeditor.h"
#include "scripting/scriptmanager.h"

QString CompilerMessageLine(const asSMessageInfo *msg)
{
    // Types other than warning and information count as errors. The trailing blank pads the word
    // to four characters like the others, so an error reads "main (3, 5) : ERR  : text" and the
    // columns line up.
    const char *type = "ERR ";
    if (msg->type == asMSGTYPE_WARNING) {
        type = "WARN";
    } else if (msg->type == asMSGTYPE_INFORMATION) {
        type = "INFO";
    }
    return QString::fromUtf8(msg->section) + " (" + QString::number(msg->row) + ", " + QString::number(msg->col) +
           ") : " + type + " : " + QString::fromUtf8(msg->message);
}

void LogCompilerMessage(const asSMessageInfo *msg)
{
    AddMessageS(QStringLiteral("Error in script execution"), 0);
    AddMessageS(CompilerMessageLine(msg), 0);
}

void QueueScriptJob(ScriptManager *sm, KRZScript *s)
{
    KRZCodeJob job;
    job.program = s;
    // The lock is held over both the append and the wake, so a thread that checks m_Work under
    // this mutex before it sleeps can't miss the job.
    QMutexLocker lock(&sm->m_StartWorkMutex);
    sm->m_Work.append(job);
    sm->m_StartWorkWaitCondition.wakeAll();
}

QString AssetPath(const QString &name) { return QCoreApplication::applicationDirPath() + "/assets/" + name; }

QIcon *AssetIcon(const QString &name)
{
    // The caller owns the icon; ScriptTool deletes its eight in the destructor.
    auto *icon = new QIcon();
    icon->addFile(AssetPath(name), QSize(), QIcon::Normal, QIcon::On);
    return icon;
}

ScriptTool::ScriptTool(ScriptManager *sm, QWidget *parent) : QWidget(parent), m_ScriptManager(sm)
{
    m_HomeDir = QCoreApplication::applicationDirPath();
    m_Dir = m_HomeDir;
    m_Path_Current = m_HomeDir;
    // Must be set before NewCode() below: adding the first tab changes the current index, and that
    // already writes the list to this path.
    m_Path_OpenFiles = m_HomeDir + "/openscripts.ini";

    icon_start = AssetIcon("start1.png");
    icon_pause = AssetIcon("pause2.png");
    icon_stop = AssetIcon("stop1.png");
    icon_open = AssetIcon("fileopen.png");
    icon_save = AssetIcon("filesave.png");
    icon_saveas = AssetIcon("filesaveas.png");
    icon_new = AssetIcon("new.png");
    icon_info = AssetIcon("Info.png");

    m_MainLayout = new QVBoxLayout(this);
    m_MenuWidget = new QWidget(this);
    m_MenuLayout = new QHBoxLayout(m_MenuWidget);
    m_MenuLayout->setContentsMargins(0, 0, 0, 0);
    auto addButton = [this](QIcon *icon, const QString &tip, void (ScriptTool::*slot)()) {
        auto *b = new QToolButton(m_MenuWidget);
        // The button keeps its own QIcon value, so the destructor may delete the icons while the
        // buttons still exist.
        b->setIcon(*icon);
        b->setIconSize(QSize(22, 22));
        b->setToolTip(tip);
        m_MenuLayout->addWidget(b);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    addButton(icon_new, "New", &ScriptTool::NewCode);
    // OpenCode has two overloads; QOverload<> picks the one without arguments.
    addButton(icon_open, "Open", QOverload<>::of(&ScriptTool::OpenCode));
    addButton(icon_save, "Save", &ScriptTool::SaveCode);
    addButton(icon_saveas, "Save as", &ScriptTool::SaveAsCode);
    StartButton = addButton(icon_start, "Start", &ScriptTool::OnRequestRunCode);
    PauseButton = addButton(icon_pause, "Pause", &ScriptTool::OnRequestPauseCode);
    StopButton = addButton(icon_stop, "Stop", &ScriptTool::OnRequestStopCode);
    m_LabelFile = new QLabel(QStringLiteral("Running"), m_MenuWidget);
    m_MenuLayout->addWidget(m_LabelFile);
    m_MenuLayout->addStretch(1);

    m_ScriptTabs = new QTabWidget(this);
    m_ScriptTabs->setTabsClosable(true);
    connect(m_ScriptTabs, &QTabWidget::tabCloseRequested, this, &ScriptTool::CloseFile);
    connect(m_ScriptTabs, &QTabWidget::currentChanged, this, &ScriptTool::OnIndexChanged);

    m_MainLayout->addWidget(m_MenuWidget);
    m_MainLayout->addWidget(m_ScriptTabs);

    connect(&m_Run, &ScriptRunControl::int_update_buttons_start, this, &ScriptTool::int_update_buttons_start);
    connect(&m_Run, &ScriptRunControl::int_update_buttons_pause, this, &ScriptTool::int_update_buttons_pause);
    connect(&m_Run, &ScriptRunControl::int_update_buttons_stop, this, &ScriptTool::int_update_buttons_stop);
    // This last hop is queued, so the buttons change from the event loop of the tool's thread,
    // after the emitting code has gone on, and not inside a script callback.
    connect(this, &ScriptTool::int_update_buttons_start, this, &ScriptTool::int_buttons_onstart, Qt::QueuedConnection);
    connect(this, &ScriptTool::int_update_buttons_pause, this, &ScriptTool::int_buttons_onpause, Qt::QueuedConnection);
    connect(this, &ScriptTool::int_update_buttons_stop, this, &ScriptTool::int_buttons_onstop, Qt::QueuedConnection);
    // Called directly to set the idle state at once: only Start is enabled and the "Running" label
    // is hidden.
    int_buttons_onstop();

    NewCode();
}

ScriptTool::~ScriptTool()
{
    // The callbacks reach this tool and its editors, which go with the base.
    m_Run.StopAndWait();
    // Comes after the wait because the run uses this object until it ends; null if nothing was
    // ever run, which delete accepts.
    delete m_Script;
    for (QIcon *icon : {icon_start, icon_pause, icon_stop, icon_open, icon_save, icon_saveas, icon_new, icon_info}) {
        delete icon;
    }
}

// Null when the index is out of range or the page is not a CodeEditor, so callers test the result.
CodeEditor *ScriptTool::EditorAt(int index) const { return qobject_cast<CodeEditor *>(m_ScriptTabs->widget(index)); }

CodeEditor *ScriptTool::CurrentEditor() const { return qobject_cast<CodeEditor *>(m_ScriptTabs->currentWidget()); }

// Appends an editor with an empty title and makes it current. The tab switch writes the open file
// list before the editor has been given its file, which is why the callers that load one export
// again. connectTitle decides whether this editor's edits refresh the tab titles.
CodeEditor *ScriptTool::AddEditor(bool connectTitle)
{
    auto *editor = new CodeEditor(this, m_ScriptManager);
    if (connectTitle) {
        connect(editor, &CodeEditor::OnEditedSinceSave, this, &ScriptTool::OnTitleChanged);
    }
    editor->SetHomeDir(m_HomeDir);
    m_ScriptTabs->addTab(editor, QString());
    m_ScriptTabs->setCurrentWidget(editor);
    return editor;
}

void ScriptTool::NewCode()
{
    CodeEditor *editor = AddEditor(true);
    editor->setPlainText("void main() \n{ \n \n \n } \n");
    editor->SetFileNames(QString(), QStringLiteral("<new>"));
    // Cleared after the template text goes in, so that the template itself doesn't count as a
    // change.
    editor->SetEdited(false);
    // Emitted by hand to run OnTitleChanged(), which fills the title AddEditor() left empty.
    emit editor->OnEditedSinceSave();
}

void ScriptTool::OpenCode()
{
    CodeEditor *editor = AddEditor(true);
    // The new editor is the dialog's parent, so the tab exists before a file is picked.
    const QString path = QFileDialog::getOpenFileName(editor, QStringLiteral("Select Script File"), QString(),
                                                      QStringLiteral("*.script *.*"));
    editor->SetFile(path);
    ExportOpenFileList();
}

void ScriptTool::OpenCode(QString path)
{
    CodeEditor *editor = AddEditor(false);
    editor->SetFile(path);
    ExportOpenFileList();
}

void ScriptTool::SaveCode()
{
    if (CodeEditor *editor = CurrentEditor()) {
        editor->SaveFile(false);
        ExportOpenFileList();
    }
}

void ScriptTool::SaveAsCode()
{
    if (CodeEditor *editor = CurrentEditor()) {
        editor->SaveFile(true);
        ExportOpenFileList();
    }
}

// Asks before dropping changes, but even a Yes doesn't close the editor of a running script. That
// editor is known by its highlighted row: OnRequestRunCode() sets it to 0, OnScriptLine() to the
// current row, and the done callback to -1. While a script runs, a tab at row 12 stays open and
// one at -1 may go.
void ScriptTool::CloseFile(int index)
{
    CodeEditor *editor = EditorAt(index);
    bool close = true;
    if (editor != nullptr && editor->HasBeenEditedSinceSave()) {
        close = QMessageBox::question(this, QStringLiteral("Close?"), QStringLiteral("File has been changed, Close?"),
                                      QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    // A running script's callbacks reach its editor.
    if (close && editor != nullptr && m_Run.IsRunning() && editor->GetHighlightCurrentRunLine() >= 0) {
        close = false;
    }
    if (close) {
        // removeTab() only takes the page out of the tab widget and doesn't delete it, hence the
        // delete that follows.
        m_ScriptTabs->removeTab(index);
        delete editor;
    }
    // Removing a tab need not change the current one, so the list is written here and not left to
    // OnIndexChanged().
    ExportOpenFileList();
}

void ScriptTool::OnIndexChanged(int) { ExportOpenFileList(); }

// Retitles every tab and not just the sender's; a changed "<new>" becomes "<new>*".
void ScriptTool::OnTitleChanged()
{
    for (int i = 0; i < m_ScriptTabs->count(); i++) {
        if (CodeEditor *editor = EditorAt(i)) {
            m_ScriptTabs->setTabText(i, editor->GetFileName() + (editor->HasBeenEditedSinceSave() ? "*" : ""));
        }
    }
}

// Writes a header, the current index and one line per tab in tab order. With two tabs and the
// second current, "[open index]=1" is followed by two lines; without tabs the index is -1. A page
// that is no editor still gets an empty line, so that line positions keep matching tab indexes.
void ScriptTool::ExportOpenFileList()
{
    QSaveFile f(m_Path_OpenFiles);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return;
    }
    QString text = "[Runfile List]\n[open index]=" + QString::number(m_ScriptTabs->currentIndex()) + "\n";
    for (int i = 0; i < m_ScriptTabs->count(); i++) {
        CodeEditor *editor = EditorAt(i);
        text += (editor != nullptr ? editor->GetFile() : QString()) + "\n";
    }
    f.write(text.toUtf8());
    // QSaveFile replaces the old list only here, so a failed write leaves the previous file whole.
    f.commit();
}

void ScriptTool::OnRequestRunCode()
{
    // Start doubles as resume: while a run exists, no new script is built.
    if (m_Run.IsRunning()) {
        m_Run.RequestResume();
        return;
    }
    CodeEditor *editor = CurrentEditor();
    if (editor == nullptr || m_ScriptManager == nullptr) {
        return;
    }
    // The previous run has cleared its flags; its done callback may still be returning.
    m_Run.WaitUntilEnded();
    delete m_Script;

    m_Script = new KRZScript();
    m_Script->SetCode(editor->toPlainText());
    m_Script->SetSingleLine(false);
    m_Script->SetPreProcess(true);
    m_Script->SetHomeDir(m_HomeDir + "/");
    m_Script->SetCallBackPrint(&ScriptTool::OnScriptPrint, this, std::placeholders::_1);
    m_Script->SetCallBackDone([this, editor](bool) { OnScriptDone(editor); });
    // The callbacks have to be in place before the compile call below, or its messages would not
    // reach the log.
    m_Script->SetCallBackCompilerError(&LogCompilerMessage);
    m_Script->SetCallBackException([](asIScriptContext *) {
        AddMessageS(QStringLiteral("Exception encountered when running script"), 0);
    });
    m_Script->SetCallBackLine([this, editor](asIScriptContext *ctx) { OnScriptLine(editor, ctx); });

    m_ScriptManager->CompileScript_Generic(m_Script);
    // A failed compile returns before Begin(), so the run state and the buttons stay idle; the
    // script object is kept until the next run or the destructor.
    if (!m_Script->IsCompiled()) {
        AddMessageS(QStringLiteral("Compilation Error"), 2);
        return;
    }
    // Everything up to the queueing must come first: the job may start and finish at once, and a
    // late row 0 or start signal would then overwrite what its done callback has set.
    m_Run.Begin();
    editor->SetHighlightCurrentRunLine(0);
    editor->UpdateLineDraw();
    emit int_update_buttons_start();
    QueueScriptJob(m_ScriptManager, m_Script);
}

void ScriptTool::OnScriptLine(CodeEditor *editor, asIScriptContext *ctx)
{
    // Stack level 0 is the innermost function being executed. The row is set before m_Run sees the
    // statement, so it is current even if that call holds the script there.
    editor->SetHighlightCurrentRunLine(ctx->GetLineNumber(0));
    m_Run.OnLine(ctx);
}

void ScriptTool::OnScriptDone(CodeEditor *editor)
{
    m_Run.OnDone([editor] {
        // Row -1 marks the editor as no longer running, which lets CloseFile() remove it.
        editor->SetHighlightCurrentRunLine(-1);
        AddMessageS(QStringLiteral("Done"), 3);
    });
}

// Pause and stop are only requests; the buttons change when m_Run signals back, not here.
void ScriptTool::OnRequestPauseCode() { m_Run.RequestPause(); }

void ScriptTool::OnRequestStopCode() { m_Run.RequestStop(); }

void ScriptTool::int_buttons_onstart()
{
    StartButton->setEnabled(false);
    PauseButton->setEnabled(true);
    StopButton->setEnabled(true);
    m_LabelFile->show();
}

void ScriptTool::int_buttons_onpause()
{
    // Start is enabled during a pause because it resumes the run; the label stays, as the run
    // still exists.
    StartButton->setEnabled(true);
    PauseButton->setEnabled(false);
    StopButton->setEnabled(true);
    m_LabelFile->show();
}

void ScriptTool::int_buttons_onstop()
{
    StartButton->setEnabled(true);
    PauseButton->setEnabled(false);
    StopButton->setEnabled(false);
    m_LabelFile->hide();
}
