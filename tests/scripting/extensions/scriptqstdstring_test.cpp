/*
 * Checks the QString based string type for AngelScript at three levels: script code run in an
 * engine, the factory that shares string constants, and the formatting and parsing functions
 * called directly. StringEngine compiles a short body, runs it and returns its string or a text
 * for the failure, so that script cases fit in a table of body and result. The factory tests rely
 * on one release for each request, after which the factory is empty. Two tests start threads, one
 * to use a factory from both sides and one to watch the process locale during parsing.
 */
#include <gtest/gtest.h>

#include "scripting/extensions/scriptqstdstring.h"
#include "support/qtprint.h"

#include <QString>

#include <atomic>
#include <clocale>
#include <string>
#include <thread>

namespace {

using namespace krzstring;

// An engine with the string type alone; runs "string f()" bodies.
class StringEngine
{
public:
    StringEngine() : engine(asCreateScriptEngine(ANGELSCRIPT_VERSION)) { RegisterQStdString(engine); }
    ~StringEngine() { engine->ShutDownAndRelease(); }

    // The string the body returns; on a script exception, "exception: " and its text.
    QString Run(const QString &body)
    {
        // asGM_ALWAYS_CREATE replaces the module of the previous run, so each body is compiled
        // alone and f() is never declared twice.
        asIScriptModule *mod = engine->GetModule("m", asGM_ALWAYS_CREATE);
        const QByteArray code = ("string f() { " + body + " }").toUtf8();
        mod->AddScriptSection("s", code.constData(), code.size());
        // The text differs from every expected result, so a case that does not compile fails its
        // comparison.
        if (mod->Build() < 0) {
            return "does not compile";
        }
        asIScriptContext *ctx = engine->CreateContext();
        ctx->Prepare(mod->GetFunctionByDecl("string f()"));
        QString result;
        const int r = ctx->Execute();
        if (r == asEXECUTION_FINISHED) {
            // The returned string belongs to the context, so it is copied before the context is
            // released. Any outcome other than finishing or an exception leaves the result empty.
            result = *static_cast<QString *>(ctx->GetAddressOfReturnValue());
        } else if (r == asEXECUTION_EXCEPTION) {
            result = "exception: " + QString::fromUtf8(ctx->GetExceptionString());
        }
        ctx->Release();
        return result;
    }

    asIScriptEngine *engine;
};

// A body for StringEngine::Run and the text it must return, which for a script exception starts
// with "exception: ".
struct ScriptCase
{
    const char *body;
    QString result;
};

TEST(ScriptString, MethodsAndOperatorsInScripts)
{
    StringEngine e;
    // Indexing reads a UTF-8 byte while length() counts characters, so the two byte letter gives
    // 195 and 1. Assigning through an index leaves the string as it was. A start beyond the end
    // gives an empty substr, and a count that is too long stops at the end. findLast searches
    // backwards from its position: from 3 it finds "b" at 1, from -4 it still finds "a" at 0, and
    // 99 means from the end. The count from parseFloat includes the leading blank, hence 6.
    const ScriptCase cases[] = {
        {"string s; return \"\" + s.length() + s.isEmpty();", "0true"},
        {"return \"abcd\".substr(1);", "bcd"},
        {"return \"abcd\".substr(1, 0);", ""},
        {"return \"abcd\".substr(4);", ""},
        {"return \"abcd\".substr(9, 2);", ""},
        {"return \"abcd\".substr(1, 10);", "bcd"},
        {"return \"abcd\".substr(1, 2);", "bc"},
        {"string s = \"abcd\"; s.erase(1); return s;", "a"},
        {"string s = \"abcd\"; s.erase(4); return s;", "abcd"},
        {"string s = \"abcd\"; s.erase(1, 2); return s;", "ad"},
        {"string s = \"abcd\"; s.erase(1, 10); return s;", "a"},
        {"string s = \"ad\"; s.insert(1, \"bc\"); return s;", "abcd"},
        {"return \"\" + \"abc\".opCmp(\"abc\") + \",\" + \"ab\".opCmp(\"abc\") + \",\" + \"abc\".opCmp(\"ab\");",
         "0,-1,1"},
        {"return \"\" + (\"Z\" < \"a\") + (\"abc\" == \"abc\") + (\"abc\" != \"abd\");", "truetruetrue"},
        {"return \"\" + \"abcabc\".findFirst(\"x\") + \",\" + \"abcabc\".findFirst(\"b\") + \",\" + "
         "\"abcabc\".findFirst(\"b\", 2);",
         "-1,1,4"},
        {"return \"\" + \"abcabc\".findLast(\"bc\") + \",\" + \"abcabc\".findLast(\"b\", 3) + \",\" + "
         "\"abcabc\".findLast(\"a\", -4) + \",\" + \"abcabc\".findLast(\"c\", 99);",
         "4,1,0,5"},
        {"return \"\" + \"abc\"[0];", "97"},
        {"return \"\" + \"\xc3\xa9\"[0] + \",\" + \"\xc3\xa9\".length();", "195,1"},
        {"string s = \"abc\"; uint8 x = s[3]; return \"no\";", "exception: Out of range"},
        {"string s = \"abc\"; try { uint8 x = s[3]; } catch { return \"caught\"; } return \"no\";", "caught"},
        {"string s = \"abc\"; s[0] = 65; return s;", "abc"},
        {"string s = \"ab\"; s.resize(4); return \"\" + s.length() + (s[2] == 0) + \",\" + s.substr(0, 2);",
         "4true,ab"},
        {"return \"n=\" + 2.5;", "n=2.5"},
        {"return 2.5 + \"=n\";", "2.5=n"},
        {"string s = \"x\"; s += true; s += 0.5f; s += -5; return s;", "xtrue0.5-5"},
        {"string s; s = 1000000.0; return s;", "1e+06"},
        {"string s; s = 100000.0; return s;", "100000"},
        {"float f = 0.1f; return \"\" + f;", "0.1"},
        {"uint64 u = 0xFFFFFFFFFFFFFFFF; return \"\" + u;", "18446744073709551615"},
        {"return formatInt(42, \"0\", 5) + \"|\" + formatFloat(3.14159, \"\", 0, 2) + \"|\" + parseInt(\"-12ab\");",
         "00042|3.14|-12"},
        {"uint n = 0; double d = parseFloat(\" 2.5e3x\", n); return \"\" + d + \",\" + n;", "2500,6"},
    };
    for (const ScriptCase &c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(e.Run(c.body), c.result);
    }
}

TEST(ScriptString, FactorySharesCountsAndReleasesConstants)
{
    CStdStringFactory factory;
    // Equal texts share one pointer and every request counts. "abc" is requested twice here and so
    // has to be released twice.
    const void *a = factory.GetStringConstant("abc", 3);
    EXPECT_EQ(factory.GetStringConstant("abc", 3), a);
    const void *abd = factory.GetStringConstant("abd", 3);
    EXPECT_NE(abd, a);
    EXPECT_EQ(*static_cast<const QString *>(a), "abc");

    // Two requests: the first release keeps the entry, the second erases it.
    EXPECT_EQ(factory.ReleaseStringConstant(a), asSUCCESS);
    // Reading through a is still valid because one request is left; after the second release it
    // must not be read again.
    EXPECT_EQ(*static_cast<const QString *>(a), "abc");
    EXPECT_EQ(factory.ReleaseStringConstant(a), asSUCCESS);
    const QString never = "never";
    // A pointer the factory does not hold, or null, is answered with asERROR and leaves the
    // entries alone, so "abd" is still there afterwards.
    EXPECT_EQ(factory.ReleaseStringConstant(&never), asERROR);
    EXPECT_EQ(factory.ReleaseStringConstant(nullptr), asERROR);
    EXPECT_FALSE(factory.IsEmpty());
    EXPECT_EQ(factory.ReleaseStringConstant(abd), asSUCCESS);
    EXPECT_TRUE(factory.IsEmpty());
    EXPECT_EQ(factory.ReleaseStringConstant(&never), asERROR);

    // UTF-8 in and out; embedded zeros stay.
    const void *e = factory.GetStringConstant("\xc3\xa9", 2);
    EXPECT_EQ(static_cast<const QString *>(e)->size(), 1);
    asUINT length = 0;
    // The usual two steps: a null buffer asks for the length alone, then a buffer of that size
    // takes the bytes. The second call passes no length.
    EXPECT_EQ(factory.GetRawStringData(e, nullptr, &length), asSUCCESS);
    EXPECT_EQ(length, 2u);
    // Room for exactly the two bytes, so the data must come without a terminating zero.
    char bytes[2] = {0, 0};
    EXPECT_EQ(factory.GetRawStringData(e, bytes, nullptr), asSUCCESS);
    EXPECT_EQ(std::string(bytes, 2), "\xc3\xa9");
    EXPECT_EQ(factory.GetRawStringData(nullptr, bytes, &length), asERROR);
    // The length is passed explicitly; a text ending at its first zero would shrink to "a".
    const void *z = factory.GetStringConstant("a\0b", 3);
    EXPECT_EQ(*static_cast<const QString *>(z), QString::fromUtf8("a\0b", 3));

    EXPECT_EQ(GetStdStringFactorySingleton(), GetStdStringFactorySingleton());
}

TEST(ScriptString, FactoryIsSafeFromTwoThreads)
{
    CStdStringFactory factory;
    // Both threads keep creating and erasing the common entry while each also handles its own, so
    // the map and its counts are under contention. A lost count would leave an entry behind or
    // erase one too early.
    auto work = [&factory](const char *own) {
        for (int i = 0; i < 20000; i++) {
            const void *shared = factory.GetStringConstant("shared", 6);
            const void *mine = factory.GetStringConstant(own, 4);
            factory.ReleaseStringConstant(mine);
            factory.ReleaseStringConstant(shared);
        }
    };
    std::thread first(work, "one1");
    std::thread second(work, "two2");
    first.join();
    second.join();
    // Each thread releases as often as it requests, so nothing may be left once both have joined.
    EXPECT_TRUE(factory.IsEmpty());
}

// The result is computed while the table is built; the loop only compares texts.
struct FormatCase
{
    QString result;
    QString expected;
};

TEST(ScriptNumbers, FormattingAndParsing)
{
    // Where options clash, "l" beats "0", "+" beats a blank, and the lower case "h" or "e" beats
    // its capital. Hexadecimal shows the 64 bits as they are, so -1 becomes sixteen f. The
    // smallest integer is written as a subtraction because its positive value does not fit a long
    // long. NumberText keeps six significant digits, so 100000 stays plain and 1000000 becomes
    // 1e+06.
    const FormatCase formats[] = {
        {formatInt(42, "0", 5), "00042"},
        {formatInt(42, "l", 5), "42   "},
        {formatInt(42, "+", 0), "+42"},
        {formatInt(42, " ", 0), " 42"},
        {formatInt(-42, "+ ", 0), "-42"},
        {formatInt(42, "l0", 5), "42   "},
        {formatInt(255, "h", 0), "ff"},
        {formatInt(255, "H", 0), "FF"},
        {formatInt(255, "Hh", 0), "ff"},
        {formatInt(-1, "h", 0), "ffffffffffffffff"},
        {formatInt(-9223372036854775807LL - 1, "", 0), "-9223372036854775808"},
        {formatUInt(255, "H", 4), "  FF"},
        {formatUInt(18446744073709551615ULL, "", 0), "18446744073709551615"},
        {formatFloat(3.14159, "", 0, 2), "3.14"},
        {formatFloat(3.7, "", 0, 0), "4"},
        {formatFloat(1234.5, "e", 0, 2), "1.23e+03"},
        {formatFloat(1234.5, "E", 0, 2), "1.23E+03"},
        {formatFloat(1234.5, "Ee", 0, 2), "1.23e+03"},
        {formatFloat(-2.5, "0", 7, 1), "-0002.5"},
        {formatFloat(1e300, "", 0, 0).left(5), "10000"},
        {NumberText(0.5), "0.5"},
        {NumberText(1000000.0), "1e+06"},
        {NumberText(100000.0), "100000"},
        {NumberText(static_cast<double>(0.1f)), "0.1"},
        {NumberText(static_cast<asINT64>(-7)), "-7"},
        {NumberText(true), "true"},
    };
    for (const FormatCase &c : formats) {
        EXPECT_EQ(c.result, c.expected);
    }
    // 1e300 in fixed notation is a 1 and 300 more digits, so nothing may be cut off.
    EXPECT_EQ(formatFloat(1e300, "", 0, 0).size(), 301);

    struct ParseCase
    {
        const char *text;
        int kind; // 0 parseInt, 1 parseUInt, 2 parseFloat
        asUINT base;
        // A double serves all three functions, since the values in the table are small enough to
        // be exact.
        double value;
        asUINT count;
    };
    // The count is the number of characters used. In base 16 "-12ab" is -0x12ab = -4779 with all 5
    // used, while base 8 is refused with 0 and 0. parseInt stops "0x1f" at the x and takes no
    // leading blank; parseFloat skips the blank and reads "0x10" as 16. parseUInt takes no sign,
    // and a lone "-" counts as one character.
    const ParseCase parses[] = {
        {"-12ab", 0, 10, -12, 3},  {"-12ab", 0, 16, -4779, 5}, {"-12ab", 0, 8, 0, 0},       {"+5", 1, 10, 0, 0},
        {"+5", 0, 10, 5, 2},       {"-", 0, 10, 0, 1},         {"0x1f", 0, 16, 0, 1},       {" 7", 0, 10, 0, 0},
        {"FFff", 1, 16, 65535, 4}, {" 7", 2, 0, 7, 2},         {"2.5e3xyz", 2, 0, 2500, 5}, {"abc", 2, 0, 0, 0},
        {"0x10", 2, 0, 16, 4},
    };
    for (const ParseCase &c : parses) {
        SCOPED_TRACE(c.text);
        // No case expects 99, so a function that fails to write its count is noticed.
        asUINT count = 99;
        double value = 0;
        if (c.kind == 0) {
            value = static_cast<double>(parseInt(c.text, c.base, &count));
        } else if (c.kind == 1) {
            value = static_cast<double>(parseUInt(c.text, c.base, &count));
        } else {
            value = parseFloat(c.text, &count);
        }
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(count, c.count);
    }
    // Without a count, nothing is written.
    EXPECT_EQ(parseInt("12", 10, nullptr), 12);
    EXPECT_EQ(parseFloat("1.5", nullptr), 1.5);
    // 64 bits wrap.
    EXPECT_EQ(parseUInt("18446744073709551616", 10, nullptr), 0u);
}

// The conversion never touches the process's numeric locale.
TEST(ScriptNumbers, ParseFloatLeavesTheProcessLocaleAlone)
{
    // Copied into a string because later setlocale calls may overwrite the text behind the
    // returned pointer.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<bool> wrong{false};
    std::thread parser([&] {
        while (!stop.load()) {
            asUINT count = 0;
            if (parseFloat("2.5e3x", &count) != 2500.0 || count != 5) {
                wrong = true;
            }
        }
    });
    int changed = 0;
    for (int i = 0; i < 20000; i++) {
        // A null second argument only asks for the locale, so this loop changes nothing itself.
        // Each query that differs from the start adds 1.
        changed += before != std::setlocale(LC_NUMERIC, nullptr);
    }
    stop = true;
    parser.join();
    EXPECT_EQ(changed, 0);
    EXPECT_FALSE(wrong.load());
}

} // namespace
