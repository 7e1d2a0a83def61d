/*
 * Presents one script function, method, constructor or base-type operator as a node and writes the
 * script line that runs it. The kind flags in m_Function steer names, ports and code alike, and
 * base-type operators are tested first because their operator and types are held as strings rather
 * than read from a script function. Port types use the engine's UI type names, while captions and
 * generated declarations use its script type names. For a method the object is input 0 and the
 * parameters follow, an order that the port methods and GetCodeLine must share.
 */
#include "interface/visualscripting/mapfunctionmodel.h"

#include "scripting/scriptengine.h"
#include "scripting/scriptmanager.h"

#include <iostream>

using QtNodes::PortIndex;
using QtNodes::PortType;

namespace {

// Joins the names starting at index from: {a, b, c} with 1 gives "b,c", which leaves out the
// object of a method call. A start at or past the end gives an empty list.
QString JoinArguments(const std::vector<QString> &names, size_t from)
{
    QStringList list;
    for (size_t i = from; i < names.size(); i++) {
        list.append(names[i]);
    }
    return list.join(",");
}

} // namespace

MapFunctionModel::MapFunctionModel(ScriptFunctionInfo f, ScriptManager *sm) : m_Function(std::move(f)), m_ScriptManager(sm)
{
}

std::unique_ptr<QtNodes::NodeDataModel> MapFunctionModel::clone() const
{
    return std::make_unique<MapFunctionModel>(m_Function, m_ScriptManager);
}

int MapFunctionModel::ParamCount() const
{
    // Base-type operators may have no script function; they then count zero parameters.
    return m_Function.Function != nullptr ? int(m_Function.Function->GetParamCount()) : 0;
}

int MapFunctionModel::ParamTypeId(int i) const
{
    // Stays 0, the id of void in AngelScript, when the index is out of range or there is no
    // function.
    int id = 0;
    if (m_Function.Function != nullptr && i >= 0 && i < ParamCount()) {
        m_Function.Function->GetParam(asUINT(i), &id);
    }
    return id;
}

int MapFunctionModel::ReturnTypeId() const
{
    // A missing function looks like one that returns void, so nPorts gives it no output unless a
    // flag calls for one.
    return m_Function.Function != nullptr ? m_Function.Function->GetReturnTypeId() : 0;
}

QString MapFunctionModel::MemberSymbol() const
{
    if (m_Function.Function == nullptr) {
        return {};
    }
    // These names get a symbol for display in name(). GetCodeLine asks the engine's table
    // directly, so an entry here alone does not make a method an operator in the script.
    const QString n = m_Function.Function->GetName();
    if (n == "eq" || n == "eq_r") {
        return "==";
    }
    if (n == "neq" || n == "neq_r") {
        return "!=";
    }
    return m_ScriptManager->m_Engine->GetOperatorFromMemberFunctionName(n);
}

QString MapFunctionModel::MemberOperatorName() const
{
    // Function must not be null here or in MemberReversed; unlike MemberSymbol, neither checks it.
    const QString n = m_Function.Function->GetName();
    if (n == "eq" || n == "eq_r") {
        return "equal to";
    }
    if (n == "neq" || n == "neq_r") {
        return "not equal to";
    }
    return m_ScriptManager->m_Engine->GetOperatorNameFromMemberFunctionName(n);
}

bool MapFunctionModel::MemberReversed() const
{
    return m_ScriptManager->m_Engine->GetOperatorIsReverseFromMemberFunctionName(m_Function.Function->GetName());
}

QString MapFunctionModel::BaseOperatorCodeSymbol() const
{
    // GetCodeLine writes this symbol, while name() shows the one from the engine's table, so the
    // two can differ for bool.
    const QString &op = m_Function.basetypeoperatorname;
    // The engine refuses & | ^ ~ on bools; the logical operators mean the same.
    if (m_Function.ObjectName == "bool") {
        if (op == "opAnd") {
            return "&&";
        }
        if (op == "opOr") {
            return "||";
        }
        if (op == "opXor") {
            return "^^";
        }
        if (op == "opCom") {
            return "!";
        }
    }
    return m_ScriptManager->m_Engine->GetOperatorFromMemberFunctionName(op);
}

QString MapFunctionModel::ParameterList(KRZScriptEngine *engine) const
{
    // The types keep overloads apart: f(int) and f(float) get different names.
    QStringList types;
    for (int i = 0; i < ParamCount(); i++) {
        types.append(engine->GetTypeName(ParamTypeId(i)));
    }
    return "(" + types.join(",") + ")";
}

QString MapFunctionModel::name() const
{
    KRZScriptEngine *e = m_ScriptManager->m_Engine;
    const ScriptFunctionInfo &f = m_Function;
    if (f.is_basetypeoperator) {
        const QString s = e->GetOperatorFromMemberFunctionName(f.basetypeoperatorname);
        const QString w = e->GetOperatorNameFromMemberFunctionName(f.basetypeoperatorname);
        // An empty parameter type marks a unary operator, whose symbol goes before the type; a
        // binary one reads like "float + int", followed by the operator's name in brackets.
        if (f.basetypeoperatorparametertype.isEmpty()) {
            return s + " " + f.ObjectName + " (" + w + ")";
        }
        return f.ObjectName + " " + s + " " + f.basetypeoperatorparametertype + " (" + w + ")";
    }
    if (f.is_constructor) {
        return f.ObjectName + "::" + ParameterList(e);
    }
    const QString n = f.Function != nullptr ? QString(f.Function->GetName()) : QString();
    if (!f.is_member) {
        return n + ParameterList(e);
    }
    if (!IsMemberOperator()) {
        return f.ObjectName + "::" + n + ParameterList(e);
    }
    // a-b runs a.opSub(b) or b.opSub_r(a): the plain form has the object on the left.
    const QString q = ParamCount() > 0 ? e->GetTypeName(ParamTypeId(0)) : QString();
    // An operator method without parameters leaves q empty, so only the object's type stands
    // beside the symbol.
    const QString mid = " " + MemberSymbol() + " ";
    const QString w = "(" + MemberOperatorName() + ")";
    return MemberReversed() ? q + mid + f.ObjectName + w : f.ObjectName + mid + q + w;
}

QString MapFunctionModel::caption() const
{
    // Apart from base-type operators, captions leave out the parameter types, so overloads share a
    // caption and differ in name() and in their port captions.
    const ScriptFunctionInfo &f = m_Function;
    if (f.is_basetypeoperator) {
        return name();
    }
    if (f.is_constructor) {
        return f.ObjectName;
    }
    if (!f.is_member) {
        return f.Function != nullptr ? QString(f.Function->GetName()) : QString();
    }
    return IsMemberOperator() ? MemberOperatorName() : f.ObjectName;
}

unsigned int MapFunctionModel::nPorts(PortType type) const
{
    const ScriptFunctionInfo &f = m_Function;
    if (type == PortType::In) {
        if (f.is_basetypeoperator) {
            return f.basetypeoperatorparametertype.isEmpty() ? 1 : 2;
        }
        return unsigned(ParamCount() + (f.is_member ? 1 : 0));
    }
    // A value object constructor has an output whatever its function returns, because GetCodeLine
    // declares the new object under that output's name.
    if (f.is_basetypeoperator || f.is_valueobjectconstructor) {
        return 1;
    }
    return ReturnTypeId() != 0 ? 1 : 0;
}

std::shared_ptr<QtNodes::NodeDataType> MapFunctionModel::dataType(PortType type, PortIndex index) const
{
    KRZScriptEngine *e = m_ScriptManager->m_Engine;
    const ScriptFunctionInfo &f = m_Function;
    if (type == PortType::In) {
        if (f.is_basetypeoperator) {
            return GetDataFromTypeName(index == 0 ? f.ObjectName : f.basetypeoperatorparametertype);
        }
        if (f.is_member) {
            if (index == 0) {
                return GetDataFromTypeName(f.ObjectType != nullptr ? e->GetUITypeName(f.ObjectType->GetTypeId()) : "");
            }
            // The object takes port 0, so port 2 of a method is parameter 1.
            return GetDataFromTypeName(e->GetUITypeName(ParamTypeId(index - 1)));
        }
        return GetDataFromTypeName(e->GetUITypeName(ParamTypeId(index)));
    }
    if (type == PortType::Out) {
        if (f.is_basetypeoperator) {
            return GetDataFromTypeName(f.basetypeoperatorreturntype);
        }
        if (f.is_valueobjectconstructor) {
            return GetDataFromTypeName(f.ObjectName);
        }
        return GetDataFromTypeName(e->GetUITypeName(ReturnTypeId()));
    }
    return std::make_shared<QtNodes::NodeDataType>("Map", "Map");
}

QString MapFunctionModel::portCaption(PortType type, PortIndex index) const
{
    KRZScriptEngine *e = m_ScriptManager->m_Engine;
    const ScriptFunctionInfo &f = m_Function;
    if (type == PortType::In) {
        if (f.is_basetypeoperator) {
            return index == 0 ? "Input 1 (" + f.ObjectName + ")" : "Input 2 (" + f.basetypeoperatorparametertype + ")";
        }
        if (f.is_member && index == 0) {
            return "Input 0 (" + f.ObjectName + ")";
        }
        // Parameters holds no entry for the object, hence the shift. An unnamed parameter falls
        // back to its port number, so parameter 1 of a method is shown as "Input 2".
        const int p = f.is_member ? index - 1 : index;
        const QString t = " (" + e->GetTypeName(ParamTypeId(p)) + ")";
        const QString n = f.Parameters.value(p);
        return n.isEmpty() ? "Input " + QString::number(index) + t : n + t;
    }
    if (type == PortType::Out) {
        if (f.is_basetypeoperator) {
            return f.basetypeoperatorreturntype;
        }
        if (f.is_valueobjectconstructor) {
            return "Result (" + f.ObjectName + ")";
        }
        return "Result (" + e->GetTypeName(ReturnTypeId()) + ")";
    }
    return {};
}

QList<QString> MapFunctionModel::GetCodeLine(std::vector<QString> inputs, std::vector<QString> outputs,
                                             KRZScriptEngine *engine)
{
    const ScriptFunctionInfo &f = m_Function;
    const int n = ParamCount();
    const int ret = ReturnTypeId();
    bool failed = false;
    // These two kinds declare a variable and need exactly one output name. Other calls may go
    // without one, but may not have more outputs than the function returns.
    if (f.is_basetypeoperator || f.is_valueobjectconstructor) {
        failed = outputs.size() != 1;
    } else {
        failed = outputs.size() > (ret != 0 ? 1u : 0u);
    }
    if (failed) {
        std::cout << "output parameters do not match parameter count " << std::endl;
    }
    if (f.is_basetypeoperator) {
        const size_t want = f.basetypeoperatorparametertype.isEmpty() ? 1 : 2;
        if (inputs.size() != want) {
            std::cout << "input parameters do not match parameter count " << std::endl;
            return {};
        }
    } else {
        // The indexing further down relies on this count: a method has inputs[0] as its object,
        // and with one parameter also inputs[1].
        const int want = n + (f.is_member ? 1 : 0);
        if (int(inputs.size()) != want) {
            std::cout << "input parameters do not match parameter count " << inputs.size() << "  " << n << " " << want
                      << std::endl;
            return {};
        }
    }
    // Acted on only after the input check, so a mismatch on both sides is reported for both.
    if (failed) {
        return {};
    }

    const QString o = outputs.empty() ? QString() : outputs[0];
    if (f.is_basetypeoperator) {
        const QString s = BaseOperatorCodeSymbol();
        // With return type int, output c and inputs a and b, an addition becomes "int c = a+b;". A
        // unary operator puts its symbol before the single input.
        const QString d = f.basetypeoperatorreturntype + " " + o + " = ";
        if (inputs.size() == 1) {
            return {d + s + inputs[0] + ";"};
        }
        return {d + inputs[0] + s + inputs[1] + ";"};
    }
    // Without a return value or an output name the prefix is empty and the call stands as a
    // statement: "int r = f(a,b);" becomes "f(a,b);".
    const QString d = (ret != 0 && !o.isEmpty()) ? engine->GetTypeName(ret) + " " + o + " = " : QString();
    // Tested before is_constructor, so a function with both flags declares its output with the
    // object's own type, as in "T o = T(a,b);", and not with the function's return type.
    if (f.is_valueobjectconstructor) {
        return {f.ObjectName + " " + o + " = " + f.ObjectName + "(" + JoinArguments(inputs, 0) + ");"};
    }
    if (f.is_constructor) {
        return {d + f.ObjectName + "(" + JoinArguments(inputs, 0) + ");"};
    }
    if (!f.is_member) {
        return {d + QString(f.Function->GetName()) + "(" + JoinArguments(inputs, 0) + ");"};
    }
    // Only the engine's operator table makes a method an operator in code.
    const QString s = m_ScriptManager->m_Engine->GetOperatorFromMemberFunctionName(f.Function->GetName());
    // A method outside the table is called on its object: inputs a, b and c give "a.f(b,c)".
    if (s.isEmpty()) {
        return {d + inputs[0] + "." + QString(f.Function->GetName()) + "(" + JoinArguments(inputs, 1) + ");"};
    }
    std::cout << "operator code " << n << " " << inputs.size() << std::endl;
    if (n == 0) {
        return {d + s + inputs[0] + ";"};
    }
    if (n == 1) {
        // a.opSub(b) is a-b; b.opSub_r(a) is a-b with the object on the right.
        return {MemberReversed() ? d + inputs[1] + s + inputs[0] + ";" : d + inputs[0] + s + inputs[1] + ";"};
    }
    // An operator method with two or more parameters has no prefix or infix form, so the node
    // writes no line.
    return {};
}
