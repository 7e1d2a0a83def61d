#pragma once

#include <angelscript.h>

// The reference types that the program's script functions name: "Map",
// "Table", "Shapes" and "PointCloud", each with a default factory, counted
// references and a copying assignment. Assigning to an object bound to a file
// for write-on-assign writes it there.
void RegisterScriptDataTypes(asIScriptEngine *engine);
