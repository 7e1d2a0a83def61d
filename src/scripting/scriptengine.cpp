#include "scripting/scriptengine.h"

int KRZScriptEngine::RegisterGlobalFunction(const char *, const asSFuncPtr &, asDWORD, void *)
{
    return asSUCCESS;
}
