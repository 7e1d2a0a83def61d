#pragma once

#include "interface/scripting/scriptruncontrol.h"
#include "interface/visualscripting/functionalnodemodel.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QMovie>
#include <QMutex>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <vector>

class CodeEditor;
class KRZScript;
class ScriptManager;

// The node registry of a visual scripting window: the catalogue's functions,
// the operators on base types, the variable, program-flow and source nodes,
// and the number converters. The reset functions act on scene.
std::shared_ptr<QtNodes::DataModelRegistry> FillNodeRegistry(ScriptManager *sm, QtNodes::FlowScene *scene,
                                                             const QList<QString> &types);

// The visual scripting tool: a node graph that Compile turns into script code
// and Run executes, marking each node as the script passes it.
class VisualScriptingTool : public QWidget
{
    Q_OBJECT

public:
    VisualScriptingTool(ScriptManager *sm, QWidget *parent);
    // Stops a running script and waits for its end, then frees the scene,
    // the movie and a pending timer.
    ~VisualScriptingTool() override;

    // The generated lines; m_CodeLineNodes gets the node of each line.
    QList<QString> ConvertToScript();
    // The nodes in the order they were created: the generator's stable order.
    const std::vector<QtNodes::Node *> &NodeOrder() const { return m_NodeOrder; }
    QString PopupMessage();
    const ScriptRunControl &RunControl() const { return m_Run; }

    QMutex m_LineInfoMutex;
    bool is_compilesucceed = false;
    bool is_compilechanged = false;
    QList<QString> m_Codes;
    QList<QtNodes::Node *> m_CodeLineNodes;
    int m_CurrentLine = -1;

    QTimer *m_Timer = nullptr;
    QWidget *popup;
    QLabel *popupLabel;
    QString m_Dir;

    ScriptManager *m_ScriptManager;
    CodeEditor *m_ScriptTool;
    QtNodes::FlowView *m_FlowView;
    QtNodes::FlowScene *m_Scene;
    QMenuBar *menuBar;
    QAction *compileAction;
    QAction *runAction;
    QAction *pauseAction;
    QAction *stopAction;
    QAction *saveAction;
    QAction *saveasAction;
    QAction *loadAction;
    QAction *newAction;
    QLabel *m_LabelRunning;
    QMovie *m_Movie;

signals:
    void int_update_nodedone(int);
    void int_update_buttons_start();
    void int_update_buttons_pause();
    void int_update_buttons_stop();
    void int_emit_show_dialog();
    void int_emit_show_temporary_dialog();
    void int_emit_hide_dialog();

public slots:
    void OnNodeDone(int l);
    void OnNodePlaced(QtNodes::Node &);
    void OnNodeDeleted(QtNodes::Node &);
    void connectionCreated(QtNodes::Connection const &);
    void connectionDeleted(QtNodes::Connection const &);
    void int_show_dialog();
    void int_show_temporary_dialog();
    void int_show_temporary_dialog_ontimer();
    void int_hide_dialog();
    void int_buttons_onpause();
    void int_buttons_onstop();
    void int_buttons_onstart();
    void OnSave(bool);
    void OnSaveas(bool);
    void OnLoad(bool);
    void OnNew(bool);
    void OnRun(bool);
    void OnPause(bool);
    void OnStop(bool);
    void OnCompile(bool);

private:
    // Any change of the graph: the generated lines point at nodes no more.
    void GraphChanged();
    // The pool thread writes it (an exception), the GUI thread shows it.
    void SetPopupMessage(const QString &text);
    void OnScriptLine(asIScriptContext *ctx);
    void OnScriptDone(bool ok);

    QMutex m_PopupMutex;
    QString popupMessage;
    ScriptRunControl m_Run;
    std::atomic<bool> m_StopRequested{false};
    KRZScript *m_Script = nullptr;
    std::vector<QtNodes::Node *> m_NodeOrder;
    // Script lines reached since the last progress update.
    QMutex m_ReachedMutex;
    QSet<int> m_ReachedLines;
    bool m_NodeDonePending = false;
};
