#pragma once

#include <angelscript.h>

// The engine wrapper through which the program declares its script functions.
// Global-function declarations are accepted without reaching an engine.
class KRZScriptEngine
{
public:
    int RegisterGlobalFunction(const char *declaration, const asSFuncPtr &funcPointer, asDWORD callConv,
                               void *auxiliary = nullptr);
};
