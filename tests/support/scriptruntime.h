#pragma once

#include "common/error/krzerror.h"
#include "io/iomanager.h"
#include "openglcl/openglclmanager.h"
#include "scripting/scriptmanager.h"
#include "support/messagelog.h"
#include "support/wait.h"

#include <atomic>

namespace krztest {

// A script manager as a pass has it after start-up: initialised, with the
// file functions and the "void Restart()" of a manager that was never
// initialised; the log and the script lists are drained.
class ScriptRuntime
{
public:
    ScriptRuntime()
    {
        EnsureLog();
        manager.Initialize();
        glcl.SetScriptFunctions(&manager);
        io.SetScriptFunctions(&manager);
        DrainLogs();
    }
    ~ScriptRuntime() { manager.Destroy(); }

    static void DrainLogs()
    {
        GetMessages();
        GetMessagesS();
        GetMessagesSTD();
    }

    OpenGLCLManager glcl;
    IOManager io;
    // Last, so that it goes first.
    ScriptManager manager;
};

// The done callback of a job, called on its pool thread.
struct DoneRecorder
{
    std::atomic<int> calls{0};
    std::atomic<bool> result{false};

    void Arm(KRZScript *s)
    {
        s->SetCallBackDone([this](bool ok) {
            result = ok;
            calls++;
        });
    }
    // False when the callback did not come within ms.
    bool Wait(int ms = 20000) const
    {
        return WaitUntil([this] { return calls.load() > 0; }, ms);
    }
};

} // namespace krztest
