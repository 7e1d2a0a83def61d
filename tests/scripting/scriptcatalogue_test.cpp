/*
 * Checks what the script engine wrapper tells about the functions, types and operators that
 * scripts can use. WrappedEngine registers strings, arrays, the data types and a bare Point; a
 * test adds functions, passes description lines where it needs them, and reads the resulting
 * lists. Find picks an entry from such a list by its declaration. The name and operator tests
 * compare lookups with fixed tables, and the last two read description lines from files. The final
 * test uses the full script runtime, so that the shipped descriptions meet the functions
 * registered there.
 */
#include <gtest/gtest.h>

#include "scripting/scriptcatalogue.h"
#include "scripting/scriptdatatypes.h"
#include "scripting/scriptengine.h"
#include "scripting/extensions/scriptqstdstring.h"
#include "support/messagelog.h"
#include "support/scriptruntime.h"
#include "support/testpaths.h"

#include <QFile>
#include <QTemporaryDir>

#include <angelscript/scriptarray.h>

#include <memory>

namespace {

// Registering a function needs an address, but these tests only look at declarations and never
// call it, so one empty body serves every signature.
void Nothing() {}

// An engine with the program's types, wrapped.
struct WrappedEngine
{
    WrappedEngine() : engine(new KRZScriptEngine(asCreateScriptEngine(ANGELSCRIPT_VERSION)))
    {
        krztest::EnsureLog();
        // AngelScript refuses a declaration that names an unknown type, so strings and arrays are
        // registered ahead of the data types that may use them.
        krzstring::RegisterQStdString(engine.get());
        RegisterScriptArray(engine.get(), true);
        RegisterScriptDataTypes(engine.get());
        // A reference type without counting needs no further behaviours, so the bare name is
        // enough for looking up "Point".
        EXPECT_GE(engine->RegisterObjectType("Point", 0, asOBJ_REF | asOBJ_NOCOUNT), 0);
    }
    // This runs before the members are destroyed, so the wrapper is still there to shut its engine
    // down; the unique_ptr then deletes the wrapper.
    ~WrappedEngine() { engine->ShutDownAndRelease(); }

    // Compares the declaration with object name but without namespace and parameter names, so
    // "void F(int)" must be spelled as AngelScript prints it. The entry is copied into found: the
    // pointer outlives the list, but the next successful call overwrites what it points to. Gives
    // null if nothing matches.
    const ScriptFunctionInfo *Find(const QList<ScriptFunctionInfo> &list, const char *declaration)
    {
        for (const ScriptFunctionInfo &info : list) {
            if (QString(info.Function->GetDeclaration(true, false, false)) == declaration) {
                found = info;
                return &found;
            }
        }
        return nullptr;
    }

    std::unique_ptr<KRZScriptEngine> engine;
    ScriptFunctionInfo found;
};

// Description lines, the functions to register, and what the catalogue must say about the first of
// them.
struct DescriptionCase
{
    const char *name;
    QStringList lines;
    QStringList declarations;
    // For the first declaration.
    QString description;
    QStringList parameters;
    QString returnName;
    QString returnDescription;
    QStringList types;
};

TEST(ScriptCatalogue, DescriptionsFindTheirFunctions)
{
    // Two blocks for the same name, one bound to the parameter type Map and one without types, so
    // the cases can tell which was chosen.
    const QStringList typedAndPlain = {"#F(Map)",    "Map version", "@param m",    "the map", "@return Map",
                                       "the result", "#F",          "any version", "@return", "nothing"};
    // Every text line is stored with a blank after it, hence "Map version ". A return name keeps
    // the blank that follows its tag, so "@return Map" gives " Map", while "@param m" gives "m". A
    // handle matches its bare type: Map@ takes the header #F(Map). A case without a result line
    // expects an empty return name.
    const DescriptionCase cases[] = {
        {"typed header matches its parameter types",
         typedAndPlain,
         {"void F(Map@)"},
         "Map version ",
         {"m"},
         " Map",
         "the result ",
         {"Map"}},
        {"other parameters take the header without types",
         typedAndPlain,
         {"void F(int)"},
         "any version ",
         {},
         "",
         "nothing ",
         {}},
        {"a blank after the comma matches nothing",
         {"#F(Map, int)", "typed", "#F", "plain"},
         {"void F(Map@, int)"},
         "plain ",
         {},
         "",
         "",
         {}},
        {"empty parentheses hold one empty type",
         {"#F()", "empty", "#F", "plain"},
         {"void F()"},
         "plain ",
         {},
         "",
         "",
         {}},
        {"of several headers without types the first counts",
         {"#F", "first", "#F", "second"},
         {"void F(double)"},
         "first ",
         {},
         "",
         "",
         {}},
        {"a block without a result line between two others",
         {"#A", "a", "@return ra", "ra text", "#B", "b", "@param x", "x text", "#C", "c", "@return rc", "rc text",
          "@return second", "ignored"},
         {"void C()", "void B(int)", "void A()"},
         "c ",
         {},
         " rc",
         "rc text ",
         {}},
        {"lines before the first header are ignored",
         {"stray", "@return no", "#A", "a"},
         {"void A()"},
         "a ",
         {},
         "",
         "",
         {}},
    };
    for (const DescriptionCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case, because the functions named F and their descriptions would
        // otherwise pile up.
        WrappedEngine w;
        for (const QString &d : c.declarations) {
            ASSERT_GE(w.engine->RegisterGlobalFunction(d.toUtf8().constData(), asFUNCTION(Nothing), asCALL_CDECL), 0)
                << d.toStdString();
        }
        w.engine->RegisterFunctionDescriptions(c.lines);
        const QList<ScriptFunctionInfo> list = w.engine->GetGlobalFunctionList();
        // The temporary byte array behind constData() lives until the end of this statement, which
        // covers the call.
        const ScriptFunctionInfo *info = w.Find(list, c.declarations.first().toUtf8().constData());
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->Description, c.description);
        EXPECT_EQ(info->Parameters, c.parameters);
        EXPECT_EQ(info->ReturnName, c.returnName);
        EXPECT_EQ(info->ReturnDescription, c.returnDescription);
        EXPECT_EQ(info->ParameterTypes, c.types);
    }

    // The later blocks of the block without a result line keep their texts.
    WrappedEngine w;
    w.engine->RegisterGlobalFunction("void B(int)", asFUNCTION(Nothing), asCALL_CDECL);
    w.engine->RegisterGlobalFunction("void A()", asFUNCTION(Nothing), asCALL_CDECL);
    // Index 5 is the case with the block that lacks a result line, so a case inserted before it
    // would change the lines used here. The block for C finds no function in this engine.
    w.engine->RegisterFunctionDescriptions(cases[5].lines);
    const QList<ScriptFunctionInfo> list = w.engine->GetGlobalFunctionList();
    const ScriptFunctionInfo *b = w.Find(list, "void B(int)");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Description, "b ");
    EXPECT_EQ(b->Parameters, QStringList({"x"}));
    EXPECT_EQ(b->ParameterDescription, QStringList({"x text "}));
    // B must stay empty and not pick up the result of the block before or after it.
    EXPECT_EQ(b->ReturnName, "");
    // This call overwrites the entry that b points to as well, so all checks on b have to come
    // first.
    const ScriptFunctionInfo *a = w.Find(list, "void A()");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->ReturnName, " ra");
    EXPECT_EQ(a->ReturnDescription, "ra text ");
}

TEST(ScriptCatalogue, ListsLeaveOutHiddenFunctionsAndCoverTypes)
{
    WrappedEngine w;
    // A leading underscore keeps a function out of the list, although it is registered like the
    // other.
    w.engine->RegisterGlobalFunction("void _hidden()", asFUNCTION(Nothing), asCALL_CDECL);
    w.engine->RegisterGlobalFunction("void shown()", asFUNCTION(Nothing), asCALL_CDECL);
    QStringList globals;
    for (const ScriptFunctionInfo &info : w.engine->GetGlobalFunctionList()) {
        globals << info.Function->GetName();
    }
    EXPECT_TRUE(globals.contains("shown"));
    EXPECT_FALSE(globals.contains("_hidden"));

    // Every member is of an object type; the string's constructors are value constructors.
    int stringMembers = 0;
    for (const ScriptFunctionInfo &info : w.engine->GetMemberFunctionList()) {
        EXPECT_TRUE(info.is_member);
        EXPECT_EQ(info.ObjectName, QString(info.ObjectType->GetName()));
        // Adds 1 for each match, so the check for exactly 1 also catches a method listed twice.
        stringMembers += info.ObjectName == "string" && QString(info.Function->GetName()) == "substr";
    }
    EXPECT_EQ(stringMembers, 1);
    bool mapFactory = false;
    bool stringConstructor = false;
    for (const ScriptFunctionInfo &info : w.engine->GetConstructorFunctionList()) {
        EXPECT_TRUE(info.is_constructor);
        // Reference types such as Map are made by factories and value types such as string by
        // constructors; the flag tells the two apart.
        mapFactory |= info.ObjectName == "Map" && !info.is_valueobjectconstructor;
        stringConstructor |= info.ObjectName == "string" && info.is_valueobjectconstructor;
    }
    EXPECT_TRUE(mapFactory);
    EXPECT_TRUE(stringConstructor);
}

TEST(ScriptCatalogue, TypeNames)
{
    WrappedEngine w;
    KRZScriptEngine &e = *w.engine;
    struct BaseCase
    {
        int id;
        const char *code;
        const char *readable;
        const char *ui;
    };
    // AngelScript numbers its primitive types from 0 for void to 11 for double, with the integers
    // by width: 2 to 5 signed, 6 to 9 unsigned. The code name drops the width, and the UI name
    // also drops the sign, so 9 gives "uint" and then "int". An unknown id such as -1 is treated
    // as void.
    const BaseCase bases[] = {
        {0, "void", "void", ""},
        {1, "bool", "bool", "bool"},
        {2, "int", "integer (8)", "int"},
        {5, "int", "integer (64)", "int"},
        {6, "uint", "unsigned integer (8)", "int"},
        {9, "uint", "unsigned integer (64)", "int"},
        {10, "float", "float (32)", "float"},
        {11, "double", "double (64)", "double"},
        {-1, "void", "void", ""},
    };
    for (const BaseCase &c : bases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(e.GetBaseCodeTypeName(c.id), c.code);
        EXPECT_EQ(e.GetTypeName(c.id), c.code);
        EXPECT_EQ(e.GetBaseTypeName(c.id), c.readable);
        EXPECT_EQ(e.GetUITypeName(c.id), c.ui);
    }
    struct ObjectCase
    {
        const char *declaration;
        const char *name;
        const char *ui;
    };
    // For an array the type name is that of the template alone. The UI name adds the element type
    // only for maps, so array<string> stays "array".
    const ObjectCase objects[] = {
        {"Map", "Map", "Map"},       {"array<Map>", "array", "MapArray"}, {"array<string>", "array", "array"},
        {"Point", "Point", "Point"}, {"string", "string", "string"},      {"Table", "Table", "Table"},
    };
    for (const ObjectCase &c : objects) {
        SCOPED_TRACE(c.declaration);
        const int id = e.GetTypeIdByDecl(c.declaration);
        // Ids up to 11 belong to the primitive types and a failed lookup is negative, so both are
        // ruled out.
        ASSERT_GT(id, 11);
        EXPECT_EQ(e.GetTypeName(id), c.name);
        EXPECT_EQ(e.GetUITypeName(id), c.ui);
    }
    EXPECT_EQ(e.GetUITypeName(0x7FFFFFF0), "");

    const QStringList same = {"Map",         "GeoProjection", "Point",  "Shapes", "Table", "PointCloud",
                              "BoundingBox", "bool",          "double", "float",  "int",   "string"};
    for (const QString &name : same) {
        EXPECT_EQ(e.GetTypeNameFromUIName(name), name);
    }
    // The one name that does not map to itself. The lookup minds upper and lower case, and "uint"
    // is unknown because the UI shows unsigned types as "int".
    EXPECT_EQ(e.GetTypeNameFromUIName("MapArray"), "array<Map>");
    EXPECT_EQ(e.GetTypeNameFromUIName("map"), "");
    EXPECT_EQ(e.GetTypeNameFromUIName("uint"), "");
}

TEST(ScriptCatalogue, Operators)
{
    WrappedEngine w;
    KRZScriptEngine &e = *w.engine;
    struct OperatorCase
    {
        const char *method;
        const char *symbol;
        const char *name;
        bool reverse;
    };
    // The suffix "_r" keeps the symbol and sets the reverse flag, as for opSub_r. AngelScript has
    // a single opCmp for all orderings, so opCmp2 to opCmp4 are names of the catalogue that give
    // each sign its own entry. Unknown methods give empty texts and no reverse flag. The names are
    // compared letter by letter, and opShr and opShr_r have different ones.
    const OperatorCase cases[] = {
        {"opAdd", "+", "Add", false},
        {"opSub_r", "-", "Subtract", true},
        {"opPow", "**", "Power", false},
        {"opOr", "|", "OR", false},
        {"opOr_r", "|", "OR", true},
        {"opShl", "<<", "Smaller then", false},
        {"opShr", ">>", "Larger then", false},
        {"opShr_r", ">>", "Bigger then", true},
        {"opUShr", ">>>", "", false},
        {"opCmp", "<", "Smaller then", false},
        {"opCmp2", ">", "Greater then", false},
        {"opCmp3", "<=", "Smaller then or equal to", false},
        {"opCmp4", ">=", "Greater then or equal to", false},
        {"opNeg", "-", "Negate", false},
        {"opCom", "~", "Complement", false},
        {"opEquals", "==", "Equal to", false},
        {"opEqualsnot", "!=", "Not equal to", false},
        {"opNothing", "", "", false},
        {"opnothing_R", "", "", false},
    };
    for (const OperatorCase &c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(e.GetOperatorFromMemberFunctionName(c.method), c.symbol);
        EXPECT_EQ(e.GetOperatorNameFromMemberFunctionName(c.method), c.name);
        EXPECT_EQ(e.GetOperatorIsReverseFromMemberFunctionName(c.method), c.reverse);
    }
    EXPECT_EQ(e.m_Operators.size(), 32);
    EXPECT_EQ(e.GetNumberUnaryOperators(), QStringList({"opNeg"}));
    // These lists are compared in order, so moving an operator within one fails as surely as
    // leaving it out.
    EXPECT_EQ(e.GetNumberBinaryOperators(), QStringList({"opAdd", "opSub", "opMul", "opDiv", "opMod", "opPow"}));
    EXPECT_EQ(e.GetNumberCompareOperators(),
              QStringList({"opCmp", "opCmp2", "opCmp3", "opCmp4", "opEquals", "opEqualsnot"}));
    EXPECT_EQ(e.GetBoolUnaryOperators(), QStringList({"opCom"}));
    EXPECT_EQ(e.GetBoolBinaryOperators(), QStringList({"opAnd", "opXor", "opOr", "opEquals", "opEqualsnot"}));
}

TEST(ScriptCatalogue, DescriptionFileLinesAreTrimmed)
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/functions.txt";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Covers outer blanks, a tab, a Windows line ending, double blanks inside a line and a zero
    // byte, at which the line is cut: "cut\0here" gives "cut".
    const char raw[] = "  #F(Map)  \r\n\tinner  blanks stay \n cut\0here\n";
    // The size is taken from the array because a string length would stop at the inner zero; minus
    // 1 leaves out the terminating one.
    file.write(raw, sizeof(raw) - 1);
    // Closing flushes the buffered bytes, so the read below finds the whole file.
    file.close();
    EXPECT_EQ(ReadFunctionDescriptionLines(path), QStringList({"#F(Map)", "inner  blanks stay", "cut"}));
    // A file that does not exist gives an empty list, the same as an empty file.
    EXPECT_EQ(ReadFunctionDescriptionLines(tmp.path() + "/none.txt"), QStringList());
}

// The shipped description file describes every function that scripts can call.
TEST(ScriptCatalogue, ShippedDescriptionsCoverEveryFunction)
{
    krztest::ScriptRuntime runtime;
    const QStringList lines = ReadFunctionDescriptionLines(krztest::BinDir() + "/assets/functions.txt");
    ASSERT_FALSE(lines.isEmpty());
    runtime.manager.m_Engine->RegisterFunctionDescriptions(lines);
    for (const ScriptFunctionInfo &info : runtime.manager.m_Engine->GetGlobalFunctionList()) {
        const std::string declaration = info.Function->GetDeclaration(true, false, true);
        SCOPED_TRACE(declaration);
        EXPECT_FALSE(info.Description.trimmed().isEmpty());
        EXPECT_FALSE(info.ReturnName.trimmed().isEmpty());
        // This has to stop the test, because the loop below uses at(), which must not go past the
        // end of the list.
        ASSERT_EQ(info.Parameters.size(), static_cast<int>(info.Function->GetParamCount()));
        for (asUINT p = 0; p < info.Function->GetParamCount(); p++) {
            const char *name = nullptr;
            info.Function->GetParam(p, nullptr, nullptr, &name);
            // A function may be registered without parameter names; then only the description is
            // checked.
            if (name != nullptr && name[0] != '\0') {
                EXPECT_EQ(info.Parameters.at(static_cast<int>(p)), name);
            }
            // value() gives an empty string past the end of the list, so a missing description
            // fails the check, whereas at() would be out of range.
            EXPECT_FALSE(info.ParameterDescription.value(static_cast<int>(p)).trimmed().isEmpty());
        }
    }
}

} // namespace
