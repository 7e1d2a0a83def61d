/*
 * Joins the functions registered in the script engine with texts from a description file and
 * translates type ids and operator names for the script tools. The file is read into lines, which
 * are then parsed into parallel lists that share one index per header, with a map from function
 * name to index. The global function list looks up that map, so descriptions must be registered
 * before it is asked for; member and constructor lists carry no such texts. The type name
 * functions share one table of primitive types and ask the engine about other types.
 */
#include "scripting/scriptcatalogue.h"

#include "scripting/scriptengine.h"

#include <QFile>

#include <algorithm>

// Blank lines stay in the result as empty strings, so an empty file and an unreadable one look
// alike to the caller.
QStringList ReadFunctionDescriptionLines(const QString &path)
{
    QStringList lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return lines;
    }
    while (!file.atEnd()) {
        QByteArray line = file.readLine().trimmed();
        // The cut is made on the bytes, before decoding, so nothing behind the zero reaches the
        // text.
        const int zero = line.indexOf('\0');
        if (zero >= 0) {
            line.truncate(zero);
        }
        lines << QString::fromUtf8(line);
    }
    return lines;
}

namespace {

// The part of a function block that is open, which decides where the collected text goes when the
// next part begins.
enum class Element
{
    None,
    Header,
    Return,
    Parameter
};

} // namespace

// Works as a small state machine: text lines gather in pending until the next marker or the end of
// input, and closeElement then stores them for the part that was open. Each header must add
// exactly one entry to each list, because readers use the same index in all of them.
void KRZScriptEngine::RegisterFunctionDescriptions(QStringList lines)
{
    // The lists line up by header index only when they start empty.
    m_DescriptionMap.clear();
    m_FunctionNames.clear();
    m_FunctionDescriptions.clear();
    m_ReturnNames.clear();
    m_ReturnDescriptions.clear();
    m_ParameterTypes.clear();
    m_ParameterNames.clear();
    m_ParameterDescriptions.clear();

    Element open = Element::None;
    QString pending;
    QStringList names;
    QStringList descriptions;
    // Whether the open header has had its result line: of several, the first counts.
    bool hasReturn = false;

    // Does not reset open, so callers set the new state right after it; a second call in the
    // Header state would add a second description and shift all later indexes.
    auto closeElement = [&]() {
        switch (open) {
        case Element::Header:
            m_FunctionDescriptions << pending;
            break;
        case Element::Return:
            // Overwrites the empty entry made with the header; appending here would break the
            // alignment.
            m_ReturnDescriptions.last() = pending;
            break;
        case Element::Parameter:
            descriptions << pending;
            break;
        case Element::None:
            // Text after a repeated result line ends up here and is dropped by the clear below.
            break;
        }
        pending.clear();
    };
    // Stores the parameters of the previous header, so it must run before the new name is
    // appended. At the first header there is no previous function and nothing is stored.
    auto closeFunction = [&]() {
        if (!m_FunctionNames.isEmpty()) {
            m_ParameterNames << names;
            m_ParameterDescriptions << descriptions;
        }
        names.clear();
        descriptions.clear();
    };

    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith('#')) {
            closeElement();
            closeFunction();
            const QString header = line.mid(1);
            const int open_paren = header.indexOf('(');
            const int close_paren = open_paren < 0 ? -1 : header.indexOf(')', open_paren + 1);
            const QString name = open_paren < 0 ? header : header.left(open_paren);
            QStringList types;
            if (close_paren >= 0) {
                // For "add(Map,Map)" the parentheses are at 3 and 11, so 7 characters from
                // position 4 are split into two types. A header without a closing parenthesis
                // counts as one without types.
                types = header.mid(open_paren + 1, close_paren - open_paren - 1).split(',');
            }
            // The size before the append is the index the new header is about to get.
            m_DescriptionMap.insert(name, m_FunctionNames.size());
            m_FunctionNames << name;
            m_ParameterTypes << types;
            // Per header: a block without a result line keeps empty texts.
            m_ReturnNames << QString();
            m_ReturnDescriptions << QString();
            hasReturn = false;
            open = Element::Header;
        } else if (m_FunctionNames.isEmpty()) {
            // Everything before the first header.
            continue;
        } else if (line.startsWith(QLatin1String("@return"))) {
            closeElement();
            if (hasReturn) {
                open = Element::None;
            } else {
                m_ReturnNames.last() = line.mid(7);
                hasReturn = true;
                open = Element::Return;
            }
        } else if (line.startsWith(QLatin1String("@param"))) {
            closeElement();
            // Skips the six characters of the marker and one separator: "@param x" gives "x".
            names << line.mid(7);
            open = Element::Parameter;
        } else if (line.startsWith('@')) {
            // Other markers are ignored without closing the open part, so text that follows still
            // belongs to it.
            continue;
        } else {
            // Each line adds a space, so "adds" and "numbers" become "adds numbers " with one at
            // the end.
            pending += line + QStringLiteral(" ");
        }
    }
    // No further header follows the last block, so it is closed here.
    closeElement();
    closeFunction();
}

// Functions whose name begins with an underscore are left out. One without a fitting header is
// still listed, with empty texts.
QList<ScriptFunctionInfo> KRZScriptEngine::GetGlobalFunctionList()
{
    QList<ScriptFunctionInfo> list;
    const asUINT count = m_ASEngine->GetGlobalFunctionCount();
    for (asUINT i = 0; i < count; i++) {
        asIScriptFunction *function = m_ASEngine->GetGlobalFunctionByIndex(i);
        const QString name = QString::fromUtf8(function->GetName());
        if (name.startsWith('_')) {
            continue;
        }
        ScriptFunctionInfo info;
        info.Function = function;

        QStringList parameterTypes;
        for (asUINT p = 0; p < function->GetParamCount(); p++) {
            int typeId = 0;
            function->GetParam(p, &typeId);
            asITypeInfo *type = m_ASEngine->GetTypeInfoById(typeId);
            // Primitive types have no type info, so their name comes from the readable column of
            // the base type table.
            parameterTypes << (type != nullptr ? QString::fromUtf8(type->GetName()) : GetBaseTypeName(typeId));
        }
        // Entries from the last header to the first: an exact match wins at
        // once; otherwise the first header without types in the file.
        QList<int> entries = m_DescriptionMap.values(name);
        // Sorting makes the choice depend on the position in the file, not on the order in which
        // the map returns its values.
        std::sort(entries.begin(), entries.end());
        int chosen = -1;
        int untyped = -1;
        for (int e = entries.size() - 1; e >= 0; e--) {
            const int k = entries.at(e);
            const QStringList &types = m_ParameterTypes.at(k);
            if (types.isEmpty()) {
                // Overwritten on the way down, so the lowest index remains: with untyped headers
                // at 2 and 5, the result is 2.
                untyped = k;
                continue;
            }
            bool match = types.size() == parameterTypes.size();
            for (int p = 0; match && p < types.size(); p++) {
                match = types.at(p).compare(parameterTypes.at(p), Qt::CaseInsensitive) == 0;
            }
            if (match) {
                chosen = k;
                break;
            }
        }
        // Headers with types that don't match are never used as a substitute.
        if (chosen < 0) {
            chosen = untyped;
        }
        if (chosen >= 0) {
            info.Parameters = m_ParameterNames.at(chosen);
            info.Description = m_FunctionDescriptions.at(chosen);
            info.ReturnName = m_ReturnNames.at(chosen);
            info.ParameterDescription = m_ParameterDescriptions.at(chosen);
            info.ReturnDescription = m_ReturnDescriptions.at(chosen);
            info.ParameterTypes = m_ParameterTypes.at(chosen);
        }
        list << info;
    }
    return list;
}

// One entry for each method of each registered object type; the same method name can appear under
// several types.
QList<ScriptFunctionInfo> KRZScriptEngine::GetMemberFunctionList()
{
    QList<ScriptFunctionInfo> list;
    for (asUINT t = 0; t < m_ASEngine->GetObjectTypeCount(); t++) {
        asITypeInfo *type = m_ASEngine->GetObjectTypeByIndex(t);
        for (asUINT m = 0; m < type->GetMethodCount(); m++) {
            ScriptFunctionInfo info;
            // The flag asks for the virtual entry of a method rather than its implementation.
            info.Function = type->GetMethodByIndex(m, true);
            info.is_member = true;
            info.ObjectName = QString::fromUtf8(type->GetName());
            info.ObjectType = type;
            list << info;
        }
    }
    return list;
}

// Reference types are created through factories and value types through construct behaviours, so
// both are searched for each type.
QList<ScriptFunctionInfo> KRZScriptEngine::GetConstructorFunctionList()
{
    QList<ScriptFunctionInfo> list;
    for (asUINT t = 0; t < m_ASEngine->GetObjectTypeCount(); t++) {
        asITypeInfo *type = m_ASEngine->GetObjectTypeByIndex(t);
        ScriptFunctionInfo info;
        info.is_constructor = true;
        info.ObjectName = QString::fromUtf8(type->GetName());
        info.ObjectType = type;
        for (asUINT f = 0; f < type->GetFactoryCount(); f++) {
            info.Function = type->GetFactoryByIndex(f);
            list << info;
        }
        // Set only after the factories have been copied into the list, so their entries keep
        // false.
        info.is_valueobjectconstructor = true;
        for (asUINT b = 0; b < type->GetBehaviourCount(); b++) {
            asEBehaviours behaviour = asBEHAVE_CONSTRUCT;
            asIScriptFunction *function = type->GetBehaviourByIndex(b, &behaviour);
            // The behaviour list also holds others, such as destructors, which are passed over.
            if (behaviour == asBEHAVE_CONSTRUCT) {
                info.Function = function;
                list << info;
            }
        }
    }
    return list;
}

namespace {

// Three names for one primitive type: code drops the bit size, readable keeps it, and ui also
// merges signed and unsigned integers. The row position is the type id, so rows can't be
// reordered.
struct BaseTypeRow
{
    const char *code;
    const char *readable;
    const char *ui;
};

// By primitive type id 0 .. 11.
const BaseTypeRow baseTypes[] = {
    {"void", "void", ""},
    {"bool", "bool", "bool"},
    {"int", "integer (8)", "int"},
    {"int", "integer (16)", "int"},
    {"int", "integer (32)", "int"},
    {"int", "integer (64)", "int"},
    {"uint", "unsigned integer (8)", "int"},
    {"uint", "unsigned integer (16)", "int"},
    {"uint", "unsigned integer (32)", "int"},
    {"uint", "unsigned integer (64)", "int"},
    {"float", "float (32)", "float"},
    {"double", "double (64)", "double"},
};

// Taken from the table, so the range check below follows its length: 12 rows allow ids 0 to 11.
const int baseTypeCount = sizeof(baseTypes) / sizeof(baseTypes[0]);

bool IsBaseType(int typeId) { return typeId >= 0 && typeId < baseTypeCount; }

} // namespace

// Gives the bare type name without template arguments, so array<Map> comes back as "array". An id
// unknown to both the engine and the table gives "void".
QString KRZScriptEngine::GetTypeName(int typeId)
{
    asITypeInfo *type = m_ASEngine->GetTypeInfoById(typeId);
    return type != nullptr ? QString::fromUtf8(type->GetName()) : GetBaseCodeTypeName(typeId);
}

QString KRZScriptEngine::GetBaseCodeTypeName(int typeId)
{
    return QString::fromLatin1(IsBaseType(typeId) ? baseTypes[typeId].code : "void");
}

QString KRZScriptEngine::GetBaseTypeName(int typeId)
{
    return QString::fromLatin1(IsBaseType(typeId) ? baseTypes[typeId].readable : "void");
}

// Unlike the other type name functions, gives an empty string for void and for unknown ids.
QString KRZScriptEngine::GetUITypeName(int typeId)
{
    if (IsBaseType(typeId)) {
        return QString::fromLatin1(baseTypes[typeId].ui);
    }
    asITypeInfo *type = m_ASEngine->GetTypeInfoById(typeId);
    if (type == nullptr) {
        return QString();
    }
    // Every array type is named "array": its element type tells them apart.
    const QString name = QString::fromUtf8(type->GetName());
    // The subtype is null for arrays of primitives, so the check must come before its name is
    // read; such arrays keep the name "array".
    if (name == QLatin1String("array") && type->GetSubTypeCount() == 1 && type->GetSubType() != nullptr &&
        QString::fromUtf8(type->GetSubType()->GetName()) == QLatin1String("Map")) {
        return QStringLiteral("MapArray");
    }
    return name;
}

// Turns a UI name back into a type name usable in script code, undoing the MapArray case of
// GetUITypeName. Names outside the list give an empty string.
QString KRZScriptEngine::GetTypeNameFromUIName(QString name)
{
    static const QStringList same = {"Map",         "GeoProjection", "Point",  "Shapes", "Table", "PointCloud",
                                     "BoundingBox", "bool",          "double", "float",  "int",   "string"};
    if (same.contains(name)) {
        return name;
    }
    if (name == QLatin1String("MapArray")) {
        return QStringLiteral("array<Map>");
    }
    return QString();
}

QString KRZScriptEngine::GetOperatorFromMemberFunctionName(QString name) { return m_Operators.value(name); }

QString KRZScriptEngine::GetOperatorNameFromMemberFunctionName(QString name) { return m_OperatorNames.value(name); }

// The suffix marks the form where the object is the right operand: true for "opAdd_r", false for
// "opAdd".
bool KRZScriptEngine::GetOperatorIsReverseFromMemberFunctionName(QString name) { return name.endsWith("_r"); }

QStringList KRZScriptEngine::GetNumberUnaryOperators() { return {"opNeg"}; }

QStringList KRZScriptEngine::GetNumberBinaryOperators()
{
    return {"opAdd", "opSub", "opMul", "opDiv", "opMod", "opPow"};
}

// AngelScript itself compares through opCmp and opEquals alone; the other four names exist only in
// this catalogue and can't be looked up as script methods.
QStringList KRZScriptEngine::GetNumberCompareOperators()
{
    return {"opCmp", "opCmp2", "opCmp3", "opCmp4", "opEquals", "opEqualsnot"};
}

QStringList KRZScriptEngine::GetBoolUnaryOperators() { return {"opCom"}; }

// Both equality names also appear in the number list, so a name alone doesn't tell the operand
// type.
QStringList KRZScriptEngine::GetBoolBinaryOperators() { return {"opAnd", "opXor", "opOr", "opEquals", "opEqualsnot"}; }
