#include <gtest/gtest.h>

#include "common/error/krzerror.h"
#include "scripting/scriptengine.h"
#include "scripting/scriptmanager.h"
#include "support/messagelog.h"

// The eight console words are accepted and do nothing until the script engine exists.
TEST(ScriptManagerCommands, KnownWordsAreInertOthersUnknown)
{
    krztest::EnsureLog();
    struct Case
    {
        QString line;
        bool unknown;
    };
    const Case cases[] = {
        {"exec 1+1", false},   {"addfunc void f() {}", false}, {"delfunc f", false},
        {"addvar int x = 3", false}, {"delvar  x ", false},    {"help", false},
        {"help me", false},    {"listfuncs", false},           {"listvars all", false},
        {"", true},            {" help", true},                {"Exec 1", true},
        {"HELP", true},        {"helpme", true},               {"help\tme", true},
        {"foo bar", true},
    };
    ScriptManager sm;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        GetMessages();
        sm.RunCommand(c.line);
        const QList<LeveledMessage> log = GetMessages();
        if (c.unknown) {
            ASSERT_EQ(log.size(), 1);
            EXPECT_EQ(log.at(0).Message, "Unknown command.");
            EXPECT_EQ(log.at(0).Level, 0);
        } else {
            EXPECT_TRUE(log.isEmpty());
        }
    }
}

namespace {
void NoScriptFunction() {}
} // namespace

// The job thread runs from Initialize until DestroyScriptManager, which also
// clears the access point; a stop right after the start still ends it.
TEST(ScriptManagerThread, InitializeStartsDestroyEndsAndClears)
{
    for (int i = 0; i < 20; ++i) {
        ScriptManager *sm = new ScriptManager();
        InitScriptManager(sm);
        EXPECT_EQ(CScriptManager, sm);
        sm->Initialize();
        EXPECT_TRUE(sm->isRunning());
        ASSERT_NE(sm->m_Engine, nullptr);
        EXPECT_EQ(sm->m_Engine->RegisterGlobalFunction("void Restart()", asFUNCTION(NoScriptFunction), asCALL_CDECL), 0);

        bool finished = false;
        QObject::connect(sm, &QThread::finished, [&finished]() { finished = true; });
        DestroyScriptManager();
        EXPECT_TRUE(finished);
        EXPECT_EQ(CScriptManager, nullptr);
    }
    // Nothing to destroy: nothing happens.
    DestroyScriptManager();
    EXPECT_EQ(CScriptManager, nullptr);
}
