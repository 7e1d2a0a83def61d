#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

#include <angelscript.h>

#include "interface/scripting/scriptruncontrol.h"

class CodeEditor;
class KRZScript;
class QHBoxLayout;
class QLabel;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class ScriptManager;

// Script files in tabs of editors: new, open, save, save as and close, a
// list of the open files, and start, pause and stop of the current tab's
// script as a job of the script manager.
class ScriptTool : public QWidget
{
    Q_OBJECT

public:
    ScriptTool(ScriptManager *sm, QWidget *parent);
    // Stops a running script at its next statement and waits for its end.
    ~ScriptTool() override;

    void SetHomeDir(QString dir) { m_HomeDir = dir; }
    QString GetHomeDir() const { return m_HomeDir; }
    void SetOpenFilesPath(QString path) { m_Path_OpenFiles = path; }
    QTabWidget *Tabs() const { return m_ScriptTabs; }
    CodeEditor *EditorAt(int index) const;
    CodeEditor *CurrentEditor() const;
    QToolButton *StartButtonWidget() const { return StartButton; }
    QToolButton *PauseButtonWidget() const { return PauseButton; }
    QToolButton *StopButtonWidget() const { return StopButton; }
    const ScriptRunControl &RunControl() const { return m_Run; }

signals:
    void int_update_buttons_start();
    void int_update_buttons_pause();
    void int_update_buttons_stop();

public slots:
    void NewCode();
    void OpenCode();
    void OpenCode(QString path);
    void SaveCode();
    void SaveAsCode();
    void CloseFile(int index);
    void OnIndexChanged(int x);
    void OnTitleChanged();
    void OnRequestRunCode();
    void OnRequestPauseCode();
    void OnRequestStopCode();
    void int_buttons_onstart();
    void int_buttons_onpause();
    void int_buttons_onstop();
    void ExportOpenFileList();

private:
    CodeEditor *AddEditor(bool connectTitle);
    void OnScriptPrint(QString) {}
    void OnScriptDone(CodeEditor *editor);
    void OnScriptLine(CodeEditor *editor, asIScriptContext *ctx);

    QVBoxLayout *m_MainLayout = nullptr;
    QWidget *m_MenuWidget = nullptr;
    QHBoxLayout *m_MenuLayout = nullptr;
    QTabWidget *m_ScriptTabs = nullptr;
    QString m_Dir;
    ScriptRunControl m_Run;
    QIcon *icon_start = nullptr;
    QIcon *icon_pause = nullptr;
    QIcon *icon_stop = nullptr;
    QIcon *icon_open = nullptr;
    QIcon *icon_save = nullptr;
    QIcon *icon_saveas = nullptr;
    QIcon *icon_new = nullptr;
    QIcon *icon_info = nullptr;
    QLabel *m_LabelFile = nullptr;
    QToolButton *StartButton = nullptr;
    QToolButton *PauseButton = nullptr;
    QToolButton *StopButton = nullptr;
    ScriptManager *m_ScriptManager = nullptr;
    QString m_Path_Current;
    QString m_Path_OpenFiles;
    QString m_HomeDir;
    // The last run's record; deleted when the next run starts or the tool
    // goes, once that run has ended.
    KRZScript *m_Script = nullptr;
};

// The compiler-message callback of the tools: "Error in script execution",
// then the formatted message line, both at level 0.
void LogCompilerMessage(const asSMessageInfo *msg);
// "main (3, 5) : WARN : text".
QString CompilerMessageLine(const asSMessageInfo *msg);
// Queues a compiled script as a job of the manager.
void QueueScriptJob(ScriptManager *sm, KRZScript *s);
// The program folder's assets/ file name.
QString AssetPath(const QString &name);
// That file as an icon (null when missing).
QIcon *AssetIcon(const QString &name);
