#pragma once

#include "openglcl/managertest.h"
#include "support/messagelog.h"
#include "support/scriptruntime.h"
#include "support/wait.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

namespace krztest {

// The script tools' tests: the program folder beside the executable, a real
// script manager with the file functions, and the script output gathered
// from the list pair that no tool of the test drains.
class ScriptToolTest : public ::testing::Test
{
protected:
    ScriptToolTest()
    {
        LinkProgramFolder();
        runtime = std::make_unique<ScriptRuntime>();
    }

    ScriptManager *Manager() { return &runtime->manager; }

    // The script output so far, from the first (S) or the second (STD) pair.
    const QList<LeveledMessage> &Output(bool firstPair = true)
    {
        output.append(firstPair ? GetMessagesS() : GetMessagesSTD());
        return output;
    }
    bool WaitForOutput(const QString &text, int level, bool firstPair = true, int ms = 20000)
    {
        return WaitUntil([&] { return HasMessage(Output(firstPair), text, level); }, ms);
    }
    // The index of the first message with text and level at or after from; -1 when none.
    int IndexOf(const QString &text, int level, int from = 0)
    {
        for (int i = from; i < output.size(); i++) {
            if (output.at(i).Message == text && output.at(i).Level == level) {
                return i;
            }
        }
        return -1;
    }
    void ClearOutput()
    {
        GetMessagesS();
        GetMessagesSTD();
        output.clear();
    }

    std::unique_ptr<ScriptRuntime> runtime;
    QList<LeveledMessage> output;
};

} // namespace krztest
