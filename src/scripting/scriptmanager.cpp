#include "scripting/scriptmanager.h"

#include <QByteArray>

#include "common/error/krzerror.h"

void ScriptManager::RunCommand(QString line)
{
    const QByteArray text = line.toUtf8();
    const int blank = text.indexOf(' ');
    const QByteArray word = blank < 0 ? text : text.left(blank);

    // The console commands need the script engine, which does not exist
    // yet: the known words are accepted and do nothing until it does.
    static const char *const commands[] = {"exec",   "addfunc", "delfunc",   "addvar",
                                           "delvar", "help",    "listfuncs", "listvars"};
    for (const char *command : commands) {
        if (word == command) {
            return;
        }
    }
    AddMessage("Unknown command.", 0);
}
