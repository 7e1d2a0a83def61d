/*
 * Runs the visual scripting window, from the list of available nodes to the execution of the
 * script made from a graph. Compiling turns the scene into text in the code editor, and running
 * compiles that text and queues it as a job, so a graph has to be compiled before it can run.
 * While the script runs, its callbacks leave reached lines and messages behind mutexes and send
 * queued signals, and the window then marks nodes and updates the popup. Changes to the graph drop
 * the table from code lines to nodes, because its pointers could outlive their nodes.
 */
#include "interface/visualscripting/visualscripting.h"

#include "common/error/krzerror.h"
#include "interface/scripting/codeeditor.h"
#include "interface/scripting/scripttool.h"
#include "interface/visualscripting/conditionalfunctionmodel.h"
#include "interface/visualscripting/mapfunctionmodel.h"
#include "interface/visualscripting/numbersourcemodel.h"
#include "interface/visualscripting/programflowmodel.h"
#include "interface/widgets/spoilerwidget.h"
#include "scripting/scriptengine.h"
#include "scripting/scriptmanager.h"

#include <nodes/internal/NodeGraphicsObject.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QSaveFile>
#include <QVBoxLayout>

#include <iostream>
#include <stdexcept>

using QtNodes::Connection;
using QtNodes::DataModelRegistry;
using QtNodes::FlowScene;
using QtNodes::Node;
using QtNodes::NodeValidationState;
using QtNodes::PortType;

namespace {

const char *kFlowFilter = "Flow Scene Files (*.flow)";

// The cast is unchecked, so models placed in the scene must derive from FunctionalNodeModel.
FunctionalNodeModel *ModelOf(Node *n) { return static_cast<FunctionalNodeModel *>(n->nodeDataModel()); }

// Replaces the node of a model by a fresh one of the model's settings at the
// same place, once control is back in the event loop: the signal that asked
// for it comes from the node's own widget.
std::function<void(FunctionalNodeModel *)> SceneReset(FlowScene *scene)
{
    // The scene is the context object of the queued call, so Qt drops the call if the scene is
    // destroyed first. The guarded pointer covers the other case, a model deleted before the call
    // is delivered.
    return [scene](FunctionalNodeModel *model) {
        QPointer<FunctionalNodeModel> guard(model);
        QMetaObject::invokeMethod(
            scene,
            [scene, guard] {
                if (guard.isNull()) {
                    return;
                }
                for (Node *n : scene->allNodes()) {
                    if (n->nodeDataModel() == guard.data()) {
                        const QPointF pos = n->nodeGraphicsObject().pos();
                        // The clone is made before the removal, because removing the old node
                        // destroys the model that guard points to. The fresh node starts without
                        // connections; those of the old one are not carried over.
                        Node &fresh = scene->createNode(guard->clone());
                        fresh.nodeGraphicsObject().setPos(pos);
                        scene->removeNode(*n);
                        return;
                    }
                }
            },
            Qt::QueuedConnection);
    };
}

template <class Model> void RegisterFunctions(DataModelRegistry &r, const QList<ScriptFunctionInfo> &list,
                                              ScriptManager *sm, const QString &category)
{
    for (const ScriptFunctionInfo &f : list) {
        // The record is captured by value, since the list may be a temporary that is gone when the
        // menu creates a node. The script manager is captured as a plain pointer and has to
        // outlive the registry.
        r.registerModel<Model>([f, sm] { return std::make_unique<MapFunctionModel>(f, sm); }, category);
    }
}

// Describes an operator on base types, for which the engine has no function record to offer. The
// left operand type goes into ObjectName, and an empty right type stands for a unary operator.
void RegisterBaseOperator(DataModelRegistry &r, ScriptManager *sm, const QString &op, const QString &left,
                          const QString &right, const QString &result)
{
    ScriptFunctionInfo f;
    f.is_basetypeoperator = true;
    f.basetypeoperatorname = op;
    f.ObjectName = left;
    f.basetypeoperatorparametertype = right;
    f.basetypeoperatorreturntype = result;
    RegisterFunctions<MapFunctionModel>(r, {f}, sm, "Operators");
}

template <class Model> void RegisterSource(DataModelRegistry &r)
{
    r.registerModel<Model>([] { return std::make_unique<Model>(); }, "Source");
}

} // namespace

// The scene is not filled here; its address is only captured for the later replacement of nodes
// whose type changes.
std::shared_ptr<DataModelRegistry> FillNodeRegistry(ScriptManager *sm, FlowScene *scene, const QList<QString> &types)
{
    auto r = std::make_shared<DataModelRegistry>();
    KRZScriptEngine *e = sm->m_Engine;
    RegisterFunctions<MapFunctionModel>(*r, e->GetGlobalFunctionList(), sm, "Global Functions");
    for (const ScriptFunctionInfo &f : e->GetMemberFunctionList()) {
        const QString name = f.Function->GetName();
        // Leaves out assignment operators such as opAssign and opAddAssign.
        if (name.startsWith("op") && name.endsWith("Assign")) {
            continue;
        }
        // A method counts as an operator only if the engine knows a symbol for its name; the
        // others are listed as member functions.
        const bool op = !e->GetOperatorFromMemberFunctionName(name).isEmpty();
        RegisterFunctions<MapFunctionModel>(*r, {f}, sm, op ? "Operators" : "Member Functions");
    }

    // Ordered from narrow to wide, because the result type of a binary operator is the operand
    // type with the higher index. For int and double the indexes are 0 and 2, so the result is
    // double; float with int gives float.
    const QStringList numbers = {"int", "float", "double"};
    for (const QString &op : e->GetNumberBinaryOperators()) {
        for (int a = 0; a < numbers.size(); a++) {
            for (int b = 0; b < numbers.size(); b++) {
                RegisterBaseOperator(*r, sm, op, numbers[a], numbers[b], numbers[std::max(a, b)]);
            }
        }
    }
    for (const QString &op : e->GetNumberCompareOperators()) {
        for (const QString &a : numbers) {
            for (const QString &b : numbers) {
                // A comparison yields bool for each of the nine operand pairs, so the order of the
                // list does not matter here.
                RegisterBaseOperator(*r, sm, op, a, b, "bool");
            }
        }
    }
    for (const QString &op : e->GetNumberUnaryOperators()) {
        for (const QString &a : numbers) {
            RegisterBaseOperator(*r, sm, op, a, "", a);
        }
    }
    for (const QString &op : e->GetBoolBinaryOperators()) {
        RegisterBaseOperator(*r, sm, op, "bool", "bool", "bool");
    }
    for (const QString &op : e->GetBoolUnaryOperators()) {
        RegisterBaseOperator(*r, sm, op, "bool", "", "bool");
    }

    RegisterFunctions<MapFunctionModel>(*r, e->GetConstructorFunctionList(), sm, "Constructors");

    // One function serves all the node kinds below: a function taking the base model pointer also
    // accepts pointers to derived models.
    const std::function<void(FunctionalNodeModel *)> reset = SceneReset(scene);
    r->registerModel<VariableFunctionModel>(
        [types, reset] { return std::make_unique<VariableFunctionModel>(types, reset, 0); }, "Variable");
    // The default 3 is a position in types, so the type a new conditional starts with depends on
    // the order of that list. With fewer than four entries the type name would be empty.
    r->registerModel<ConditionalFunctionModel>(
        [types, reset] { return std::make_unique<ConditionalFunctionModel>(types, reset, 3); }, "Program Flow");
    r->registerModel<WhileFunctionModel>(
        [types, reset] { return std::make_unique<WhileFunctionModel>(types, reset, 0, QList<int>()); },
        "Program Flow");
    r->registerModel<LoopFunctionModel>(
        [types, reset] { return std::make_unique<LoopFunctionModel>(types, reset, 0, QList<int>(), 1); },
        "Program Flow");

    RegisterSource<StringSourceModel>(*r);
    RegisterSource<IntSourceModel>(*r);
    RegisterSource<DoubleSourceModel>(*r);
    RegisterSource<BoolSourceModel>(*r);
    RegisterSource<MapSourceModel>(*r);
    RegisterSource<ShapesSourceModel>(*r);
    RegisterSource<TableSourceModel>(*r);
    RegisterSource<PointCloudSourceModel>(*r);
    RegisterSource<MapArraySourceModel>(*r);
    RegisterSource<GeoProjectionSourceModel>(*r);

    // Source type first, target type second. Each entry opens one direction only: a bool output
    // can feed an int input, but no entry lets an int output feed a bool input.
    r->registerTypeConverter({"bool", "int"}, BoolToIntConverter());
    r->registerTypeConverter({"double", "int"}, DoubleToIntConverter());
    r->registerTypeConverter({"float", "int"}, FloatToIntConverter());
    r->registerTypeConverter({"int", "float"}, IntToFloatConverter());
    r->registerTypeConverter({"double", "float"}, DoubleToFloatConverter());
    r->registerTypeConverter({"float", "double"}, FloatToDoubleConverter());
    r->registerTypeConverter({"int", "double"}, IntToDoubleConverter());
    return r;
}

VisualScriptingTool::VisualScriptingTool(ScriptManager *sm, QWidget *parent) : QWidget(parent), m_ScriptManager(sm)
{
    setMouseTracking(true);
    popup = new QWidget();
    auto *popupLayout = new QVBoxLayout();
    popup->setLayout(popupLayout);
    popupLabel = new QLabel();
    popupLabel->setWordWrap(true);
    popupLabel->setTextFormat(Qt::RichText);
    popupLayout->addWidget(popupLabel);

    m_Dir = QCoreApplication::applicationDirPath();
    // The style is static and so applies to connections in general, not just to this scene. Wires
    // take their colour from the data type they carry.
    QtNodes::ConnectionStyle::setConnectionStyle(R"({"ConnectionStyle": {"UseDataDefinedColors": true}})");
    const QList<QString> types = VariableTypeList();

    menuBar = new QMenuBar();
    compileAction = menuBar->addAction("Compile");
    menuBar->addSeparator();
    runAction = menuBar->addAction("Run");
    pauseAction = menuBar->addAction("Pause");
    stopAction = menuBar->addAction("Stop");
    menuBar->addSeparator();
    saveAction = menuBar->addAction("Save");
    saveasAction = menuBar->addAction("Save as");
    loadAction = menuBar->addAction("Load");
    newAction = menuBar->addAction("New");
    connect(compileAction, &QAction::triggered, this, &VisualScriptingTool::OnCompile);
    connect(runAction, &QAction::triggered, this, &VisualScriptingTool::OnRun);
    connect(pauseAction, &QAction::triggered, this, &VisualScriptingTool::OnPause);
    connect(stopAction, &QAction::triggered, this, &VisualScriptingTool::OnStop);
    connect(saveAction, &QAction::triggered, this, &VisualScriptingTool::OnSave);
    connect(saveasAction, &QAction::triggered, this, &VisualScriptingTool::OnSaveas);
    connect(loadAction, &QAction::triggered, this, &VisualScriptingTool::OnLoad);
    connect(newAction, &QAction::triggered, this, &VisualScriptingTool::OnNew);

    m_LabelRunning = new QLabel();
    m_Movie = new QMovie(m_Dir + "/assets/loader_1.gif");
    m_LabelRunning->setMovie(m_Movie);
    m_Movie->start();
    m_LabelRunning->hide();
    popupLayout->addWidget(m_LabelRunning);

    // Same button state as after a stop: nothing to pause or stop until a run begins.
    runAction->setEnabled(true);
    pauseAction->setEnabled(false);
    stopAction->setEnabled(false);

    // The run control's signals are passed on to signals of this window, whose queued connections
    // call the slots later from the event loop. A signal raised while the script is executing thus
    // does not touch the buttons on the spot.
    connect(&m_Run, &ScriptRunControl::int_update_buttons_start, this, &VisualScriptingTool::int_update_buttons_start);
    connect(&m_Run, &ScriptRunControl::int_update_buttons_pause, this, &VisualScriptingTool::int_update_buttons_pause);
    connect(&m_Run, &ScriptRunControl::int_update_buttons_stop, this, &VisualScriptingTool::int_update_buttons_stop);
    connect(this, &VisualScriptingTool::int_update_nodedone, this, &VisualScriptingTool::OnNodeDone,
            Qt::QueuedConnection);
    connect(this, &VisualScriptingTool::int_update_buttons_stop, this, &VisualScriptingTool::int_buttons_onstop,
            Qt::QueuedConnection);
    connect(this, &VisualScriptingTool::int_update_buttons_start, this, &VisualScriptingTool::int_buttons_onstart,
            Qt::QueuedConnection);
    connect(this, &VisualScriptingTool::int_update_buttons_pause, this, &VisualScriptingTool::int_buttons_onpause,
            Qt::QueuedConnection);
    connect(this, &VisualScriptingTool::int_emit_show_dialog, this, &VisualScriptingTool::int_show_dialog,
            Qt::QueuedConnection);
    connect(this, &VisualScriptingTool::int_emit_show_temporary_dialog, this,
            &VisualScriptingTool::int_show_temporary_dialog, Qt::QueuedConnection);
    connect(this, &VisualScriptingTool::int_emit_hide_dialog, this, &VisualScriptingTool::int_hide_dialog,
            Qt::QueuedConnection);

    auto *mainLayout = new QVBoxLayout();
    setLayout(mainLayout);
    mainLayout->addWidget(menuBar);

    m_Scene = new FlowScene();
    connect(m_Scene, &FlowScene::nodePlaced, this, &VisualScriptingTool::OnNodePlaced);
    connect(m_Scene, &FlowScene::nodeDeleted, this, &VisualScriptingTool::OnNodeDeleted);
    connect(m_Scene, &FlowScene::connectionCreated, this, &VisualScriptingTool::connectionCreated);
    connect(m_Scene, &FlowScene::connectionDeleted, this, &VisualScriptingTool::connectionDeleted);
    // The generator's stable node order (the scene's own is by random ids).
    connect(m_Scene, &FlowScene::nodeCreated, this, [this](Node &n) { m_NodeOrder.push_back(&n); });
    // The scene has to exist before the registry, because the reset function captures its address.
    m_Scene->setRegistry(FillNodeRegistry(sm, m_Scene, types));

    m_FlowView = new QtNodes::FlowView(m_Scene, nullptr);
    mainLayout->addWidget(m_FlowView);
    mainLayout->addWidget(popup);

    auto *spoiler = new Spoiler("", 300, nullptr);
    m_ScriptTool = new CodeEditor(nullptr, sm);
    m_ScriptTool->setMinimumSize(600, 400);
    auto *codeLayout = new QVBoxLayout();
    codeLayout->addWidget(m_ScriptTool);
    spoiler->setContentLayout(*codeLayout);
    mainLayout->addWidget(spoiler);

    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    popup->hide();
}

VisualScriptingTool::~VisualScriptingTool()
{
    // The callbacks of a running script are bound to this window.
    m_Run.StopAndWait();
    // Deleted only after the wait above, as the running job uses this script.
    delete m_Script;
    delete m_Timer;
    // The view goes before the scene it shows; the scene takes the registry along.
    delete m_FlowView;
    // Tearing down the scene reports its nodes and connections as deleted. Without the disconnect
    // those signals would still call the handlers of this window.
    disconnect(m_Scene, nullptr, this, nullptr);
    delete m_Scene;
    delete m_Movie;
}

void VisualScriptingTool::SetPopupMessage(const QString &text)
{
    // Script callbacks write the message while the window reads it, hence the lock.
    QMutexLocker lock(&m_PopupMutex);
    popupMessage = text;
}

QString VisualScriptingTool::PopupMessage()
{
    // The text is returned by value, so the caller's copy stays valid after the lock is released.
    QMutexLocker lock(&m_PopupMutex);
    return popupMessage;
}

void VisualScriptingTool::GraphChanged()
{
    // OnNodeDone follows the node pointers in this table under the same lock. With the table
    // emptied, lines reported after a change find no entry and mark nothing.
    QMutexLocker lock(&m_LineInfoMutex);
    m_Codes.clear();
    m_CodeLineNodes.clear();
    is_compilechanged = true;
}

void VisualScriptingTool::OnNodePlaced(Node &) { GraphChanged(); }

void VisualScriptingTool::OnNodeDeleted(Node &n)
{
    // The node is about to disappear, so its address must leave the order list that the generator
    // relies on.
    m_NodeOrder.erase(std::remove(m_NodeOrder.begin(), m_NodeOrder.end(), &n), m_NodeOrder.end());
    GraphChanged();
}

// A new wire changes the generated code just as a new node does.
void VisualScriptingTool::connectionCreated(Connection const &) { GraphChanged(); }

void VisualScriptingTool::connectionDeleted(Connection const &) { GraphChanged(); }

void VisualScriptingTool::int_show_dialog()
{
    // The text is fetched when the signal is delivered, not when it is sent. Callers therefore set
    // the message before emitting, and two requests waiting in the queue both show the latest
    // text.
    popupLabel->setText(PopupMessage());
    popup->adjustSize();
    popup->show();
}

void VisualScriptingTool::int_show_temporary_dialog()
{
    // An older timer still counting would hide the new message too early; a fresh one gives it the
    // full 3.5 seconds.
    delete m_Timer;
    m_Timer = new QTimer();
    m_Timer->setSingleShot(true);
    connect(m_Timer, &QTimer::timeout, this, &VisualScriptingTool::int_show_temporary_dialog_ontimer);
    m_Timer->start(3500);
    int_show_dialog();
}

void VisualScriptingTool::int_show_temporary_dialog_ontimer()
{
    if (m_Timer != nullptr) {
        // This slot is called by the timer's own signal, so the timer is deleted later from the
        // event loop. Clearing the pointer keeps the destructor and the next message from deleting
        // it a second time.
        m_Timer->deleteLater();
        m_Timer = nullptr;
    }
    popup->hide();
}

void VisualScriptingTool::int_hide_dialog() { popup->hide(); }

void VisualScriptingTool::int_buttons_onstart()
{
    runAction->setEnabled(false);
    pauseAction->setEnabled(true);
    stopAction->setEnabled(true);
    m_LabelRunning->show();
}

void VisualScriptingTool::int_buttons_onpause()
{
    // Run stays available during a pause because it also resumes, and the loader stays visible
    // because the run has not ended.
    runAction->setEnabled(true);
    pauseAction->setEnabled(false);
    stopAction->setEnabled(true);
    m_LabelRunning->show();
}

void VisualScriptingTool::int_buttons_onstop()
{
    runAction->setEnabled(true);
    pauseAction->setEnabled(false);
    stopAction->setEnabled(false);
    m_LabelRunning->hide();
}

void VisualScriptingTool::OnSave(bool) { m_Scene->save(); }

void VisualScriptingTool::OnSaveas(bool)
{
    // Taken before the dialog opens, so the file holds the graph as it was when the command was
    // chosen.
    const QByteArray content = m_Scene->saveToMemory();
    QString name = QFileDialog::getSaveFileName(this, "Save as", QDir::homePath(), kFlowFilter);
    if (name.isEmpty()) {
        return;
    }
    // The name a.FLOW is kept, while a becomes a.flow and a.txt becomes a.txt.flow.
    if (!name.endsWith(".flow", Qt::CaseInsensitive)) {
        name += ".flow";
    }
    // QSaveFile writes to a temporary file and replaces the target on commit. If opening, writing
    // or committing fails, an existing file keeps its old content.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        QMessageBox::warning(this, "Trevalune", "Could not write the graph to " + name);
    }
}

void VisualScriptingTool::OnLoad(bool)
{
    const QString name = QFileDialog::getOpenFileName(nullptr, "Open Flow Scene", QDir::homePath(), kFlowFilter);
    if (name.isEmpty()) {
        return;
    }
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        QMessageBox::warning(this, "Trevalune", "Could not read the graph file " + name);
        return;
    }
    const QByteArray content = file.readAll();
    // The snapshot is taken before the scene is cleared, as it is the only way back if loading
    // fails. A file that cannot be opened returns earlier and leaves the scene untouched.
    const QByteArray before = m_Scene->saveToMemory();
    m_Scene->clearScene();
    try {
        m_Scene->loadFromMemory(content);
    } catch (const std::exception &e) {
        // A node the registry lacks: the graph shown before stays.
        m_Scene->clearScene();
        m_Scene->loadFromMemory(before);
        QMessageBox::warning(this, "Trevalune", "Could not load " + name + ": " + QString::fromUtf8(e.what()));
    }
}

void VisualScriptingTool::OnNew(bool) { m_Scene->clearScene(); }

void VisualScriptingTool::OnCompile(bool)
{
    // The editor text and the line table belong to the running script, so they are not replaced
    // until it ends.
    if (m_Run.IsRunning()) {
        QMessageBox::warning(this, "Trevalune", "Still running code, wait for it to finish before compiling changes");
    } else {
        const QList<QString> lines = ConvertToScript();
        m_Scene->invalidate(m_Scene->sceneRect(), QGraphicsScene::AllLayers);
        m_FlowView->update();
        QString text;
        for (const QString &line : lines) {
            text += "\n" + line;
        }
        m_ScriptTool->clear();
        m_ScriptTool->insertPlainText(text);
    }
    m_FlowView->repaint();
}

void VisualScriptingTool::OnRun(bool)
{
    {
        QMutexLocker lock(&m_LineInfoMutex);
        if (!is_compilesucceed) {
            // The message box runs its own event loop, in which GraphChanged or OnNodeDone may
            // want this mutex. Holding it here would block the window for good.
            lock.unlock();
            QMessageBox::warning(this, "Trevalune", "First compile your code");
            return;
        }
    }
    if (m_Run.IsRunning()) {
        // Run doubles as the resume command; no second script is started while one is active.
        if (m_Run.IsPaused()) {
            m_Run.RequestResume();
        } else {
            QMessageBox::warning(this, "Trevalune", "Still running code, wait for it to finish");
        }
        return;
    }
    // The previous run has cleared its flags; its done callback may still be returning.
    m_Run.WaitUntilEnded();
    delete m_Script;
    m_Script = new KRZScript();
    // The code is read from the editor, where OnCompile put it, and not generated again from the
    // graph.
    m_Script->SetCode(m_ScriptTool->toPlainText());
    m_Script->SetSingleLine(true);
    m_Script->SetPreProcess(true);
    m_Script->SetHomeDir("");
    m_Script->SetCallBackPrint([](QString) {});
    // The callbacks capture this window, which is why the destructor waits for the run to end.
    m_Script->SetCallBackDone([this](bool ok) { OnScriptDone(ok); });
    m_Script->SetCallBackCompilerError(&LogCompilerMessage);
    m_Script->SetCallBackException(
        [this](asIScriptContext *) { SetPopupMessage("Exception encountered when running script"); });
    m_Script->SetCallBackLine([this](asIScriptContext *ctx) { OnScriptLine(ctx); });

    m_ScriptManager->CompileScript_Generic(m_Script);
    // Leaves before the run begins, so the buttons stay in their idle state.
    if (!m_Script->IsCompiled()) {
        AddMessageS(QStringLiteral("Compilation Error"), 2);
        return;
    }
    // Reset before the job is queued, since callbacks can arrive right after that. A flag left
    // over from a stopped run would make this one end with the message for a stop.
    m_StopRequested = false;
    m_Run.Begin();
    m_ScriptTool->SetHighlightCurrentRunLine(0);
    m_ScriptTool->UpdateLineDraw();
    // At once: a queued start would leave the window looking idle while a short run ends.
    int_buttons_onstart();
    SetPopupMessage("running");
    emit int_emit_show_dialog();
    QueueScriptJob(m_ScriptManager, m_Script);
}

void VisualScriptingTool::OnScriptLine(asIScriptContext *ctx)
{
    const int l = ctx->GetLineNumber(0);
    // The view's first line is empty and the script's main opens one line above it.
    m_ScriptTool->SetHighlightCurrentRunLine(l - 1);
    // One queued update at a time: a fast loop would flood the GUI thread.
    bool emitNow = false;
    {
        QMutexLocker lock(&m_ReachedMutex);
        m_ReachedLines.insert(l);
        emitNow = !m_NodeDonePending;
        m_NodeDonePending = true;
    }
    if (emitNow) {
        emit int_update_nodedone(l);
    }
    // Comes last, so the line already counts as reached when the run control gets the context.
    m_Run.OnLine(ctx);
}

void VisualScriptingTool::OnScriptDone(bool ok)
{
    m_Run.OnDone([this, ok] {
        // A requested stop takes precedence over the result. For a run that fails by itself no
        // text is set here, so the one from the exception callback remains.
        if (m_StopRequested) {
            SetPopupMessage("Stopped script execution");
        } else if (ok) {
            SetPopupMessage("Done");
        }
        emit int_emit_show_temporary_dialog();
        m_ScriptTool->SetHighlightCurrentRunLine(-1);
        // A failed or stopped run leaves the nodes it reached marked, no more.
        if (ok && !m_StopRequested) {
            // The value -1 is no script line; it tells OnNodeDone to mark the nodes of the whole
            // line table.
            emit int_update_nodedone(-1);
        }
    });
}

void VisualScriptingTool::OnPause(bool) { m_Run.RequestPause(); }

void VisualScriptingTool::OnStop(bool)
{
    if (m_Run.IsRunning()) {
        // Set before the request, because the done callback reads it and may run soon after.
        m_StopRequested = true;
        m_Run.RequestStop();
    }
}

void VisualScriptingTool::OnNodeDone(int l)
{
    // The warning state serves as the mark for a finished node. Testing it first spares nodes in a
    // loop from being set and redrawn again and again.
    auto mark = [](Node *n) {
        FunctionalNodeModel *m = ModelOf(n);
        if (m->modelValidationState != NodeValidationState::Warning) {
            m->SetValidationState(NodeValidationState::Warning);
            m->SetValidationMessage("Done");
            n->nodeGraphicsObject().update();
        }
    };
    QSet<int> reached;
    {
        QMutexLocker lock(&m_ReachedMutex);
        // Taking the set and clearing the flag happen under one lock. A line added afterwards
        // finds the flag cleared and sends a new signal, so it is not lost; the swap also keeps
        // the lock short for the script.
        reached.swap(m_ReachedLines);
        m_NodeDonePending = false;
    }
    reached.insert(l);
    {
        QMutexLocker lock(&m_LineInfoMutex);
        if (l == -1) {
            for (Node *n : m_CodeLineNodes) {
                // An entry may be null, for a code line that has no node to mark.
                if (n != nullptr) {
                    mark(n);
                }
            }
            m_CurrentLine = -1;
        } else {
            m_CurrentLine = l;
            for (const int line : reached) {
                // Generated line k runs as script line k+3.
                const int entry = line - 3;
                if (entry >= 0 && entry < m_CodeLineNodes.size() && m_CodeLineNodes.at(entry) != nullptr) {
                    mark(m_CodeLineNodes.at(entry));
                }
            }
        }
    }
    m_Scene->invalidate(m_Scene->sceneRect(), QGraphicsScene::AllLayers);
    m_FlowView->update();
    for (QWidget *w : findChildren<QWidget *>()) {
        w->update(rect());
    }
}
