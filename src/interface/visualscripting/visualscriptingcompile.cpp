// The graph-to-script generator of the visual scripting window.

#include "interface/visualscripting/variablefunctionmodel.h"
#include "interface/visualscripting/visualscripting.h"
#include "scripting/scriptengine.h"
#include "scripting/scriptmanager.h"

#include <nodes/internal/NodeGraphicsObject.hpp>

#include <algorithm>
#include <iostream>
#include <map>

using QtNodes::Connection;
using QtNodes::Node;
using QtNodes::NodeValidationState;
using QtNodes::PortType;

namespace {

// Progress goes to standard output while Convert works, so the last line printed shows the stage
// at which a conversion stopped.
void Trace(const char *text) { std::cout << text << std::endl; }

// The tables of one conversion, one entry per node in the window's node order.
class GraphToScript
{
public:
    // The node list is kept by reference, not copied, so the caller's vector has to outlive this
    // object and stay unchanged while Convert runs. One object serves one conversion, as the lines
    // and the name counter are not reset.
    GraphToScript(const std::vector<Node *> &nodes, KRZScriptEngine *engine) : m_Nodes(nodes), m_Engine(engine) {}

    // Fills lines and lineNodes; on failure the error text, and the faulty
    // node of a missing input.
    bool Convert();

    // The two lists run in parallel: lineNodes[i] is the node behind lines[i], or null for
    // comments and blank lines. Add keeps them equally long, so append through it alone.
    QList<QString> lines;
    QList<Node *> lineNodes;
    QString error;
    Node *faulty = nullptr;

private:
    // inNames and outNames run parallel to in and out: one script name per connection, empty until
    // its source is written. partOfLoop marks nodes reached from a loop's inner outputs, upper is
    // the loop whose body a node was written into, and finished means that other nodes may use its
    // outputs.
    struct NodeInfo
    {
        std::vector<Connection *> in, out;
        std::vector<QString> inNames, outNames;
        bool isLoop = false, partOfLoop = false, finished = false, isVariable = false;
        QString variableName;
        Node *upper = nullptr;
    };

    // Valid once Convert has filled m_Index; at() throws for a node that is not in the list.
    NodeInfo &Info(Node *n) { return m_Info[m_Index.at(n)]; }
    QString Name(int i) const { return m_Nodes[i]->nodeDataModel()->name(); }
    bool IsLoopName(const QString &n) const { return n == "Loop" || n == "While"; }
    bool Fail(const QString &text)
    {
        std::cout << text.toStdString() << std::endl;
        error = text;
        return false;
    }
    void Add(const QString &line, Node *n)
    {
        lines.append(line);
        lineNodes.append(n);
    }
    // One counter serves node outputs, loop values and iterators alike, so no two of them share a
    // name, even in nested scopes.
    QString NextName() { return "var_" + QString::number(m_VarCount++); }
    // The name slot of the first connection entering port p of n; -1 when none.
    int SlotOfPort(Node *n, int p)
    {
        const NodeInfo &info = Info(n);
        for (size_t c = 0; c < info.in.size(); c++) {
            if (info.in[c]->getPortIndex(PortType::In) == p) {
                return int(c);
            }
        }
        return -1;
    }
    // Hands a source's script name to the input slot at the other end of the wire. GetCodeLine and
    // InName later read it there, so a source has to pass its names before the target is written.
    void PassName(Connection *c, const QString &name)
    {
        Node *target = c->getNode(PortType::In);
        if (target == nullptr) {
            return;
        }
        const int slot = SlotOfPort(target, c->getPortIndex(PortType::In));
        if (slot >= 0) {
            Info(target).inNames[size_t(slot)] = name;
        }
    }
    QString InName(Node *n, int port)
    {
        const int slot = SlotOfPort(n, port);
        return slot >= 0 ? Info(n).inNames[size_t(slot)] : QString();
    }
    QString ScriptType(Node *n, int outPort)
    {
        return m_Engine->GetTypeNameFromUIName(n->nodeDataModel()->dataType(PortType::Out, outPort)->name());
    }
    // The exception is the loop being written: its body has to read its values although it is not
    // finished until the closing brace. Null exempts no node, since connections with an open end
    // were left out.
    bool SourcesFinished(Node *n, Node *except)
    {
        for (Connection *c : Info(n).in) {
            Node *src = c->getNode(PortType::Out);
            if (src != except && !Info(src).finished) {
                return false;
            }
        }
        return true;
    }
    void WriteNode(Node *n);
    bool LoopReady(Node *n);
    bool WriteLoop(Node *loop);

    const std::vector<Node *> &m_Nodes;
    KRZScriptEngine *m_Engine;
    std::map<Node *, size_t> m_Index;
    std::vector<NodeInfo> m_Info;
    int m_VarCount = 0;
};

// Every output port gets a fresh name, connected or not, so that outs can be indexed by port. With
// outputs 0 and 1 and var_4 next, they become var_4 and var_5, and each wire leaving port 1
// carries var_5.
void GraphToScript::WriteNode(Node *n)
{
    NodeInfo &info = Info(n);
    info.finished = true;
    std::vector<QString> outs;
    const unsigned ports = n->nodeDataModel()->nPorts(PortType::Out);
    for (unsigned p = 0; p < ports; p++) {
        outs.push_back(NextName());
    }
    auto *model = static_cast<FunctionalNodeModel *>(n->nodeDataModel());
    for (const QString &line : model->GetCodeLine(info.inNames, outs, m_Engine)) {
        Add(line, n);
    }
    // A variable node is not written by itself. Its assignment, such as variable_0 = var_4;,
    // follows the source's own lines, because var_4 has no value before them. The line is credited
    // to the variable node.
    for (Connection *c : info.out) {
        Node *target = c->getNode(PortType::In);
        if (target != nullptr && Info(target).isVariable) {
            Add(Info(target).variableName + " = " + outs.at(size_t(c->getPortIndex(PortType::Out))) + ";", target);
        }
    }
    for (size_t k = 0; k < info.out.size(); k++) {
        Connection *c = info.out[k];
        const QString name = outs.at(size_t(c->getPortIndex(PortType::Out)));
        info.outNames[k] = name;
        PassName(c, name);
    }
}

// Even input ports hold start values and the limit or condition, which the header needs. Odd ones
// are fed by the body and cannot be finished yet. With inputs 0, 1 and 2, the sources of 0 and 2
// count and that of 1 is skipped.
bool GraphToScript::LoopReady(Node *n)
{
    const int lastOut = int(n->nodeDataModel()->nPorts(PortType::Out)) - 1;
    for (Connection *c : Info(n).in) {
        if (c->getPortIndex(PortType::In) % 2 == 1) {
            continue;
        }
        Node *src = c->getNode(PortType::Out);
        // A While's condition wired from its own last inner output.
        if (src == n && c->getPortIndex(PortType::Out) == lastOut) {
            continue;
        }
        if (!Info(src).finished) {
            return false;
        }
    }
    return true;
}

// Writes a loop with the loops nested in it, using an explicit stack in place of recursion. The
// top level writes its header, then whatever body nodes are ready. When only a nested loop can go
// on, that is pushed, and the outer level resumes after it is closed. Carried value k uses inputs
// 2k (start) and 2k+1 (next), and outputs 2k (after the loop) and 2k+1 (inside).
bool GraphToScript::WriteLoop(Node *first)
{
    struct Level
    {
        Node *loop;
        QList<Node *> pending;
        QStringList names;
    };
    std::cout << "//////solve loop with name " << Name(int(m_Index.at(first))).toStdString() << std::endl;
    QList<Level> stack;
    bool opened = false;
    stack.append({first, {}, {}});
    while (!stack.isEmpty()) {
        Level &level = stack.last();
        Node *t = level.loop;
        NodeInfo &ti = Info(t);
        // opened is false only for a level just pushed. It stays true after a pop, so the outer
        // loop goes on with its body and does not write its header again.
        if (!opened) {
            opened = true;
            const int m = int(t->nodeDataModel()->nPorts(PortType::Out)) / 2;
            for (int k = 0; k < m; k++) {
                level.names.append(NextName());
            }
            // Carried values are declared before the brace, so they survive each round and can be
            // read after the loop. For k = 1 the start value comes from input 2.
            for (int k = 0; k < m; k++) {
                Add(ScriptType(t, 2 * k) + " " + level.names[k] + " = " + InName(t, 2 * k) + ";", t);
            }
            for (size_t k = 0; k < ti.out.size(); k++) {
                Connection *c = ti.out[k];
                if (c->getNode(PortType::In) == nullptr) {
                    continue;
                }
                // Both outputs of a pair share one script name: ports 2 and 3 give 2 / 2 = 3 / 2 =
                // 1, thus names[1]. Inside the loop it holds the current value, afterwards the
                // last one.
                const QString name = level.names.value(c->getPortIndex(PortType::Out) / 2);
                ti.outNames[k] = name;
                PassName(c, name);
            }
            // The last input is the count of a Loop or the condition of a While. Read it after the
            // names have been passed on: a condition wired from the loop's own inner output gets
            // its name just above.
            const QString limit = ti.inNames.empty() ? QString() : ti.inNames.back();
            const QString iterator = NextName();
            Add("", nullptr);
            if (Name(int(m_Index.at(t))) == "Loop") {
                Add("for(int " + iterator + " = 0; " + iterator + " < " + limit + "; " + iterator + "++)", t);
            } else {
                Add("while(" + limit + ")", t);
            }
            Add("{", t);
            Add("", nullptr);
            // The body starts at the targets of the odd, inner outputs. Those of the even outputs
            // belong after the closing brace.
            for (Connection *c : ti.out) {
                if (c->getPortIndex(PortType::Out) % 2 == 1 && c->getNode(PortType::In) != nullptr) {
                    level.pending.prepend(c->getNode(PortType::In));
                }
            }
        }

        bool finish = level.pending.isEmpty();
        if (!finish) {
            bool changed = false;
            for (int l = 0; l < level.pending.size(); l++) {
                Node *n = level.pending[l];
                NodeInfo &ni = Info(n);
                if (ni.finished) {
                    return Fail("ERROR DUE TO LOOP NODE BEING RE-USED");
                }
                // A wire back into the loop itself closes the round. Its name is already in the
                // loop's input slot and is used by the update lines at the end.
                if (n == t) {
                    level.pending.removeAt(l);
                    changed = true;
                    continue;
                }
                if (ni.isLoop) {
                    continue;
                }
                if (ni.isVariable) {
                    level.pending.removeAt(l);
                    continue;
                }
                if (!SourcesFinished(n, t)) {
                    continue;
                }
                // A body node may read from its own loop, from nodes written in that same body and
                // from nodes outside all loops. A value from another body is refused, even from an
                // enclosing one; it has to enter through an input of the loop.
                for (Connection *c : ni.in) {
                    Node *src = c->getNode(PortType::Out);
                    Node *upper = Info(src).upper;
                    if (src != t && upper != nullptr && upper != t) {
                        return Fail("ERROR loop node mixing is not allowed");
                    }
                }
                WriteNode(n);
                ni.upper = t;
                // New targets go to the end of the list, so index l still points at n when it is
                // removed below, and they can be written in this same pass.
                for (Connection *c : ni.out) {
                    if (c->getNode(PortType::In) != nullptr) {
                        level.pending.append(c->getNode(PortType::In));
                    }
                }
                level.pending.removeAt(l);
                changed = true;
            }
            if (changed) {
                continue;
            }
            // No plain node could move in this pass, so the first waiting nested loop is opened.
            // Holding it back lets plain nodes that feed its inputs be written first.
            int nested = -1;
            for (int l = 0; l < level.pending.size() && nested < 0; l++) {
                if (Info(level.pending[l]).isLoop) {
                    nested = l;
                }
            }
            if (nested >= 0) {
                Node *inner = level.pending.takeAt(nested);
                // Readers of the nested loop's final values belong to this level. They wait in
                // pending until the nested loop is finished.
                for (Connection *c : Info(inner).out) {
                    if (c->getPortIndex(PortType::Out) % 2 == 0 && c->getNode(PortType::In) != nullptr) {
                        level.pending.append(c->getNode(PortType::In));
                    }
                }
                Info(inner).upper = t;
                // The append may move the levels in memory, so level must not be used after it;
                // the next pass fetches the reference anew.
                stack.append({inner, {}, {}});
                opened = false;
                continue;
            }
            if (!level.pending.isEmpty()) {
                return Fail("not all dependencies can be resolved");
            }
            finish = true;
        }

        // The last lines of the body carry the results into the next round, for example var_0 =
        // var_3;. An empty name means that the source of the odd input has not been written, and
        // the conversion fails.
        for (int k = 0; k < level.names.size(); k++) {
            const QString fed = InName(t, 2 * k + 1);
            Add(level.names[k] + " = " + fed + ";", t);
            if (fed.isEmpty()) {
                return Fail("ERROR not all loop variables can be updated");
            }
        }
        Add("", nullptr);
        Add("}", t);
        Add("", nullptr);
        // Only now may nodes after the loop use its even outputs, as their SourcesFinished test
        // has been failing until here.
        ti.finished = true;
        stack.removeLast();
    }
    return true;
}

// Works in stages that build on each other: index the nodes, collect and check the wires, mark
// loop bodies, declare variables, then write nodes until all are finished. An empty graph succeeds
// with the introductory lines alone.
bool GraphToScript::Convert()
{
    const size_t count = m_Nodes.size();
    // Sized once and not resized later, so the NodeInfo references held across calls to WriteNode
    // and PassName stay valid.
    m_Info.assign(count, NodeInfo());
    for (size_t i = 0; i < count; i++) {
        m_Index[m_Nodes[i]] = i;
    }
    Trace("//initialize connections ");
    // Connections by node, from each node's own connection lists.
    for (size_t i = 0; i < count; i++) {
        Node *n = m_Nodes[i];
        for (PortType side : {PortType::In, PortType::Out}) {
            const unsigned ports = n->nodeDataModel()->nPorts(side);
            for (unsigned p = 0; p < ports; p++) {
                for (const auto &entry : n->nodeState().connections(side, int(p))) {
                    Connection *c = entry.second;
                    if (c->getNode(PortType::In) == nullptr || c->getNode(PortType::Out) == nullptr) {
                        continue;
                    }
                    (side == PortType::In ? m_Info[i].in : m_Info[i].out).push_back(c);
                }
            }
        }
    }

    Trace("// sort connections by input port index ");
    for (size_t i = 0; i < count; i++) {
        NodeInfo &info = m_Info[i];
        // A node needs as many wires as it has inputs; a Variable may go without. The scan goes on
        // after a hit so that every incomplete node is marked, and faulty ends up as the last of
        // them.
        if (info.in.size() != m_Nodes[i]->nodeDataModel()->nPorts(PortType::In) && Name(int(i)) != "Variable") {
            auto *model = static_cast<FunctionalNodeModel *>(m_Nodes[i]->nodeDataModel());
            model->SetValidationState(NodeValidationState::Error);
            model->SetValidationMessage("Required inputs are missing!");
            faulty = m_Nodes[i];
            Trace("ERROR node input missing");
        }
        // With one wire per port, slot k is now port k. GetCodeLine receives the names in this
        // order, and WriteLoop relies on the limit being last.
        std::stable_sort(info.in.begin(), info.in.end(), [](Connection *a, Connection *b) {
            return a->getPortIndex(PortType::In) < b->getPortIndex(PortType::In);
        });
    }
    if (faulty != nullptr) {
        return Fail("ERROR node input missing");
    }

    Trace("/////////-- find all the loop nodes and their children ");
    for (size_t i = 0; i < count; i++) {
        if (!IsLoopName(Name(int(i)))) {
            continue;
        }
        m_Info[i].isLoop = true;
        QList<Node *> work;
        for (Connection *c : m_Info[i].out) {
            if (c->getPortIndex(PortType::Out) % 2 == 1 && c->getNode(PortType::In) != nullptr) {
                work.prepend(c->getNode(PortType::In));
            }
        }
        while (!work.isEmpty()) {
            Node *n = work.takeFirst();
            // Reaching the loop again is how a body hands back its next values, so this is no
            // cycle.
            if (n == m_Nodes[i]) {
                continue;
            }
            NodeInfo &ni = Info(n);
            // A node may be reached once over all loops. A second arrival, through a cycle, a
            // second wire or another loop's body, ends the conversion.
            if (ni.partOfLoop) {
                return Fail("ERROR infinite loop");
            }
            ni.partOfLoop = true;
            const QString name = n->nodeDataModel()->name();
            // The walk stops here: nodes that read the variable do not join the loop through it.
            if (name == "Variable") {
                continue;
            }
            const bool loop = IsLoopName(name);
            for (Connection *c : ni.out) {
                // Behind a nested loop, only its even outputs lead on within this body. Its odd
                // ones are followed when that loop has its own turn in the outer for.
                if ((!loop || c->getPortIndex(PortType::Out) % 2 == 0) && c->getNode(PortType::In) != nullptr) {
                    work.append(c->getNode(PortType::In));
                }
            }
        }
    }

    Trace("// initialize default properties");
    int variables = 0;
    for (size_t i = 0; i < count; i++) {
        NodeInfo &info = m_Info[i];
        // The name slots are sized after the wires are complete and sorted, so that each slot
        // matches its connection.
        info.inNames.assign(info.in.size(), QString());
        info.outNames.assign(info.out.size(), QString());
        if (Name(int(i)) == "Variable") {
            info.isVariable = true;
            info.variableName = "variable_" + QString::number(variables++);
        }
    }

    Trace("// write intro");
    Add("//Kelvaroz generated script ", nullptr);
    Add("//This is a comment, provided to understand the code ", nullptr);
    Add(" ", nullptr);
    Add("//Declaring variables ", nullptr);
    Trace("//////-- declare all variables");
    for (size_t i = 0; i < count; i++) {
        NodeInfo &info = m_Info[i];
        if (!info.isVariable) {
            continue;
        }
        if (dynamic_cast<VariableFunctionModel *>(m_Nodes[i]->nodeDataModel()) == nullptr) {
            return Fail("ERROR from variable not being variable");
        }
        const QString type = ScriptType(m_Nodes[i], 0);
        if (type.isEmpty()) {
            return Fail("ERROR can not get variable type");
        }
        // Declared ahead of all calculation, a variable is in scope for every later line, also
        // inside loop bodies.
        Add(type + " " + info.variableName + ";", m_Nodes[i]);
        // Its name is passed on and it counts as finished right away, so a reader does not wait
        // for the node that assigns the variable.
        for (Connection *c : info.out) {
            PassName(c, info.variableName);
        }
        info.finished = true;
    }

    Trace("//////-- start calculation section");
    for (const char *line : {" ", " ", "//Calculation section ",
                             "//iteratively processing all nodes for which all input is prepared ", " "}) {
        Add(line, nullptr);
    }
    Trace("//////-- start main loop");
    // Repeats until nothing is left. If A feeds B but B was created first, the first pass writes A
    // and the second B. Every pass but the last finishes at least one node or fails, so the loop
    // ends.
    while (true) {
        Trace("//////-- iteration in main loop");
        bool wrote = false;
        for (size_t i = 0; i < count; i++) {
            NodeInfo &info = m_Info[i];
            // Loops and their bodies are left to WriteLoop, which puts them between the braces.
            if (info.isLoop || info.partOfLoop || info.finished || !SourcesFinished(m_Nodes[i], nullptr)) {
                continue;
            }
            std::cout << "//solve node with name " << Name(int(i)).toStdString() << std::endl;
            WriteNode(m_Nodes[i]);
            wrote = true;
        }
        // Loops get their turn only after a pass in which no plain node was ready.
        if (!wrote) {
            for (size_t i = 0; i < count; i++) {
                if (m_Info[i].isLoop && !m_Info[i].finished && LoopReady(m_Nodes[i])) {
                    if (!WriteLoop(m_Nodes[i])) {
                        return false;
                    }
                    wrote = true;
                }
            }
        }
        if (std::all_of(m_Info.begin(), m_Info.end(), [](const NodeInfo &i) { return i.finished; })) {
            Trace("/////////////---Finished all ");
            return true;
        }
        if (!wrote) {
            return Fail("ERROR could not resolve all dependencies ");
        }
    }
}

} // namespace

// Clears the old result first, so after a failure m_Codes and m_CodeLineNodes are empty and
// is_compilesucceed is false, while the caller still gets the lines written so far. The lock
// covers the whole conversion, keeping the line tables consistent for other holders of the mutex.
QList<QString> VisualScriptingTool::ConvertToScript()
{
    QMutexLocker lock(&m_LineInfoMutex);
    is_compilesucceed = false;
    is_compilechanged = false;
    m_Codes.clear();
    m_CodeLineNodes.clear();
    Trace("////////////////////////////---------do compile ");
    // Marks from the previous compile are removed, or a node mended since then would still show
    // its error.
    for (Node *n : m_NodeOrder) {
        auto *model = static_cast<FunctionalNodeModel *>(n->nodeDataModel());
        model->SetValidationState(NodeValidationState::Valid);
        model->SetValidationMessage("");
    }
    GraphToScript g(m_NodeOrder, m_ScriptManager->m_Engine);
    const bool ok = g.Convert();
    if (!ok) {
        SetPopupMessage(g.error);
        if (g.faulty != nullptr) {
            // Around the faulty node, in scene coordinates.
            const QRectF r = g.faulty->nodeGraphicsObject().sceneBoundingRect();
            // The rectangle keeps the node's top left corner and triples its size: a 100 by 50
            // node at (10, 20) gives 300 by 150 from the same point.
            const QRectF around(r.topLeft(), r.size() * 3);
            // The view keeps a scene rectangle of its own: it must reach the node.
            m_FlowView->setSceneRect(m_FlowView->sceneRect().united(around));
            m_FlowView->fitInView(around, Qt::KeepAspectRatioByExpanding);
        }
        // A slot connected directly runs with m_LineInfoMutex still held and must not lock it
        // again, since a plain QMutex is not recursive.
        emit int_emit_show_temporary_dialog();
        return g.lines;
    }
    SetPopupMessage("Sucesfully compiled code!");
    emit int_emit_show_temporary_dialog();
    is_compilesucceed = true;
    m_Codes = g.lines;
    m_CodeLineNodes = g.lineNodes;
    return g.lines;
}
