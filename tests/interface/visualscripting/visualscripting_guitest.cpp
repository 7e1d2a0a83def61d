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
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using krztest::ScriptToolTest;
using krztest::WaitUntil;
using QtNodes::Node;
using QtNodes::NodeValidationState;
using QtNodes::PortType;

namespace {

class VisualScripting : public ScriptToolTest
{
protected:
    VisualScripting()
    {
        tool = std::make_unique<VisualScriptingTool>(Manager(), nullptr);
        tool->resize(1200, 900);
        tool->show();
        ClearOutput();
    }
    ~VisualScripting() override { tool.reset(); }

    // Placed through the registry, as the view's menu does.
    Node &Place(const QString &name)
    {
        std::unique_ptr<QtNodes::NodeDataModel> m = tool->m_Scene->registry().create(name);
        EXPECT_NE(m, nullptr) << name.toStdString();
        if (m == nullptr) {
            throw std::runtime_error("no model");
        }
        Node &n = tool->m_Scene->createNode(std::move(m));
        const int k = int(tool->NodeOrder().size()) - 1;
        tool->m_Scene->setNodePosition(n, QPointF(260 * (k % 4), 200 * (k / 4)));
        return n;
    }
    void Join(Node &out, int outPort, Node &in, int inPort)
    {
        tool->m_Scene->createConnection(in, inPort, out, outPort);
    }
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
    // The node now holding the old one's place after a deferred reset.
    Node *NodeNamed(const QString &name)
    {
        for (Node *n : tool->NodeOrder()) {
            if (n->nodeDataModel()->name() == name) {
                return n;
            }
        }
        return nullptr;
    }
    Node &Replaced(const QString &name)
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        Node *n = NodeNamed(name);
        if (n == nullptr) {
            throw std::runtime_error("node not found");
        }
        return *n;
    }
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
        return tool->PopupMessage() == "Sucesfully compiled code!";
    }
    // Runs the compiled graph to its end; true when it ended with "Done".
    bool RunToEnd()
    {
        tool->runAction->trigger();
        EXPECT_EQ(tool->PopupMessage(), "running");
        return WaitUntil([&] { return !tool->RunControl().IsRunning() && tool->PopupMessage() == "Done"; }) &&
               WaitUntil([&] { return tool->runAction->isEnabled(); });
    }
    bool Printed(const QString &text)
    {
        const bool log = WaitUntil([&] {
            log3.append(GetMessages());
            return krztest::HasMessage(log3, text, 3);
        });
        return log && WaitForOutput(text, 4);
    }
    int CodeLine(const QString &line)
    {
        QMutexLocker lock(&tool->m_LineInfoMutex);
        return tool->m_Codes.indexOf(line);
    }
    QStringList CalculationLines()
    {
        QMutexLocker lock(&tool->m_LineInfoMutex);
        return QStringList(tool->m_Codes.mid(9));
    }
    // Every node that wrote a line is marked Done.
    void ExpectAllDone()
    {
        QMutexLocker lock(&tool->m_LineInfoMutex);
        for (Node *n : tool->m_CodeLineNodes) {
            if (n != nullptr) {
                EXPECT_EQ(n->nodeDataModel()->validationMessage(), "Done") << n->nodeDataModel()->name().toStdString();
            }
        }
    }

    std::unique_ptr<VisualScriptingTool> tool;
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
    EXPECT_EQ(CalculationLines(),
              QStringList({"double var_0=2.5;", "int var_1=4;", "double var_2 = var_0*var_1;",
                           "string var_3 = ToString(var_2);", "print(var_3);"}));
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(Printed("10"));
    ExpectAllDone();
}

TEST_F(VisualScripting, LoopGraphRunsAndPrints)
{
    Node &loop0 = Place("Loop");
    Model<LoopFunctionModel>(loop0)->embeddedWidget()->findChildren<QToolButton *>().first()->pressed();
    Node &loop1 = Replaced("Loop");
    ASSERT_NE(&loop0, &loop1);
    auto *combo = Model<LoopFunctionModel>(loop1)->embeddedWidget()->findChild<QComboBox *>();
    combo->setCurrentIndex(11);
    Node &loop = Replaced("Loop");
    ASSERT_EQ(loop.nodeDataModel()->portCaption(PortType::In, 0), "In (int)");

    Node &start = IntSource(0);
    Node &count = IntSource(5);
    Node &one = IntSource(1);
    Node &add = Place("int + int (Add)");
    Join(start, 0, loop, 0);
    Join(count, 0, loop, 2);
    Join(loop, 1, add, 0);
    Join(one, 0, add, 1);
    Join(add, 0, loop, 1);
    Print(loop, "int");
    ASSERT_TRUE(Compile());
    const QStringList lines = CalculationLines();
    const int init = lines.indexOf("int var_3 = var_0;");
    ASSERT_GE(init, 0) << krztest::Joined(lines);
    EXPECT_EQ(lines.mid(init, 9), QStringList({"int var_3 = var_0;", "", "for(int var_4 = 0; var_4 < var_1; var_4++)",
                                               "{", "", "int var_5 = var_3+var_2;", "var_3 = var_5;", "", "}"}));
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(Printed("5"));
    ExpectAllDone();

    tool->findChild<Spoiler *>()->findChild<QToolButton *>()->click();
    QTest::qWait(500);
    tool->grab().save(QString(KRZ_TEST_BIN_DIR) + "/visualscripting_loop.png");
}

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
        tool->OnNew(false);
        Node &b = BoolSource(c.condition);
        Node &choice0 = Place("If,Else");
        Model<ConditionalFunctionModel>(choice0)->m_ComboBox->setCurrentIndex(11);
        Node &choice = Replaced("If,Else");
        Node &three = IntSource(3);
        Node &four = IntSource(4);
        Join(b, 0, choice, 0);
        Join(three, 0, choice, 1);
        Join(four, 0, choice, 2);
        Print(choice, "int");
        ASSERT_TRUE(Compile());
        EXPECT_GE(CodeLine("int var_3 = var_0 ? var_1 : var_2;"), 0) << krztest::Joined(CalculationLines());
        ASSERT_TRUE(RunToEnd());
        EXPECT_TRUE(Printed(c.printed));
        ExpectAllDone();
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
