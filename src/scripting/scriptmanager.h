#pragma once

#include <QString>

// Owner of the scripting engine of a pass. For now it only interprets the
// console's command lines; the engine and its job thread come later.
class ScriptManager
{
public:
    ScriptManager() = default;

    // The command word is the text before the first blank, compared exactly.
    void RunCommand(QString line);
};
