#pragma once

#include <cstdint>

namespace System {
class Object;
}

// A 32-bit handle to a script object; 0 is no handle. Strong handles keep their object alive (objects
// never move, so they are pinned as well); weak handles read null once their object was collected.
using ScriptGCHandle = uint32_t;

ScriptGCHandle ScriptGCHandleNew(System::Object* object);
ScriptGCHandle ScriptGCHandleNewWeak(System::Object* object);
// The object; null for a weak handle whose object was collected, and for handle 0.
System::Object* ScriptGCHandleGetTarget(ScriptGCHandle handle);
bool ScriptGCHandleIsWeak(ScriptGCHandle handle);
// Frees the handle; 0 is ignored. The handle must not be used again.
void ScriptGCHandleFree(ScriptGCHandle handle);
