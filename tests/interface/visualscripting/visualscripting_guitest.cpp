/*
 * Builds node graphs in the visual scripting tool, turns them into script text and runs them. The
 * fixture places nodes through the scene's registry, joins their ports and triggers the tool's own
 * actions, so a test reads like a user's session. Changing a node's type or number of loop
 * variables replaces the node once the event loop runs, so tests must fetch the new one before
 * they go on. The generated lines and the node behind each line are two parallel lists, read under
 * the tool's mutex. Later tests cover saving, the registry, run control and calls to registered
 * object methods.
 */
#include "interface/visualscripting/conditionalfunctionmodel.h"
#include "interface/visualscripting/mapfunctionmodel.h"
#include "interface/visualscripting/numbersourcemodel.h"
#include "interface/visualscripting/programflowmodel.h"
#include "interface/visualscripting/visualscripting.h"
#include "interface/scripting/codeeditor.h"
#include "interface/widgets/spoilerwidget.h"
#include "scripting/scriptengine.h"
#include "support/modaldialog.h"
#include "support/scripttools.h"

#include <nodes/internal/NodeGraphicsObject.hpp>

#include <QComboBox>
#include <QRegularExpression>
#include <QSpinBox>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <typeinfo>

using krztest::ScriptToolTest;
using krztest::WaitUntil;
using QtNodes::Node;
using QtNodes::NodeValidationState;
using QtNodes::PortType;

namespace {

// The helpers are public because the build functions in FailureCase call them through a pointer,
// from outside the class.
class VisualScripting : public ScriptToolTest
{
public:
    VisualScripting()
    {
        tool = std::make_unique<VisualScriptingTool>(Manager(), nullptr);
        tool->resize(1200, 900);
        tool->show();
        ClearOutput();
    }
    // Destroys the tool first, while log3 and the base fixture with its manager still exist.
    ~VisualScripting() override { tool.reset(); }

    // Placed through the registry, as the view's menu does.
    Node &Place(const QString &name)
    {
        // The registry returns null for a name that it does not hold.
        std::unique_ptr<QtNodes::NodeDataModel> m = tool->m_Scene->registry().create(name);
        EXPECT_NE(m, nullptr) << name.toStdString();
        if (m == nullptr) {
            // A reference has to be returned, so there is nothing to hand back without a model.
            // GoogleTest reports the exception as a failure of the test.
            throw std::runtime_error("no model");
        }
        Node &n = tool->m_Scene->createNode(std::move(m));
        // The new node is already the last in the order, so k is its index. Nodes are laid out
        // four to a row: the sixth has k = 5 and goes to column 1, row 1, at (340, 280).
        const int k = int(tool->NodeOrder().size()) - 1;
        tool->m_Scene->setNodePosition(n, QPointF(340 * (k % 4), 280 * (k / 4)));
        return n;
    }
    // Takes the output first, in the direction of the data, whereas the scene's createConnection
    // wants the input first.
    void Join(Node &out, int outPort, Node &in, int inPort)
    {
        tool->m_Scene->createConnection(in, inPort, out, outPort);
    }
    // The cast is unchecked: the caller must name the class that belongs to the node.
    template <class M> M *Model(Node &n) { return static_cast<M *>(n.nodeDataModel()); }
    Node &IntSource(int v)
    {
        Node &n = Place("Integer Source");
        Model<IntSourceModel>(n)->m_ValueEdit->setValue(v);
        return n;
    }
    Node &BoolSource(bool v)
    {
        Node &n = Place("Boolean Source");
        Model<BoolSourceModel>(n)->m_ValueEdit->setChecked(v);
        return n;
    }
    // The first node of that name in the order, or null; it does not tell several of the same kind
    // apart.
    Node *NodeNamed(const QString &name)
    {
        for (Node *n : tool->NodeOrder()) {
            if (n->nodeDataModel()->name() == name) {
                return n;
            }
        }
        return nullptr;
    }
    // The node that took the old one's place once the deferred reset has run.
    Node &Replaced(const QString &name)
    {
        // Runs the deferred replacement. The new node goes to the end of the order, so the last
        // entry must carry the expected name. References to the node it replaced must not be used
        // after this.
        QCoreApplication::processEvents();
        Node *n = tool->NodeOrder().empty() ? nullptr : tool->NodeOrder().back();
        if (n == nullptr || n->nodeDataModel()->name() != name) {
            throw std::runtime_error("node not replaced");
        }
        return *n;
    }
    // A "Loop" or "While" with one loop variable of the type at index type, made as a user does.
    Node &LoopWith(const QString &kind, int type)
    {
        Node &l0 = Place(kind);
        // The first tool button adds a loop variable. pressed() is a signal, so calling it acts
        // like the press without needing a mouse position.
        static_cast<LoopNodeModel *>(l0.nodeDataModel())->embeddedWidget()->findChildren<QToolButton *>().first()->pressed();
        Node &l1 = Replaced(kind);
        // Choosing another type replaces the node a second time, which is why the box is looked up
        // in l1 and the final node is fetched again.
        static_cast<LoopNodeModel *>(l1.nodeDataModel())->embeddedWidget()->findChild<QComboBox *>()->setCurrentIndex(type);
        return Replaced(kind);
    }
    // A "While" on a bool that its body keeps true; the body's AND node in andNode.
    Node &KeptTrueWhile(Node **andNode)
    {
        // Type index 8 is bool.
        Node &w = LoopWith("While", 8);
        Node &start = BoolSource(true);
        Node &keep = BoolSource(true);
        *andNode = &Place("bool & bool (AND)");
        // Input 0 takes the start value, input 1 the value for the next round and input 2 the
        // condition; output 1 is the value inside the loop. The body computes value AND true and
        // the condition is the value itself, so from true it stays true and the loop runs until it
        // is stopped.
        Join(start, 0, w, 0);
        Join(w, 1, **andNode, 0);
        Join(keep, 0, **andNode, 1);
        Join(**andNode, 0, w, 1);
        Join(w, 1, w, 2);
        return w;
    }
    // The type must be the one that the value's output port has, because it selects the ToString
    // overload by name.
    void Print(Node &value, const QString &type)
    {
        Node &str = Place("ToString(" + type + ")");
        Node &print = Place("print(string)");
        Join(value, 0, str, 0);
        Join(str, 0, print, 0);
    }
    bool Compile()
    {
        tool->compileAction->trigger();
        // Success is read from the popup text, compared exactly as the tool spells it.
        return tool->PopupMessage() == "Sucesfully compiled code!";
    }
    // Runs the compiled graph to its end; true when it ended with "Done".
    bool RunToEnd()
    {
        tool->runAction->trigger();
        // A short graph may already have ended on its pool thread.
        const QString started = tool->PopupMessage();
        EXPECT_TRUE(started == "running" || started == "Done") << started.toStdString();
        // The end of the run and the state of the buttons are awaited one after the other, so that
        // the caller can trigger the next action at once.
        return WaitUntil([&] { return !tool->RunControl().IsRunning() && tool->PopupMessage() == "Done"; }) &&
               WaitUntil([&] { return tool->runAction->isEnabled(); });
    }
    bool Printed(const QString &text)
    {
        // Looks for the text in two places, the message log and the output. log3 collects the
        // messages from all polls and is kept for the whole test, whereas ClearOutput empties the
        // output between runs.
        const bool log = WaitUntil([&] {
            log3.append(GetMessages());
            return krztest::HasMessage(log3, text, 3);
        });
        return log && WaitForOutput(text, 4);
    }
    int CodeLine(const QString &line)
    {
        // The line lists are guarded by this mutex. The whole line must match, and -1 means that
        // it is absent, so callers compare with 0.
        QMutexLocker lock(&tool->m_LineInfoMutex);
        return tool->m_Codes.indexOf(line);
    }
    QStringList CalculationLines()
    {
        QMutexLocker lock(&tool->m_LineInfoMutex);
        // Skips the nine fixed lines in front of the calculations: four of header and five that
        // open the section. Each Variable node adds a declaration before them, so for a graph with
        // one the result starts one line too early.
        return QStringList(tool->m_Codes.mid(9));
    }
    // Every node that wrote a line is marked Done.
    void ExpectAllDone()
    {
        QMutexLocker lock(&tool->m_LineInfoMutex);
        for (Node *n : tool->m_CodeLineNodes) {
            // Lines such as comments and blanks belong to no node and have a null entry.
            if (n != nullptr) {
                EXPECT_EQ(n->nodeDataModel()->validationMessage(), "Done") << n->nodeDataModel()->name().toStdString();
            }
        }
    }

    std::unique_ptr<VisualScriptingTool> tool;
    // Messages gathered by Printed.
    QList<LeveledMessage> log3;
};

} // namespace

TEST_F(VisualScripting, MultiplyGraphRunsAndPrints)
{
    Node &d = Place("Number Source");
    Model<DoubleSourceModel>(d)->m_ValueEdit->setValue(2.5);
    Node &i = IntSource(4);
    Node &mul = Place("double * int (Multiply)");
    Join(d, 0, mul, 0);
    Join(i, 0, mul, 1);
    Print(mul, "double");
    ASSERT_TRUE(Compile());
    // Each value gets the next variable number as its node is written: 2.5 and 4 are var_0 and
    // var_1, the product is var_2 and its text var_3. print has no result and takes no number. The
    // run prints 2.5 * 4 as "10".
    EXPECT_EQ(CalculationLines(),
              QStringList({"double var_0=2.5;", "int var_1=4;", "double var_2 = var_0*var_1;",
                           "string var_3 = ToString(var_2);", "print(var_3);"}));
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(Printed("10"));
    ExpectAllDone();
}

TEST_F(VisualScripting, LoopGraphRunsAndPrints)
{
    Node &loop = LoopWith("Loop", 11);
    // Both changes replaced the node instead of adding another. Type index 11 is int, as the
    // caption shows.
    ASSERT_EQ(tool->NodeOrder().size(), 1u);
    ASSERT_EQ(loop.nodeDataModel()->portCaption(PortType::In, 0), "In (int)");

    Node &start = IntSource(0);
    Node &count = IntSource(5);
    Node &one = IntSource(1);
    Node &add = Place("int + int (Add)");
    // The value inside the loop (output 1) goes through the addition and back into input 1, and
    // input 2 is the number of rounds. Output 0 carries the value after the loop, so starting at 0
    // and adding 1 five times prints 5.
    Join(start, 0, loop, 0);
    Join(count, 0, loop, 2);
    Join(loop, 1, add, 0);
    Join(one, 0, add, 1);
    Join(add, 0, loop, 1);
    Print(loop, "int");
    ASSERT_TRUE(Compile());
    const QStringList lines = CalculationLines();
    // The loop's block is found by its first line and compared as a whole. The start value is
    // copied to var_3, which the body overwrites, while var_4 is the counter.
    const int init = lines.indexOf("int var_3 = var_0;");
    ASSERT_GE(init, 0) << krztest::Joined(lines);
    EXPECT_EQ(lines.mid(init, 9), QStringList({"int var_3 = var_0;", "", "for(int var_4 = 0; var_4 < var_1; var_4++)",
                                               "{", "", "int var_5 = var_3+var_2;", "var_3 = var_5;", "", "}"}));
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(Printed("5"));
    ExpectAllDone();

    // Opens the collapsed section before the picture is taken.
    tool->findChild<Spoiler *>()->findChild<QToolButton *>()->click();
    const QRectF all = tool->m_Scene->itemsBoundingRect().adjusted(-20, -20, 20, 20);
    // The view's area is widened to hold the whole graph plus a margin of 20; otherwise fitInView
    // could not centre it. The picture is for looking at, and the test does not check that it was
    // saved.
    tool->m_FlowView->setSceneRect(tool->m_FlowView->sceneRect().united(all));
    tool->m_FlowView->fitInView(all, Qt::KeepAspectRatio);
    QTest::qWait(500);
    tool->grab().save(QString(KRZ_TEST_BIN_DIR) + "/visualscripting_loop.png");
}

// One value of the condition and the number that the chosen branch must print.
struct ChoiceCase
{
    const char *name;
    bool condition;
    const char *printed;
};

TEST_F(VisualScripting, IfElseAndLogicalAndGraphsRun)
{
    for (const ChoiceCase &c : {ChoiceCase{"true", true, "3"}, ChoiceCase{"false", false, "4"}}) {
        SCOPED_TRACE(c.name);
        // An empty scene restarts the numbering at var_0, so the same expected line holds for both
        // cases.
        tool->OnNew(false);
        Node &b = BoolSource(c.condition);
        Node &choice0 = Place("If,Else");
        // Selecting int replaces the node, so only the one from Replaced may be joined.
        Model<ConditionalFunctionModel>(choice0)->m_ComboBox->setCurrentIndex(11);
        Node &choice = Replaced("If,Else");
        Node &three = IntSource(3);
        Node &four = IntSource(4);
        // Input 0 is the condition, 1 the value for true and 2 the value for false. The choice is
        // placed before its two numbers but is written after them, because a node waits for its
        // inputs. Hence the numbers are var_1 and var_2 and the choice is var_3.
        Join(b, 0, choice, 0);
        Join(three, 0, choice, 1);
        Join(four, 0, choice, 2);
        Print(choice, "int");
        ASSERT_TRUE(Compile());
        EXPECT_GE(CodeLine("int var_3 = var_0 ? var_1 : var_2;"), 0) << krztest::Joined(CalculationLines());
        ASSERT_TRUE(RunToEnd());
        EXPECT_TRUE(Printed(c.printed));
        ExpectAllDone();
        // Otherwise the 3 printed by the first case could still be in the output during the
        // second.
        ClearOutput();
    }

    tool->OnNew(false);
    Node &yes = BoolSource(true);
    Node &no = BoolSource(false);
    Node &andNode = Place("bool & bool (AND)");
    Join(yes, 0, andNode, 0);
    Join(no, 0, andNode, 1);
    Print(andNode, "bool");
    ASSERT_TRUE(Compile());
    EXPECT_GE(CodeLine("bool var_2 = var_0&&var_1;"), 0) << krztest::Joined(CalculationLines());
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(Printed("false"));
}

// ---- Generator

TEST_F(VisualScripting, EmptySceneAndVariablesOnly)
{
    const QStringList header = {"//Kelvaroz generated script ",
                                "//This is a comment, provided to understand the code ",
                                " ",
                                "//Declaring variables "};
    const QStringList calc = {" ", " ", "//Calculation section ",
                              "//iteratively processing all nodes for which all input is prepared ", " "};
    ASSERT_TRUE(Compile());
    {
        // The lock ends with this block, before the next Compile rewrites the lists.
        QMutexLocker lock(&tool->m_LineInfoMutex);
        EXPECT_EQ(QStringList(tool->m_Codes), header + calc);
        // Without nodes, every line's entry is null.
        EXPECT_EQ(tool->m_CodeLineNodes.count(nullptr), tool->m_CodeLineNodes.size());
    }

    Node &v0 = Place("Variable");
    // Type index 9 is double. The second variable keeps the initial type, Map.
    Model<VariableFunctionModel>(v0)->m_ComboBox->setCurrentIndex(9);
    Node &v = Replaced("Variable");
    Place("Variable");
    ASSERT_TRUE(Compile());
    QMutexLocker lock(&tool->m_LineInfoMutex);
    EXPECT_EQ(QStringList(tool->m_Codes), header + QStringList({"double variable_0;", "Map variable_1;"}) + calc);
    // Four header lines come first, so index 4 is the first declaration. It must point to the node
    // that replaced v0.
    EXPECT_EQ(tool->m_CodeLineNodes.at(4), &v);
}

TEST_F(VisualScripting, WhileConditionFromItsOwnInnerOutput)
{
    Node *andNode = nullptr;
    KeptTrueWhile(&andNode);
    ASSERT_TRUE(Compile());
    // The start value is copied to var_2, and both the condition and the body read that variable.
    // The body's last line writes the AND result back, so the next test of the condition sees it.
    EXPECT_EQ(CalculationLines(),
              QStringList({"bool var_0=true;", "bool var_1=true;", "bool var_2 = var_0;", "", "while(var_2)", "{", "",
                           "bool var_4 = var_2&&var_1;", "var_2 = var_4;", "", "}", ""}));
}

// build receives the running fixture, because the table is filled before the scene for its case is
// cleared. The popup text is compared exactly, including a trailing space.
struct FailureCase
{
    const char *name;
    std::function<void(VisualScripting *)> build;
    const char *popup;
};

TEST_F(VisualScripting, FailedConversionsLeaveNoCode)
{
    const std::vector<FailureCase> cases = {
        {"missing input",
         [](VisualScripting *t) {
             // Only the first of the two inputs is connected.
             Node &add = t->Place("int + int (Add)");
             t->Join(t->IntSource(1), 0, add, 0);
         },
         "ERROR node input missing"},
        {"diamond in a loop body",
         [](VisualScripting *t) {
             // The value inside the loop reaches c by two ways, through a and through b, and c
             // closes the loop. This shape is refused with the infinite loop message although the
             // graph has no cycle besides the loop itself.
             Node &loop = t->LoopWith("Loop", 11);
             Node &a = t->Place("int + int (Add)");
             Node &b = t->Place("int + int (Add)");
             Node &c = t->Place("int + int (Add)");
             Node &one = t->IntSource(1);
             t->Join(t->IntSource(0), 0, loop, 0);
             t->Join(t->IntSource(3), 0, loop, 2);
             t->Join(loop, 1, a, 0);
             t->Join(one, 0, a, 1);
             t->Join(loop, 1, b, 0);
             t->Join(one, 0, b, 1);
             t->Join(a, 0, c, 0);
             t->Join(b, 0, c, 1);
             t->Join(c, 0, loop, 1);
         },
         "ERROR infinite loop"},
        {"unresolved dependencies",
         [](VisualScripting *t) {
             // a needs b and b needs a, so neither ever has all its inputs ready.
             Node &a = t->Place("int + int (Add)");
             Node &b = t->Place("int + int (Add)");
             Node &one = t->IntSource(1);
             t->Join(one, 0, a, 0);
             t->Join(b, 0, a, 1);
             t->Join(one, 0, b, 0);
             t->Join(a, 0, b, 1);
         },
         "ERROR could not resolve all dependencies "},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        tool->OnNew(false);
        c.build(this);
        EXPECT_FALSE(Compile());
        EXPECT_EQ(tool->PopupMessage(), c.popup);
        EXPECT_TRUE(WaitUntil([&] { return tool->popup->isVisible() && tool->popupLabel->text() == c.popup; }));
        {
            QMutexLocker lock(&tool->m_LineInfoMutex);
            // A refused graph must leave neither lines nor nodes behind, and the success flag must
            // be off, so that Run has nothing to start.
            EXPECT_TRUE(tool->m_Codes.isEmpty());
            EXPECT_TRUE(tool->m_CodeLineNodes.isEmpty());
            EXPECT_FALSE(tool->is_compilesucceed);
        }
        auto text = std::make_shared<QString>();
        // Run answers with a modal message box, so its reply is prepared before the action is
        // triggered.
        auto seen = krztest::AnswerMessageBox(QMessageBox::Ok, text);
        tool->runAction->trigger();
        EXPECT_TRUE(*seen);
        EXPECT_EQ(*text, "First compile your code");
    }
}

TEST_F(VisualScripting, MissingInputMarksTheNodeAndShowsIt)
{
    Node &add = Place("int + int (Add)");
    // Far from the other node, so the view has to move to show the faulty one.
    tool->m_Scene->setNodePosition(add, QPointF(3000, 2000));
    Join(IntSource(1), 0, add, 0);
    QTest::qWait(50);
    EXPECT_FALSE(Compile());
    EXPECT_EQ(add.nodeDataModel()->validationState(), NodeValidationState::Error);
    EXPECT_EQ(add.nodeDataModel()->validationMessage(), "Required inputs are missing!");
    const QPointF centre = tool->m_FlowView->mapToScene(tool->m_FlowView->viewport()->rect().center());
    const QRectF r = add.nodeGraphicsObject().sceneBoundingRect();
    // A loose test of the position: the view's centre must lie in an area three times the node's
    // size that starts at its top left corner. A node of 200 by 100 allows 600 by 300 from there.
    EXPECT_TRUE(QRectF(r.topLeft(), r.size() * 3).contains(centre)) << centre.x() << " " << centre.y();
}

TEST_F(VisualScripting, VariableFedOnlyThroughUpdateIsNoFault)
{
    Node &var = Place("Variable");
    Model<VariableFunctionModel>(var)->m_ComboBox->setCurrentIndex(11);
    Node &v = Replaced("Variable");
    Node &src = IntSource(2);
    // Only input 1 is connected, and input 0 stays open. For a variable this is allowed, because
    // it is declared ahead of the calculations and can be read without being set first.
    Join(src, 0, v, 1);
    Node &add = Place("int + int (Add)");
    Join(v, 0, add, 0);
    Join(src, 0, add, 1);
    EXPECT_TRUE(Compile());
    // The source is var_0. The update writes it into variable_0, and the addition reads the
    // variable by that name and not by a var number.
    EXPECT_GE(CodeLine("variable_0 = var_0;"), 0) << krztest::Joined(CalculationLines());
    EXPECT_GE(CodeLine("int var_1 = variable_0+var_0;"), 0);
}

// ---- Nodes

TEST(VisualScriptingTypes, TypeNamesAndConverters)
{
    // Type names must match exactly: another case, an empty name or a trailing space gives the
    // unknown type.
    for (const char *unknown : {"map", "", "Map "}) {
        EXPECT_EQ(GetDataFromTypeName(unknown)->id(), "unknown");
        EXPECT_EQ(GetDataFromTypeName(unknown)->name(), "unknown");
    }
    EXPECT_NE(*GetDataFromTypeName("GeoProjection"), *GetDataFromTypeName("MapArray"));
    const std::vector<std::pair<QtNodes::TypeConverter, const char *>> converters = {
        {BoolToIntConverter(), "int"},       {DoubleToIntConverter(), "int"},      {FloatToIntConverter(), "int"},
        {IntToFloatConverter(), "float"},    {DoubleToFloatConverter(), "float"}, {FloatToDoubleConverter(), "double"},
        {IntToDoubleConverter(), "double"}};
    for (const auto &c : converters) {
        // A converter accepts null and still returns data of its target type. Given its own
        // result, it makes a new object instead of passing the old one on.
        std::shared_ptr<QtNodes::NodeData> a = c.first(nullptr);
        std::shared_ptr<QtNodes::NodeData> b = c.first(a);
        ASSERT_NE(a, nullptr);
        EXPECT_NE(a, b);
        EXPECT_EQ(a->type()->id(), c.second);
    }
}

TEST_F(VisualScripting, RegistryConvertersJoinNumbersOnly)
{
    QtNodes::DataModelRegistry &r = tool->m_Scene->registry();
    EXPECT_TRUE(r.getTypeConverter("int", "double") != nullptr);
    EXPECT_TRUE(r.getTypeConverter("bool", "int") != nullptr);
    // Numbers convert among each other and from bool, but a number does not become a bool by
    // itself.
    EXPECT_FALSE(r.getTypeConverter("int", "bool") != nullptr);
}

TEST_F(VisualScripting, SourcesSaveRestoreAndClone)
{
    // set fills the node's editor as a user would, and line is the code expected when the output
    // variable is called v.
    struct SourceCase
    {
        const char *name;
        std::function<void(QtNodes::NodeDataModel *)> set;
        const char *line;
    };
    // Returns a function that remembers the text. Keeping just the pointer is enough, because
    // string literals live as long as the program.
    auto text = [](const char *t) {
        return [t](QtNodes::NodeDataModel *m) { static_cast<TextSourceModel *>(m)->ValueEdit()->setText(t); };
    };
    // Typed into the parameter input's text field.
    auto typed = [](const char *t) {
        return [t](QtNodes::NodeDataModel *m) { static_cast<SelectionSourceModel *>(m)->ValueEdit()->setText(t); };
    };
    const std::vector<SourceCase> cases = {
        {"Integer Source", [](QtNodes::NodeDataModel *m) { static_cast<IntSourceModel *>(m)->m_ValueEdit->setValue(7); },
         "int v=7;"},
        {"Number Source",
         [](QtNodes::NodeDataModel *m) { static_cast<DoubleSourceModel *>(m)->m_ValueEdit->setValue(2.5); },
         "double v=2.5;"},
        {"Boolean Source",
         [](QtNodes::NodeDataModel *m) { static_cast<BoolSourceModel *>(m)->m_ValueEdit->setChecked(true); },
         "bool v=true;"},
        {"String Source", text("a\"b"), "string v=\"a\"b\";"},
        {"Map Source", typed("LoadMapAbsPath(\"dem.tif\")"), "Map v=LoadMapAbsPath(\"dem.tif\");"},
        {"Shapes Source", typed("roads"), "Shapes v=roads;"},
        // These inputs give their type's word, whatever is typed.
        {"Table Source", typed("t.csv"), "Table v=Table;"},
        {"PointCloud Source", typed("p.las"), "PointCloud v=PointCloud;"},
        {"GeoProjection Source", typed("EPSG:4326"), "GeoProjection v=EPSG:4326;"},
        {"MapArray Source", typed("a.tif"), "MapArray v=MapArray;"},
    };
    QtNodes::DataModelRegistry &r = tool->m_Scene->registry();
    for (const SourceCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto m = r.create(c.name);
        ASSERT_NE(m, nullptr);
        c.set(m.get());
        auto *f = static_cast<FunctionalNodeModel *>(m.get());
        // A source has no inputs, so the first list is empty and the line depends only on the
        // output name and the editor.
        EXPECT_EQ(f->GetCodeLine({}, {"v"}, nullptr), QList<QString>({c.line}));
        // A second node restored from the saved settings must write the same line as the first.
        auto back = r.create(c.name);
        back->restore(m->save());
        EXPECT_EQ(static_cast<FunctionalNodeModel *>(back.get())->GetCodeLine({}, {"v"}, nullptr),
                  QList<QString>({c.line}));
        // The cast is null for the number, bool and text sources, which have no such field.
        if (auto *selection = dynamic_cast<SelectionSourceModel *>(back.get())) {
            EXPECT_EQ(selection->ValueEdit()->text(), m->save()["value"].toString()) << "restored into the field";
        }
        auto copy = m->clone();
        EXPECT_EQ(copy->save(), m->save());
    }
    // Made directly, because the registry does not offer this source, as the null result below
    // confirms. Saving stores the type's word and not the typed "b", so the word is what comes
    // back into the field.
    BoundingBoxSourceModel box;
    box.ValueEdit()->setText("b");
    EXPECT_EQ(box.ValueText(), "BoundingBox");
    BoundingBoxSourceModel boxBack;
    boxBack.restore(box.save());
    EXPECT_EQ(boxBack.ValueEdit()->text(), "BoundingBox");
    EXPECT_EQ(r.create("BoundingBox Source"), nullptr);

    // Each source embeds its parameter input.
    struct WidgetCase
    {
        const char *name;
        // A reference, since type_info cannot be copied; the object behind typeid lasts for the
        // whole program.
        const std::type_info &widget;
    };
    const WidgetCase widgets[] = {
        {"Map Source", typeid(MapSelectWidget)},
        {"Shapes Source", typeid(ShapeFileSelectWidget)},
        {"Table Source", typeid(TableSelectWidget)},
        {"PointCloud Source", typeid(PointCloudSelectWidget)},
        {"GeoProjection Source", typeid(GeoProjectionSelectWidget)},
        {"MapArray Source", typeid(MapArraySelectWidget)},
    };
    for (const WidgetCase &c : widgets) {
        auto m = r.create(c.name);
        ASSERT_NE(m, nullptr) << c.name;
        QWidget *embedded = m->embeddedWidget();
        ASSERT_NE(embedded, nullptr) << c.name;
        // typeid of the dereferenced pointer gives the real class of the widget. The class name
        // from the meta-object would not do, because some of these inputs report their base class
        // there.
        EXPECT_TRUE(typeid(*embedded) == c.widget) << c.name;
    }
    EXPECT_TRUE(typeid(*box.embeddedWidget()) == typeid(BoundingBoxSelectWidget));

    BoolSourceModel checked;
    for (int v : {0, -1}) {
        // Checked before each restore, so the box ends up unchecked only if restore clears it.
        // Neither 0 nor -1 counts as true.
        checked.m_ValueEdit->setChecked(true);
        checked.restore(QJsonObject{{"value", v}});
        EXPECT_FALSE(checked.m_ValueEdit->isChecked());
    }
}

TEST_F(VisualScripting, FlowNodesRestoreCheckedSettings)
{
    QtNodes::DataModelRegistry &r = tool->m_Scene->registry();
    // Takes out the messages of the setup, so that the ones read after a restore belong to that
    // restore.
    GetMessages();
    // Settings to restore, the caption that must result and whether a message at level 0 is
    // expected.
    struct RestoreCase
    {
        const char *name;
        QJsonObject saved;
        QString port; // input caption 0 after restore
        bool message;
    };
    // A type outside the list falls back to the first one and is reported, while a missing type
    // falls back silently. A count of -1 leaves no loop variables, so the iterations input moves
    // to port 0. Loop types are saved as text, unlike the plain number of the other nodes.
    const std::vector<RestoreCase> cases = {
        {"Variable", {{"type", 9}}, "Set (double)", false},
        {"Variable", {{"type", 99}}, "Set (Map)", true},
        {"Variable", {}, "Set (Map)", false},
        {"If,Else", {{"type", -4}}, "Condition (bool)", true},
        {"Loop", {{"count", 2}, {"iterations", 6}, {"type_0", "11"}, {"type_1", "8"}}, "In (int)", false},
        {"Loop", {{"count", 1}, {"iterations", 6}, {"type_0", "99"}}, "In (Table)", true},
        {"Loop", {{"count", -1}, {"iterations", 6}}, "Iterations (int)", true},
        {"While", {{"count", 1}, {"type_0", "8"}}, "In (bool)", false},
    };
    for (const RestoreCase &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + QJsonDocument(c.saved).toJson(QJsonDocument::Compact).toStdString());
        auto m = r.create(c.name);
        m->restore(c.saved);
        EXPECT_EQ(m->portCaption(PortType::In, 0), c.port);
        const QList<LeveledMessage> log = GetMessages();
        EXPECT_EQ(!krztest::MessageTexts(log, 0).isEmpty(), c.message) << krztest::Joined(krztest::LogLines(log));
        auto copy = m->clone();
        EXPECT_EQ(copy->save(), m->save());
    }
    auto loop = r.create("Loop");
    loop->restore({{"count", 2}, {"iterations", 6}, {"type_0", "11"}, {"type_1", "8"}});
    // Loop variables take two inputs each, start value and next value. Variable 1 therefore has
    // ports 2 and 3, and port 3 is its loop input of type bool.
    EXPECT_EQ(loop->portCaption(PortType::In, 3), "Loop (bool)");
    EXPECT_EQ(loop->save()["iterations"].toInt(), 6);
    EXPECT_EQ(loop->save()["type_1"].toString(), "8");
}

TEST_F(VisualScripting, LoopPlusAndMinusReplaceTheNode)
{
    Node &l0 = Place("Loop");
    // Without loop variables only the iterations input exists, and there is nothing to give out.
    EXPECT_EQ(l0.nodeDataModel()->nPorts(PortType::In), 1u);
    EXPECT_EQ(l0.nodeDataModel()->nPorts(PortType::Out), 0u);
    tool->m_Scene->setNodePosition(l0, QPointF(40, 50));
    auto buttons = Model<LoopFunctionModel>(l0)->embeddedWidget()->findChildren<QToolButton *>();
    ASSERT_EQ(buttons.size(), 2);
    // The first button adds a variable and the last removes one.
    buttons.first()->pressed();
    Node &l1 = Replaced("Loop");
    EXPECT_EQ(tool->NodeOrder().size(), 1u);
    // The replacement must appear where the old node was.
    EXPECT_EQ(l1.nodeGraphicsObject().pos(), QPointF(40, 50));
    QStringList ins;
    for (unsigned p = 0; p < l1.nodeDataModel()->nPorts(PortType::In); p++) {
        ins << l1.nodeDataModel()->portCaption(PortType::In, int(p));
    }
    EXPECT_EQ(ins, QStringList({"In (Table)", "Loop (Table)", "Iterations (int)"}));
    EXPECT_EQ(l1.nodeDataModel()->portCaption(PortType::Out, 0), "Out (Table)");

    Model<LoopFunctionModel>(l1)->embeddedWidget()->findChildren<QToolButton *>().last()->pressed();
    Node &l2 = Replaced("Loop");
    // Minus does not go below one variable once there is one.
    EXPECT_EQ(Model<LoopFunctionModel>(l2)->m_Count, 1);
    Model<LoopFunctionModel>(l2)->embeddedWidget()->findChild<QSpinBox *>()->setValue(9);
    QCoreApplication::processEvents();
    // Unlike the buttons, the iteration count is changed in place: after the event loop has run,
    // it is still the same node.
    EXPECT_EQ(NodeNamed("Loop"), &l2);
    EXPECT_EQ(l2.nodeDataModel()->save()["iterations"].toInt(), 9);
}

// ---- Registry

TEST(VisualScriptingRegistry, FreshEngineHoldsTheBuiltInNodes)
{
    ScriptManager sm;
    // An engine without registered functions, so the registry holds just what is built in, and the
    // counts do not depend on the application's script functions.
    sm.m_Engine = new KRZScriptEngine(asCreateScriptEngine(ANGELSCRIPT_VERSION));
    QtNodes::FlowScene scene;
    auto r = FillNodeRegistry(&sm, &scene, VariableTypeList());
    std::map<QString, int> counts;
    for (const auto &entry : r->registeredModelsCategoryAssociation()) {
        // The map creates a missing count as zero before it is raised.
        counts[entry.second]++;
    }
    EXPECT_EQ(counts, (std::map<QString, int>{{"Operators", 117}, {"Variable", 1}, {"Program Flow", 3}, {"Source", 10}}));
    EXPECT_EQ(r->categories(), (std::set<QString>{"Operators", "Variable", "Program Flow", "Source"}));
    EXPECT_NE(r->create("int + float (Add)"), nullptr);
    // Mixed operands give the wider type, here float for int + float.
    EXPECT_EQ(r->create("int + float (Add)")->dataType(PortType::Out, 0)->id(), "float");
    EXPECT_EQ(r->create("- float (Negate)")->nPorts(PortType::In), 1u);
}

TEST_F(VisualScripting, RunningManagerOffersItsFunctions)
{
    const auto &cat = tool->m_Scene->registry().registeredModelsCategoryAssociation();
    ASSERT_TRUE(cat.count("print(string)"));
    EXPECT_EQ(cat.at("print(string)"), "Global Functions");
    // Names that start with an underscore are kept out, as in the tool browser.
    for (const auto &entry : cat) {
        EXPECT_FALSE(entry.first.startsWith("_")) << entry.first.toStdString();
    }
}

// ---- Run control and window

TEST_F(VisualScripting, StatesAtConstructionAndTemporaryMessages)
{
    EXPECT_TRUE(tool->compileAction->isEnabled());
    EXPECT_TRUE(tool->runAction->isEnabled());
    // Pause and Stop make sense only during a run.
    EXPECT_FALSE(tool->pauseAction->isEnabled());
    EXPECT_FALSE(tool->stopAction->isEnabled());
    for (QAction *a : {tool->saveAction, tool->saveasAction, tool->loadAction, tool->newAction}) {
        EXPECT_TRUE(a->isEnabled());
    }
    EXPECT_FALSE(tool->popup->isVisible());
    EXPECT_FALSE(tool->m_LabelRunning->isVisible());

    ASSERT_TRUE(Compile());
    QCoreApplication::processEvents();
    QTest::qWait(2000);
    EXPECT_TRUE(tool->popup->isVisible());
    // Shows the popup again two seconds after the first time, which must restart its display time.
    // With a display of three seconds, say, the first timer would hide it one second from here,
    // before the check 2.5 seconds from here.
    tool->int_show_temporary_dialog();
    QTest::qWait(2500);
    EXPECT_TRUE(tool->popup->isVisible());
    EXPECT_TRUE(WaitUntil([&] { return !tool->popup->isVisible(); }, 3000));
}

TEST_F(VisualScripting, SceneChangesDropTheGeneratedLines)
{
    // Compiles, clears the change flag and reports whether lines exist. Without clearing it,
    // dropped() could see a flag left over from an earlier change.
    auto compiledLines = [&] {
        EXPECT_TRUE(Compile());
        QMutexLocker lock(&tool->m_LineInfoMutex);
        tool->is_compilechanged = false;
        return !tool->m_Codes.isEmpty();
    };
    // Both lists must be empty and the flag set again. It is called after every kind of change
    // below, with a fresh compile in between.
    auto dropped = [&] {
        QMutexLocker lock(&tool->m_LineInfoMutex);
        return tool->m_Codes.isEmpty() && tool->m_CodeLineNodes.isEmpty() && tool->is_compilechanged;
    };
    Node &a = IntSource(1);
    // A variable needs no input.
    Node &print = Place("Variable");
    ASSERT_TRUE(compiledLines());
    // The signal is emitted by hand, so the reaction is tested without placing another node.
    emit tool->m_Scene->nodePlaced(a);
    EXPECT_TRUE(dropped());
    ASSERT_TRUE(compiledLines());
    Join(a, 0, print, 0);
    EXPECT_TRUE(dropped());
    ASSERT_TRUE(compiledLines());
    // The scene holds only the connection made just above, so the first entry is the right one.
    tool->m_Scene->deleteConnection(*tool->m_Scene->connections().begin()->second);
    EXPECT_TRUE(dropped());
    ASSERT_TRUE(compiledLines());
    tool->m_Scene->removeNode(print);
    EXPECT_TRUE(dropped());
    ASSERT_TRUE(compiledLines());
    tool->newAction->trigger();
    EXPECT_TRUE(dropped());
    EXPECT_TRUE(tool->m_Scene->allNodes().empty());
    EXPECT_TRUE(tool->NodeOrder().empty());
}

TEST_F(VisualScripting, PauseResumeAndStopAWhileLoop)
{
    Node *andNode = nullptr;
    // Fed from the loop's output after its end. Since the loop does not end, the print node is not
    // reached, which the last checks rely on.
    Print(KeptTrueWhile(&andNode), "bool");
    ASSERT_TRUE(Compile());
    tool->runAction->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !tool->runAction->isEnabled() && tool->pauseAction->isEnabled(); }));

    auto text = std::make_shared<QString>();
    auto seen = krztest::AnswerMessageBox(QMessageBox::Ok, text);
    // Compiling during a run is refused with a modal box, whose answer has been prepared above.
    tool->compileAction->trigger();
    EXPECT_TRUE(*seen);
    EXPECT_EQ(*text, "Still running code, wait for it to finish before compiling changes");

    tool->pauseAction->trigger();
    ASSERT_TRUE(WaitForOutput("Paused script execution", 2));
    // While paused, Run is enabled again because it now resumes, and Stop stays available.
    EXPECT_TRUE(WaitUntil([&] {
        return tool->runAction->isEnabled() && !tool->pauseAction->isEnabled() && tool->stopAction->isEnabled();
    }));
    EXPECT_TRUE(tool->m_LabelRunning->isVisible());
    // The same action that started the script resumes it here.
    tool->runAction->trigger();
    EXPECT_TRUE(WaitUntil([&] { return !tool->RunControl().IsPaused() && !tool->runAction->isEnabled(); }));

    tool->stopAction->trigger();
    ASSERT_TRUE(WaitForOutput("Stopped script execution", 2));
    EXPECT_TRUE(WaitUntil([&] {
        return tool->runAction->isEnabled() && !tool->pauseAction->isEnabled() && !tool->stopAction->isEnabled();
    }));
    EXPECT_TRUE(WaitUntil([&] { return tool->PopupMessage() == "Stopped script execution"; }));
    // Gives late updates of the nodes time to arrive before their marks are read.
    QTest::qWait(200);
    EXPECT_EQ(NodeNamed("print(string)")->nodeDataModel()->validationMessage(), "");
    // The body ran at least once, so its node is marked, while the node after the loop has no
    // mark.
    EXPECT_EQ(andNode->nodeDataModel()->validationMessage(), "Done");
}

TEST_F(VisualScripting, CompileErrorIsLogged)
{
    ASSERT_TRUE(Compile());
    // The text is replaced after a successful compile of the graph, so Run meets an error that the
    // graph itself could not produce.
    tool->m_ScriptTool->setPlainText("\nint x = ;");
    tool->runAction->trigger();
    ASSERT_TRUE(WaitForOutput("Compilation Error", 2));
    // This also brings the messages into the order that the index comparison below needs: the
    // general error first, then the popup's text.
    ASSERT_GE(IndexOf("Error in script execution", 0), 0);
    // The compiler's error, as section (row, column) : ERR  : text.
    const QRegularExpression shape(R"(^main \(\d+, \d+\) : ERR  : .+)");
    bool found = false;
    for (const LeveledMessage &m : output) {
        found = found || (m.Level == 0 && shape.match(m.Message).hasMatch());
    }
    EXPECT_TRUE(found) << krztest::Joined(krztest::LogLines(output));
    EXPECT_LT(IndexOf("Error in script execution", 0), IndexOf("Compilation Error", 2));
    EXPECT_TRUE(tool->runAction->isEnabled());
}

TEST_F(VisualScripting, SaveLoadAndSaveAs)
{
    QTemporaryDir dir;
    Node &a = IntSource(6);
    Node &str = Place("ToString(int)");
    Join(a, 0, str, 0);
    tool->m_Scene->setNodePosition(a, QPointF(11, 22));
    const QString path = dir.path() + "/g.flow";
    // The file dialog is modal, so each answer is prepared before the action that opens it.
    auto seen = krztest::AnswerFileDialog(path);
    tool->saveAction->trigger();
    ASSERT_TRUE(*seen);
    ASSERT_TRUE(QFile::exists(path));

    // Clears the scene, so everything checked after loading must have come from the file.
    tool->newAction->trigger();
    seen = krztest::AnswerFileDialog(path);
    tool->loadAction->trigger();
    ASSERT_TRUE(*seen);
    ASSERT_EQ(tool->NodeOrder().size(), 2u);
    Node *src = NodeNamed("Integer Source");
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(Model<IntSourceModel>(*src)->m_ValueEdit->value(), 6);
    EXPECT_EQ(src->nodeGraphicsObject().pos(), QPointF(11, 22));
    EXPECT_EQ(tool->m_Scene->connections().size(), 1u);

    // The name has no extension; the tool adds ".flow", which is how the file is opened below.
    seen = krztest::AnswerFileDialog(dir.path() + "/copy");
    tool->saveasAction->trigger();
    ASSERT_TRUE(*seen);
    QFile copy(dir.path() + "/copy.flow");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The file holds the scene's own saved form, byte for byte.
    EXPECT_EQ(copy.readAll(), tool->m_Scene->saveToMemory());

    // A graph naming a node that the registry lacks keeps the graph shown.
    QFile bad(dir.path() + "/bad.flow");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Well-formed JSON whose only flaw is the model name: the registry does not offer this source.
    bad.write(R"({"nodes": [{"id": "{00000000-0000-0000-0000-000000000001}", "model": {"name": "BoundingBox Source"},
                 "position": {"x": 0, "y": 0}}], "connections": []})");
    bad.close();
    seen = krztest::AnswerFileDialog(bad.fileName());
    auto text = std::make_shared<QString>();
    auto warned = krztest::AnswerMessageBox(QMessageBox::Ok, text);
    tool->loadAction->trigger();
    EXPECT_TRUE(*warned);
    EXPECT_TRUE(text->contains("bad.flow") && text->contains("BoundingBox Source")) << text->toStdString();
    // The graph loaded before must still be there, with both nodes and their connection.
    EXPECT_EQ(tool->NodeOrder().size(), 2u);
    EXPECT_EQ(tool->m_Scene->connections().size(), 1u);
}

TEST_F(VisualScripting, DestroyedWhileRunning)
{
    Node *andNode = nullptr;
    KeptTrueWhile(&andNode);
    ASSERT_TRUE(Compile());
    tool->runAction->trigger();
    ASSERT_TRUE(WaitUntil([&] { return tool->RunControl().IsRunning(); }));
    // Lets the script get well into the endless loop before the tool goes away.
    QTest::qWait(100);
    tool.reset();
    // Getting here is the test: the destructor has to end the run, or the reset would crash or
    // hang.
    SUCCEED();
}

namespace {

// A host object for the script engine. With v = 7 and x = 3 the expected prints are 7 * 2 = 14, 7
// - 3 = 4 and 3 - 7 = -4.
struct Probe
{
    double v = 7.0;
};
Probe probeObject;

// With the generic calling convention the object, arguments and result all pass through g, so one
// C++ signature serves every method.
void ProbeMean(asIScriptGeneric *g) { g->SetReturnDouble(static_cast<Probe *>(g->GetObject())->v * 2); }
void ProbeSub(asIScriptGeneric *g) { g->SetReturnDouble(static_cast<Probe *>(g->GetObject())->v - g->GetArgDouble(0)); }
// AngelScript calls opSub_r when the object is the right operand, so the argument is the left one
// and v is subtracted from it.
void ProbeSubR(asIScriptGeneric *g)
{
    g->SetReturnDouble(g->GetArgDouble(0) - static_cast<Probe *>(g->GetObject())->v);
}
// Stands behind methods that are only looked up in the registry and not called.
void ProbeNothing(asIScriptGeneric *) {}

} // namespace

TEST_F(VisualScripting, MemberFunctionAndOperatorLinesCompute)
{
    KRZScriptEngine *e = Manager()->m_Engine;
    // A reference type without counting: the engine does not manage its lifetime, which suits an
    // object that is a C++ global.
    ASSERT_GE(e->RegisterObjectType("Probe", 0, asOBJ_REF | asOBJ_NOCOUNT), 0);
    ASSERT_GE(e->RegisterObjectMethod("Probe", "double GetMean()", asFUNCTION(ProbeMean), asCALL_GENERIC), 0);
    ASSERT_GE(e->RegisterObjectMethod("Probe", "double opSub(double)", asFUNCTION(ProbeSub), asCALL_GENERIC), 0);
    ASSERT_GE(e->RegisterObjectMethod("Probe", "double opSub_r(double)", asFUNCTION(ProbeSubR), asCALL_GENERIC), 0);
    // Assignment operators are left out of the registry. OpAddAssign, with a capital letter, is an
    // ordinary method to it, and so is opIndex, while opAdd_r yields the operator node with the
    // object on the right.
    for (const char *decl : {"void opAddAssign(double)", "void opAssign(double)", "void OpAddAssign(double)",
                             "double opAdd_r(double)", "double opIndex(int)"}) {
        ASSERT_GE(e->RegisterObjectMethod("Probe", decl, asFUNCTION(ProbeNothing), asCALL_GENERIC), 0) << decl;
    }
    ASSERT_GE(e->RegisterGlobalProperty("Probe probe", &probeObject), 0);
    // The registry is filled when the tool is built, so the fixture's tool does not know Probe and
    // a new one is needed.
    tool = std::make_unique<VisualScriptingTool>(Manager(), nullptr);

    QtNodes::DataModelRegistry &r = tool->m_Scene->registry();
    const auto &cat = r.registeredModelsCategoryAssociation();
    EXPECT_EQ(cat.count("Probe::opAddAssign(double)") + cat.count("Probe::opAssign(double)"), 0u);
    ASSERT_TRUE(cat.count("Probe::OpAddAssign(double)"));
    EXPECT_EQ(cat.at("Probe::OpAddAssign(double)"), "Member Functions");
    EXPECT_EQ(cat.at("Probe::opIndex(int)"), "Member Functions");
    EXPECT_EQ(cat.at("double + Probe(Add)"), "Operators");

    // inputs are named in port order. The object is input 0 in all three cases, also where it
    // stands on the right of the operator, so "double - Probe" must turn p and x around and write
    // x-p.
    struct LineCase
    {
        const char *name;
        const char *caption;
        std::vector<QString> inputs;
        const char *line;
        const char *printed;
    };
    const std::vector<LineCase> cases = {
        {"Probe::GetMean()", "Probe", {"p"}, "double r = p.GetMean();", "14"},
        {"Probe - double(Subtract)", "Subtract", {"p", "x"}, "double r = p-x;", "4"},
        {"double - Probe(Subtract)", "Subtract", {"p", "x"}, "double r = x-p;", "-4"},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto m = r.create(c.name);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->caption(), c.caption);
        EXPECT_EQ(m->portCaption(PortType::In, 0), "Input 0 (Probe)");
        const QList<QString> lines =
            static_cast<FunctionalNodeModel *>(m.get())->GetCodeLine(c.inputs, {"r"}, Manager()->m_Engine);
        ASSERT_EQ(lines, QList<QString>({c.line}));
        // The generated line is set between declarations of its inputs and a print of its result.
        // p is a handle to the registered global object.
        KRZScript *s = Manager()->CompileScript("Probe@ p = @probe; double x = 3; " + lines.first() +
                                                    " print(ToString(r));",
                                                true, false, "");
        ASSERT_TRUE(s->IsCompiled());
        krztest::DoneRecorder done;
        done.Arm(s);
        Manager()->RunScript(s);
        ASSERT_TRUE(done.Wait());
        EXPECT_TRUE(done.result);
        EXPECT_TRUE(Printed(c.printed));
        ClearOutput();
        // The script is freed only after its run has ended and its output has been seen.
        delete s;
    }
}

TEST_F(VisualScripting, NodePlacedFromTheViewMenu)
{
    // Fills the line lists, so that the last two checks show that placing a node through the menu
    // empties them.
    ASSERT_TRUE(Compile());
    QWidget *viewport = tool->m_FlowView->viewport();
    const QPoint at = viewport->rect().center();
    // Scheduled before the event is sent, because the menu runs its own event loop and sendEvent
    // does not return until it closes. A failed ASSERT leaves only this function.
    QTimer::singleShot(300, [&] {
        QWidget *menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr);
        auto *filter = menu->findChild<QLineEdit *>();
        ASSERT_NE(filter, nullptr);
        QTest::keyClicks(filter, "print");
        auto *tree = menu->findChild<QTreeWidget *>();
        ASSERT_NE(tree, nullptr);
        // The search must be recursive, since the functions are listed below their categories.
        const QList<QTreeWidgetItem *> items = tree->findItems("print(string)", Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(items.isEmpty());
        tree->scrollToItem(items.first());
        const QRect r = tree->visualItemRect(items.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport, &event);
    QCoreApplication::processEvents();
    ASSERT_EQ(tool->NodeOrder().size(), 1u);
    EXPECT_EQ(tool->NodeOrder().front()->nodeDataModel()->name(), "print(string)");
    QMutexLocker lock(&tool->m_LineInfoMutex);
    EXPECT_TRUE(tool->m_Codes.isEmpty());
    EXPECT_TRUE(tool->m_CodeLineNodes.isEmpty());
}

TEST_F(VisualScripting, NestedLoopFedFromTheInnerOutputWaitsForItsLoop)
{
    // The inner loop comes first in the node order.
    Node *inner = &LoopWith("Loop", 11);
    Node *outer = &LoopWith("Loop", 11);
    Node &start = IntSource(0);
    Node &count = IntSource(3);
    Join(start, 0, *outer, 0);
    Join(count, 0, *outer, 2);
    // The inner loop starts from the value inside the outer one and gives its result back as the
    // outer loop's next value. So it belongs in the outer body and has to wait, although it comes
    // earlier in the node order.
    Join(*outer, 1, *inner, 0);
    Join(count, 0, *inner, 2);
    Join(*inner, 1, *inner, 1);
    Join(*inner, 0, *outer, 1);
    ASSERT_TRUE(Compile()) << tool->PopupMessage().toStdString();
    // Taken after Compile has returned and held for the rest of the test, as both lists are read
    // below.
    QMutexLocker lock(&tool->m_LineInfoMutex);
    int firstFor = -1;
    for (int i = 0; i < tool->m_Codes.size() && firstFor < 0; i++) {
        if (tool->m_Codes.at(i).startsWith("for(")) {
            firstFor = i;
        }
    }
    ASSERT_GE(firstFor, 0);
    // The first loop written must belong to the outer node.
    EXPECT_EQ(tool->m_CodeLineNodes.at(firstFor), outer);
    for (const QString &line : tool->m_Codes) {
        // An assignment with nothing on its right would mean that a line was written before its
        // input had a variable name.
        EXPECT_FALSE(line.endsWith(" = ;")) << krztest::Joined(QStringList(tool->m_Codes));
    }
}
